#include "library/library_search_index.h"
#include "library/library_store.h"
#include "support/hang_limit.h"
#include "support/test_registry.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <algorithm>

using namespace pelko;
using P = MeetingProject::Property;
using Op = RecordFilter::Op;

namespace tst_library_search_index_detail {

constexpr const char *kMigrationChildVariable = "PELKO_TEST_SEARCH_MIGRATION";

std::unique_ptr<LibraryStore> openStore(const QString &path, LibraryStore::Access access = LibraryStore::Access::readWrite)
{
    auto store = LibraryStore::open(path, access);
    if (!store)
        qWarning() << "open failed:" << store.error().detail;
    return store ? std::move(*store) : nullptr;
}

RecordQuery searchFor(const QString &needle)
{
    return {RecordFilter::where(P::searchText, Op::contains, needle), {}};
}

QStringList titles(const QList<MeetingProject *> &projects)
{
    QStringList result;
    for (const MeetingProject *project : projects)
        result << project->title();
    return result;
}

// A connection of the test's own to a store file, closed and forgotten when it goes.
class RawConnection
{
public:
    explicit RawConnection(const QString &path, const QString &options = {})
        : m_name(u"raw-"_qs + QString::number(quintptr(this)))
    {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        m_db.setDatabaseName(path);
        m_db.setConnectOptions(options);
        m_db.open();
    }
    ~RawConnection()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase &db() { return m_db; }

    bool exec(const QString &statement, const QVariantList &values = {}, bool warn = true)
    {
        QSqlQuery query(m_db);
        query.prepare(statement);
        for (const QVariant &value : values)
            query.addBindValue(value);
        if (!query.exec()) {
            if (warn)
                qWarning() << statement << query.lastError().text();
            return false;
        }
        return true;
    }
    QVariant scalar(const QString &statement)
    {
        QSqlQuery query(m_db);
        return query.exec(statement) && query.next() ? query.value(0) : QVariant();
    }
    // Today's search: every row's text tested, in row order.
    QStringList scan(const QString &needle) { return titlesWhere(QString(), {needle}); }
    // The same search narrowed by the index, as the store words it.
    QStringList indexed(const QString &needle)
    {
        QVariantList bindings;
        const std::optional<QString> candidates = LibrarySearchIndex::candidates(needle, bindings);
        if (!candidates)
            return scan(needle);
        return titlesWhere(*candidates + u" AND ", bindings << needle);
    }
    // Version 1 had no search index.
    bool downgradeToVersion1()
    {
        return LibrarySearchIndex::remove(m_db) && exec(QStringLiteral("PRAGMA user_version = 1"));
    }

private:
    QStringList titlesWhere(const QString &narrowing, const QVariantList &values)
    {
        QSqlQuery query(m_db);
        query.prepare(uR"(SELECT "title" FROM "MeetingProject" WHERE )"_qs + narrowing
                      + uR"(instr("searchText", ?) > 0 ORDER BY "pk")"_qs);
        for (const QVariant &value : values)
            query.addBindValue(value);
        QStringList result;
        if (!query.exec())
            qWarning() << query.lastError().text();
        while (query.next())
            result << query.value(0).toString();
        return result;
    }

    QString m_name;
    QSqlDatabase m_db;
};

QByteArray fileDigest(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                          : QByteArray();
}

// A long text that repeats nowhere within itself, so that a long piece of it is found only where it was taken.
QString longText(int length, int seed)
{
    QString text;
    text.reserve(length);
    quint32 state = quint32(seed) * 2654435761u + 1;
    while (text.size() < length) {
        state = state * 1664525u + 1013904223u;
        // Letters from k on only: none of the other texts' short needles turns up in it by chance.
        text += QChar(u'k' + char16_t((state >> 24) % 16));
        if ((state >> 8) % 7 == 0)
            text += u' ';
    }
    text.truncate(length);
    return text;
}

// A lecture-sized text: a transcript of numbered lines.
QString lectureText(int n, int lines)
{
    QString text = QStringLiteral("lecture %1\n\n\n").arg(n);
    for (int i = 0; i < lines; ++i)
        text += QStringLiteral("line %1 of lecture %2, where the heat engine meets its reservoir\n").arg(i).arg(n);
    return text;
}

// A segment of one table of the index, as the table's structure record lists it: its id and its first and last
// leaf pages.
struct Segment {
    qint64 id = 0;
    qint64 firstPage = 0;
    qint64 lastPage = 0;
};
// The segments of each level, lowest first.
using Levels = QList<QList<Segment>>;

// SQLite's variable-length integer: seven bits a byte, high bit first, the ninth byte whole.
std::optional<quint64> readVarint(const QByteArray &bytes, qsizetype &at)
{
    quint64 value = 0;
    for (int n = 0; n < 9; ++n) {
        if (at >= bytes.size())
            return std::nullopt;
        const quint8 byte = quint8(bytes[at++]);
        if (n == 8)
            return value << 8 | byte;
        value = value << 7 | (byte & 0x7f);
        if (!(byte & 0x80))
            return value;
    }
    return value;
}

// The structure record FTS5 keeps as the row of id 10 of `table`'s data: a cookie, the counts of levels and
// segments and the write counter, then for each level its merge under way and its segments (in the record's second
// form, marked after the cookie, each segment carries five numbers more).
std::optional<Levels> indexLevels(RawConnection &raw, const QString &table)
{
    const QByteArray record = raw.scalar(u"SELECT \"block\" FROM \""_qs + table + u"_data\" WHERE \"id\" = 10"_qs).toByteArray();
    qsizetype at = 4;
    bool secondForm = false;
    if (record.size() >= 8 && record.mid(4, 4) == QByteArray("\xff\x00\x00\x01", 4)) {
        at += 4;
        secondForm = true;
    }
    const auto next = [&record, &at] { return readVarint(record, at); };
    const std::optional<quint64> levels = next();
    if (!levels || !next() || !next())
        return std::nullopt;
    Levels result;
    for (quint64 level = 0; level < *levels; ++level) {
        const std::optional<quint64> merging = next();
        const std::optional<quint64> segments = next();
        if (!merging || !segments)
            return std::nullopt;
        QList<Segment> &onLevel = result.emplace_back();
        for (quint64 n = 0; n < *segments; ++n) {
            const std::optional<quint64> id = next();
            const std::optional<quint64> first = next();
            const std::optional<quint64> last = next();
            if (!id || !first || !last)
                return std::nullopt;
            onLevel.append(Segment{qint64(*id), qint64(*first), qint64(*last)});
            for (int extra = 0; secondForm && extra < 5; ++extra) {
                if (!next())
                    return std::nullopt;
            }
        }
    }
    return result;
}

qsizetype mostSegmentsOnALevel(const Levels &levels)
{
    qsizetype most = 0;
    for (const QList<Segment> &level : levels)
        most = std::max(most, level.size());
    return most;
}

// The leaf pages written between `before` and `after`: those of each new segment, and those a segment that a merge
// under way writes into grew by.
qint64 pagesWritten(const Levels &before, const Levels &after)
{
    QHash<qint64, qint64> lastPages;
    for (const QList<Segment> &level : before) {
        for (const Segment &segment : level)
            lastPages.insert(segment.id, segment.lastPage);
    }
    qint64 written = 0;
    for (const QList<Segment> &level : after) {
        for (const Segment &segment : level) {
            const auto known = lastPages.constFind(segment.id);
            written += known == lastPages.cend() ? segment.lastPage - segment.firstPage + 1
                                                 : std::max<qint64>(0, segment.lastPage - *known);
        }
    }
    return written;
}

} // namespace tst_library_search_index_detail

class LibrarySearchIndexTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // One library for the table of searches below.
        m_tableDir = std::make_unique<QTemporaryDir>();
        m_tablePath = m_tableDir->filePath(QStringLiteral("Pelko.store"));
        m_table = tst_library_search_index_detail::openStore(m_tablePath);
        QVERIFY(m_table);
        m_table->setAutosaveEnabled(false);
        const QString nul(1, QChar(u'\0'));
        const QList<std::pair<QString, QString>> projects{
            {u"lecture"_qs, u"thermodynamics\n\nlecture.m4a\nthe first line ends here\nline two starts here\n"
                            u"entropy always grows\n"_qs},
            {u"capitals"_qs, u"Entropy With Capitals\n"_qs},
            {u"accents"_qs, u"café crème brûlée\n"_qs},
            {u"decomposed"_qs, u"cafe\u0301 cre\u0300me\n"_qs},
            {u"cjk"_qs, u"熵增原理\n热力学第二定律\n"_qs},
            {u"emoji"_qs, u"party 😀😀 time 🎉\n"_qs},
            {u"syntax"_qs, u"he said \"hi\" NEAR(a b) AND -x * ^start col:val {a b} OR NOT\n"_qs},
            {u"quotes"_qs, u"a lone \" quote, and it's 100%_ sure\n"_qs},
            {u"nul"_qs, u"before"_qs + nul + u"after the nul\n"_qs},
            {u"long"_qs, tst_library_search_index_detail::longText(20000, 1)},
            {u"empty"_qs, QString::fromLatin1("")},
            {u"blank"_qs, u"   \n\t\n"_qs},
            {u"more"_qs, u"more entropy here\n"_qs},
            {u"short"_qs, u"ab"_qs},
            // Every trigram of "abcabc", but not "abcabc": the index lets it through, the exact test does not.
            {u"tricky"_qs, u"abca cabc\n"_qs},
            {u"mixed"_qs, u"热力学thermo定律\n"_qs},
        };
        for (const auto &[title, text] : projects) {
            auto project = std::make_unique<MeetingProject>(title, SourceKind::text);
            project->setSearchText(text);
            m_table->insert(std::move(project));
        }
        QVERIFY(m_table->save());
        QVERIFY(m_table->isSearchIndexed());
    }
    void cleanupTestCase()
    {
        m_table.reset();
        m_tableDir.reset();
    }
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_path = m_dir->filePath(QStringLiteral("Pelko.store"));
    }

    void searchesAgreeWithTheScan_data()
    {
        QTest::addColumn<QString>("needle");
        QTest::addColumn<QStringList>("expected");
        const QString nul(1, QChar(u'\0'));
        const QString longText = tst_library_search_index_detail::longText(20000, 1);
        QString almost = longText.mid(5000, 10000);
        almost[5000] = almost[5000] == u'q' ? u'r' : u'q';
        const QStringList everything{u"lecture"_qs, u"capitals"_qs, u"accents"_qs, u"decomposed"_qs, u"cjk"_qs,
                                     u"emoji"_qs, u"syntax"_qs, u"quotes"_qs, u"nul"_qs, u"long"_qs, u"empty"_qs,
                                     u"blank"_qs, u"more"_qs, u"short"_qs, u"tricky"_qs, u"mixed"_qs};
        QStringList allButEmpty = everything;
        allButEmpty.removeAll(u"empty"_qs);
        allButEmpty.removeAll(u"long"_qs);
        allButEmpty.removeAll(u"short"_qs);

        QTest::newRow("a word") << u"entropy"_qs << QStringList{u"lecture"_qs, u"more"_qs};
        QTest::newRow("a word in none") << u"zymurgy"_qs << QStringList{};
        QTest::newRow("mixed case") << u"Entropy"_qs << QStringList{u"capitals"_qs};
        QTest::newRow("upper case") << u"ENTROPY"_qs << QStringList{};
        QTest::newRow("across two lines") << u"ends here\nline two"_qs << QStringList{u"lecture"_qs};
        QTest::newRow("whole line") << u"\nentropy always grows\n"_qs << QStringList{u"lecture"_qs};
        QTest::newRow("accent, one character") << u"é"_qs << QStringList{u"accents"_qs};
        QTest::newRow("accent, composed") << u"café"_qs << QStringList{u"accents"_qs};
        QTest::newRow("accent, decomposed") << u"cafe\u0301"_qs << QStringList{u"decomposed"_qs};
        QTest::newRow("before the accent") << u"caf"_qs << QStringList{u"accents"_qs, u"decomposed"_qs};
        QTest::newRow("cjk, one") << u"熵"_qs << QStringList{u"cjk"_qs};
        QTest::newRow("cjk, two") << u"熵增"_qs << QStringList{u"cjk"_qs};
        QTest::newRow("cjk, four") << u"熵增原理"_qs << QStringList{u"cjk"_qs};
        QTest::newRow("cjk across lines") << u"原理\n热"_qs << QStringList{u"cjk"_qs};
        QTest::newRow("cjk in none") << u"熵减原理"_qs << QStringList{};
        QTest::newRow("emoji, one") << u"😀"_qs << QStringList{u"emoji"_qs};
        // Four UTF-16 units, two characters: a pair.
        QTest::newRow("emoji, two") << u"😀😀"_qs << QStringList{u"emoji"_qs};
        QTest::newRow("emoji and text") << u"😀😀 time"_qs << QStringList{u"emoji"_qs};
        QTest::newRow("emoji and line feed") << u" 🎉\n"_qs << QStringList{u"emoji"_qs};
        QTest::newRow("one letter") << u"b"_qs
                                    << QStringList{u"accents"_qs, u"syntax"_qs, u"nul"_qs, u"short"_qs, u"tricky"_qs};
        QTest::newRow("two letters") << u"ab"_qs << QStringList{u"short"_qs, u"tricky"_qs};
        QTest::newRow("two letters, mixed case") << u"En"_qs << QStringList{u"capitals"_qs};
        QTest::newRow("two letters, upper case") << u"EN"_qs << QStringList{};
        QTest::newRow("two letters in none") << u"jj"_qs << QStringList{};
        QTest::newRow("two spaces") << u"  "_qs << QStringList{u"blank"_qs};
        QTest::newRow("cjk, two, at the end of a line") << u"理\n"_qs << QStringList{u"cjk"_qs};
        QTest::newRow("cjk, two, in none") << u"熵减"_qs << QStringList{};
        QTest::newRow("cjk, then a letter") << u"学t"_qs << QStringList{u"mixed"_qs};
        QTest::newRow("a letter, then cjk") << u"o定"_qs << QStringList{u"mixed"_qs};
        QTest::newRow("accent and space") << u"é "_qs << QStringList{u"accents"_qs};
        QTest::newRow("emoji and space") << u"😀 "_qs << QStringList{u"emoji"_qs};
        QTest::newRow("NUL and a letter") << (nul + u"a"_qs) << QStringList{u"nul"_qs};
        QTest::newRow("all trigrams, not the text") << u"abcabc"_qs << QStringList{};
        QTest::newRow("all trigrams, and the text") << u"abca"_qs << QStringList{u"tricky"_qs};
        QTest::newRow("empty") << QString::fromLatin1("") << everything;
        QTest::newRow("one space") << u" "_qs
                                   << QStringList{u"lecture"_qs, u"capitals"_qs, u"accents"_qs, u"decomposed"_qs,
                                                  u"emoji"_qs, u"syntax"_qs, u"quotes"_qs, u"nul"_qs, u"long"_qs,
                                                  u"blank"_qs, u"more"_qs, u"tricky"_qs};
        QTest::newRow("three spaces") << u"   "_qs << QStringList{u"blank"_qs};
        QTest::newRow("white space across lines") << u" \n\t\n"_qs << QStringList{u"blank"_qs};
        QTest::newRow("line feed") << u"\n"_qs << allButEmpty;
        QTest::newRow("lone quote") << u"\""_qs << QStringList{u"syntax"_qs, u"quotes"_qs};
        QTest::newRow("quoted") << u"\"hi\""_qs << QStringList{u"syntax"_qs};
        QTest::newRow("quote inside") << u"lone \" quote"_qs << QStringList{u"quotes"_qs};
        QTest::newRow("unbalanced quotes") << u"\"hi\" NEAR(a"_qs << QStringList{u"syntax"_qs};
        QTest::newRow("NEAR") << u"NEAR("_qs << QStringList{u"syntax"_qs};
        QTest::newRow("NEAR group") << u"NEAR(a b)"_qs << QStringList{u"syntax"_qs};
        QTest::newRow("AND") << u"AND"_qs << QStringList{u"syntax"_qs};
        QTest::newRow("AND between words") << u"entropy AND heat"_qs << QStringList{};
        QTest::newRow("minus and star") << u"-x *"_qs << QStringList{u"syntax"_qs};
        QTest::newRow("prefix star") << u"entr*"_qs << QStringList{};
        QTest::newRow("caret") << u"^start"_qs << QStringList{u"syntax"_qs};
        QTest::newRow("column filter") << u"col:val"_qs << QStringList{u"syntax"_qs};
        QTest::newRow("column filter on our column") << u"searchText:entropy"_qs << QStringList{};
        QTest::newRow("braces") << u"{a b}"_qs << QStringList{u"syntax"_qs};
        QTest::newRow("SQL wildcards") << u"100%_"_qs << QStringList{u"quotes"_qs};
        QTest::newRow("after a NUL in the text") << u"after the nul"_qs << QStringList{u"nul"_qs};
        QTest::newRow("NUL in the needle") << (u"re"_qs + nul + u"af"_qs) << QStringList{u"nul"_qs};
        QTest::newRow("10,000 characters") << longText.mid(5000, 10000) << QStringList{u"long"_qs};
        QTest::newRow("10,000 characters, one wrong") << almost << QStringList{};
    }
    // Every search answers what a scan of every row answers: over saved rows narrowed by the index (candidates
    // tested in memory where their records are at hand, by the database where they are not), and over records
    // with unsaved edits in memory.
    void searchesAgreeWithTheScan()
    {
        QFETCH(QString, needle);
        QFETCH(QStringList, expected);
        QVERIFY(m_table->isSearchIndexed());
        tst_library_search_index_detail::RawConnection raw(m_tablePath);
        const QStringList scanned = raw.scan(needle);
        QCOMPARE(scanned, expected);
        // Two characters or more are narrowed by the index (a pair, or trigrams), unless a NUL or a lone surrogate
        // stands in them; its candidates then hold every match.
        QVariantList bindings;
        qsizetype characters = 0;
        for (qsizetype i = 0; i < needle.size(); ++i, ++characters)
            i += needle[i].isHighSurrogate() && i + 1 < needle.size() && needle[i + 1].isLowSurrogate() ? 1 : 0;
        const bool indexable = characters >= 2 && needle.isValidUtf16() && !needle.contains(QChar(u'\0'));
        QCOMPARE(LibrarySearchIndex::candidates(needle, bindings).has_value(), indexable);
        QCOMPARE(raw.indexed(needle), scanned);
        QCOMPARE(tst_library_search_index_detail::titles(m_table->fetchProjects(tst_library_search_index_detail::searchFor(needle)).value()), scanned);
        auto unread = tst_library_search_index_detail::openStore(m_tablePath, LibraryStore::Access::readOnly);
        QVERIFY(unread && unread->isSearchIndexed());
        QCOMPARE(tst_library_search_index_detail::titles(unread->fetchProjects(tst_library_search_index_detail::searchFor(needle)).value()), scanned);

        const QList<MeetingProject *> all = m_table->fetchProjects().value();
        for (MeetingProject *project : all)
            project->setTitle(project->title());
        QCOMPARE(tst_library_search_index_detail::titles(m_table->fetchProjects(tst_library_search_index_detail::searchFor(needle)).value()), scanned);
        m_table->rollback();
    }

    // The exact test a search gives every candidate answers as QString::contains does: the needle at every place
    // around the eight-unit steps the test takes, cut off by the text's end, repeated, beside a near miss, in texts
    // of many lengths, and of characters that take two units.
    void theExactTestAnswersAsQStringContains_data()
    {
        QTest::addColumn<QString>("needle");
        QTest::addColumn<QString>("filler");
        QTest::newRow("two letters") << u"en"_qs << u"x"_qs;
        QTest::newRow("two letters among their halves") << u"en"_qs << u"ne"_qs;
        QTest::newRow("a letter twice") << u"aa"_qs << u"ab"_qs;
        QTest::newRow("three letters") << u"ent"_qs << u"en"_qs;
        QTest::newRow("five letters") << u"entro"_qs << u"entr"_qs;
        QTest::newRow("six letters") << u"entrop"_qs << u"entro"_qs;
        QTest::newRow("cjk, two") << u"熵增"_qs << u"增熵"_qs;
        QTest::newRow("a pair of emoji") << u"😀😀"_qs << u"😀"_qs;
        QTest::newRow("one letter") << u"e"_qs << u"x"_qs;
        QTest::newRow("empty") << QString::fromLatin1("") << u"x"_qs;
    }
    void theExactTestAnswersAsQStringContains()
    {
        QFETCH(QString, needle);
        QFETCH(QString, filler);
        for (int length = 0; length <= 70; ++length) {
            QString base;
            while (base.size() < length)
                base += filler;
            base.truncate(length);
            QCOMPARE(RecordFilter::textContains(base, needle), base.contains(needle));
            for (int at = 0; at <= length; ++at) {
                // The needle at `at`, and as much of it as fits there.
                const QString whole = base.first(at) + needle + base.sliced(at);
                QCOMPARE(RecordFilter::textContains(whole, needle), whole.contains(needle));
                const qsizetype fits = std::min<qsizetype>(needle.size(), length - at);
                QString cut = base;
                cut.replace(at, fits, needle.first(fits));
                QCOMPARE(RecordFilter::textContains(cut, needle), cut.contains(needle));
                if (needle.size() >= 2) {
                    QString missed = whole;
                    missed[at + needle.size() - 1] = u'#';
                    QCOMPARE(RecordFilter::textContains(missed, needle), missed.contains(needle));
                }
            }
        }
    }

    void theIndexedFormHoldsEveryTrigram_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("compact"); // a form under a third of the text's length
        const QString nul(1, QChar(u'\0'));
        QTest::newRow("a lecture") << tst_library_search_index_detail::lectureText(3, 300) << true;
        QTest::newRow("random letters") << tst_library_search_index_detail::longText(20000, 2) << false;
        QTest::newRow("mixed scripts") << u"熵增原理 café cafe\u0301 😀😀🎉 naïve Ωmega\n熵增原理 😀😀"_qs << false;
        QTest::newRow("NUL and lone surrogates")
            << (u"ab"_qs + nul + u"cdef"_qs + QChar(0xD800) + u"ghij"_qs + QChar(0xDC00) + u"klm😀n"_qs) << false;
        QTest::newRow("one letter, repeated") << QString(5000, u'a') << true;
        QTest::newRow("two characters") << u"ab"_qs << false;
        QTest::newRow("empty") << QString() << false;
    }
    // The index takes a text in a form a fraction as long that holds each of its trigrams: a trigram missing from
    // it would hide the project from every search that needs it.
    void theIndexedFormHoldsEveryTrigram()
    {
        QFETCH(QString, text);
        QFETCH(bool, compact);
        const QString form = LibrarySearchIndex::indexedForm(text);
        QVERIFY(QStringView(form).isValidUtf16());
        QVERIFY(!form.contains(QChar(u'\0')));
        // Each character of the text, or nothing where a NUL or a lone surrogate stands.
        QStringList characters;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                characters << text.mid(i, 2);
                ++i;
            } else {
                characters << (text[i].isSurrogate() || text[i].isNull() ? QString() : QString(text[i]));
            }
        }
        QSet<QString> trigrams;
        for (qsizetype i = 0; i + 2 < characters.size(); ++i) {
            if (!characters[i].isEmpty() && !characters[i + 1].isEmpty() && !characters[i + 2].isEmpty())
                trigrams.insert(characters[i] + characters[i + 1] + characters[i + 2]);
        }
        for (const QString &trigram : std::as_const(trigrams))
            QVERIFY2(form.contains(trigram), qPrintable(trigram));
        // Never longer than the trigrams written out one after another.
        QVERIFY(form.size() <= 6 * trigrams.size());
        if (compact)
            QVERIFY(form.size() * 3 < text.size());
    }

    void thePairFormHoldsEveryPairOnce_data() { theIndexedFormHoldsEveryTrigram_data(); }
    // The pair table takes a text as the tokens of its pairs: each pair of the text once, and nothing else, so that a
    // two-character search finds exactly the rows that hold the pair.
    void thePairFormHoldsEveryPairOnce()
    {
        QFETCH(QString, text);
        QStringList characters;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                characters << text.mid(i, 2);
                ++i;
            } else {
                characters << (text[i].isSurrogate() || text[i].isNull() ? QString() : QString(text[i]));
            }
        }
        QSet<QString> expected;
        for (qsizetype i = 0; i + 1 < characters.size(); ++i) {
            if (!characters[i].isEmpty() && !characters[i + 1].isEmpty())
                expected.insert(LibrarySearchIndex::pairToken(QString(characters[i] + characters[i + 1])).value());
        }
        const QString form = LibrarySearchIndex::pairForm(text);
        QVERIFY(form.isEmpty() || form.endsWith(u' '));
        const QStringList tokens = form.split(u' ', Qt::SkipEmptyParts);
        QCOMPARE(QSet<QString>(tokens.begin(), tokens.end()), expected);
        QCOMPARE(tokens.size(), expected.size());
        for (const QString &token : tokens) {
            for (const QChar c : token)
                QVERIFY((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z'));
        }
        // Distinct pairs, distinct tokens.
        QVERIFY(*LibrarySearchIndex::pairToken(u"ab"_qs) != *LibrarySearchIndex::pairToken(u"ba"_qs));
        QVERIFY(*LibrarySearchIndex::pairToken(u"熵增"_qs) != *LibrarySearchIndex::pairToken(u"增熵"_qs));
        QVERIFY(!LibrarySearchIndex::pairToken(u"a"_qs));
        QVERIFY(!LibrarySearchIndex::pairToken(u"abc"_qs));
    }

    // Inserts, edits and removals reach the index with the save that makes them, and only then; a failed save
    // leaves it as it was.
    void theIndexFollowsEverySave()
    {
        auto store = tst_library_search_index_detail::openStore(m_path);
        store->setAutosaveEnabled(false);
        MeetingProject *a = store->insert(std::make_unique<MeetingProject>(u"a"_qs, SourceKind::text));
        a->setSearchText(u"first text about carnot\n"_qs);
        MeetingProject *b = store->insert(std::make_unique<MeetingProject>(u"b"_qs, SourceKind::text));
        b->setSearchText(u"second text about carnot\n"_qs);
        QVERIFY(store->save());

        tst_library_search_index_detail::RawConnection raw(m_path);
        const auto bothAgree = [&](const QString &needle, const QStringList &expected) {
            const QStringList indexed = raw.indexed(needle);
            if (indexed != expected || raw.scan(needle) != expected) {
                qWarning() << needle << "indexed" << indexed << "scanned" << raw.scan(needle);
                return false;
            }
            return tst_library_search_index_detail::titles(store->fetchProjects(tst_library_search_index_detail::searchFor(needle)).value()) == expected;
        };
        QVERIFY(bothAgree(u"carnot"_qs, {u"a"_qs, u"b"_qs}));

        a->setSearchText(u"first text about clausius\n"_qs);
        b->setTitle(u"b2"_qs);
        QCOMPARE(raw.indexed(u"clausius"_qs), QStringList{});
        QCOMPARE(tst_library_search_index_detail::titles(store->fetchProjects(tst_library_search_index_detail::searchFor(u"clausius"_qs)).value()), QStringList{u"a"_qs});
        QVERIFY(store->save());
        QVERIFY(bothAgree(u"clausius"_qs, {u"a"_qs}));
        QVERIFY(bothAgree(u"carnot"_qs, {u"b2"_qs}));

        // The same text written again leaves the index as it is.
        b->setSearchText(b->searchText());
        QVERIFY(store->save());
        QVERIFY(bothAgree(u"carnot"_qs, {u"b2"_qs}));

        store->remove(a);
        QVERIFY(store->save());
        QVERIFY(bothAgree(u"clausius"_qs, {}));

        // A save that fails writes nothing to the index either.
        CourseCategory *folder = store->insert(std::make_unique<CourseCategory>(u"folder"_qs, 1));
        QVERIFY(store->save());
        MeetingProject *c = store->insert(std::make_unique<MeetingProject>(u"c"_qs, SourceKind::text));
        c->setSearchText(u"third text about kelvin\n"_qs);
        b->setSearchText(u"second text about joule\n"_qs);
        CourseCategory *second = store->insert(std::make_unique<CourseCategory>(u"clash"_qs, 2));
        second->setId(folder->id());
        QVERIFY(!store->save());
        QCOMPARE(raw.indexed(u"kelvin"_qs), QStringList{});
        QCOMPARE(raw.indexed(u"joule"_qs), QStringList{});
        QCOMPARE(raw.indexed(u"carnot"_qs), QStringList{u"b2"_qs});
        QVERIFY(LibrarySearchIndex::isIntact(raw.db()));
        second->setId(QUuid::createUuid());
        QVERIFY(store->save());
        QVERIFY(bothAgree(u"kelvin"_qs, {u"c"_qs}));
        QVERIFY(bothAgree(u"joule"_qs, {u"b2"_qs}));
        QVERIFY(bothAgree(u"carnot"_qs, {}));
        QVERIFY(LibrarySearchIndex::isIntact(raw.db()));
    }

    void aReplacedTextLeavesNothingOfItInTheIndex_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("ascii") << u"heat flows from hot to cold\n"_qs;
        QTest::newRow("accents, cjk, emoji") << u"café 熵增原理 😀🎉 naïve\n"_qs;
        QTest::newRow("NUL inside") << (u"before"_qs + QChar(u'\0') + u"after"_qs);
        QTest::newRow("a lecture") << tst_library_search_index_detail::lectureText(7, 900);
        QTest::newRow("lone surrogates") << (u"high "_qs + QChar(0xD800) + u" low "_qs + QChar(0xDC00) + u" end"_qs);
    }
    // A save keeps a text as the bytes of its UTF-8, and the index forgets exactly the trigrams it was given for a
    // text that is replaced: a search for the old text finds no candidate left behind, the new one is found, and a
    // fresh store reads the text back unchanged.
    void aReplacedTextLeavesNothingOfItInTheIndex()
    {
        QFETCH(QString, text);
        const QString before = u"旧的记号 oldmarker "_qs + text;
        const QString after = text + u" newmarker"_qs;
        auto store = tst_library_search_index_detail::openStore(m_path);
        store->setAutosaveEnabled(false);
        MeetingProject *project = store->insert(std::make_unique<MeetingProject>(u"p"_qs, SourceKind::text));
        project->setSearchText(before);
        QVERIFY(store->save());

        tst_library_search_index_detail::RawConnection raw(m_path);
        const auto stored = [&raw] {
            QSqlQuery query(raw.db());
            query.exec(uR"(SELECT CAST("searchText" AS BLOB), typeof("searchText") FROM "MeetingProject")"_qs);
            return query.next() ? std::pair(query.value(0).toByteArray(), query.value(1).toString())
                                : std::pair(QByteArray(), QString());
        };
        // SQLite keeps a lone surrogate as it converts it; every other text is its UTF-8, byte for byte.
        const bool valid = text.isValidUtf16();
        if (valid)
            QCOMPARE(stored(), std::pair(before.toUtf8(), u"text"_qs));
        const auto listed = [&raw](const QString &trigram) {
            QSqlQuery query(raw.db());
            query.prepare(uR"(SELECT count(*) FROM "MeetingProjectSearch" WHERE "MeetingProjectSearch" MATCH ?)"_qs);
            query.addBindValue(*LibrarySearchIndex::matchExpression(trigram));
            return query.exec() && query.next() ? query.value(0).toInt() : -1;
        };
        QCOMPARE(listed(u"ldm"_qs), 1);

        project->setSearchText(after);
        QVERIFY(store->save());
        if (valid)
            QCOMPARE(stored(), std::pair(after.toUtf8(), u"text"_qs));
        QCOMPARE(listed(u"ldm"_qs), 0);
        QCOMPARE(listed(u"旧的记"_qs), 0);
        QCOMPARE(listed(u"ewm"_qs), 1);
        QVERIFY(LibrarySearchIndex::isIntact(raw.db()));

        store.reset();
        store = tst_library_search_index_detail::openStore(m_path);
        if (valid)
            QCOMPARE(store->fetchProjects().value().first()->searchText(), after);
    }

    void aGrowingTextIsIndexedAsAFreshOne_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QStringList>("additions");
        QTest::addColumn<QStringList>("needles");
        const QString nul(1, QChar(u'\0'));
        QTest::newRow("a transcript, line by line")
            << tst_library_search_index_detail::lectureText(1, 30)
            << QStringList{u"line 30 of lecture 1, where the heat engine meets its sink\n"_qs, u"zymurgy at last\n"_qs}
            << QStringList{u"its sink\nzym"_qs, u"reservoir"_qs, u"zymurgy"_qs};
        QTest::newRow("trigrams across the end")
            << u"abc xy"_qs << QStringList{u"z"_qs, u"zz"_qs, u"w"_qs, u" abc"_qs}
            << QStringList{u"xyz"_qs, u"yzzz"_qs, u"zzzw"_qs, u"w ab"_qs, u"abc"_qs};
        QTest::newRow("from nothing") << QString::fromLatin1("") << QStringList{u"ab"_qs, u"c"_qs, u"d entropy"_qs}
                                      << QStringList{u"abc"_qs, u"bcd"_qs, u"entropy"_qs};
        QTest::newRow("emoji at the end") << u"party 😀"_qs << QStringList{u"😀 time"_qs, u"😀"_qs, u"🎉"_qs}
                                          << QStringList{u"y 😀😀"_qs, u"😀😀 t"_qs, u"me😀🎉"_qs};
        QTest::newRow("cjk and emoji") << u"熵增"_qs << QStringList{u"原理"_qs, u"😀🎉"_qs, u"\n熵增原理😀"_qs}
                                       << QStringList{u"熵增原理"_qs, u"理😀🎉"_qs, u"原理😀"_qs, u"🎉\n熵"_qs};
        QTest::newRow("nothing new") << u"heat heat heat "_qs << QStringList{u"heat "_qs, u"heat heat "_qs}
                                     << QStringList{u"heat heat"_qs, u"t h"_qs};
        QTest::newRow("after a NUL") << (u"before"_qs + nul + u"after"_qs) << QStringList{u"wards"_qs, u" again"_qs}
                                     << QStringList{u"afterwards"_qs, u"s again"_qs, u"fore"_qs};
    }
    // A text that grows save by save (a transcript as it is recorded) leaves the index holding what an index made
    // at once from the last text holds: every trigram found, none left over, the same counts, through merges, a
    // replacement of the whole text and a removal.
    void aGrowingTextIsIndexedAsAFreshOne()
    {
        namespace detail = tst_library_search_index_detail;
        QFETCH(QString, start);
        QFETCH(QStringList, additions);
        QFETCH(QStringList, needles);
        // The rows the index lists for each needle (candidates, before the exact test), and its counts of rows and
        // of trigrams.
        const auto listing = [&needles](detail::RawConnection &raw) {
            QStringList listed;
            for (const QString &needle : std::as_const(needles)) {
                QVariantList bindings;
                const std::optional<QString> candidates = LibrarySearchIndex::candidates(needle, bindings);
                QSqlQuery query(raw.db());
                query.prepare(uR"(SELECT count(*) FROM "MeetingProject" WHERE )"_qs + candidates.value_or(u"1"_qs));
                for (const QVariant &value : std::as_const(bindings))
                    query.addBindValue(value);
                listed << needle + u": "_qs + (query.exec() && query.next() ? query.value(0).toString() : u"error"_qs);
            }
            listed << raw.scalar(uR"(SELECT hex("block") FROM "MeetingProjectSearch_data" WHERE "id" = 1)"_qs).toString();
            listed << raw.scalar(uR"(SELECT hex("block") FROM "MeetingProjectSearchPairs_data" WHERE "id" = 1)"_qs).toString();
            return listed;
        };
        int freshLibraries = 0;
        const auto freshListing = [&](const QString &text) {
            const QString path = m_dir->filePath(u"fresh %1.store"_qs.arg(++freshLibraries));
            {
                auto fresh = detail::openStore(path);
                fresh->insert(std::make_unique<MeetingProject>(u"p"_qs, SourceKind::text))->setSearchText(text);
                if (!fresh->save())
                    return QStringList{u"not saved"_qs};
            }
            detail::RawConnection raw(path);
            return listing(raw);
        };
        // Needles across each end the text grew from, as well as the given ones.
        QString text = start;
        for (const QString &addition : std::as_const(additions)) {
            needles << (text.right(2) + addition.left(2));
            // The pair across the end (an emoji is two units), where neither side is a NUL.
            if (!text.isEmpty()) {
                const QString pair = text.right(text.back().isLowSurrogate() ? 2 : 1)
                                     + addition.left(addition.front().isHighSurrogate() ? 2 : 1);
                if (LibrarySearchIndex::pairToken(pair))
                    needles << pair;
            }
            text += addition;
        }

        auto store = detail::openStore(m_path);
        store->setAutosaveEnabled(false);
        store->insert(std::make_unique<MeetingProject>(u"other"_qs, SourceKind::text))->setSearchText(u"unrelated\n"_qs);
        MeetingProject *project = store->insert(std::make_unique<MeetingProject>(u"p"_qs, SourceKind::text));
        project->setSearchText(start);
        QVERIFY(store->save());
        store->remove(store->fetchProjects().value().first());
        QVERIFY(store->save());
        detail::RawConnection raw(m_path);
        for (const QString &addition : std::as_const(additions)) {
            project->setSearchText(project->searchText() + addition);
            QVERIFY(store->save());
            QCOMPARE(listing(raw), freshListing(project->searchText()));
            for (const QString &needle : std::as_const(needles))
                QCOMPARE(raw.indexed(needle), raw.scan(needle));
        }
        for (;;) {
            const auto step = LibrarySearchIndex::mergeStep(raw.db(), 1);
            QVERIFY(step);
            if (!*step)
                break;
        }
        QCOMPARE(listing(raw), freshListing(text));
        project->setSearchText(u"replaced entirely\n"_qs);
        QVERIFY(store->save());
        QCOMPARE(listing(raw), freshListing(project->searchText()));
        QVERIFY(LibrarySearchIndex::isIntact(raw.db()));
        store->remove(project);
        QVERIFY(store->save());
        QVERIFY(LibrarySearchIndex::isIntact(raw.db()));
    }

    // Saves only add segments to the index; the library's maintenance merges them a small step at a time. Before,
    // between and after the steps, a search through the index finds what the scan finds: texts replaced, texts
    // kept, texts of rows whose old text is still in an unmerged segment.
    void searchesAgreeWhileMergesArePending()
    {
        namespace detail = tst_library_search_index_detail;
        constexpr int kLectures = 30;
        {
            auto store = detail::openStore(m_path);
            QVERIFY(store);
            store->setAutosaveEnabled(false);
            for (int n = 0; n < kLectures; ++n) {
                auto project = std::make_unique<MeetingProject>(u"lecture %1"_qs.arg(n), SourceKind::text);
                project->setSearchText(detail::lectureText(n, 400));
                store->insert(std::move(project));
            }
            QVERIFY(store->save());
        }
        detail::RawConnection raw(m_path);
        QCOMPARE(raw.scalar(uR"(SELECT "v" FROM "MeetingProjectSearch_config" WHERE "k" = 'automerge')"_qs).toInt(), 0);
        // Fourteen saves, a segment each: short of the sixteen at which a save would merge them itself.
        for (int n = 0; n < 14; ++n) {
            QVERIFY(raw.exec(u"BEGIN IMMEDIATE"_qs));
            LibrarySearchIndex::Writer index(raw.db());
            const QString text = detail::lectureText(n, 400).replace(u"reservoir"_qs, u"sink %1"_qs.arg(n));
            QVERIFY(index.replacing(n + 1, text));
            QVERIFY(raw.exec(uR"(UPDATE "MeetingProject" SET "searchText" = ? WHERE "pk" = ?)"_qs, {text, n + 1}));
            QVERIFY(raw.exec(u"COMMIT"_qs));
        }
        const QStringList needles{u"reservoir"_qs, u"sink 1"_qs, u"sink 13\n"_qs, u"lecture 7\n"_qs,
                                  u"line 399 of lecture 29,"_qs, u"sink 14"_qs, u"heat engine meets its"_qs};
        const auto agree = [&] {
            for (const QString &needle : needles) {
                if (raw.indexed(needle) != raw.scan(needle)) {
                    qWarning() << needle << "indexed" << raw.indexed(needle) << "scanned" << raw.scan(needle);
                    return false;
                }
            }
            return true;
        };
        QCOMPARE(raw.scan(u"reservoir"_qs).size(), kLectures - 14);
        QCOMPARE(raw.scan(u"sink 1"_qs).size(), 5);
        QVERIFY(agree());
        int steps = 0;
        for (;;) {
            const auto step = LibrarySearchIndex::mergeStep(raw.db(), 1);
            QVERIFY(step);
            if (!*step)
                break;
            ++steps;
            QVERIFY(agree());
        }
        QVERIFY2(steps > 2, QByteArray::number(steps));
        QVERIFY(LibrarySearchIndex::isIntact(raw.db()));
    }

    // A sync applies a page of items in saves of a few items each, back to back, without the pause the library's
    // maintenance merges in. Each save merges a small step itself: no level of either table ever holds near the
    // sixteen segments at which FTS5 merges the whole level (and each full level above it) inside the save, no save
    // writes more than a step's worth of pages, and searches find what the saves brought.
    void savesBackToBackKeepTheIndexMerged_data()
    {
        QTest::addColumn<int>("saves");
        QTest::addColumn<int>("perSave");
        QTest::addColumn<int>("lines"); // of a lecture's text; none for a short one
        QTest::newRow("short texts, twenty a save") << 300 << 20 << 0;
        QTest::newRow("lectures, four a save") << 80 << 4 << 150;
        QTest::newRow("long lectures, two a save") << 40 << 2 << 2000;
    }
    void savesBackToBackKeepTheIndexMerged()
    {
        namespace detail = tst_library_search_index_detail;
        QFETCH(int, saves);
        QFETCH(int, perSave);
        QFETCH(int, lines);
        // Half of FTS5's default crisismerge.
        constexpr qsizetype kMostSegments = 8;
        // Twice what a save writes to either table here: its own segment and its step.
        constexpr qint64 kMostPages = 16;
        auto store = detail::openStore(m_path);
        QVERIFY(store);
        store->setAutosaveEnabled(false);
        detail::RawConnection raw(m_path);
        const QStringList tables{u"MeetingProjectSearch"_qs, u"MeetingProjectSearchPairs"_qs};
        QList<detail::Levels> levels(tables.size());
        qsizetype mostSegments = 0;
        qint64 mostWritten = 0;
        int n = 0;
        for (int save = 0; save < saves; ++save) {
            for (int item = 0; item < perSave; ++item, ++n) {
                auto project = std::make_unique<MeetingProject>(u"lecture %1"_qs.arg(n), SourceKind::recording);
                project->setSearchText(lines ? detail::lectureText(n, lines)
                                             : u"lecture %1 thermodynamics\n"_qs.arg(n));
                store->insert(std::move(project));
            }
            QVERIFY(store->save(LibraryStore::DiskSync::deferred));
            for (qsizetype table = 0; table < tables.size(); ++table) {
                const std::optional<detail::Levels> now = detail::indexLevels(raw, tables[table]);
                QVERIFY(now);
                mostSegments = std::max(mostSegments, detail::mostSegmentsOnALevel(*now));
                mostWritten = std::max(mostWritten, detail::pagesWritten(levels[table], *now));
                levels[table] = *now;
            }
        }
        QVERIFY2(mostSegments <= kMostSegments, QByteArray::number(mostSegments));
        QVERIFY2(mostWritten <= kMostPages, QByteArray::number(mostWritten));
        QVERIFY(LibrarySearchIndex::isIntact(raw.db()));
        // What only the text of lecture `at` holds.
        const auto onlyIn = [lines](int at) { return (lines ? u"lecture %1\n"_qs : u"lecture %1 thermo"_qs).arg(at); };
        const QList<std::pair<QString, QStringList>> searches{
            {onlyIn(7), {u"lecture 7"_qs}},
            {onlyIn(n - 1), {u"lecture %1"_qs.arg(n - 1)}},
            {onlyIn(n / 2), {u"lecture %1"_qs.arg(n / 2)}},
            {onlyIn(n), {}},
        };
        for (const auto &[needle, expected] : searches) {
            QCOMPARE(raw.indexed(needle), expected);
            QCOMPARE(detail::titles(store->fetchProjects(detail::searchFor(needle)).value()), expected);
        }
        QCOMPARE(raw.indexed(u"thermodynamics"_qs).size() + raw.indexed(u"reservoir"_qs).size(), qsizetype(n));
    }

    void anOlderLibraryGetsItsIndexWhenOpened_data()
    {
        QTest::addColumn<int>("version");
        QTest::newRow("version 1, no index") << 1;
        QTest::newRow("version 2, trigrams only") << 2;
    }
    void anOlderLibraryGetsItsIndexWhenOpened()
    {
        QFETCH(int, version);
        {
            auto store = tst_library_search_index_detail::openStore(m_path);
            for (int n = 0; n < 30; ++n) {
                auto project = std::make_unique<MeetingProject>(QStringLiteral("lecture %1").arg(n), SourceKind::text);
                project->setSearchText(tst_library_search_index_detail::lectureText(n, 20)
                                       + (n % 10 == 0 ? u"entropy 熵增\n"_qs : QString()));
                store->insert(std::move(project));
            }
            QVERIFY(store->save());
        }
        QVariant trigramTable;
        {
            tst_library_search_index_detail::RawConnection raw(m_path);
            if (version == 1) {
                QVERIFY(raw.downgradeToVersion1());
            } else {
                QVERIFY(raw.exec(uR"(DROP TABLE "MeetingProjectSearchPairs")"_qs));
                QVERIFY(raw.exec(u"PRAGMA user_version = 2"_qs));
                trigramTable = raw.scalar(uR"(SELECT "rootpage" FROM sqlite_master WHERE "name" = 'MeetingProjectSearch_data')"_qs);
            }
        }
        // An older library cannot be brought up to date without writing.
        QVERIFY(!LibraryStore::open(m_path, LibraryStore::Access::readOnly));

        auto store = tst_library_search_index_detail::openStore(m_path);
        QVERIFY(store);
        QVERIFY(store->isSearchIndexed());
        tst_library_search_index_detail::RawConnection raw(m_path);
        QCOMPARE(raw.scalar(QStringLiteral("PRAGMA user_version")).toInt(), LibraryStore::kSchemaVersion);
        QVERIFY(LibrarySearchIndex::isIntact(raw.db()));
        const QStringList expected{u"lecture 0"_qs, u"lecture 10"_qs, u"lecture 20"_qs};
        QCOMPARE(raw.indexed(u"entropy"_qs), expected);
        QCOMPARE(tst_library_search_index_detail::titles(store->fetchProjects(tst_library_search_index_detail::searchFor(u"entropy"_qs)).value()), expected);
        QCOMPARE(raw.indexed(u"lecture 17,"_qs), QStringList{u"lecture 17"_qs});
        // Two characters are served by the pair table, made for the library; a version-2 library keeps its trigrams.
        QVariantList bindings;
        QVERIFY(LibrarySearchIndex::candidates(u"熵增"_qs, bindings));
        QCOMPARE(raw.indexed(u"熵增"_qs), expected);
        QCOMPARE(tst_library_search_index_detail::titles(store->fetchProjects(tst_library_search_index_detail::searchFor(u"熵增"_qs)).value()), expected);
        QCOMPARE(raw.indexed(u"17"_qs), raw.scan(u"17"_qs));
        if (version == 2)
            QCOMPARE(raw.scalar(uR"(SELECT "rootpage" FROM sqlite_master WHERE "name" = 'MeetingProjectSearch_data')"_qs), trigramTable);
    }

    // The migration is killed (SIGKILL) while it builds the index: the file is left exactly as it was, and the
    // next open migrates it.
    void aMigrationKilledHalfwayLeavesTheLibraryAsItWas()
    {
        {
            auto store = tst_library_search_index_detail::openStore(m_path);
            store->setAutosaveEnabled(false);
            for (int n = 0; n < 400; ++n) {
                auto project = std::make_unique<MeetingProject>(QStringLiteral("lecture %1").arg(n), SourceKind::text);
                project->setSearchText(tst_library_search_index_detail::lectureText(n, 1000));
                store->insert(std::move(project));
            }
            QVERIFY(store->save());
        }
        {
            tst_library_search_index_detail::RawConnection raw(m_path);
            QVERIFY(raw.downgradeToVersion1());
        }
        QVERIFY(!QFile::exists(m_path + u"-wal"));
        const QByteArray before = tst_library_search_index_detail::fileDigest(m_path);

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1StringView(tst_library_search_index_detail::kMigrationChildVariable), m_path);
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("-class"), QStringLiteral("LibrarySearchIndexTest"), QStringLiteral("openInChild")});
        QVERIFY(child.waitForStarted());
        {
            // The migration holds the write lock from its first statement to its commit, and building the index
            // of this library takes it the better part of a second.
            tst_library_search_index_detail::RawConnection probe(m_path, QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
            QElapsedTimer waited;
            waited.start();
            while (probe.exec(QStringLiteral("BEGIN IMMEDIATE"), {}, false)
                   && waited.elapsed() < pelko::test::kHangLimitMs
                   && child.state() == QProcess::Running) {
                probe.exec(QStringLiteral("ROLLBACK"));
                QThread::msleep(1);
            }
            QThread::msleep(150);
            child.kill();
            QVERIFY(child.waitForFinished());
        }
        const QByteArray output = child.readAllStandardOutput();
        QVERIFY2(!output.contains("opened"), "the migration ended before it could be interrupted");

        QCOMPARE(tst_library_search_index_detail::fileDigest(m_path), before);
        {
            tst_library_search_index_detail::RawConnection raw(m_path);
            QCOMPARE(raw.scalar(QStringLiteral("PRAGMA user_version")).toInt(), 1);
            QCOMPARE(raw.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name LIKE 'MeetingProjectSearch%'")).toInt(), 0);
            QCOMPARE(raw.scalar(QStringLiteral(R"(SELECT count(*) FROM "MeetingProject")")).toInt(), 400);
        }
        auto store = tst_library_search_index_detail::openStore(m_path);
        QVERIFY(store && store->isSearchIndexed());
        QCOMPARE(tst_library_search_index_detail::titles(store->fetchProjects(tst_library_search_index_detail::searchFor(u"line 999 of lecture 399,"_qs)).value()),
                 QStringList{u"lecture 399"_qs});
    }

    // Run only as the child of the test above.
    void openInChild()
    {
        const QByteArray path = qgetenv(tst_library_search_index_detail::kMigrationChildVariable);
        if (path.isEmpty())
            QSKIP("runs only as the child of aMigrationKilledHalfwayLeavesTheLibraryAsItWas");
        auto store = tst_library_search_index_detail::openStore(QString::fromLocal8Bit(path));
        std::printf(store ? "opened\n" : "failed\n");
        std::fflush(stdout);
    }

    void aDamagedIndexIsNeverTrusted_data()
    {
        QTest::addColumn<QStringList>("damage");
        const auto entryOf = [](int pk) {
            return QStringLiteral(R"(INSERT INTO "MeetingProjectSearch" ("MeetingProjectSearch", rowid, "searchText") )"
                                  R"(SELECT 'delete', "pk", "searchText" FROM "MeetingProject" WHERE "pk" = %1)")
                .arg(pk);
        };
        QTest::newRow("an entry deleted") << QStringList{entryOf(2)};
        QTest::newRow("every entry deleted")
            << QStringList{uR"(INSERT INTO "MeetingProjectSearch" ("MeetingProjectSearch") VALUES ('delete-all'))"_qs};
        QTest::newRow("a row deleted") << QStringList{uR"(DELETE FROM "MeetingProject" WHERE "pk" = 1)"_qs};
        QTest::newRow("a row added")
            << QStringList{uR"(INSERT INTO "MeetingProject" ("id", "title", "searchText") )"
                           uR"(VALUES ('5A0C6C39-8E5B-4D3B-9C56-7B0B6B2F0C11', 'added', 'entropy, added'))"_qs};
        QTest::newRow("an entry deleted and a row deleted")
            << QStringList{entryOf(2), uR"(DELETE FROM "MeetingProject" WHERE "pk" = 1)"_qs};
        QTest::newRow("the index gone") << QStringList{uR"(DROP TABLE "MeetingProjectSearch")"_qs};
        QTest::newRow("the pair table gone") << QStringList{uR"(DROP TABLE "MeetingProjectSearchPairs")"_qs};
        QTest::newRow("a pair entry deleted")
            << QStringList{uR"(INSERT INTO "MeetingProjectSearchPairs" ("MeetingProjectSearchPairs", rowid, "searchText") )"
                           uR"(VALUES ('delete', 2, ''))"_qs};
        QTest::newRow("the index made otherwise")
            << QStringList{uR"(DROP TABLE "MeetingProjectSearch")"_qs,
                           uR"(CREATE VIRTUAL TABLE "MeetingProjectSearch" USING fts5("searchText", content=''))"_qs,
                           uR"(INSERT INTO "MeetingProjectSearch" (rowid, "searchText") SELECT "pk", '' FROM "MeetingProject")"_qs};
    }
    // A damaged index is found when the library opens: a store that may write rebuilds it, a read-only one does
    // without it. Either way searches answer what the scan answers.
    void aDamagedIndexIsNeverTrusted()
    {
        QFETCH(QStringList, damage);
        {
            auto store = tst_library_search_index_detail::openStore(m_path);
            for (int n = 0; n < 6; ++n) {
                auto project = std::make_unique<MeetingProject>(QStringLiteral("lecture %1").arg(n), SourceKind::text);
                project->setSearchText(tst_library_search_index_detail::lectureText(n, 3) + u"entropy\n"_qs);
                store->insert(std::move(project));
            }
            QVERIFY(store->save());
        }
        QStringList expected;
        {
            tst_library_search_index_detail::RawConnection raw(m_path);
            for (const QString &statement : std::as_const(damage))
                QVERIFY(raw.exec(statement));
            QVERIFY(!LibrarySearchIndex::isIntact(raw.db()));
            expected = raw.scan(u"entropy"_qs);
            QVERIFY(expected.size() >= 5);
        }
        {
            QTest::ignoreMessage(QtWarningMsg, "the search index is damaged; searches read every project");
            auto readOnly = tst_library_search_index_detail::openStore(m_path, LibraryStore::Access::readOnly);
            QVERIFY(readOnly);
            QVERIFY(!readOnly->isSearchIndexed());
            QCOMPARE(tst_library_search_index_detail::titles(readOnly->fetchProjects(tst_library_search_index_detail::searchFor(u"entropy"_qs)).value()), expected);
        }
        QTest::ignoreMessage(QtWarningMsg, "the search index is damaged; rebuilding it");
        auto store = tst_library_search_index_detail::openStore(m_path);
        QVERIFY(store && store->isSearchIndexed());
        QCOMPARE(tst_library_search_index_detail::titles(store->fetchProjects(tst_library_search_index_detail::searchFor(u"entropy"_qs)).value()), expected);
        tst_library_search_index_detail::RawConnection raw(m_path);
        QVERIFY(LibrarySearchIndex::isIntact(raw.db()));
        QCOMPARE(raw.indexed(u"entropy"_qs), expected);
        QCOMPARE(raw.indexed(u"lecture 4\n"_qs), QStringList{u"lecture 4"_qs});
        QCOMPARE(raw.indexed(u"4\n"_qs), QStringList{u"lecture 4"_qs});
    }

    void aDamagedIndexPageIsRebuiltFromTheRecords_data()
    {
        QTest::addColumn<QString>("fixture");
        // Five projects; the index's settings page is zeroed, or 512 random bytes land on it.
        QTest::newRow("settings page zeroed") << u"settings-page-zeroed.sqlite"_qs;
        QTest::newRow("random bytes mid-file") << u"random-bytes-mid-file.sqlite"_qs;
    }
    // An index page that cannot be read once made every save fail, on every open, so nothing new was ever kept.
    // Opening finds it, makes the index anew from the records (which are whole), and saves and searches go on.
    void aDamagedIndexPageIsRebuiltFromTheRecords()
    {
        QFETCH(QString, fixture);
        QFile::remove(m_path);
        QVERIFY(QFile::copy(QStringLiteral(PELKO_SOURCE_DIR "/tests/library/fixtures/damaged-search-index/") + fixture,
                            m_path));
        QVERIFY(QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner));
        {
            QTest::ignoreMessage(QtWarningMsg, "the search index is damaged; rebuilding it");
            auto store = tst_library_search_index_detail::openStore(m_path);
            QVERIFY(store);
            QVERIFY(store->isSearchIndexed());
            QVERIFY(store->takeSearchIndexRebuilt());
            QVERIFY(!store->takeSearchIndexRebuilt());
            QCOMPARE(store->fetchProjects().value().size(), 5);
            auto project = std::make_unique<MeetingProject>(u"after the damage"_qs, SourceKind::text);
            project->setSearchText(u"entropy and enthalpy\n"_qs);
            store->insert(std::move(project));
            const auto saved = store->save();
            QVERIFY2(saved, saved ? "" : qPrintable(saved.error().detail));
        }
        {
            tst_library_search_index_detail::RawConnection raw(m_path);
            QCOMPARE(raw.scalar(u"PRAGMA integrity_check"_qs).toString(), u"ok"_qs);
            QVERIFY(raw.exec(uR"(INSERT INTO "MeetingProjectSearch" ("MeetingProjectSearch") VALUES ('integrity-check'))"_qs));
        }
        auto reopened = tst_library_search_index_detail::openStore(m_path);
        QVERIFY(reopened && reopened->isSearchIndexed());
        QVERIFY(!reopened->takeSearchIndexRebuilt());
        QCOMPARE(reopened->fetchProjects().value().size(), 6);
        QCOMPARE(tst_library_search_index_detail::titles(reopened->fetchProjects(tst_library_search_index_detail::searchFor(u"enthalpy"_qs)).value()),
                 QStringList{u"after the damage"_qs});
        auto another = std::make_unique<MeetingProject>(u"next"_qs, SourceKind::text);
        reopened->insert(std::move(another));
        QVERIFY(reopened->save());
    }

    // The check made once the window has painted reads the index on the pool: the store answers at once and takes
    // the index as checked when the answer is back, a damaged one made anew as before; a search meanwhile checks
    // it there and then, and the pool's answer is dropped.
    void theCheckAheadReadsTheIndexOnThePool_data()
    {
        QTest::addColumn<QString>("fixture"); // empty: a healthy library of five projects
        QTest::addColumn<bool>("searchMeanwhile");
        QTest::newRow("healthy") << QString() << false;
        QTest::newRow("healthy, searched meanwhile") << QString() << true;
        QTest::newRow("damaged") << u"settings-page-zeroed.sqlite"_qs << false;
    }
    void theCheckAheadReadsTheIndexOnThePool()
    {
        QFETCH(QString, fixture);
        QFETCH(bool, searchMeanwhile);
        QStringList expected;
        auto store = fiveLectures(fixture, expected);
        QVERIFY(store);
        QSignalSpy checked(store.get(), &LibraryStore::searchIndexChecked);
        store->checkSearchIndexAhead();
        QVERIFY(!store->isSearchIndexChecked());
        QVERIFY(checked.isEmpty());
        if (searchMeanwhile) {
            QCOMPARE(entropyTitles(*store),
                     expected);
            QCOMPARE(checked.size(), 1);
        }
        QTRY_VERIFY(store->isSearchIndexChecked());
        QCOMPARE(checked.size(), 1);
        QVERIFY(store->isSearchIndexed());
        QCOMPARE(store->takeSearchIndexRebuilt(), !fixture.isEmpty());
        QCOMPARE(entropyTitles(*store),
                 expected);
        tst_library_search_index_detail::RawConnection raw(m_path);
        QVERIFY(LibrarySearchIndex::isIntact(raw.db()));
        QCOMPARE(raw.indexed(u"entropy"_qs), raw.scan(u"entropy"_qs));
    }

    void theIndexIsCheckedAtTheFirstSearchOrSave_data()
    {
        QTest::addColumn<QString>("fixture"); // empty: a healthy library of five projects
        QTest::addColumn<bool>("searchFirst");
        QTest::newRow("healthy, saved first") << QString() << false;
        QTest::newRow("healthy, searched first") << QString() << true;
        QTest::newRow("damaged, saved first") << u"settings-page-zeroed.sqlite"_qs << false;
        QTest::newRow("damaged, searched first") << u"random-bytes-mid-file.sqlite"_qs << true;
    }
    // Opening leaves the check of the index to later (it reads all of it): the first search or save must still
    // meet a checked index, or a save would take a healthy index out and a search trust a damaged one.
    void theIndexIsCheckedAtTheFirstSearchOrSave()
    {
        QFETCH(QString, fixture);
        QFETCH(bool, searchFirst);
        QStringList expected;
        auto store = fiveLectures(fixture, expected);
        QVERIFY(store);
        QCOMPARE(store->fetchProjects().value().size(), 5);
        QVERIFY(!store->isSearchIndexChecked());
        QSignalSpy checked(store.get(), &LibraryStore::searchIndexChecked);
        if (searchFirst) {
            QCOMPARE(entropyTitles(*store),
                     expected);
        } else {
            auto project = std::make_unique<MeetingProject>(u"after the open"_qs, SourceKind::text);
            project->setSearchText(u"entropy and enthalpy\n"_qs);
            store->insert(std::move(project));
            const auto saved = store->save();
            QVERIFY2(saved, saved ? "" : qPrintable(saved.error().detail));
            expected.append(u"after the open"_qs);
        }
        QVERIFY(store->isSearchIndexChecked());
        QCOMPARE(checked.size(), 1);
        QCOMPARE(store->takeSearchIndexRebuilt(), !fixture.isEmpty());
        store->checkSearchIndexNow();
        QCOMPARE(checked.size(), 1);
        tst_library_search_index_detail::RawConnection raw(m_path);
        QVERIFY(LibrarySearchIndex::isIntact(raw.db()));
        QCOMPARE(raw.indexed(u"entropy"_qs), raw.scan(u"entropy"_qs));
        QCOMPARE(raw.scan(u"entropy"_qs).size(), expected.size());
    }

