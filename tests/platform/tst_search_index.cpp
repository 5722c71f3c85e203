/*
 * Tests the SQLite search index and then the desktop shell's search provider, which answers D-Bus
 * calls from such an index file. The index cases write through an object and read back with static
 * functions that take the path, so they see what reached the file. The provider cases need a
 * session bus of their own: one class starts a child process, and the other does its work in that
 * child, the two sides told apart by an environment variable. In the child the index is filled
 * first, then the provider is exported, and then it is called as the shell would call it.
 */
#include "platform/search_index.h"
#include "platform/search_provider.h"
#include "support/fake_notification_service.h"
#include "support/test_registry.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <memory>

using namespace pelko;
using namespace Qt::Literals::StringLiterals;

namespace tst_search_index_detail {

// Fields are filled by position, so their order here has to match the struct. Of the three dates
// the middle one, `modified`, varies between items and decides the order of results; the last, 4e9
// seconds, lies in the year 2096.
SearchItem searchItem(const QString &id, const QString &title, const QString &text, double modified,
                      const QString &domain = u"d"_s)
{
    return SearchItem{id,
                      domain,
                      title,
                      text.left(3),
                      text,
                      Date::fromUnixSeconds(1),
                      Date::fromUnixSeconds(modified),
                      Date::fromUnixSeconds(4e9)};
}

// Reduces results to their ids but keeps their order, so one comparison checks both which items
// were found and how they were sorted.
QStringList ids(const QList<SearchItem> &items)
{
    QStringList result;
    for (const SearchItem &item : items)
        result.append(item.id);
    return result;
}

} // namespace tst_search_index_detail

class SqliteSearchIndexTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(u"search-index.sqlite"_s);
        // QTest runs the cases on one object and so in one folder. Removing the file before each
        // case and each data row keeps items of an earlier one out of the results.
        QFile::remove(m_path);
    }

    void query_data()
    {
        QTest::addColumn<QStringList>("terms");
        QTest::addColumn<QStringList>("found");
        // Both terms have to match, in whatever letter case: "linear" and "ALG" are both in
        // "Linear Algebra 3", and B has neither.
        QTest::newRow("two terms, folded") << QStringList{u"linear"_s, u"ALG"_s} << QStringList{u"A"_s};
        QTest::newRow("chinese") << QStringList{u"线性"_s} << QStringList{u"B"_s};
        // A holds "matrix rank" and B "Matrix 秩", so both match through the text alone; B comes
        // first because it was modified at 20 and A at 10.
        QTest::newRow("in the text, newest first") << QStringList{u"matrix"_s} << QStringList{u"B"_s, u"A"_s};
        QTest::newRow("absent") << QStringList{u"topology"_s} << QStringList{};
        // A has "linear" but not "topology", so one matching term is not enough.
        QTest::newRow("one term absent") << QStringList{u"linear"_s, u"topology"_s} << QStringList{};
        // Were the term pasted into the statement, its quote would end the literal and 1=1 would
        // match each row. The empty result shows that it is looked for as plain text.
        QTest::newRow("sql in a term") << QStringList{u"%' OR 1=1 --"_s} << QStringList{};
        // A term of blanks counts as no term, and that finds nothing rather than the whole index.
        QTest::newRow("no terms") << QStringList{u"  "_s} << QStringList{};
    }
    void query()
    {
        QFETCH(QStringList, terms);
        QFETCH(QStringList, found);
        using tst_search_index_detail::searchItem;
        SqliteSearchIndex index(m_path);
        QVERIFY(index.isIndexingAvailable());
        QVERIFY(index.indexItems({searchItem(u"A"_s, u"Linear Algebra 3"_s, u"matrix rank"_s, 10),
                                  searchItem(u"B"_s, u"线性代数 第三讲"_s, u"Matrix 秩"_s, 20)}));
        QCOMPARE(tst_search_index_detail::ids(SqliteSearchIndex::query(m_path, terms)), found);
    }

    void writesAndDeletes()
    {
        using tst_search_index_detail::searchItem;
        SqliteSearchIndex index(m_path);
        QList<SearchItem> items;
        // R0 to R23 go into domain d and R24 into e, with the modified time equal to the number,
        // so R24 is both the newest item and the one that outlives the deletion of d.
        for (int i = 0; i < 25; ++i)
            items.append(searchItem(u"R%1"_s.arg(i), u"Week %1"_s.arg(i), u"notes"_s, i, i < 24 ? u"d"_s : u"e"_s));
        QVERIFY(index.indexItems(items));
        // At most 20, newest first.
        const QList<SearchItem> found = SqliteSearchIndex::query(m_path, {u"week"_s});
        QCOMPARE(found.size(), 20);
        // Compares the whole item, so its fields must come back from the file as they were
        // written, not just the id.
        QCOMPARE(found.first(), items[24]);
        // Indexing again replaces the item.
        QVERIFY(index.indexItems({searchItem(u"R3"_s, u"Renamed"_s, u"notes"_s, 3)}));
        // The id "none" is not in the index and is passed over. value(0) gives a default item for
        // an empty list, so a lost R3 fails the comparison instead of indexing out of range.
        QCOMPARE(SqliteSearchIndex::itemsWithIDs(m_path, {u"R3"_s, u"none"_s}).value(0).title, u"Renamed"_s);
        QVERIFY(index.deleteItems({u"R3"_s, u"R4"_s}));
        QVERIFY(SqliteSearchIndex::itemsWithIDs(m_path, {u"R3"_s, u"R4"_s}).isEmpty());
        QVERIFY(index.deleteDomain(u"d"_s));
        QCOMPARE(tst_search_index_detail::ids(SqliteSearchIndex::query(m_path, {u"week"_s})), QStringList{u"R24"_s});
    }

    // One caller at a time from any thread: the index opens a connection of its own on a thread that did not make
    // the last one, and closes the last one even after its thread has ended.
    void callsFromAnotherThread()
    {
        using tst_search_index_detail::searchItem;
        // Qt's SQL module reports a connection used on the wrong thread, or removed while in use,
        // as a warning and carries on. Turning each warning into a failure makes such misuse
        // visible here.
        QTest::failOnWarning(QRegularExpression(u".*"_s));
        auto index = std::make_unique<SqliteSearchIndex>(m_path);
        QVERIFY(index->indexItems({searchItem(u"A"_s, u"Week 1"_s, u"notes"_s, 1)}));
        bool ok = false;
        std::unique_ptr<QThread> worker(QThread::create([&] {
            ok = index->isIndexingAvailable() && index->indexItems({searchItem(u"B"_s, u"Week 2"_s, u"notes"_s, 2)})
                 && index->deleteItems({u"A"_s});
        }));
        worker->start();
        // The lambda writes `ok` by reference, so it may be read only once the thread has ended;
        // wait() gives that guarantee.
        QVERIFY(worker->wait());
        QVERIFY(ok);
        worker.reset();
        QCOMPARE(tst_search_index_detail::ids(SqliteSearchIndex::query(m_path, {u"week"_s})), QStringList{u"B"_s});
        // Back on the main thread after the worker used the index, so the connection has to change
        // hands a second time.
        QVERIFY(index->deleteDomain(u"d"_s));
        QVERIFY(SqliteSearchIndex::query(m_path, {u"week"_s}).isEmpty());

        worker.reset(QThread::create([&] { ok = index->indexItems({searchItem(u"C"_s, u"Week 3"_s, u"notes"_s, 3)}); }));
        worker->start();
        QVERIFY(worker->wait());
        QVERIFY(ok);
        worker.reset();
        // The last call came from a thread that is gone by now, so the destructor has to close a
        // connection made elsewhere. The query after it needs no index object, just the path.
        index.reset();
        QCOMPARE(tst_search_index_detail::ids(SqliteSearchIndex::query(m_path, {u"week"_s})), QStringList{u"C"_s});
    }

    void missingOrUnreadableFile()
    {
        QVERIFY(SqliteSearchIndex::query(m_dir.filePath(u"none.sqlite"_s), {u"a"_s}).isEmpty());
        // SQLite creates a missing file when it opens one for writing, so this holds the query to
        // leaving no empty database behind.
        QVERIFY(!QFile::exists(m_dir.filePath(u"none.sqlite"_s)));
        QFile junk(m_path);
        QVERIFY(junk.open(QIODevice::WriteOnly));
        // 4096 bytes without SQLite's file header: the file opens, but reading it as a database
        // fails, and the query must turn that into an empty list.
        junk.write(QByteArray(4096, 'x'));
        junk.close();
        QVERIFY(SqliteSearchIndex::query(m_path, {u"a"_s}).isEmpty());
        // A folder in the file's place: indexing is unavailable.
        SqliteSearchIndex blocked(m_dir.filePath(u"folder"_s));
        // The folder is made after the object, so mkdir succeeds only if the constructor has not
        // put a file there, and the check below has to meet the folder by itself.
        QDir(m_dir.path()).mkdir(u"folder"_s);
        QVERIFY(!blocked.isIndexingAvailable());
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
};


// The shell's calls over a session bus of the test's own.
class SearchProviderTest : public QObject
{
    Q_OBJECT
public:
    // Set in the child's environment. Both classes read it: when set, the parent side skips
    // itself, which keeps the child from starting a child in turn; when empty, the bus side skips.
    static constexpr auto kPrivateBusFlag = "PELKO_TEST_PRIVATE_SEARCH_PROVIDER";

private Q_SLOTS:
    void onAPrivateBus()
    {
        if (!qEnvironmentVariableIsEmpty(kPrivateBusFlag))
            QSKIP("the parent side");
        // The class is chosen by its name as text, so renaming SearchProviderBusTest means
        // changing this string too.
        const QByteArray output = test::runClassOnPrivateBus(u"SearchProviderBusTest"_s, kPrivateBusFlag);
        // Output that starts with "!" means the run did not succeed, and "!needs" is the special
        // case that skips. It has to be tested first, since the general check below would match it
        // as well.
        if (output.startsWith("!needs"))
            QSKIP(output.constData());
        QVERIFY2(!output.startsWith('!'), output.constData());
    }
};

class SearchProviderBusTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // A skip in initTestCase() skips the whole class, so an ordinary run touches no session
        // bus.
        if (qEnvironmentVariableIsEmpty(SearchProviderTest::kPrivateBusFlag))
            QSKIP("runs in the child that SearchProviderTest starts on a bus of its own");
        using tst_search_index_detail::searchItem;
        m_path = m_dir.filePath(u"search-index.sqlite"_s);
        SqliteSearchIndex index(m_path);
        QVERIFY(index.indexItems({searchItem(m_algebra, u"Linear Algebra 3"_s, u"matrix rank"_s, 10),
                                  searchItem(m_chinese, u"线性代数 第三讲"_s, u"秩"_s, 20)}));
        // Qt D-Bus can marshal custom types only after they are registered, so this comes before
        // the object is exported.
        SearchProvider::registerTypes();
        // Launches are recorded instead of carried out, so the test can compare the exact
        // arguments.
        m_provider = std::make_unique<SearchProvider>(m_path, [this](const QStringList &arguments) {
            m_launches.append(arguments);
        });
        QDBusConnection bus = QDBusConnection::sessionBus();
        // The object is exported before the name is claimed, so a caller that finds the name also
        // finds the object behind it.
        QVERIFY(bus.registerObject(QString::fromLatin1(SearchProvider::kObjectPath), m_provider.get(),
                                   QDBusConnection::ExportAllSlots));
        QVERIFY(bus.registerService(QString::fromLatin1(SearchProvider::kBusName)));
    }

    void searchesAndOpens()
    {
        QDBusInterface shell(QString::fromLatin1(SearchProvider::kBusName), QString::fromLatin1(SearchProvider::kObjectPath),
                             u"org.gnome.Shell.SearchProvider2"_s);
        QVERIFY(shell.isValid());
        QDBusReply<QStringList> found = shell.call(u"GetInitialResultSet"_s, QStringList{u"linear"_s, u"alg"_s});
        QCOMPARE(found.value(), QStringList{m_algebra});
        found = shell.call(u"GetInitialResultSet"_s, QStringList{u"线性"_s});
        QCOMPARE(found.value(), QStringList{m_chinese});
        found = shell.call(u"GetInitialResultSet"_s, QStringList{u"topology"_s});
        // An error reply would give an empty list too, so validity is checked along with
        // emptiness.
        QVERIFY(found.isValid() && found.value().isEmpty());
        // A subsearch narrows earlier results: "rank" is in the text of the algebra item, not in
        // its title.
        found = shell.call(u"GetSubsearchResultSet"_s, QStringList{m_algebra}, QStringList{u"rank"_s});
        QCOMPARE(found.value(), QStringList{m_algebra});

        const QDBusMessage metas = shell.call(u"GetResultMetas"_s, QStringList{m_chinese});
        QCOMPARE(metas.type(), QDBusMessage::ReplyMessage);
        const QList<QVariantMap> list = qdbus_cast<QList<QVariantMap>>(metas.arguments().value(0));
        QCOMPARE(list.size(), 1);
        QCOMPARE(list[0].value(u"name"_s).toString(), u"线性代数 第三讲"_s);
        QCOMPARE(list[0].value(u"id"_s).toString(), m_chinese);

        // An id that is not a UUID must launch nothing, which the single entry expected below
        // proves. The timestamp is written 0u because D-Bus matches argument types and a plain 0
        // would go out as a signed integer.
        shell.call(u"ActivateResult"_s, u"not a uuid; rm -rf"_s, QStringList{}, 0u);
        shell.call(u"ActivateResult"_s, m_algebra, QStringList{u"linear"_s}, 0u);
        QCOMPARE(m_launches, QList<QStringList>{{u"--search-result="_s + m_algebra}});
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
    // Real UUIDs, unlike the short ids of the index tests, because ActivateResult turns other text
    // away.
    const QString m_algebra = u"6F9619FF-8B86-D011-B42D-00C04FC964FF"_s;
    const QString m_chinese = u"7A9619FF-8B86-D011-B42D-00C04FC964FF"_s;
    std::unique_ptr<SearchProvider> m_provider;
    QList<QStringList> m_launches;
};

PELKO_TEST(SqliteSearchIndexTest)
PELKO_TEST(SearchProviderTest)
PELKO_TEST(SearchProviderBusTest)
#include "tst_search_index.moc"
