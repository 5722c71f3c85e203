// The day's card rounds: today's entries only, writes only on change, a strict file, and the finished test.
#include "review_store_fixture.h"
#include "review/review_dates.h"
#include "support/test_registry.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace tst_review_rounds_detail {

// Builds a two-card round in which position 0 is already rated. Two calls with the same index give
// equal rounds, and both the comparison after a load and the no-change checks rely on that.
ReviewRound roundAt(qint64 index)
{
    ReviewRound made;
    made.generation = u"c1"_s;
    made.order = {u"c1"_s, u"c2"_s};
    made.index = index;
    made.rated.insert(0, ReviewRound::Rated{ReviewCardState::initial(), ReviewRating::again, true});
    return made;
}

// Whether the rounds file was written since the last call: each call removes it.
bool written(const QString &account)
{
    // QFile::remove returns true only if it deleted a file, so the result doubles as the answer.
    return QFile::remove(ReviewRounds::filePath(account));
}

} // namespace tst_review_rounds_detail

class ReviewRoundsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void todaysEntriesOnlyAndGoneAfterTheNextLoad()
    {
        using namespace tst_review_rounds_detail;
        test::ReviewStoreFixture fixture;
        const QString account = fixture.loadAccount();
        const ReviewSet old = test::ReviewStoreFixture::makeSet(u"Old"_s);
        const ReviewSet fresh = test::ReviewStoreFixture::makeSet(u"Fresh"_s);
        fixture.store.upsertSet(old); // makes the folder

        fixture.store.rounds().saveRound(old, roundAt(1));
        QCOMPARE(fixture.store.rounds().load(old)->round, roundAt(1));
        // The same store is asked again without a reload, so the day has to be checked at lookup
        // and not just when the file is read.
        fixture.advanceDays(1);
        QCOMPARE(fixture.store.rounds().load(old), std::nullopt);

        // A new program run the next day: the old entry is dropped at load and not written back.
        ReviewStore next;
        next.load(account);
        // Saving the mode of another set forces a write, and that write shows what the new store
        // carried over from the file.
        next.rounds().saveMode(fresh, 3);
        // The file is parsed directly because load() would hide an outdated entry even if it were
        // still stored.
        const QJsonObject file =
            QJsonDocument::fromJson(test::ReviewStoreFixture::readFile(ReviewRounds::filePath(account))).object();
        QCOMPARE(file.keys(), QStringList{uuidText(fresh.id)});
        // An entry made for the mode holds no round.
        QCOMPARE(file.value(uuidText(fresh.id)).toObject().keys(), (QStringList{u"day"_s, u"mode"_s}));
    }

    void writesOnlyOnChange()
    {
        using namespace tst_review_rounds_detail;
        test::ReviewStoreFixture fixture;
        const QString account = fixture.loadAccount();
        const ReviewSet set = test::ReviewStoreFixture::makeSet(u"Set"_s);
        fixture.store.upsertSet(set);
        ReviewRounds &rounds = fixture.store.rounds();

        // The sequence is: new round, same round, new index, new mode, same mode. Since written()
        // deletes the file, the skipped writes show that a save is compared with what is held in
        // memory and not with the file.
        rounds.saveRound(set, roundAt(1));
        QVERIFY(written(account));
        rounds.saveRound(set, roundAt(1));
        QVERIFY(!written(account));
        rounds.saveRound(set, roundAt(2));
        QVERIFY(written(account));
        rounds.saveMode(set, 4);
        QVERIFY(written(account));
        rounds.saveMode(set, 4);
        QVERIFY(!written(account));
        // The file is gone by now, so both values come from memory. Saving the mode kept the round
        // saved before it.
        QCOMPARE(rounds.load(set)->round, roundAt(2));
        QCOMPARE(rounds.load(set)->mode, 4);
    }

    void damagedFileStartsOver_data()
    {
        // The round column is raw JSON text that is pasted into the file, and entries is how many
        // entries remain after loading.
        QTest::addColumn<QString>("round");
        QTest::addColumn<int>("entries");
        // Both entries survive: the one with just a mode, whose key is not even a UUID, and the
        // one with this round.
        QTest::newRow("sound") << uR"({"generation": "", "allMode": false, "order": [], "index": 0, "rated": {}})"_s
                               << 2;
        // A rated key must be a position. One bad round costs the whole file, so the sound entry
        // beside it goes too and the count is 0, not 1.
        QTest::newRow("rated member x")
            << uR"({"generation": "", "allMode": false, "order": [], "index": 0,
                    "rated": {"x": {"before": {}, "rating": "good", "appended": false}}})"_s
            << 0;
        // A round without its index is refused, not read as index 0.
        QTest::newRow("no index") << uR"({"generation": "", "allMode": false, "order": [], "rated": {}})"_s << 0;
        QTest::newRow("unknown rating")
            << uR"({"generation": "", "allMode": false, "order": [], "index": 0,
                    "rated": {"0": {"before": {}, "rating": "meh", "appended": false}}})"_s
            << 0;
    }
    void damagedFileStartsOver()
    {
        QFETCH(QString, round);
        QFETCH(int, entries);
        test::ReviewStoreFixture fixture;
        // Signing in without loading leaves time to put the files in place before the store reads
        // them.
        const QString account = fixture.signIn();
        // The entries need today's day. With another day they would be dropped as old, and the
        // rows that expect 0 would pass for the wrong reason.
        const QString day = reviewDayText(fixture.clock->now());
        const QByteArray file = uR"({"other": {"day": "%1", "mode": 1}, "%2": {"day": "%1", "round": %3}})"_s
                                    .arg(day, uuidText(QUuid::createUuid()), round)
                                    .toUtf8();
        test::ReviewStoreFixture::writeReviewFile(account, R"({"sets": [], "progress": {}})");
        QFile rounds(ReviewRounds::filePath(account));
        QVERIFY(rounds.open(QIODevice::WriteOnly) && rounds.write(file) == file.size());
        // Closing flushes the buffered bytes, so the load below sees the complete file.
        rounds.close();

        fixture.store.load(account);
        // A damaged file still counts as loaded; it just yields no entries.
        QVERIFY(fixture.store.rounds().ensureLoaded());
        QCOMPARE(fixture.store.rounds().saved().size(), entries);
    }

    void finished_data()
    {
        QTest::addColumn<qint64>("index");
        // The ids of the cards that still count. A card in the order whose id is not listed here
        // cannot hold the round open.
        QTest::addColumn<QStringList>("counting");
        QTest::addColumn<bool>("finished");
        // Order c1 c2 c3, position 0 rated.
        QTest::newRow("not at the end") << qint64(2) << QStringList() << false;
        // Index 3 is past the last of three cards. Cards c2 and c3 are unrated, but just c1 counts
        // and it has its rating, so the round is finished.
        QTest::newRow("unrated cards no longer count") << qint64(3) << QStringList{u"c1"_s} << true;
        QTest::newRow("an unrated card still counts") << qint64(3) << QStringList{u"c1"_s, u"c3"_s} << false;
    }
    void finished()
    {
        QFETCH(qint64, index);
        QFETCH(QStringList, counting);
        QFETCH(bool, finished);
        ReviewRound made = tst_review_rounds_detail::roundAt(index);
        // With a third card, index 2 is still on a card and index 3 is the end.
        made.order.append(u"c3"_s);
        QCOMPARE(made.isFinished(QSet<QString>(counting.cbegin(), counting.cend())), finished);
        // An empty order is finished even though c1 counts, because c1 is not part of the round.
        QVERIFY(ReviewRound().isFinished({u"c1"_s}));
    }

    void shiftedRatings_data()
    {
        QTest::addColumn<bool>("insert");
        QTest::addColumn<QList<qint64>>("positions");
        QTest::addColumn<qint64>("at");
        QTest::addColumn<QList<qint64>>("expected");
        using Positions = QList<qint64>;
        // An insert at 2 moves the rating at 2 itself as well: 2 becomes 3 and 3 becomes 4, while
        // 0 and 1 stay.
        QTest::newRow("insert in the middle") << true << Positions{0, 1, 2, 3} << qint64(2) << Positions{0, 1, 3, 4};
        QTest::newRow("insert at the front") << true << Positions{0, 4} << qint64(0) << Positions{1, 5};
        QTest::newRow("insert after every rating") << true << Positions{0, 1} << qint64(7) << Positions{0, 1};
        QTest::newRow("insert into nothing") << true << Positions{} << qint64(0) << Positions{};
        // A removal at 4 lowers the positions above it by one: 5 becomes 4 and 7 becomes 6.
        QTest::newRow("remove") << false << Positions{0, 1, 2, 5, 7} << qint64(4) << Positions{0, 1, 2, 4, 6};
        // On removal, a rating exactly at the place stays where it is; just 6 moves, to 5. An
        // insert at the same place would move both.
        QTest::newRow("remove keeps a rating at the place") << false << Positions{3, 6} << qint64(3)
                                                           << Positions{3, 5};
        QTest::newRow("remove after every rating") << false << Positions{0, 2} << qint64(2) << Positions{0, 2};
        QTest::newRow("remove from nothing") << false << Positions{} << qint64(0) << Positions{};
    }
    void shiftedRatings()
    {
        QFETCH(bool, insert);
        QFETCH(QList<qint64>, positions);
        QFETCH(qint64, at);
        QFETCH(QList<qint64>, expected);
        // Each rating carries its old position, so the test sees that it moved with its card.
        QMap<qint64, ReviewRound::Rated> rated;
        for (qint64 position : positions)
            rated.insert(position, ReviewRound::Rated{ReviewCardState::initial(), ReviewRating::good, position % 2 == 0});
        // Kept to show at the end that the shift returns a new map and leaves its argument alone.
        const QMap<qint64, ReviewRound::Rated> before = rated;
        const QMap<qint64, ReviewRound::Rated> shifted
            = insert ? ReviewRound::shiftRatedForInsert(rated, at) : ReviewRound::shiftRatedForRemoval(rated, at);
        QCOMPARE(shifted.keys(), expected);
        // Positions and expected are both ascending, so entry i of one belongs to entry i of the
        // other. In the "remove" row, the rating from 5 must arrive at 4 still marked as odd.
        for (qsizetype i = 0; i < positions.size(); ++i)
            QCOMPARE(shifted.value(expected.at(i)).appended, positions.at(i) % 2 == 0);
        QCOMPARE(rated, before);
    }
};

PELKO_TEST(ReviewRoundsTest)
#include "tst_review_rounds.moc"
