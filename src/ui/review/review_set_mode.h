#pragma once
// The study modes of a set and how the chosen one is remembered. The numbers are stored in the set's card round of
// the day, so they never change; history is no tab and is entered from the set's menu.
#include "review/review_set.h"

#include <QObject>
#include <QString>
#include <array>
#include <optional>

namespace pelko {

class ReviewStore;

namespace ReviewSetMode {
inline constexpr qint64 cards = 0;
inline constexpr qint64 quiz = 1;
inline constexpr qint64 practice = 2;
inline constexpr qint64 history = 3;
inline constexpr qint64 overview = 4;
} // namespace ReviewSetMode

inline constexpr std::array<qint64, 4> kReviewModeTabOrder{ReviewSetMode::cards, ReviewSetMode::quiz,
                                                           ReviewSetMode::practice, ReviewSetMode::overview};

// The tab labels, in tab order.
QStringList reviewModeTabTitles();
// What the set's stored position records for a mode: "cards", "quiz", "history"; none for the others.
std::optional<QString> reviewModePositionName(qint64 mode);

// The mode of one set's content: where it starts, the tabs' selection, and the mode before the last change.
class ReviewSetModeModel : public QObject
{
    Q_OBJECT
public:
    // Starts on the quiz when asked, else on the mode recorded in today's round of the set, else on the cards.
    ReviewSetModeModel(ReviewStore *store, const ReviewSet &set, bool startWithQuiz, QObject *parent = nullptr);

    static qint64 startingMode(ReviewStore *store, const ReviewSet &set, bool startWithQuiz);

    qint64 mode() const { return m_mode; }
    qint64 lastMode() const { return m_lastMode; }
    bool startWithQuiz() const { return m_startWithQuiz; }
    // The position of the mode in the tab order; -1 for history.
    int tabSelection() const;
    void setTabSelection(int position);
    // Nothing when `mode` is the mode shown; else the shown one becomes lastMode.
    void selectMode(qint64 mode);
    // The history action of the set's menu.
    void showHistory() { selectMode(ReviewSetMode::history); }
    // After the set's material was replaced: back on the cards, with the mode before left as it was.
    void returnToCards();
    // Tab modes go into today's round, modes with a position name into the stored position.
    void recordMode(qint64 mode);

Q_SIGNALS:
    void modeChanged(qint64 mode);

private:
    ReviewStore *m_store;
    ReviewSet m_set;
    bool m_startWithQuiz;
    qint64 m_mode;
    qint64 m_lastMode = ReviewSetMode::cards;
};

} // namespace pelko
