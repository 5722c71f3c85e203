/*
 * Keeps the study mode of one set and translates it between stored number, tab position and
 * position name. selectMode and returnToCards change the mode and emit modeChanged but write
 * nothing; recordMode stores a mode, and startingMode reads the recorded one back when the next
 * model is made.
 */
#include "ui/review/review_set_mode.h"

#include "core/bilingual_text.h"
#include "review/review_store.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko {

QStringList reviewModeTabTitles()
{
    return {bilingualText(u"卡片"_s, u"Cards"_s), bilingualText(u"小测验"_s, u"Quiz"_s),
            bilingualText(u"自测"_s, u"Practice"_s), bilingualText(u"考前速览"_s, u"Cram"_s)};
}

std::optional<QString> reviewModePositionName(qint64 mode)
{
    switch (mode) {
    case ReviewSetMode::cards:
        return u"cards"_s;
    case ReviewSetMode::quiz:
        return u"quiz"_s;
    case ReviewSetMode::history:
        return u"history"_s;
    default:
        return std::nullopt;
    }
}

ReviewSetModeModel::ReviewSetModeModel(ReviewStore *store, const ReviewSet &set, bool startWithQuiz, QObject *parent)
    : QObject(parent), m_store(store), m_set(set), m_startWithQuiz(startWithQuiz),
      m_mode(startingMode(store, set, startWithQuiz))
{
}

qint64 ReviewSetModeModel::startingMode(ReviewStore *store, const ReviewSet &set, bool startWithQuiz)
{
    if (startWithQuiz)
        return ReviewSetMode::quiz;
    // No store, no saved round, or a round saved without a mode all fall through to the cards.
    if (store)
        if (const std::optional<ReviewRounds::Saved> saved = store->rounds().load(set); saved && saved->mode)
            return *saved->mode;
    return ReviewSetMode::cards;
}

int ReviewSetModeModel::tabSelection() const
{
    // The overview is mode 4 but stands at index 3 of the tab order, so it gives 3; history is
    // mode 3 and gives -1.
    const auto found = std::find(kReviewModeTabOrder.begin(), kReviewModeTabOrder.end(), m_mode);
    return found == kReviewModeTabOrder.end() ? -1 : int(found - kReviewModeTabOrder.begin());
}

void ReviewSetModeModel::setTabSelection(int position)
{
    if (position >= 0 && position < int(kReviewModeTabOrder.size()))
        selectMode(kReviewModeTabOrder.at(position));
}

void ReviewSetModeModel::selectMode(qint64 mode)
{
    if (mode == m_mode)
        return;
    // Taken before m_mode is overwritten, or the mode being left would be lost.
    m_lastMode = m_mode;
    m_mode = mode;
    Q_EMIT modeChanged(mode);
}

void ReviewSetModeModel::returnToCards()
{
    if (m_mode == ReviewSetMode::cards)
        return;
    m_mode = ReviewSetMode::cards;
    Q_EMIT modeChanged(m_mode);
}

void ReviewSetModeModel::recordMode(qint64 mode)
{
    if (!m_store)
        return;
    // History fails this test, so the round keeps the last tab mode while the stored position
    // becomes "history".
    if (std::find(kReviewModeTabOrder.begin(), kReviewModeTabOrder.end(), mode) != kReviewModeTabOrder.end())
        m_store->rounds().saveMode(m_set, mode);
    if (const std::optional<QString> name = reviewModePositionName(mode))
        m_store->savePosition(m_set, std::nullopt, std::nullopt, name);
}

} // namespace pelko
