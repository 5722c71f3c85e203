#pragma once
// The recording's title that renames in place: a click turns it into a field; Return or leaving the field saves
// a non-empty, changed title (trimmed, line breaks made spaces), Escape puts the old one back.
#include <QColor>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPlainTextEdit;

namespace pelko {

class ScheduledCall;

// The tint under a hovered title or tab: the neutral pair light #EFEFEC / dark #2F2F32, tinted toward the theme.
QColor detailHoverTint();

class EditableTitle : public QWidget
{
    Q_OBJECT
public:
    EditableTitle(const QString &title, std::function<void(const QString &)> onSave, QWidget *parent = nullptr);
    ~EditableTitle() override;

    // The title a draft saves as: trimmed of white space and line breaks, each remaining line feed a space;
    // nothing when that is empty or equals `title`.
    static std::optional<QString> committedTitle(const QString &draft, const QString &title);

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    bool isEditing() const { return m_editing; }
    QString draft() const;
    void setDraft(const QString &draft);

    void beginEditing();
    void commit();
    void cancelEditing();

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layoutChildren();
    void keepFocusOnLeavingField();

    QString m_title;
    std::function<void(const QString &)> m_onSave;
    QLabel *m_label;
    QPlainTextEdit *m_field;
    bool m_editing = false;
    bool m_hovering = false;
    std::unique_ptr<ScheduledCall> m_focusCall;
    std::unique_ptr<ScheduledCall> m_selectCall;
};

} // namespace pelko
