#pragma once
// The answer editor of one practice question. The practice page drives it through three phases: `input` (the
// user writes, every edit passing the length budget), `grading` (the answer, read-only, shimmers) and `graded` (the
// plain answer cross-fades into the marked one, with numbered notes below the box or, from a width of 1,000
// points, in the margin joined to their marks by curves). It tells the page when a grade has fully faded in and
// when editing is possible again; a transition overtaken by a newer one never reports.
#include "review/practice_grade.h"
#include "ui/review/practice_marks.h"
#include "ui/review/practice_motion.h"
#include "ui/review/practice_style.h"

#include <QHash>
#include <QList>
#include <QPlainTextEdit>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QMenu;
class QMimeData;
class QPainterPath;

namespace pelko {

class PracticeNoteCard;
class PracticeShimmer;
class PracticeTween;
class ScheduledCall;

// The text field: a paste is weighed before it is laid out, so a pasted book costs one clamp, not a layout.
class PracticeAnswerEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit PracticeAnswerEdit(QWidget *parent = nullptr);
    // The answer as the budget lets it be: the text after the edit, or what is left of it.
    std::function<QString(const QString &proposed)> clamp;

protected:
    void insertFromMimeData(const QMimeData *source) override;
};

class PracticeAnswerBox : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kBoxWidth = 600;
    // Margin notes need this much room beside the box: a view of 1,000 points.
    static constexpr qreal kMarginNotesMinimum = 200;
    static constexpr double kFocusDelay = 0.15;

    explicit PracticeAnswerBox(QWidget *parent = nullptr);
    ~PracticeAnswerBox() override;

    // Inputs from the page. Setting the text reports nothing back.
    void setText(const QString &text);
    QString text() const { return m_text; }
    void setPhase(PracticePhase phase);
    PracticePhase phase() const { return m_phase; }
    void setResult(const std::optional<PracticeGrade> &result);
    void setHint(const QString &hint);
    // Each new value asks for the field's focus.
    void setFocusTick(int tick);
    void setShowNotes(bool show);
    void setReduceMotion(bool reduce);
    void setOnSaveCard(std::function<void()> action) { m_onSaveCard = std::move(action); }
    void setOnTapGraded(std::function<void()> action) { m_onTapGraded = std::move(action); }
    void setOnPainted(std::function<void()> action) { m_onPainted = std::move(action); }
    void setOnReopened(std::function<void()> action) { m_onReopened = std::move(action); }

    // The notes of the grade shown: note i goes with mark and card number i + 1.
    QStringList notes() const;
    bool marginNotes() const;
    bool isEditable() const { return m_editable; }
    const std::optional<PracticeGrade> &shownGrade() const { return m_shown; }
    qreal ring() const;
    qreal glow() const;
    qreal paint() const;
    const PracticeMarkPoints &badges() const { return m_badges; }
    const QHash<int, QRectF> &cardFrames() const { return m_cards; }
    std::optional<int> hovered() const { return m_hovered; }

    PracticeAnswerEdit *editor() const { return m_editor; }
    PracticeGradedText *answerText() const { return m_answer; }
    PracticeShimmer *shimmer() const { return m_shimmer; }
    QLabel *budgetLabel() const { return m_budget; }
    QList<PracticeNoteCard *> noteCards() const { return m_noteCards; }
    PracticeConnectorCanvas *connectors() const { return m_canvas; }
    QWidget *frame() const;
    // The context menu, while a grade is shown; none otherwise. The caller owns it.
    QMenu *makeContextMenu();
    // A click on the box.
    void click();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

    // The trimmed outline of a focus ring: `path` from its start to `fraction` of its length.
    static QPainterPath trimmed(const QPainterPath &path, qreal fraction);

Q_SIGNALS:
    // Every edit the user made, after the budget.
    void textEdited(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Frame;
    friend class Frame;

    void editorChanged();
    void focusChanged(bool focused);
    void focusLater();
    // The ring's and the graded presentation's motion: springs, or short ease-outs with motion reduced.
    PracticeCurve ringCurve() const;
    PracticeCurve paintCurve() const;
    // The box's height between graded and not graded: a spring, or a short ease-out with motion reduced.
    PracticeCurve heightCurve() const;
    void transition(PracticePhase phase);
    void stepGraded(int token);
    void stepInput(int token);
    void setEditable(bool editable);
    void syncContent();
    void syncNotes();
    void syncBudget();
    void setHovered(int index, bool inside);
    qreal layOut(int width, bool apply);
    qreal editorHeight() const;

    QString m_text;
    PracticePhase m_phase = PracticePhase::input;
    std::optional<PracticeGrade> m_result;
    std::optional<PracticeGrade> m_shown;
    int m_focusTick = 0;
    bool m_showNotes = true;
    bool m_reduce = false;
    bool m_editable = true;
    bool m_appeared = false;
    bool m_focused = false;
    qreal m_inputHeight = 0;
    int m_run = 0;
    PracticeMarkPoints m_badges;
    QHash<int, QRectF> m_cards;
    std::optional<int> m_hovered;
    std::function<void()> m_onSaveCard;
    std::function<void()> m_onTapGraded;
    std::function<void()> m_onPainted;
    std::function<void()> m_onReopened;

    PracticeTween *m_ring;
    PracticeTween *m_glow;
    PracticeTween *m_paint;
    PracticeTween *m_budgetOpacity;
    // From the content height shown when the phase went into or out of graded (0) to the one it has now (1).
    PracticeTween *m_heightMotion;
    qreal m_heightFrom = 0;
    // Takes the curves from the hover as it was to the hover as it is.
    PracticeTween *m_hoverMotion;
    PracticeBadgeSink *m_sink;
    Frame *m_frame;
    PracticeAnswerEdit *m_editor;
    PracticeGradedText *m_answer;
    PracticeShimmer *m_shimmer = nullptr;
    QLabel *m_budget;
    QWidget *m_inline;
    QWidget *m_margin;
    QList<PracticeNoteCard *> m_noteCards;
    QStringList m_cardNotes;
    bool m_cardsInMargin = false;
    PracticeConnectorCanvas *m_canvas;
    std::vector<std::unique_ptr<ScheduledCall>> m_focusCalls;
};

} // namespace pelko
