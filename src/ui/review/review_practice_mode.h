#pragma once
// The Practice mode of an open review set: one free-text question at a time, answered in the user's own words and
// graded by the maker's server. Everything lasting goes through the review store: the answer being typed reaches
// it half a second after the last keystroke and asks for a sync run two seconds after it; a change pulled from
// another device never overwrites the answer while the user is still writing (20 seconds after the last
// keystroke).
#include "ai/review_generator.h"
#include "core/cancel_token.h"
#include "core/clock.h"
#include "review/practice_grade.h"
#include "review/review_set.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QAbstractButton;
class QScrollBar;
class QShortcut;
class QVBoxLayout;

namespace pelko {

class CourseCategory;
class LibraryStore;
class PracticeAnswerBox;
class PracticeReveal;
class PracticeTween;
class ReviewStore;
class ReviewTranslator;

class ReviewPracticeMode : public QWidget
{
    Q_OBJECT
public:
    using GradeResult = AsyncResult<PracticeGrade, ReviewGenerator::GenError>;
    using Grader = std::function<QCoro::Task<GradeResult>(ReviewPracticeItem, QString, QString)>;

    static constexpr double kProtectSeconds = 20;
    static constexpr double kRetrySeconds = 20.5;

    // `generator`, `translator` and `library` may be null (no generation, the set's own texts).
    ReviewPracticeMode(const ReviewSet &set, ReviewStore &store, ReviewGenerator *generator,
                       ReviewTranslator *translator, LibraryStore *library, QList<CourseCategory *> categories,
                       QWidget *parent = nullptr);
    ~ReviewPracticeMode() override;

    // Grading goes to ReviewGenerator::grade unless a test hands another grader.
    void setGrader(Grader grader) { m_grader = std::move(grader); }
    void setReduceMotion(bool reduce) { m_reduce = reduce; }
    // The set as the page holds it; a new first item starts over on the new questions.
    void setSet(const ReviewSet &set);
    const ReviewSet &set() const { return m_set; }

    // State, for the views and tests.
    int index() const { return m_index; }
    const QString &answer() const { return m_answer; }
    const std::optional<PracticeGrade> &result() const { return m_result; }
    bool isGrading() const { return m_grading; }
    const std::optional<QString> &error() const { return m_error; }
    bool isRevealed() const { return m_revealed; }
    bool isReopening() const { return m_reopening; }
    bool isRedoing() const { return m_redoing; }
    bool hasGivenUp() const { return m_gaveUp; }
    // The share of the progress bar filled now, while it springs to a new question too.
    qreal progressShown() const;
    // The gave-up panel is still fading out after "Try again".
    bool isGaveUpLeaving() const { return m_gaveUpLeaving; }
    int focusTick() const { return m_focusTick; }
    bool isTyping() const { return bool(m_typing); }
    int count() const;
    bool showsIntro() const;

    // Operations.
    void start();
    void load();
    void loadEntry(int i);
    void resetQuestion();
    void persist(bool push);
    void goToQuestion(int i);
    void refreshFromStore();
    void makeQuestions();
    void submit();
    void giveUp();
    void tryAgain();
    void clearGaveUp();
    void hideResult();
    void finishRedo(const QString &itemID);
    // Brings the graded result to the top of the scroll area the page is shown in.
    void scrollToNotes();
    // Saves the question as a flashcard and offers to take it back; gives the new card's id.
    std::optional<QString> saveAsCard(const ReviewPracticeItem &shown);
    void undoSaveCard(const QUuid &setID, const QString &cardID);
    // The user's edit of the answer, as the answer box reports it.
    void answerEdited(const QString &answer);
    // The page goes away or the application stops being active: save and push.
    void leave();

    PracticeAnswerBox *answerBox() const { return m_box; }
    // The buttons on screen by their text, for the views around and tests.
    QList<QAbstractButton *> buttons() const;
    // The item as shown, in the language the set is shown in.
    std::optional<ReviewPracticeItem> shownItem() const;

Q_SIGNALS:
    void stateChanged();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    bool inRange() const { return m_index >= 0 && m_index < count(); }
    int displayIndex() const;
    QList<ReviewPracticeItem> items() const;
    void answerChanged();
    QCoro::Task<> typing(CancelToken token);
    void cancelTyping();
    void scheduleRefresh(double seconds);
    QCoro::Task<> gradeAnswer(ReviewPracticeItem item, QString response, QString language);
    void rebuild();
    QWidget *buildIntro();
    QWidget *buildQuestionPage();
    QWidget *buildNavigator();
    QWidget *buildActionRow();
    QWidget *buildResult(const ReviewPracticeItem &item, const PracticeGrade &grade);
    QWidget *buildGaveUp(const ReviewPracticeItem &item);
    void stopGaveUpLeaving();
    QWidget *buildActionBar(const ReviewPracticeItem &item, bool correct);
    QWidget *buildProgress();
    void ensureBox();
    void syncShortcuts();

    ReviewSet m_set;
    ReviewStore &m_store;
    QPointer<ReviewGenerator> m_generator;
    QPointer<ReviewTranslator> m_translator;
    LibraryStore *m_library;
    QList<CourseCategory *> m_categories;
    Grader m_grader;
    bool m_reduce = false;

    int m_index = 0;
    QString m_answer;
    std::optional<PracticeGrade> m_result;
    bool m_grading = false;
    std::optional<QString> m_error;
    bool m_revealed = false;
    bool m_reopening = false;
    bool m_redoing = false;
    bool m_gaveUp = false;
    int m_focusTick = 0;
    bool m_touched = false;
    QString m_loadedText;
    Milliseconds m_lastEdit{std::numeric_limits<qint64>::min() / 2};
    std::optional<CancelToken> m_typing;
    std::unique_ptr<ScheduledCall> m_refresh;
    std::unique_ptr<ScheduledCall> m_redo;
    std::optional<QString> m_firstItemID;
    PracticeTween *m_progress;
    int m_progressIndex = -1;
    PracticeTween *m_gaveUpFade;
    bool m_gaveUpLeaving = false;
    // The scroll to the notes, on the bar it moves.
    PracticeTween *m_notesScroll;
    QPointer<QScrollBar> m_notesBar;
    qint64 m_remoteTick = 0;

    QVBoxLayout *m_column;
    QWidget *m_content = nullptr;
    PracticeAnswerBox *m_box = nullptr;
    QString m_boxItemID;
    QList<QShortcut *> m_alwaysShortcuts;
    QList<QShortcut *> m_doneShortcuts;
    QShortcut *m_submitShortcut = nullptr;
    QPointer<QAbstractButton> m_submitButton;
};

} // namespace pelko
