#pragma once
// The Quiz mode of an open review set: one multiple-choice question at a time, a pick that is final and at once
// shows whether it was right with the explanation and the source, dots that show every question's state and jump
// to it, Previous and Next (also by the arrow keys and a sideways drag), Finish on the last question, and the
// results. All state lives in the set's quiz model; these views read it and call it. Question, choice and
// explanation texts come from servers and models and are shown as plain text.
#include "review/review_set.h"
#include "ui/kit/adaptive_color.h"
#include "ui/kit/styled_button.h"

#include <QAbstractButton>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

class QLabel;
class QScrollArea;

namespace pelko {

class ReviewQuizModel;
class ReviewSlideStack;
class ReviewStore;
class ReviewTranslator;
class ReviewUI;

// One answer choice: its letter in a circle and its text on a rounded tile whose look tells the state.
class QuizChoiceRow : public QAbstractButton
{
    Q_OBJECT
public:
    enum class State : quint8 { open, correct, wrong, dimmed };

    QuizChoiceRow(const QString &letter, const QString &text, State state, QWidget *parent = nullptr);
    State state() const { return m_state; }
    void setState(State state);
    QString text() const;

    // The letter of choice `index`: A for the first, then in character order; "•" past the last character.
    static QString letter(qint64 index);
    // The state of choice `choice` of a question whose right choice is `right`, given the pick if any.
    static State stateFor(qint64 choice, qint64 right, const std::optional<qint64> &pick);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    class Letter;
    State m_state;
    Letter *m_letter;
    QLabel *m_text;
};

// A symbol in a tinted circle.
class ReviewStatusBadge : public QWidget
{
    Q_OBJECT
public:
    ReviewStatusBadge(const QString &icon, const AdaptiveColor &tint, QWidget *parent = nullptr);
    const QString &icon() const { return m_icon; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_icon;
    AdaptiveColor m_tint;
};

// The explanation under a heading; hidden for an empty text.
class ReviewExplanation : public QWidget
{
    Q_OBJECT
public:
    explicit ReviewExplanation(const QString &text, QWidget *parent = nullptr);
};

// One dot per question, in a row that scrolls sideways once it is wider than its room. The row shows about a
// dozen dots; only a stretch of them around the current question is built, and the stretch moves with it, so a
// quiz of any length costs a few dozen dots.
class ReviewQuizDots : public QWidget
{
    Q_OBJECT
public:
    // How many dots stand built at most: the dozen in view and enough on either side to scroll to.
    static constexpr qsizetype kBuiltDots = 41;

    ReviewQuizDots(const ReviewSet &set, ReviewQuizModel &model, QWidget *parent = nullptr);
    // min(12 · questions + 24, 160).
    static int widthFor(qsizetype questions);
    QScrollArea *scrollArea() const { return m_scroll; }
    // The dot of a question; none for a question outside the built stretch.
    QAbstractButton *dot(qsizetype index) const { return m_dots.value(index - m_first); }
    // The dots standing built.
    qsizetype builtDots() const { return m_dots.size(); }
    void setSet(const ReviewSet &set);

private:
    class Dot;
    // Builds the stretch around the current question unless the built one keeps it well inside.
    void buildAroundCurrent();
    void centreCurrent();

    ReviewSet m_set;
    ReviewQuizModel &m_model;
    QScrollArea *m_scroll;
    // The question of the first built dot.
    qsizetype m_first = 0;
    QList<QAbstractButton *> m_dots;
};

class ReviewQuizMode : public QWidget
{
    Q_OBJECT
public:
    // The drag must travel this far before it counts at all.
    static constexpr qreal kDragStart = 24;

    // `translator` and `ui` may be null: the set's own texts and sources that open nothing. Loads the model.
    ReviewQuizMode(const ReviewSet &set, ReviewQuizModel &model, ReviewStore &store, ReviewTranslator *translator,
                   ReviewUI *ui, QWidget *parent = nullptr);

    // The set as the store now holds it.
    void setSet(const ReviewSet &set);
    const ReviewSet &set() const { return m_set; }

    // ← and →: nothing while a text field has focus or where the matching button is not there or disabled.
    bool pressKey(int key);
    // A drag of the question ended with this translation.
    void swipeEnded(QPointF translation);
    // The shown question, limited to the list.
    qint64 shownIndex() const;

    // Views, for tests and pictures; null where not shown.
    QLabel *emptyLabel() const { return m_empty; }
    QWidget *questionPage() const { return m_questionPage; }
    QWidget *questionContent() const;
    QList<QuizChoiceRow *> choiceRows() const;
    QWidget *feedbackCard() const;
    QLabel *feedbackTitle() const;
    ReviewQuizDots *dots() const { return m_questionDots; }
    // The header's "Question N" capsule.
    QLabel *questionNumber() const { return m_questionLabel; }
    QWidget *results() const { return m_results; }
    ReviewQuizDots *resultDots() const { return m_resultDots; }
    QLabel *resultTitle() const { return m_resultTitle; }
    QLabel *missedLine() const { return m_missedLine; }
    QLabel *scoreText() const;
    StyledButton *previousButton() const { return m_previous; }
    StyledButton *nextButton() const { return m_next; }
    StyledButton *finishButton() const { return m_finish; }
    StyledButton *reviewAnswersButton() const { return m_reviewAnswers; }
    StyledButton *tryAgainButton() const { return m_tryAgain; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void fitToPage();
    void showState();
    void showQuestion();
    void updatePicks();
    void updateNavigation();
    void buildResults();
    QWidget *makeQuestionContent(qint64 index, QScrollArea *proxy);
    QWidget *makeFeedback(qint64 index, qint64 pick);
    void step(int direction);

    ReviewSet m_set;
    ReviewQuizModel &m_model;
    ReviewStore &m_store;
    QPointer<ReviewTranslator> m_translator;
    QPointer<ReviewUI> m_ui;

    QLabel *m_empty = nullptr;
    QWidget *m_questionPage = nullptr;
    QLabel *m_questionLabel = nullptr;
    QLabel *m_chapter = nullptr;
    ReviewQuizDots *m_questionDots = nullptr;
    ReviewSlideStack *m_stack = nullptr;
    qint64 m_shownContent = -1;
    StyledButton *m_previous = nullptr;
    StyledButton *m_next = nullptr;
    StyledButton *m_finish = nullptr;
    QWidget *m_results = nullptr;
    ReviewQuizDots *m_resultDots = nullptr;
    QLabel *m_resultTitle = nullptr;
    QLabel *m_missedLine = nullptr;
    QWidget *m_ring = nullptr;
    StyledButton *m_reviewAnswers = nullptr;
    StyledButton *m_tryAgain = nullptr;
    std::optional<QPointF> m_dragStart;
};

} // namespace pelko
