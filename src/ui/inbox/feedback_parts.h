#pragma once
// The pieces the feedback form is built from: the category tiles, the text fields on their rounded panels (one
// growing from one to four lines, one for the description), the full-width screen menu and the length hint line.
#include "ui/inbox/feedback_texts.h"
#include "ui/kit/menu_picker_views.h"
#include "ui/kit/styled_button.h"
#include "ui/settings/sheet_parts.h"

#include <QPlainTextEdit>

namespace pelko {

class SpringAnimation;

// A tile that chooses one category: its symbol over its title, brand-coloured on a brand tint while selected.
// Large tiles (ideas, problems) are 72 points high, small ones 54. Changes of selection recolour along the
// standard spring.
class FeedbackCategoryTile : public StyledButton
{
    Q_OBJECT
public:
    explicit FeedbackCategoryTile(FeedbackCategory category, QWidget *parent = nullptr);

    FeedbackCategory category() const { return m_category; }
    bool isSelected() const { return isChecked(); }
    void setSelected(bool selected);
    // How far the colours have moved to the selected look (0...1).
    qreal selectedAmount() const { return m_amount; }
    // The title's font at its full size, and the scale it is drawn at in a tile `width` wide: down to 80 % to stay
    // on one line, beyond that cut.
    QFont titleFont() const;
    qreal titleScale(qreal width) const;
    void retranslate();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    FeedbackCategory m_category;
    QString m_title;
    qreal m_amount = 0;
    SpringAnimation *m_motion;
};

// A plain text editor that grows with its text: `minLines` at first, at most `maxLines` before it scrolls. With no
// maximum (0) it keeps the height its layout gives it. Its placeholder shows while it is empty.
class FeedbackTextEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    FeedbackTextEdit(int minLines, int maxLines, QWidget *parent = nullptr);
    // The lines laid out now, between the minimum and the maximum.
    int shownLines() const;
    bool grows() const { return m_maxLines > 0; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return grows() ? sizeHint() : QPlainTextEdit::minimumSizeHint(); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitHeight();
    int m_minLines;
    int m_maxLines;
};

// A text editor on the rounded panel of the form's fields: the primary colour at 5 % with a 1-point line at 8 %.
class FeedbackFieldPanel : public SheetPanel
{
    Q_OBJECT
public:
    // `editor` is owned by the panel; `padding` is the room between the panel's edge and the text.
    FeedbackFieldPanel(FeedbackTextEdit *editor, QMargins padding, QWidget *parent = nullptr);
    FeedbackTextEdit *editor() const { return m_editor; }

private:
    FeedbackTextEdit *m_editor;
};

// The screen menu: as wide as the form, the chosen title at the leading edge and the up-down chevron at the end.
class FeedbackScreenPicker : public MenuPickerBase
{
    Q_OBJECT
public:
    explicit FeedbackScreenPicker(QWidget *parent = nullptr);
    // The titles are read again from feedbackScreenTitles().
    void reloadTitles();
    QStringList titles() const { return m_titles; }
    QSize sizeHint() const override;

protected:
    void fillMenu(QMenu *menu) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QStringList m_titles;
};

// The line under the title and the description: empty and hidden within the lengths, else the hint in red or in
// the secondary colour.
class FeedbackHintLine : public SheetText
{
    Q_OBJECT
public:
    explicit FeedbackHintLine(QWidget *parent = nullptr);
    void setHint(const std::optional<FeedbackLengthHint> &hint);
    const std::optional<FeedbackLengthHint> &hint() const { return m_hint; }

private:
    static constexpr auto kRedProperty = "feedbackHintRed";
    std::optional<FeedbackLengthHint> m_hint;
};

} // namespace pelko
