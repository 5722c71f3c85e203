#pragma once
// The floating format toolbar drawn from a FormatToolbarModel: a card of chips and, under it or above it, the Ask AI
// panel or the paragraph-style list. Every control turns into a model operation or a call of the model's perform;
// the view owns no document state. Its content is pinned to the top-left corner of its frame, or to the
// bottom-left one when the panel is above the bar.
#include "ui/editor/format_toolbar_model.h"

#include <QPointer>
#include <QWidget>

class QPlainTextEdit;
class QScrollArea;

namespace pelko {

class ToolbarCardGlass;
class ToolbarChip;
class StyledButton;
class SpringAnimation;

class FormatToolbar : public QWidget
{
    Q_OBJECT
public:
    // The model is not owned; it outlives the view (its host owns both).
    explicit FormatToolbar(FormatToolbarModel *model, QWidget *parent = nullptr);

    FormatToolbarModel *model() const { return m_model; }
    QSize sizeHint() const override;

    // The parts, for the host's measuring and for tests.
    ToolbarCardGlass *bar() const { return m_bar; }
    // The bar's chips and dividers, left to right; a divider's object name is "divider".
    QList<QWidget *> barItems() const;
    QWidget *askPanel() const;
    QWidget *stylesPanel() const;
    QPlainTextEdit *questionField() const { return m_questionField; }
    StyledButton *sendButton() const { return m_sendButton; }
    // The box of the inline answer while there is an answer or an error to show.
    QScrollArea *answerBox() const { return m_answerBox; }
    bool questionFocused() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildBar();
    void refreshBar();
    void buildAskPanel();
    void refreshAskPanel();
    void buildInlineAnswer();
    void buildStylesPanel();
    void showPanel(bool animated);
    void startTransition(QWidget *ghost, QWidget *arriving);
    void layoutParts();
    void sendQuestion();

    QPointer<FormatToolbarModel> m_model;
    ToolbarCardGlass *m_bar = nullptr;
    QList<QWidget *> m_barItems;
    ToolbarChip *m_askChip = nullptr;
    ToolbarChip *m_boldChip = nullptr;
    ToolbarChip *m_italicChip = nullptr;
    ToolbarChip *m_strikeChip = nullptr;
    ToolbarChip *m_stylesChip = nullptr;
    ToolbarChip *m_copyChip = nullptr;
    ToolbarCardGlass *m_askPanel = nullptr;
    QWidget *m_askSecondPart = nullptr;
    QPlainTextEdit *m_questionField = nullptr;
    StyledButton *m_sendButton = nullptr;
    QScrollArea *m_answerBox = nullptr;
    QWidget *m_stylesHolder = nullptr;
    SpringAnimation *m_chevron = nullptr;
    qreal m_chevronTurn = 0;
    SpringAnimation *m_copiedScale = nullptr;
    qreal m_copyScale = 1;
    bool m_layingOut = false;
    QPointer<QWidget> m_arriving;
};

} // namespace pelko
