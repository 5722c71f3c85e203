#pragma once
// The one-line name editor shown in place of a sidebar row while a folder or recording is named. Every edit ends
// exactly once: committed on Return or keypad Enter, on losing focus or on a press outside the field; cancelled
// on Escape. What the text means, empty or not, is the caller's business.
#include <QLineEdit>
#include <QWidget>
#include <functional>

namespace pelko {

class InlineNameField : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 40;
    static constexpr qreal kRadius = 9;
    // A press this close to the field's edge still counts as inside.
    static constexpr qreal kPressSlack = 2;

    InlineNameField(const QString &text, const QString &placeholder, std::function<void()> onCommit,
                    std::function<void()> onCancel, QWidget *parent = nullptr);
    ~InlineNameField() override;

    QString text() const;
    QLineEdit *lineEdit() const;
    bool isDone() const { return m_done; }
    bool isMonitoring() const { return m_monitoring; }
    // An input method is composing in the field.
    bool isComposing() const;

    // End the edit; the second and later calls of either do nothing.
    void commit();
    void cancel();

Q_SIGNALS:
    void textEdited(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Edit;
    void end(const std::function<void()> &callback);
    void queue(void (InlineNameField::*step)());
    void installMonitor();
    void removeMonitor();

    std::function<void()> m_onCommit;
    std::function<void()> m_onCancel;
    Edit *m_edit;
    bool m_done = false;
    bool m_monitoring = false;
};

} // namespace pelko
