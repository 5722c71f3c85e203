#pragma once
// The study views' surroundings: the review store of a signed-in account in a temporary app data folder with the
// manual clock in a fixed time zone, the translator, and the review area's shared state with a router that
// records where it was sent.
#include "processing/review_translator.h"
#include "review/review_store_fixture.h"
#include "ui/review/review_ui.h"
#include "ui/review/review_view_context.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

namespace pelko::test {

class RecordingReviewRouter final : public ReviewUI::Router
{
public:
    void showSet(const QUuid &setID) override { sets.append(setID); }
    void showRecording(const QUuid &recordingID) override { recordings.append(recordingID); }
    void setPageQuery(const QString &query) override { queries.append(query); }
    QList<QUuid> sets;
    QList<QUuid> recordings;
    QStringList queries;
};

struct StudyFixture {
    StudyFixture() { account = base.loadAccount(); }

    ReviewStore &store() { return base.store; }
    ReviewViewContext context() { return {&base.store, nullptr, &ui, nullptr, &translator}; }
    // A set of `count` never-rated cards c1, c2, ..., stored.
    ReviewSet storedSet(int count)
    {
        ReviewSet set = ReviewStoreFixture::makeSet(QStringLiteral("Set"), count);
        base.store.upsertSet(set);
        return set;
    }
    // Makes the card not due before next month.
    void postpone(const ReviewSet &set, const QString &cardID)
    {
        ReviewProgress progress = base.store.progressForSet(set.id);
        ReviewCardState later = ReviewCardState::initial();
        later.due = QStringLiteral("2026-04-01");
        progress.cards.insert(cardID, later);
        base.store.replaceProgress(progress, set.id);
    }
    void advance(int ms)
    {
        for (int done = 0; done < ms; done += 50)
            base.clock->advance(Milliseconds(std::min(50, ms - done)));
    }

    ReviewStoreFixture base;
    QString account;
    RecordingReviewRouter router;
    ReviewUI ui{*base.clock, [this] { return &router; }};
    ReviewTranslator translator{base.store};
};

} // namespace pelko::test
