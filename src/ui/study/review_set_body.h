#pragma once
// The content of an open review set: the mode tabs with the translation menu's place and the set's menu on top, the
// translation status's place under them, and the view of the chosen mode below, built anew for every mode and for
// every new material of the set so that each mode starts from the stored progress. The mode is recorded for the
// day and in the set's synchronised position.
#include "review/review_set.h"
#include "ui/review/review_view_context.h"

#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>

namespace pelko {

class LiveSegmented;
class ReviewQuizModel;
class ReviewSetModeModel;
class ReviewSlideStack;
class ReviewTranslateMenu;
class ReviewTranslateStatus;

class ReviewSetBody : public QWidget
{
    Q_OBJECT
public:
    // Builds the set's more-menu, given the body's history action.
    using MenuBuilder = std::function<QWidget *(std::function<void()> history)>;

    static constexpr int kMaxWidth = 720;
    static constexpr int kPracticeMaxWidth = 1180;
    static constexpr qreal kSlideDistance = 36;

    ReviewSetBody(const ReviewViewContext &context, const ReviewSet &set, bool startWithQuiz, const MenuBuilder &menu,
                  QWidget *parent = nullptr);

    const ReviewSet &set() const { return m_set; }
    ReviewSetModeModel *modes() const { return m_modes; }
    // The tab control in use at the present width.
    LiveSegmented *tabs() const;
    QWidget *menu() const { return m_menu; }
    // Where the translation menu and status line go; empty until they are built.
    QWidget *translateMenuSlot() const { return m_translateMenu; }
    QWidget *translateStatusSlot() const { return m_translateStatus; }
    // The view of the mode shown: the frame it scrolls in.
    QWidget *modeView() const;
    // The mode's own view inside that frame; none until the frame was first shown.
    QWidget *modeContent() const;
    ReviewSlideStack *modeStack() const { return m_stack; }
    bool isLoaded() const { return m_loaded; }
    // The set's quiz, kept across mode switches and made anew when the set's material is replaced; none without a
    // store.
    ReviewQuizModel *quizModel() const { return m_quiz; }
    // The first card's id and the first question's: changes when the set's material is replaced.
    static QString contentSignature(const ReviewSet &set);
    static bool hasContent(const ReviewSet &set, qint64 mode);

    // The body's actions.
    void select(qint64 mode);
    void showHistory();
    // Shows the card in Cards, at the front of its round.
    void openCard(const QString &cardID);

Q_SIGNALS:
    // The set's progress arrived from another device; the views that keep state of it read it again.
    void remoteProgressChanged();

protected:
    void showEvent(QShowEvent *event) override;
    // Focus handed to the body goes on to the mode shown.
    void focusInEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void modeChanged(qint64 mode);
    void setChanged();
    void showMode();
    QWidget *makeModeView(qint64 mode);
    void chooseTabs();
    void makeQuizModel();

    ReviewViewContext m_context;
    ReviewSet m_set;
    ReviewSetModeModel *m_modes;
    // The three sizes of the tabs, largest first; the first that fits is shown.
    std::array<LiveSegmented *, 3> m_tabs{};
    QWidget *m_menu = nullptr;
    QWidget *m_translateMenu;
    QWidget *m_translateStatus;
    QWidget *m_top;
    QWidget *m_column;
    ReviewSlideStack *m_stack;
    ReviewQuizModel *m_quiz = nullptr;
    ReviewTranslateMenu *m_translateControl = nullptr;
    ReviewTranslateStatus *m_translateLine = nullptr;
    qint64 m_remoteTick = 0;
    bool m_loaded = false;
};

} // namespace pelko
