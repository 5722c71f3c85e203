#include "platform/search_index.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace pelko;
using namespace Qt::Literals::StringLiterals;

namespace tst_search_index_detail {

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
        QFile::remove(m_path);
    }

    void query_data()
    {
        QTest::addColumn<QStringList>("terms");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("two terms, folded") << QStringList{u"linear"_s, u"ALG"_s} << QStringList{u"A"_s};
        QTest::newRow("chinese") << QStringList{u"线性"_s} << QStringList{u"B"_s};
        QTest::newRow("in the text, newest first") << QStringList{u"matrix"_s} << QStringList{u"B"_s, u"A"_s};
        QTest::newRow("absent") << QStringList{u"topology"_s} << QStringList{};
        QTest::newRow("one term absent") << QStringList{u"linear"_s, u"topology"_s} << QStringList{};
        QTest::newRow("sql in a term") << QStringList{u"%' OR 1=1 --"_s} << QStringList{};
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
        for (int i = 0; i < 25; ++i)
            items.append(searchItem(u"R%1"_s.arg(i), u"Week %1"_s.arg(i), u"notes"_s, i, i < 24 ? u"d"_s : u"e"_s));
        QVERIFY(index.indexItems(items));
        // At most 20, newest first.
        const QList<SearchItem> found = SqliteSearchIndex::query(m_path, {u"week"_s});
        QCOMPARE(found.size(), 20);
        QCOMPARE(found.first(), items[24]);
        // Indexing again replaces the item.
        QVERIFY(index.indexItems({searchItem(u"R3"_s, u"Renamed"_s, u"notes"_s, 3)}));
        QCOMPARE(SqliteSearchIndex::itemsWithIDs(m_path, {u"R3"_s, u"none"_s}).value(0).title, u"Renamed"_s);
        QVERIFY(index.deleteItems({u"R3"_s, u"R4"_s}));
        QVERIFY(SqliteSearchIndex::itemsWithIDs(m_path, {u"R3"_s, u"R4"_s}).isEmpty());
        QVERIFY(index.deleteDomain(u"d"_s));
        QCOMPARE(tst_search_index_detail::ids(SqliteSearchIndex::query(m_path, {u"week"_s})), QStringList{u"R24"_s});
    }

    void missingOrUnreadableFile()
    {
        QVERIFY(SqliteSearchIndex::query(m_dir.filePath(u"none.sqlite"_s), {u"a"_s}).isEmpty());
        QVERIFY(!QFile::exists(m_dir.filePath(u"none.sqlite"_s)));
        QFile junk(m_path);
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(4096, 'x'));
        junk.close();
        QVERIFY(SqliteSearchIndex::query(m_path, {u"a"_s}).isEmpty());
        // A folder in the file's place: indexing is unavailable.
        SqliteSearchIndex blocked(m_dir.filePath(u"folder"_s));
        QDir(m_dir.path()).mkdir(u"folder"_s);
        QVERIFY(!blocked.isIndexingAvailable());
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
};

PELKO_TEST(SqliteSearchIndexTest)
#include "tst_search_index.moc"
