// The per-user sync bookkeeping: lenient loading that never uses half a file, the whole-file save, and the wipe
// generation that keeps a run from writing back a state the user's wipe removed.
#include "support/test_registry.h"
#include "sync/sync_state_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace tst_sync_state_file_detail {

// Puts raw bytes where the state file belongs, so a case can hold content that save() would not
// produce. The user ID must be one that path() answers, as the result is dereferenced unchecked.
void writeState(const QString &userID, const QByteArray &bytes)
{
    QFile file(*SyncStateFile::path(userID));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Parses the file directly instead of through load(), so a test sees which keys are really on
// disk. A file that cannot be opened or parsed gives an empty object.
QJsonObject storedObject(const QString &userID)
{
    QFile file(*SyncStateFile::path(userID));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Leaves out `wipes`, because load() fills in the current generation even when it finds nothing
// else to use.
bool isFresh(const SyncStateFile &state)
{
    return state.since == 0 && state.kindsVersion == 0 && state.hashes.isEmpty() && state.eventIDs.isEmpty()
           && state.deferred.isEmpty() && state.notesHashes.isEmpty() && state.trashed.isEmpty();
}

} // namespace tst_sync_state_file_detail

class SyncStateFileTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void load_data()
    {
        QTest::addColumn<QByteArray>("content"); // null: no file
        QTest::addColumn<qint64>("since");
        QTest::addColumn<bool>("fresh");
        QTest::newRow("no file") << QByteArray() << qint64(0) << true;
        QTest::newRow("only since") << QByteArray(R"({"since":42})") << qint64(42) << false;
        // A null counts as an absent key and the unknown "x" is ignored, so the good `since` of 7
        // survives.
        QTest::newRow("nulls take defaults")
            << QByteArray(R"({"since":7,"kindsVersion":null,"hashes":null,"deferred":null,"x":[1]})") << qint64(7)
            << false;
        // The kindsVersion of 6 is well formed, yet load() below expects 0: one member of the
        // wrong type discards the whole file, not just that member.
        QTest::newRow("since as text") << QByteArray(R"({"since":"42","kindsVersion":6})") << qint64(0) << true;
        QTest::newRow("since fractional") << QByteArray(R"({"since":4.5,"kindsVersion":6})") << qint64(0) << true;
        QTest::newRow("trashed holds a number") << QByteArray(R"({"since":3,"trashed":5})") << qint64(0) << true;
        QTest::newRow("trashed entry of another type")
            << QByteArray(R"({"since":3,"trashed":{"recording/A":1}})") << qint64(0) << true;
        QTest::newRow("deferred with a number") << QByteArray(R"({"since":3,"deferred":["A",2]})") << qint64(0) << true;
        QTest::newRow("an array") << QByteArray("[]") << qint64(0) << true;
        // An empty but non-null array, so a file of zero bytes is written, unlike in the "no file"
        // row.
        QTest::newRow("empty") << QByteArray("") << qint64(0) << true;
        // Each bracket opens another level. A reader that recursed without a depth limit would run
        // out of stack here instead of giving the defaults.
        QTest::newRow("50 MB of nesting") << QByteArray(50 * 1024 * 1024, '[') << qint64(0) << true;
    }
    void load()
    {
        QFETCH(QByteArray, content);
        QFETCH(qint64, since);
        QFETCH(bool, fresh);
        const QString user = u"U-load"_s;
        if (!content.isNull())
            tst_sync_state_file_detail::writeState(user, content);
        // Moves the generation on before loading, so the check on `wipes` compares with a value
        // that this row has just changed.
        SyncStateFile::bumpWipeGeneration(user);
        const SyncStateFile state = SyncStateFile::load(user);
        QCOMPARE(state.since, since);
        QCOMPARE(state.kindsVersion, qint64(0));
        QCOMPARE(tst_sync_state_file_detail::isFresh(state), fresh);
        QCOMPARE(state.wipes, SyncStateFile::wipeGeneration(user));
        // The rows share one user, so a file left behind would be found by the next one.
        QFile::remove(*SyncStateFile::path(user));
    }

    void directoryInPlaceOfTheFile()
    {
        // With a directory at the file's own path, it can be neither read nor written as a file.
        QVERIFY(QDir().mkpath(*SyncStateFile::path(u"U-dir"_s)));
        QVERIFY(tst_sync_state_file_detail::isFresh(SyncStateFile::load(u"U-dir"_s)));
        SyncStateFile::save(SyncStateFile{.since = 5}, u"U-dir"_s); // fails quietly
        QVERIFY(QFileInfo(*SyncStateFile::path(u"U-dir"_s)).isDir());
    }

    void savesEverySevenKeysAndDropsUnknownOnes()
    {
        const QString user = u"U-save"_s;
        // save() writes the struct and does not merge into the old file, so "legacy" is gone
        // afterwards while `since` comes through the load.
        tst_sync_state_file_detail::writeState(user, R"({"since":1,"legacy":true})");
        SyncStateFile state = SyncStateFile::load(user);
        QCOMPARE(state.since, qint64(1));
        state.kindsVersion = 6;
        state.hashes.insert(u"recording/A"_s, u"h1"_s);
        state.eventIDs.insert(u"eventmark/abc"_s, u"event key"_s);
        state.deferred = {u"A"_s, u"B"_s, u"C"_s};
        state.notesHashes.insert(u"recording/A"_s, u"n1"_s);
        state.trashed.insert(u"recording/A"_s, true);
        // A false entry has to come back as an entry, not vanish as if it were absent.
        state.trashed.insert(u"recording/B"_s, false);
        SyncStateFile::save(state, user);

        const QJsonObject stored = tst_sync_state_file_detail::storedObject(user);
        QCOMPARE(stored.keys(), (QStringList{u"deferred"_s, u"eventIDs"_s, u"hashes"_s, u"kindsVersion"_s,
                                             u"notesHashes"_s, u"since"_s, u"trashed"_s}));
        const SyncStateFile read = SyncStateFile::load(user);
        QCOMPARE(read.since, qint64(1));
        QCOMPARE(read.kindsVersion, qint64(6));
        QCOMPARE(read.hashes, state.hashes);
        QCOMPARE(read.eventIDs, state.eventIDs);
        QCOMPARE(read.deferred, state.deferred);
        QCOMPARE(read.notesHashes, state.notesHashes);
        QCOMPARE(read.trashed, state.trashed);

        // Empty maps and sets are still written.
        SyncStateFile::save(SyncStateFile{}, user);
        QCOMPARE(tst_sync_state_file_detail::storedObject(user).value(u"deferred"_s).toArray().size(), 0);
        // An absent key would read as undefined, so this holds only if the empty map was written
        // as an object.
        QVERIFY(tst_sync_state_file_detail::storedObject(user).value(u"trashed"_s).isObject());
    }

    // A loaded state carries in `wipes` the generation it was read under, and save() writes
    // nothing once the user's generation has moved on.
    void aWipeStopsEarlierLoadsFromSaving()
    {
        const QString user = u"U-wipe"_s;
        const QString other = u"U-other"_s;
        SyncStateFile::save(SyncStateFile{.since = 1}, user);
        const SyncStateFile before = SyncStateFile::load(user);
        const SyncStateFile otherState = SyncStateFile::load(other);

        // The generation goes up before the file is removed. The other way round, a save falling
        // between the two steps would bring the file back after the wipe.
        SyncStateFile::bumpWipeGeneration(user);
        QVERIFY(QFile::remove(*SyncStateFile::path(user))); // what the wipe does next
        SyncStateFile::save(before, user);
        QVERIFY(!QFile::exists(*SyncStateFile::path(user)));

        // Generations are counted per user: the bump above leaves this state current, so its save
        // goes through.
        SyncStateFile::save(SyncStateFile{.since = 9, .wipes = otherState.wipes}, other);
        QCOMPARE(SyncStateFile::load(other).since, qint64(9));

        SyncStateFile after = SyncStateFile::load(user);
        // Loading again after the wipe picks up the new generation, which is what lets this state
        // be saved.
        QCOMPARE(after.wipes, before.wipes + 1);
        after.since = 2;
        SyncStateFile::save(after, user);
        QCOMPARE(SyncStateFile::load(user).since, qint64(2));
    }

    void noAccountFolderWithoutAUser()
    {
        // A null user ID has no path at all, so load() and save() have to cope with an empty
        // optional.
        QVERIFY(!SyncStateFile::path(QString()));
        QVERIFY(tst_sync_state_file_detail::isFresh(SyncStateFile::load(QString())));
        SyncStateFile::save(SyncStateFile{.since = 3}, QString()); // nothing to write to, nothing reported
    }
};

PELKO_TEST(SyncStateFileTest)
#include "tst_sync_state_file.moc"