private:
    static QStringList entropyTitles(LibraryStore &store)
    {
        return tst_library_search_index_detail::titles(
            store.fetchProjects(tst_library_search_index_detail::searchFor(u"entropy"_qs)).value());
    }

    // A healthy library of five projects that mention entropy, or a fixture whose index is damaged (a check then
    // rebuilds it), opened; `expected` is what a scan of the rows finds. None when it could not be made.
    std::unique_ptr<LibraryStore> fiveLectures(const QString &fixture, QStringList &expected)
    {
        prepareFiveLectures(fixture, expected);
        if (QTest::currentTestFailed())
            return nullptr;
        return tst_library_search_index_detail::openStore(m_path);
    }
    void prepareFiveLectures(const QString &fixture, QStringList &expected)
    {
        QFile::remove(m_path);
        if (fixture.isEmpty()) {
            auto store = tst_library_search_index_detail::openStore(m_path);
            QVERIFY(store);
            for (int n = 0; n < 5; ++n) {
                auto project = std::make_unique<MeetingProject>(u"lecture %1"_qs.arg(n), SourceKind::text);
                project->setSearchText(u"lecture %1\nentropy\n"_qs.arg(n));
                store->insert(std::move(project));
            }
            QVERIFY(store->save());
        } else {
            QVERIFY(QFile::copy(QStringLiteral(PELKO_SOURCE_DIR "/tests/library/fixtures/damaged-search-index/") + fixture,
                                m_path));
            QVERIFY(QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner));
            QTest::ignoreMessage(QtWarningMsg, "the search index is damaged; rebuilding it");
        }
        {
            tst_library_search_index_detail::RawConnection raw(m_path);
            expected = raw.scan(u"entropy"_qs);
            QCOMPARE(expected.size(), fixture.isEmpty() ? 5 : 0);
        }
    }

    std::unique_ptr<QTemporaryDir> m_tableDir;
    QString m_tablePath;
    std::unique_ptr<LibraryStore> m_table;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

PELKO_TEST(LibrarySearchIndexTest)
#include "tst_library_search_index.moc"
