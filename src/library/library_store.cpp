#include "library/library_store.h"

#include "core/bilingual_text.h"
#include "core/detached_task.h"
#include "library/library_damage.h"
#include "library/library_maintenance.h"
#include "library/library_search_index.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSqlDriver>
#include <QSqlError>
#include <QSet>
#include <QSqlQuery>
#include <QThreadPool>
#include <QUrl>
#include <QVariant>
#include <QtConcurrentRun>
#include <atomic>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <algorithm>
#include <numeric>
#include <ranges>
#include <span>
#include <sqlite3.h>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// Quiet below info unless the logging rules ask for it: the maintenance notes every checkpoint at debug.
Q_LOGGING_CATEGORY(lcLibraryStore, "pelko.library", QtInfoMsg)

namespace pelko {

namespace library_store_detail {

// The layout of each schema version, frozen: step N turns a version-N database into version N+1. A new version
// appends a step (ALTER TABLE ... ADD COLUMN with the property's default, so old rows read the default); steps
// already shipped never change.
constexpr const char *kVersion1[] = {
    R"(CREATE TABLE "MeetingProject" (
        "pk" INTEGER PRIMARY KEY,
        "id" TEXT NOT NULL,
        "title" TEXT NOT NULL DEFAULT '',
        "createdAt" REAL,
        "updatedAt" REAL,
        "sourceKindRaw" TEXT NOT NULL DEFAULT 'pasted',
        "sourceFileName" TEXT,
        "sourceFileSize" INTEGER NOT NULL DEFAULT 0,
        "storedFileName" TEXT,
        "statusRaw" TEXT NOT NULL DEFAULT 'imported',
        "progress" REAL DEFAULT 0.0,
        "statusMessage" TEXT,
        "errorMessage" TEXT,
        "summaryStyleRaw" TEXT NOT NULL DEFAULT 'standard',
        "outputLanguageRaw" TEXT NOT NULL DEFAULT 'chinese',
        "speechLanguageRaw" TEXT NOT NULL DEFAULT 'en-US',
        "transcriptionEngineRaw" TEXT NOT NULL DEFAULT 'onDevice',
        "summaryModel" TEXT,
        "summaryGeneratedAt" REAL,
        "durationSeconds" REAL DEFAULT 0.0,
        "cardSummary" TEXT,
        "isAutoTitle" INTEGER NOT NULL DEFAULT 0,
        "searchText" TEXT NOT NULL DEFAULT '',
        "recordingPartsData" BLOB,
        "translationEnabled" INTEGER NOT NULL DEFAULT 0,
        "translationLanguageRaw" TEXT NOT NULL DEFAULT 'zh-Hans',
        "categoryID" TEXT,
        "suggestedCategoryID" TEXT,
        "deletedAt" REAL,
        "summarySkipReason" TEXT,
        "summaryInputTokens" INTEGER NOT NULL DEFAULT 0,
        "summaryOutputTokens" INTEGER NOT NULL DEFAULT 0,
        "summaryCostUSD" REAL DEFAULT -1.0,
        "termsCount" INTEGER NOT NULL DEFAULT -1,
        "askedCount" INTEGER NOT NULL DEFAULT -1,
        "transcriptData" BLOB,
        "summaryData" BLOB,
        "translationData" BLOB,
        "chatData" BLOB,
        "summaryDocData" BLOB,
        "notesDocData" BLOB))",
    R"(CREATE INDEX "MeetingProject_id" ON "MeetingProject" ("id"))",
    R"(CREATE TABLE "CourseCategory" (
        "pk" INTEGER PRIMARY KEY,
        "id" TEXT NOT NULL UNIQUE,
        "name" TEXT NOT NULL,
        "createdAt" REAL,
        "sortIndex" INTEGER NOT NULL,
        "colorIndex" INTEGER))",
};
// Real columns may hold NULL: SQLite stores a NaN as NULL, and it reads back as NaN.

// Not part of a version: made at every writable open where it is missing.
constexpr const char *kCreatedIndex =
    R"(CREATE INDEX IF NOT EXISTS "MeetingProject_createdAt" ON "MeetingProject" ("createdAt", "deletedAt"))";
// The summarised recordings, whose events the first page shows: a few of many, found without reading the rest.
constexpr const char *kSummarizedIndex =
    R"(CREATE INDEX IF NOT EXISTS "MeetingProject_summarized" ON "MeetingProject" ("deletedAt") )"
    R"(WHERE "summaryData" IS NOT NULL)";
// The recordings filed in each folder: the sidebar counts them without reading a row, whose folder and bin date
// stand after its search text and would otherwise be reached only through the pages of that text. Made when the open
// makes or migrates the file, or else by the first save: an open writes nothing more into a file that may turn out
// damaged, whose copy is kept as it was.
constexpr const char *kFiledIndex =
    R"(CREATE INDEX IF NOT EXISTS "MeetingProject_filed" ON "MeetingProject" ("categoryID", "deletedAt"))";

// The recordings without a search text: the reads on the main thread leave every other text unread (see the
// constructor), and learn which texts are empty from this index alone. Made as the index of the filed recordings is
// (when the open makes or migrates the file, or else by the first save); until then those reads read every text.
constexpr const char *kUntextedIndex =
    R"(CREATE INDEX IF NOT EXISTS "MeetingProject_untexted" ON "MeetingProject" ("pk") WHERE "searchText" = '')";
// What the main thread's reads select in place of a recording's search text: '' where it is empty, nothing where
// there is one to read later.
constexpr const char *kUntextedColumn =
    R"(CASE WHEN "pk" IN (SELECT "pk" FROM "MeetingProject" WHERE "searchText" = '') THEN '' END)";

constexpr int kProjects = 0;
constexpr int kCategories = 1;

// SQLite's primary result code of a failed statement (the extended codes carry it in their low byte).
int sqliteCode(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? code & 0xff : 0;
}

// A failure the user can do something about (wait for another program, free space) is named as such, whatever the
// store was doing; any other keeps the kind of what failed.
LibraryStoreError storeError(LibraryStoreError::Kind kind, const QSqlError &error)
{
    using Kind = LibraryStoreError::Kind;
    switch (sqliteCode(error)) {
    case 5: // SQLITE_BUSY
    case 6: // SQLITE_LOCKED
        return LibraryStoreError{Kind::locked, error.text()};
    case 13: // SQLITE_FULL
        return LibraryStoreError{Kind::diskFull, error.text()};
    case 8: // SQLITE_READONLY
        return LibraryStoreError{Kind::readOnly, error.text()};
    }
    // A damaged page fails every read or save that meets it, whatever the store was doing: the library is damaged.
    if (LibraryDamage::isDamage(error))
        return LibraryStoreError{Kind::notALibrary, error.text(), true};
    return LibraryStoreError{kind, error.text()};
}

// What a failed first read says about the file.
LibraryStoreError openError(const QSqlError &error)
{
    const int code = sqliteCode(error);
    const bool damaged = code == 26 || code == 11; // SQLITE_NOTADB, SQLITE_CORRUPT
    return storeError(damaged ? LibraryStoreError::Kind::notALibrary : LibraryStoreError::Kind::cannotOpen, error);
}

// Whether the file system holding `folder` is mounted read-only.
bool onReadOnlyFileSystem(const QString &folder)
{
    struct statvfs info {};
    return ::statvfs(QFile::encodeName(folder).constData(), &info) == 0 && (info.f_flag & ST_RDONLY) != 0;
}

std::expected<void, LibraryStoreError> written(const std::expected<void, QSqlError> &done)
{
    if (!done)
        return std::unexpected(storeError(LibraryStoreError::Kind::writeFailed, done.error()));
    return {};
}

// Step N turns a version-N database into version N+1.
std::expected<void, QSqlError> migrationStep(QSqlDatabase &db, int version)
{
    switch (version) {
    case 0: {
        QSqlQuery query(db);
        for (const char *statement : kVersion1) {
            if (!query.exec(QString::fromLatin1(statement)))
                return std::unexpected(query.lastError());
        }
        return {};
    }
    case 1:
        // The search index as it is made today: a later change of its layout removes it and makes it anew in a
        // step of its own.
        return LibrarySearchIndex::create(db);
    case 2:
        // The index's table of character pairs, made and filled beside the trigrams a version-2 library has (the
        // step before made both).
        return LibrarySearchIndex::create(db);
    }
    return std::unexpected(QSqlError(QStringLiteral("no migration from version %1").arg(version)));
}

// Row keys as a JSON array, for json_each().
QString jsonList(const std::vector<qint64> &rowKeys)
{
    QString list = QStringLiteral("[");
    for (const qint64 rowKey : rowKeys)
        list += QString::number(rowKey) + u',';
    list.back() = u']';
    return list;
}

QString quoted(QLatin1StringView name)
{
    return u'"' + QString(name) + u'"';
}

// The statement that counts the saved rows `filter` matches, its values added to `bindings`.
QString countStatement(const RecordSchema &schema, const RecordFilter &filter, QVariantList &bindings)
{
    return u"SELECT count(*) FROM " + quoted(schema.entity) + u" WHERE (" + filter.sql(schema, bindings) + u')';
}

QString placeholder(const PropertyInfo &info)
{
    return info.type == StoredType::text ? QString(sqlTextPlaceholder) : QStringLiteral("?");
}

quint64 bit(int property)
{
    return quint64(1) << property;
}

// A deferred save's transaction: NORMAL for its length, FULL again afterwards whatever its outcome.
class DeferredSync
{
public:
    explicit DeferredSync(QSqlDatabase &db) : m_db(db)
    {
        QSqlQuery(m_db).exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    }
    ~DeferredSync() { QSqlQuery(m_db).exec(QStringLiteral("PRAGMA synchronous=FULL")); }
    DeferredSync(const DeferredSync &) = delete;
    DeferredSync &operator=(const DeferredSync &) = delete;

private:
    QSqlDatabase &m_db;
};

void raiseTo(std::atomic<quint64> &value, quint64 atLeast)
{
    quint64 now = value.load();
    while (now < atLeast && !value.compare_exchange_weak(now, atLeast)) {
    }
}

// SQLite keeps the log beside the database, under the database's name with "-wal" added.
QString logPath(const QString &databasePath)
{
    return databasePath + QStringLiteral("-wal");
}

bool syncFile(const QString &path, int flags)
{
    const int file = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (file < 0)
        return false;
    const bool synced = ::fsync(file) == 0;
    ::close(file);
    return synced;
}

// The log's content and its name in the folder (the log is made anew when the library opens). A sync through a
// descriptor of our own syncs the file's data, whoever wrote it.
bool syncLog(const QString &log)
{
    return syncFile(log, O_RDONLY) && syncFile(QFileInfo(log).absolutePath(), O_RDONLY | O_DIRECTORY);
}

// Undoes an open transaction unless it was committed.
class Transaction
{
public:
    explicit Transaction(QSqlDatabase &db) : m_db(db) {}
    ~Transaction()
    {
        if (m_open)
            QSqlQuery(m_db).exec(QStringLiteral("ROLLBACK"));
    }
    std::expected<void, LibraryStoreError> begin(LibraryStoreError::Kind failure)
    {
        return run("BEGIN IMMEDIATE", failure, true);
    }
    std::expected<void, LibraryStoreError> commit(LibraryStoreError::Kind failure)
    {
        return run("COMMIT", failure, false);
    }

private:
    std::expected<void, LibraryStoreError> run(const char *statement, LibraryStoreError::Kind failure, bool openAfter)
    {
        QSqlQuery query(m_db);
        if (!query.exec(QString::fromLatin1(statement)))
            return std::unexpected(storeError(failure, query.lastError()));
        m_open = openAfter;
        return {};
    }

    QSqlDatabase &m_db;
    bool m_open = false;
};

// The connection's own handle: rows are read with it directly, each column decoded straight into its value.
sqlite3 *connectionOf(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

// A statement read row by row, its values bound as the Qt driver binds them (texts as UTF-16, so that SQLite
// converts them as it always did).
class RowStatement
{
public:
    RowStatement(sqlite3 *db, const QString &sql, const QVariantList &bindings) : m_db(db)
    {
        if (!db) {
            m_error = QSqlError(QStringLiteral("no connection"), QString(), QSqlError::ConnectionError);
            return;
        }
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &m_statement, nullptr) != SQLITE_OK) {
            fail();
            return;
        }
        for (int at = 0; at < int(bindings.size()); ++at) {
            if (bind(at + 1, bindings[at]) != SQLITE_OK) {
                fail();
                return;
            }
        }
    }
    ~RowStatement() { sqlite3_finalize(m_statement); }
    RowStatement(const RowStatement &) = delete;
    RowStatement &operator=(const RowStatement &) = delete;

    // The next row; false at the end, and when the statement failed (error() tells).
    bool next()
    {
        if (m_error || !m_statement)
            return false;
        const int result = sqlite3_step(m_statement);
        if (result == SQLITE_ROW)
            return true;
        if (result != SQLITE_DONE)
            fail();
        return false;
    }
    sqlite3_stmt *row() const { return m_statement; }
    const std::optional<QSqlError> &error() const { return m_error; }

private:
    int bind(int index, const QVariant &value)
    {
        // A null text or bytes is NULL to the driver too.
        const int type = value.typeId();
        if (value.isNull() || (type == QMetaType::QString && value.toString().isNull())
            || (type == QMetaType::QByteArray && value.toByteArray().isNull()))
            return sqlite3_bind_null(m_statement, index);
        switch (type) {
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            return sqlite3_bind_blob(m_statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        }
        case QMetaType::Bool:
            return sqlite3_bind_int(m_statement, index, value.toBool() ? 1 : 0);
        case QMetaType::Int:
            return sqlite3_bind_int(m_statement, index, value.toInt());
        case QMetaType::Double:
            return sqlite3_bind_double(m_statement, index, value.toDouble());
        case QMetaType::UInt:
        case QMetaType::LongLong:
            return sqlite3_bind_int64(m_statement, index, value.toLongLong());
        default: {
            const QString text = value.toString();
            return sqlite3_bind_text16(m_statement, index, text.utf16(), int(text.size() * qsizetype(sizeof(QChar))),
                                       SQLITE_TRANSIENT);
        }
        }
    }
    void fail()
    {
        m_error = QSqlError(QString(), QString::fromUtf8(sqlite3_errmsg(m_db)), QSqlError::StatementError,
                            QString::number(sqlite3_extended_errcode(m_db)));
    }

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_statement = nullptr;
    std::optional<QSqlError> m_error;
};

// Whether SQLite's own conversion to UTF-16 would read the bytes as any UTF-8 decoder does: well-formed UTF-8
// (no overlong forms, no surrogates, nothing past U+10FFFF) without U+FFFE or U+FFFF, which SQLite turns into
// U+FFFD. Every text this program writes valid is such; what went in as invalid UTF-16 may not be.
bool readsAsPlainUtf8(const unsigned char *bytes, qsizetype size)
{
    constexpr quint64 kHighBits = 0x8080808080808080ull;
    const auto continues = [bytes](qsizetype at) { return (bytes[at] & 0xC0) == 0x80; };
    qsizetype at = 0;
    while (at < size) {
        // Runs of ASCII thirty-two, then eight at a time.
        const auto asciiWord = [bytes](qsizetype from) {
            quint64 word;
            std::memcpy(&word, bytes + from, sizeof(word));
            return word;
        };
        while (at + 32 <= size
               && !((asciiWord(at) | asciiWord(at + 8) | asciiWord(at + 16) | asciiWord(at + 24)) & kHighBits))
            at += 32;
        while (at + 8 <= size && !(asciiWord(at) & kHighBits))
            at += 8;
        if (at >= size)
            break;
        const unsigned lead = bytes[at];
        if (lead < 0x80) {
            ++at;
        } else if (lead < 0xC2) {
            return false; // a continuation byte, or an overlong two-byte form
        } else if (lead < 0xE0) {
            if (at + 1 >= size || !continues(at + 1))
                return false;
            at += 2;
        } else if (lead < 0xF0) {
            if (at + 2 >= size || !continues(at + 1) || !continues(at + 2))
                return false;
            const unsigned second = bytes[at + 1];
            if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0)
                || (lead == 0xEF && second == 0xBF && bytes[at + 2] >= 0xBE))
                return false;
            at += 3;
        } else if (lead < 0xF5) {
            if (at + 3 >= size || !continues(at + 1) || !continues(at + 2) || !continues(at + 3))
                return false;
            const unsigned second = bytes[at + 1];
            if ((lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90))
                return false;
            at += 4;
        } else {
            return false;
        }
    }
    return true;
}

// A text column as the Qt driver reads it (through sqlite3_column_text16), without SQLite's conversion of each
// character where the stored bytes are plain UTF-8.
QString textOfColumn(sqlite3_stmt *row, int column)
{
    const unsigned char *utf8 = sqlite3_column_text(row, column);
    const qsizetype size = sqlite3_column_bytes(row, column);
    if (utf8 && readsAsPlainUtf8(utf8, size))
        return QString::fromUtf8(reinterpret_cast<const char *>(utf8), size);
    const auto *utf16 = static_cast<const QChar *>(sqlite3_column_text16(row, column));
    return QString(utf16, sqlite3_column_bytes16(row, column) / qsizetype(sizeof(QChar)));
}

// A column decoded as storedValueFromSql() decodes the value the Qt driver makes of it. The pairs a stored row
// holds go straight to their value; any other column takes the driver's way.
StoredValue storedValueOfColumn(sqlite3_stmt *row, int column, const PropertyInfo &info)
{
    switch (sqlite3_column_type(row, column)) {
    case SQLITE_NULL:
        return storedValueFromSql(QVariant(), true, info);
    case SQLITE_INTEGER: {
        const qint64 number = sqlite3_column_int64(row, column);
        if (info.type == StoredType::integer)
            return number;
        if (info.type == StoredType::boolean)
            return number != 0;
        return storedValueFromSql(QVariant(number), false, info);
    }
    case SQLITE_FLOAT: {
        const double number = sqlite3_column_double(row, column);
        if (info.type == StoredType::real)
            return number;
        if (info.type == StoredType::date)
            return Date::fromReferenceSeconds(number);
        return storedValueFromSql(QVariant(number), false, info);
    }
    case SQLITE_BLOB: {
        const QByteArray bytes(static_cast<const char *>(sqlite3_column_blob(row, column)),
                               sqlite3_column_bytes(row, column));
        return storedValueFromSql(QVariant(bytes), false, info);
    }
    default: {
        QString text = textOfColumn(row, column);
        if (info.type == StoredType::text)
            return text.isNull() ? QString::fromLatin1("") : std::move(text);
        return storedValueFromSql(QVariant(text), false, info);
    }
    }
}

// A row key as the Qt driver's value of it converts to one (a key is an integer; anything else the driver's way).
qint64 rowKeyOfColumn(sqlite3_stmt *row, int column)
{
    switch (sqlite3_column_type(row, column)) {
    case SQLITE_INTEGER:
        return sqlite3_column_int64(row, column);
    case SQLITE_NULL:
        return 0;
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(row, column)).toLongLong();
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(row, column)),
                                   sqlite3_column_bytes(row, column)))
            .toLongLong();
    default:
        return QVariant(textOfColumn(row, column)).toLongLong();
    }
}

// Whether an external column's typeof() names no value.
bool namesNull(sqlite3_stmt *row, int column)
{
    if (sqlite3_column_type(row, column) != SQLITE_TEXT)
        return false;
    const unsigned char *name = sqlite3_column_text(row, column);
    return sqlite3_column_bytes(row, column) == 4 && std::memcmp(name, "null", 4) == 0;
}

// A value's place in compareStoredValues(), worked out once per record for a sort: the storage class, and the
// number of a numeric one.
// The two statements of a read of keys in the order of one date or real number (see LibraryStore::fetchInOrder()).
struct InOrderStatements {
    // Finds a row whose value is stored as text or bytes, which SQLite orders by rules of its own.
    QString odd;
    // The row keys with their values, in the order of the column's index.
    QString ordered;
};

// The threads that read the library through connections of their own. Not the global pool, whose threads the
// painting of the first frames waits for.
QThreadPool &readerPool()
{
    static QThreadPool readers;
    return readers;
}

struct SortKey {
    int storageClass = 0; // absent, number, text, bytes
    bool integral = false;
    qint64 integer = 0;
    double real = 0;
    const StoredValue *value = nullptr;
};

SortKey sortKeyOf(const StoredValue &value)
{
    SortKey key;
    key.value = &value;
    if (const auto *flag = std::get_if<bool>(&value)) {
        key = {1, true, *flag ? 1 : 0, 0, &value};
    } else if (const auto *integer = std::get_if<qint64>(&value)) {
        key = {1, true, *integer, 0, &value};
    } else if (const auto *real = std::get_if<double>(&value)) {
        // SQLite keeps a NaN as NULL.
        if (!std::isnan(*real))
            key = {1, false, 0, *real, &value};
    } else if (const auto *date = std::get_if<Date>(&value)) {
        if (const double seconds = date->timeIntervalSinceReferenceDate(); !std::isnan(seconds))
            key = {1, false, 0, seconds, &value};
    } else if (std::holds_alternative<QString>(value) || std::holds_alternative<QUuid>(value)) {
        key.storageClass = 2;
    } else if (std::holds_alternative<QByteArray>(value)) {
        key.storageClass = 3;
    }
    return key;
}

// compareStoredValues() of the two values the keys were taken from.
std::weak_ordering compareSortKeys(const SortKey &a, const SortKey &b)
{
    if (a.storageClass != b.storageClass)
        return a.storageClass <=> b.storageClass;
    if (a.storageClass == 1) {
        if (a.integral && b.integral)
            return a.integer <=> b.integer;
        const double x = a.integral ? double(a.integer) : a.real;
        const double y = b.integral ? double(b.integer) : b.real;
        if (x < y)
            return std::weak_ordering::less;
        return y < x ? std::weak_ordering::greater : std::weak_ordering::equivalent;
    }
    if (a.storageClass == 0)
        return std::weak_ordering::equivalent;
    return compareStoredValues(*a.value, *b.value);
}

// Whether the entry at place `a` sorts before the one at `b`, by their keys (`sort.size()` of them for each entry,
// in a row); false for a tie.
struct PlaceBefore {
    const std::vector<SortKey> &keys;
    const std::vector<SortOrder> &sort;

    bool operator()(quint32 a, quint32 b) const
    {
        const size_t orders = sort.size();
        for (size_t o = 0; o < orders; ++o) {
            const std::weak_ordering result = compareSortKeys(keys[a * orders + o], keys[b * orders + o]);
            if (std::is_neq(result))
                return sort[o].ascending ? std::is_lt(result) : std::is_gt(result);
        }
        return false;
    }
};

std::vector<quint32> allPlaces(const std::vector<SortKey> &keys, const std::vector<SortOrder> &sort)
{
    std::vector<quint32> places(sort.empty() ? 0 : keys.size() / sort.size());
    std::iota(places.begin(), places.end(), quint32(0));
    return places;
}

// The places of the entries in sorted order. Stable, so ties keep the order the entries came in.
std::vector<quint32> sortedPlaces(const std::vector<SortKey> &keys, const std::vector<SortOrder> &sort)
{
    std::vector<quint32> places = allPlaces(keys, sort);
    std::stable_sort(places.begin(), places.end(), PlaceBefore{keys, sort});
    return places;
}

// The first `count` of sortedPlaces(): the same places in the same order, found without sorting the rest (a tie goes
// by the order the entries came in, as the stable sort keeps it).
std::vector<quint32> firstPlaces(const std::vector<SortKey> &keys, const std::vector<SortOrder> &sort, size_t count)
{
    std::vector<quint32> places = allPlaces(keys, sort);
    count = std::min(count, places.size());
    const PlaceBefore before{keys, sort};
    std::partial_sort(places.begin(), places.begin() + qsizetype(count), places.end(),
                      [&before](quint32 a, quint32 b) { return before(a, b) || (!before(b, a) && a < b); });
    places.resize(count);
    return places;
}

} // namespace

QString LibraryStoreError::description() const
{
    switch (kind) {
    case Kind::cannotOpen:
        return bilingualText(QStringLiteral("没能打开资料库文件。"), LocalizedText(u"The library file couldn’t be opened."));
    case Kind::locked:
        return bilingualText(QStringLiteral("资料库文件正被另一个程序使用。请关闭那个程序，再试一次。"),
                             LocalizedText(u"Another program is using the library file. Close that program and try again."));
    case Kind::isDirectory:
        return bilingualText(QStringLiteral("资料库文件的位置上是一个文件夹。请移走或重命名这个文件夹，再试一次。"),
                             LocalizedText(u"There is a folder where the library file should be. Move or rename that "
                                           u"folder and try again."));
    case Kind::folderMissing:
        return bilingualText(QStringLiteral("存放资料库的文件夹不见了。如果它在外接磁盘上，请接上磁盘，再试一次。"),
                             LocalizedText(u"The folder that holds the library is missing. If it is on an external "
                                           u"disk, connect the disk and try again."));
    case Kind::folderIsFile:
        return bilingualText(QStringLiteral("存放资料库的文件夹的位置上是一个文件。请移走或重命名这个文件，再试一次。"),
                             LocalizedText(u"There is a file where the folder that holds the library should be. Move "
                                           u"or rename that file and try again."));
    case Kind::diskFull:
        return bilingualText(QStringLiteral("磁盘已满，资料库没能保存。清出一些空间后，保存会继续进行，改动不会丢。"),
                             LocalizedText(u"The disk is full, so the library couldn’t be saved. Free up some space "
                                           u"and saving goes on; your changes are kept until then."));
    case Kind::readOnly:
        return bilingualText(QStringLiteral("资料库所在的磁盘或文件不允许写入，改动无法保存。"),
                             LocalizedText(u"The disk or file that holds the library can’t be written to, so changes "
                                           u"can’t be saved."));
    case Kind::notALibrary:
        return bilingualText(QStringLiteral("资料库文件已损坏，或者不是 Pelko 的资料库。Pelko 没有改动它。"),
                             LocalizedText(u"The library file is damaged, or isn’t a Pelko library. Pelko has left "
                                           u"it as it was."));
    case Kind::newerVersion:
        return bilingualText(QStringLiteral("这个资料库来自更新版本的 Pelko。"),
                             LocalizedText(u"This library was written by a newer version of Pelko."));
    case Kind::readFailed:
        return bilingualText(QStringLiteral("没能读取资料库。"), LocalizedText(u"The library couldn’t be read."));
    case Kind::writeFailed:
        return bilingualText(QStringLiteral("没能保存资料库。"), LocalizedText(u"The library couldn’t be saved."));
    case Kind::outOfService:
        return bilingualText(QStringLiteral("这个资料库已停用。"), LocalizedText(u"This library is no longer in use."));
    }
    return QString();
}

LibraryStore::LibraryStore(const QString &filePath, bool readOnly)
    : m_filePath(filePath)
    , m_readOnly(readOnly)
    , m_autosave(!readOnly)
{
    static std::atomic<int> connections = 0;
    m_connectionName = QStringLiteral("pelko.library.%1").arg(++connections);

    const std::array<const RecordSchema *, 2> schemas{&MeetingProject::storeSchema(), &CourseCategory::storeSchema()};
    for (size_t t = 0; t < m_tables.size(); ++t) {
        Table &table = m_tables[t];
        table.schema = schemas[t];
        QStringList columns{QStringLiteral("\"pk\"")};
        for (bool external : {false, true}) {
            for (size_t p = 0; p < table.schema->properties.size(); ++p) {
                const PropertyInfo &info = table.schema->properties[p];
                if (info.external != external)
                    continue;
                table.columnOrder.push_back(int(p));
                // Whether an external value is there, without reading it.
                columns << (external ? u"typeof(" + library_store_detail::quoted(info.name) + u')' : library_store_detail::quoted(info.name));
            }
        }
        table.aheadSelectList = columns.join(u", ");
        if (t == size_t(library_store_detail::kProjects)) {
            // A recording's search text (the whole transcript, some 45 KB) is read by the read ahead on the pool and,
            // before it is back, by the first that asks for it: a read of every row here would otherwise read and
            // convert the texts of the whole library.
            const int text = int(MeetingProject::Property::searchText);
            table.readLater = library_store_detail::bit(text);
            const auto at = std::find(table.columnOrder.begin(), table.columnOrder.end(), text);
            columns[int(at - table.columnOrder.begin()) + 1] = QString::fromLatin1(library_store_detail::kUntextedColumn);
        }
        table.selectList = columns.join(u", ");
    }
}

std::expected<std::unique_ptr<LibraryStore>, LibraryStoreError> LibraryStore::open(const QString &filePath,
                                                                                    Access access)
{
    std::unique_ptr<LibraryStore> store(new LibraryStore(filePath, access == Access::readOnly));
    if (auto opened = store->openDatabase(); !opened) {
        if (!store->mendDamage(opened.error()))
            return std::unexpected(opened.error());
    }
    if (!store->m_readOnly && !store->isInMemory())
        store->startMaintenance();
    store->m_inUse = true;
    return store;
}

std::expected<std::unique_ptr<LibraryStore>, LibraryStoreError> LibraryStore::openInMemory()
{
    return open(QString());
}

LibraryStore::~LibraryStore()
{
    if (m_autosave && !m_retired && hasChanges()) {
        if (auto saved = save(); !saved)
            qCWarning(lcLibraryStore).noquote() << "changes lost when closing the library:" << saved.error().detail;
    }
    if (hasUnsyncedSaves() && !syncSavesToDiskNow())
        qCWarning(lcLibraryStore) << "the library's last saves could not be synced to the disk";
    closeDatabase();
}

void LibraryStore::closeDatabase()
{
    ++m_fileWrites;
    m_filedIndexMade = false;
    m_untextedIndexMade = false;
    stopMaintenance();
    forgetStatements();
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

bool LibraryStore::mendDamage(const LibraryStoreError &met)
{
    // A read-only store writes nothing, not even a repair: it keeps failing as damaged. So does a file whose layout
    // could not be read at all (it may be no library), and one that keeps being damaged again.
    constexpr int kMendAttempts = 3;
    // Met by a value read while a read or a save has statements open (a filter that reads a value): the connection
    // cannot close under them, and that read or save meets the damage itself and mends it once it has returned.
    if (met.fileDamaged && m_statementsOpen > 0)
        return false;
    if (!met.fileDamaged || !m_layoutRead || m_readOnly || isInMemory() || m_retired || m_mendAttempts >= kMendAttempts) {
        m_damageUnmended = m_damageUnmended || met.fileDamaged;
        return false;
    }
    ++m_mendAttempts;
    // Met while opening, the open itself goes on from the fresh file; met in use, the store picks up where it was.
    const bool inUse = m_inUse;
    qCWarning(lcLibraryStore).noquote() << "the library file is damaged; making it anew from what can be read:"
                                        << met.detail;
    if (m_indexWriter)
        m_indexWriter.reset();
    closeDatabase();
    const auto repaired = LibraryDamage::repair(m_filePath);
    if (!repaired)
        qCWarning(lcLibraryStore).noquote() << "the damaged library could not be made anew:" << repaired.error();
    // The fresh file's search index was made from its rows; it is checked like any other.
    m_searchIndexChecked = false;
    m_searchIndexed = false;
    m_searchIndexRebuilt = false;
    m_searchIndexUnreadable = false;
    changed();
    forgetLookedUp();
    const auto reopened = openDatabase();
    if (!reopened) {
        qCWarning(lcLibraryStore).noquote() << "the library could not be opened again:" << reopened.error().detail;
        m_damageUnmended = true;
        return false;
    }
    if (inUse && !m_maintenance && !m_readOnly)
        startMaintenance();
    if (!repaired) {
        m_damageUnmended = true;
        return false;
    }
    m_damageUnmended = false;
    m_repair = *repaired;
    if (inUse)
        QMetaObject::invokeMethod(this, &LibraryStore::repaired, Qt::QueuedConnection);
    return true;
}

std::expected<void, LibraryStoreError> LibraryStore::openDatabase()
{
    using Kind = LibraryStoreError::Kind;
    if (!isInMemory()) {
        const QFileInfo info(m_filePath);
        if (info.isDir())
            return std::unexpected(LibraryStoreError{Kind::isDirectory, QStringLiteral("a folder at the path")});
        if (info.exists() && !info.isFile())
            return std::unexpected(LibraryStoreError{Kind::cannotOpen, QStringLiteral("not a file")});
        if (!info.exists() && QFileInfo(info.absolutePath()).isFile())
            return std::unexpected(LibraryStoreError{Kind::folderIsFile, QStringLiteral("a file at the folder's path")});
        if (!info.exists() && !QFileInfo(info.absolutePath()).isDir())
            return std::unexpected(LibraryStoreError{Kind::folderMissing, QStringLiteral("no such folder")});
        if (m_readOnly && !info.exists())
            return std::unexpected(LibraryStoreError{Kind::cannotOpen, QStringLiteral("no such file")});
        // A library on a read-only disk is still shown: it opens as a read-only store and saves nothing. One opened
        // for reading only (the earlier library copied into an account's) is read the same way.
        if (library_store_detail::onReadOnlyFileSystem(info.absolutePath())) {
            if (!m_readOnly) {
                if (!info.exists())
                    return std::unexpected(LibraryStoreError{Kind::readOnly, QStringLiteral("read-only file system")});
                qCWarning(lcLibraryStore) << "the library is on a read-only disk; it opens read-only";
                m_readOnly = true;
                m_autosave = false;
            }
            m_onReadOnlyDisk = true;
        }
    }
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    // A library closed normally on a read-only disk has no log beside it, and SQLite cannot make the shared-memory
    // file a reader needs: told that nothing can change the file, it reads the file alone. With a log present the
    // log holds saves the file does not, so it is opened as usual (SQLite reads a log it cannot write to).
    const bool immutable = m_onReadOnlyDisk && !QFileInfo::exists(m_filePath + u"-wal"_s);
    if (immutable) {
        QUrl uri = QUrl::fromLocalFile(m_filePath);
        uri.setQuery(u"immutable=1"_s);
        m_db.setDatabaseName(QString::fromUtf8(uri.toEncoded()));
    } else {
        m_db.setDatabaseName(isInMemory() ? QStringLiteral(":memory:") : m_filePath);
    }
    m_db.setConnectOptions(immutable   ? QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000;QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI")
                           : m_readOnly ? QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000;QSQLITE_OPEN_READONLY")
                                        : QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000"));
    if (!m_db.open())
        return std::unexpected(library_store_detail::storeError(Kind::cannotOpen, m_db.lastError()));

    // Only reads until the file is known to be a library of a version this build understands: anything else is
    // left exactly as it was found, for the user or a later version to recover.
    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next())
        return std::unexpected(library_store_detail::openError(query.lastError()));
    const int version = query.value(0).toInt();
    if (version > kSchemaVersion)
        return std::unexpected(LibraryStoreError{Kind::newerVersion, QStringLiteral("version %1").arg(version)});
    if (version == 0) {
        if (!query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !query.next())
            return std::unexpected(library_store_detail::openError(query.lastError()));
        if (query.value(0).toInt() != 0)
            return std::unexpected(LibraryStoreError{Kind::notALibrary, QStringLiteral("another program's tables")});
    }
    // A library's own layout: what cannot be read of it from here on is damage to mend, not another program's file.
    m_layoutRead = version > 0;
    if (m_readOnly) {
        if (version != kSchemaVersion)
            return std::unexpected(LibraryStoreError{Kind::cannotOpen, QStringLiteral("read-only, needs migration")});
        query.finish();
        return checkTables();
    }
    if (!isInMemory()) {
        if (!query.exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !query.next())
            return std::unexpected(library_store_detail::openError(query.lastError()));
        m_logged = query.value(0).toString() == u"wal";
        if (!m_logged)
            qCWarning(lcLibraryStore) << "the library runs without write-ahead logging:" << query.value(0).toString();
        // A committed save survives a power cut too, not only a crash.
        query.exec(QStringLiteral("PRAGMA synchronous=FULL"));
        // Some builds of SQLite (Debian's among them) zero every page a write frees: a save that rewrites a row's
        // overflow pages then writes each of them twice, the new one and the zeros over the old. FAST zeroes freed
        // content only where the page is written anyway.
        query.exec(QStringLiteral("PRAGMA secure_delete=FAST"));
    }
    if (version < kSchemaVersion) {
        if (auto migrated = migrate(); !migrated)
            return migrated;
        m_layoutRead = true;
    }
    query.finish();
    if (auto tables = checkTables(); !tables)
        return tables;
    // Every start reads the newest recordings and counts those not in the bin: an index of the creation dates with
    // the bin's dates beside them answers both without reading every recording. Builds before it open the file as
    // before (SQLite keeps the index up to date for them too); where it cannot be made, the reads scan the table.
    if (!query.exec(QString::fromLatin1(library_store_detail::kCreatedIndex)))
        qCWarning(lcLibraryStore).noquote() << "no index of the recordings' dates; the start reads every recording:"
                                            << query.lastError().text();
    if (!query.exec(QString::fromLatin1(library_store_detail::kSummarizedIndex)))
        qCWarning(lcLibraryStore).noquote() << "no index of the summarised recordings; the start reads every recording:"
                                            << query.lastError().text();
    // A file this open has just made or migrated is written anyway; any other waits for its first save.
    const auto made = [&query, version](const char *index, const QString &name) {
        if (version < kSchemaVersion)
            return query.exec(QString::fromLatin1(index));
        query.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?"));
        query.addBindValue(name);
        return query.exec() && query.next();
    };
    m_filedIndexMade = made(library_store_detail::kFiledIndex, QStringLiteral("MeetingProject_filed"));
    m_untextedIndexMade = made(library_store_detail::kUntextedIndex, QStringLiteral("MeetingProject_untexted"));
    query.finish();
    if (isInMemory()) {
        // Made from nothing by the migration just now, its index among the rest: there is nothing to check.
        m_searchIndexChecked = true;
        m_searchIndexed = true;
    }
    return {};
}

std::expected<void, LibraryStoreError> LibraryStore::checkTables()
{
    using Kind = LibraryStoreError::Kind;
    // A damaged table (a zeroed page, a flipped bit in its stored definition) can pass SQLite's own quick check and
    // still fail every read or every save for good: found here, it is told to the user when the library opens,
    // instead of every recording made from then on going unsaved without a word. Reading each table's first page
    // and its list of columns costs the same for a library of any size.
    QSqlQuery query(m_db);
    for (const Table &table : m_tables) {
        const QString name = library_store_detail::quoted(table.schema->entity);
        if (!query.exec(u"PRAGMA table_info("_s + name + u')'))
            return std::unexpected(library_store_detail::openError(query.lastError()));
        QSet<QString> columns;
        while (query.next())
            columns.insert(query.value(1).toString());
        if (query.lastError().isValid())
            return std::unexpected(library_store_detail::openError(query.lastError()));
        for (const PropertyInfo &info : table.schema->properties) {
            if (!columns.contains(QString(info.name)))
                return std::unexpected(LibraryStoreError{
                    Kind::notALibrary, u"the table %1 has no column %2"_s.arg(table.schema->entity, info.name)});
        }
        // The first row through the table's own tree and through the index SQLite would pick.
        for (const QString &through : {u" NOT INDEXED"_s, QString()}) {
            if (!query.exec(u"SELECT \"pk\" FROM "_s + name + through + u" LIMIT 1"_s))
                return std::unexpected(library_store_detail::openError(query.lastError()));
            query.next();
            if (query.lastError().isValid())
                return std::unexpected(library_store_detail::openError(query.lastError()));
            query.finish();
        }
    }
    return {};
}

void LibraryStore::checkSearchIndexNow()
{
    if (m_searchIndexChecked || m_retired)
        return;
    m_searchIndexChecked = true;
    {
        // A rebuild writes, and may compact the file: after the maintenance thread's step, as a save would.
        std::unique_lock<std::timed_mutex> turn;
        if (m_maintenance)
            turn = m_maintenance->saveTurn();
        checkSearchIndex();
    }
    if (m_maintenance && m_searchIndexed)
        startSearchIndexMerges();
    Q_EMIT searchIndexChecked();
}

void LibraryStore::checkSearchIndexAhead()
{
    if (m_searchIndexChecked || m_retired || m_checkingSearchIndexAhead)
        return;
    if (!m_logged || isInMemory() || m_readOnly) {
        checkSearchIndexNow();
        return;
    }
    m_checkingSearchIndexAhead = true;
    const QString connection = m_connectionName + u".indexCheck"_s;
    (void)QtConcurrent::run(&library_store_detail::readerPool(), [filePath = m_filePath, connection] {
        bool intact = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, connection);
            db.setDatabaseName(filePath);
            db.setConnectOptions(u"QSQLITE_OPEN_READONLY"_s);
            intact = db.open() && LibrarySearchIndex::isIntact(db);
            db.close();
        }
        QSqlDatabase::removeDatabase(connection);
        return intact;
    }).then(this, [this](bool intact) {
        m_checkingSearchIndexAhead = false;
        if (m_searchIndexChecked || m_retired)
            return;
        if (!intact) {
            checkSearchIndexNow();
            return;
        }
        m_searchIndexChecked = true;
        m_searchIndexed = true;
        if (m_maintenance)
            startSearchIndexMerges();
        Q_EMIT searchIndexChecked();
    });
}

void LibraryStore::checkSearchIndex()
{
    m_searchIndexed = LibrarySearchIndex::isIntact(m_db);
    if (m_searchIndexed)
        return;
    // Never trusted once it disagrees with the rows: a search it narrowed would quietly miss projects.
    if (m_readOnly) {
        qCWarning(lcLibraryStore) << "the search index is damaged; searches read every project";
        return;
    }
    qCWarning(lcLibraryStore) << "the search index is damaged; rebuilding it";
    // Asked before the transaction: a read that meets a damaged page fails every later statement of its transaction.
    m_searchIndexUnreadable = LibrarySearchIndex::isUnreadable(m_db);
    const auto removal = m_searchIndexUnreadable ? LibrarySearchIndex::Removal::unlinkUnread : LibrarySearchIndex::Removal::drop;
    {
        library_store_detail::Transaction transaction(m_db);
        auto rebuilt = transaction.begin(LibraryStoreError::Kind::writeFailed);
        if (rebuilt)
            rebuilt = library_store_detail::written(LibrarySearchIndex::remove(m_db, removal));
        if (rebuilt)
            rebuilt = library_store_detail::written(LibrarySearchIndex::create(m_db));
        if (rebuilt)
            rebuilt = transaction.commit(LibraryStoreError::Kind::writeFailed);
        if (!rebuilt) {
            // Saves take what is left of it away (see writeChanges), so that it is rebuilt at a later open.
            qCWarning(lcLibraryStore).noquote() << "could not rebuild the search index; searches read every project:"
                                                << rebuilt.error().detail;
            return;
        }
    }
    m_searchIndexUnreadable = false;
    // An index taken out unread leaves its pages, the damaged one among them, belonging to nothing until the file is
    // rewritten; left so, every check of the file would report them. The records are copied as they are.
    if (removal == LibrarySearchIndex::Removal::unlinkUnread) {
        QSqlQuery vacuum(m_db);
        if (!vacuum.exec(QStringLiteral("VACUUM")))
            qCWarning(lcLibraryStore).noquote() << "the library keeps the damaged index's pages unused:"
                                                << vacuum.lastError().text();
    }
    m_searchIndexed = LibrarySearchIndex::isIntact(m_db);
    m_searchIndexRebuilt = m_searchIndexed;
}

void LibraryStore::startMaintenance()
{
    auto maintenance = std::make_unique<LibraryMaintenance>(m_filePath, m_connectionName + u".maintenance");
    if (!maintenance->watchCommits(m_db)) {
        qCWarning(lcLibraryStore) << "no SQLite handle; the library checkpoints and merges as it saves";
        return;
    }
    m_maintenance = std::move(maintenance);
    if (m_searchIndexChecked && m_searchIndexed)
        startSearchIndexMerges();
}

void LibraryStore::startSearchIndexMerges()
{
    if (const auto left = LibrarySearchIndex::leaveMergesToSteps(m_db); !left)
        qCWarning(lcLibraryStore).noquote() << "the search index merges as it saves:" << left.error().text();
    else
        m_maintenance->mergeSearchIndex();
}

void LibraryStore::stopMaintenance()
{
    if (!m_maintenance)
        return;
    LibraryMaintenance::unwatchCommits(m_db);
    m_maintenance.reset();
}

std::expected<void, LibraryStoreError> LibraryStore::migrate()
{
    using Kind = LibraryStoreError::Kind;
    library_store_detail::Transaction transaction(m_db);
    if (auto begun = transaction.begin(Kind::cannotOpen); !begun)
        return begun;
    QSqlQuery query(m_db);
    // Read again under the write lock: another process may have migrated it meanwhile.
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next())
        return std::unexpected(library_store_detail::openError(query.lastError()));
    const int version = query.value(0).toInt();
    if (version > kSchemaVersion)
        return std::unexpected(LibraryStoreError{Kind::newerVersion, QStringLiteral("version %1").arg(version)});
    for (int step = version; step < kSchemaVersion; ++step) {
        if (auto done = library_store_detail::written(library_store_detail::migrationStep(m_db, step)); !done)
            return done;
    }
    if (!query.exec(QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion)))
        return std::unexpected(library_store_detail::storeError(Kind::writeFailed, query.lastError()));
    return transaction.commit(Kind::writeFailed);
}

std::expected<void, LibraryStoreError> LibraryStore::usable() const
{
    if (m_retired)
        return std::unexpected(LibraryStoreError{LibraryStoreError::Kind::outOfService, QString()});
    return {};
}

LibrarySaves &LibrarySaves::shared()
{
    static LibrarySaves saves;
    return saves;
}

RecordIdentity LibraryStore::identityOf(const StoredRecord &record)
{
    if (&tableOf(record) == &m_tables[library_store_detail::kProjects])
        return {RecordIdentity::Kind::project, static_cast<const MeetingProject &>(record).id()};
    return {RecordIdentity::Kind::category, static_cast<const CourseCategory &>(record).id()};
}

LibraryStore::Table &LibraryStore::tableOf(const StoredRecord &record)
{
    return &record.schema() == m_tables[library_store_detail::kProjects].schema ? m_tables[library_store_detail::kProjects] : m_tables[library_store_detail::kCategories];
}

const QString &LibraryStore::selectListOf(const Table &table) const
{
    // Without the index each statement would look for the empty texts by reading all of them.
    return m_untextedIndexMade ? table.selectList : table.aheadSelectList;
}

void LibraryStore::fillFromRow(StoredRecord &record, const Table &table, sqlite3_stmt *row)
{
    std::vector<StoredValue> values(table.schema->properties.size());
    for (size_t i = 0; i < table.columnOrder.size(); ++i) {
        const int property = table.columnOrder[i];
        const int column = int(i) + 1;
        const PropertyInfo &info = table.schema->properties[size_t(property)];
        if (info.external) {
            const bool present = !library_store_detail::namesNull(row, column);
            values[size_t(property)] = present ? StoredValue(QByteArray()) : StoredValue();
            if (present)
                record.m_unloaded |= library_store_detail::bit(property);
            else
                record.m_unloaded &= ~library_store_detail::bit(property);
        } else if ((table.readLater & library_store_detail::bit(property))
                   && sqlite3_column_type(row, column) == SQLITE_NULL) {
            // An empty, not null, stand-in: unlike the default it takes a slot now, so the read that fills it
            // later moves none of the record's other values.
            values[size_t(property)] = StoredValue(QString(u""_s));
            record.m_unloaded |= library_store_detail::bit(property);
        } else {
            values[size_t(property)] = library_store_detail::storedValueOfColumn(row, column, info);
            record.m_unloaded &= ~library_store_detail::bit(property);
        }
    }
    record.replaceValues(std::move(values));
    record.m_changed = 0;
    record.touch();
}

std::expected<void, LibraryStoreError> LibraryStore::readRows(Table &table, const QString &where,
                                                              const QVariantList &bindings,
                                                              std::vector<std::pair<qint64, StoredRecord *>> *read)
{
    library_store_detail::RowStatement rows(library_store_detail::connectionOf(m_db),
                                            u"SELECT " + selectListOf(table) + u" FROM "
                                                + library_store_detail::quoted(table.schema->entity) + u" WHERE "
                                                + where,
                                            bindings);
    while (rows.next()) {
        const qint64 rowKey = library_store_detail::rowKeyOfColumn(rows.row(), 0);
        StoredRecord *record = table.rows.value(rowKey);
        // A record in memory keeps what it holds.
        if (!record) {
            record = table.schema->makeForRow();
            fillFromRow(*record, table, rows.row());
            record->m_rowKey = rowKey;
            adopt(*record);
            table.rows.insert(rowKey, record);
        }
        if (read)
            read->emplace_back(rowKey, record);
    }
    if (rows.error())
        return std::unexpected(library_store_detail::storeError(LibraryStoreError::Kind::readFailed, *rows.error()));
    return {};
}

void LibraryStore::adopt(StoredRecord &record)
{
    record.m_context = this;
    record.setParent(this);
}

void LibraryStore::forget(StoredRecord &record)
{
    ++m_removals;
    record.m_context = nullptr;
    m_dirty.remove(&record);
    record.deleteLater();
}

std::expected<std::vector<qint64>, LibraryStoreError> LibraryStore::rowKeysWhere(const Table &table, const QString &where,
                                                                                const QVariantList &bindings)
{
    return rowKeysOf(u"SELECT \"pk\" FROM " + library_store_detail::quoted(table.schema->entity) + u" WHERE " + where,
                     bindings);
}

std::expected<std::vector<qint64>, LibraryStoreError> LibraryStore::rowKeysOf(const QString &statement,
                                                                             const QVariantList &bindings)
{
    library_store_detail::RowStatement query(library_store_detail::connectionOf(m_db), statement, bindings);
    std::vector<qint64> rowKeys;
    while (query.next())
        rowKeys.push_back(library_store_detail::rowKeyOfColumn(query.row(), 0));
    if (query.error())
        return std::unexpected(library_store_detail::storeError(LibraryStoreError::Kind::readFailed, *query.error()));
    return rowKeys;
}

QByteArray LibraryStore::memoKey(const Table &table, const RecordQuery &query) const
{
    QVariantList bindings;
    const QString where = query.filter.sql(*table.schema, bindings);
    QByteArray key;
    QDataStream out(&key, QIODevice::WriteOnly);
    out << where << bindings;
    for (const SortOrder &order : query.sort)
        out << qint32(order.property) << order.ascending;
    out << qint64(query.limit.value_or(-1));
    return key;
}

std::expected<std::vector<StoredRecord *>, LibraryStoreError> LibraryStore::fetch(Table &table,
                                                                                   const RecordQuery &request)
{
    if (auto ok = usable(); !ok)
        return std::unexpected(ok.error());
    const QByteArray key = memoKey(table, request);
    if (const FetchMemo *memo = currentMemo(table, key))
        return memo->found;
    qsizetype rowsRead = 0;
    auto found = fetchFromRows(table, request, rowsRead);
    if (found)
        keepMemo(table, key, *found, rowsRead);
    return found;
}

const LibraryStore::FetchMemo *LibraryStore::currentMemo(const Table &table, const QByteArray &key) const
{
    const auto memo = std::find_if(table.memos.begin(), table.memos.end(),
                                   [&key](const FetchMemo &kept) { return kept.query == key; });
    return memo != table.memos.end() && memo->generation == m_generation ? &*memo : nullptr;
}

void LibraryStore::keepMemo(Table &table, const QByteArray &key, const std::vector<StoredRecord *> &found,
                            qsizetype rowsRead)
{
    // A fetch that read a few rows costs less than keeping its answer: lookups by id come by the thousand.
    constexpr qsizetype kMemoRows = 256;
    constexpr size_t kMemos = 4;
    // Whatever changed since, the records kept may be gone.
    std::erase_if(table.memos, [this](const FetchMemo &kept) { return kept.generation != m_generation; });
    if (rowsRead < kMemoRows)
        return;
    table.memos.insert(table.memos.begin(), FetchMemo{key, m_generation, found});
    if (table.memos.size() > kMemos)
        table.memos.pop_back();
}

std::expected<std::vector<StoredRecord *>, LibraryStoreError>
LibraryStore::fetchFromRows(Table &table, const RecordQuery &request, qsizetype &rowsRead,
                            const std::pair<QString, QVariantList> *sql)
{
    QVariantList bindings = sql ? sql->second : QVariantList();
    bool narrowed = false;
    RecordFilter::ContainsCandidates candidates;
    // The last condition the index made, and the statement of the index alone that it wraps.
    std::pair<QString, QString> lastCandidates;
    if (&table == &m_tables[library_store_detail::kProjects]) {
        candidates = [this, &narrowed, &lastCandidates](int property, const QString &text,
                                                        QVariantList &values) -> std::optional<QString> {
            if (property != int(MeetingProject::Property::searchText))
                return std::nullopt;
            // Before the statement exists: the check may rebuild the index.
            checkSearchIndexNow();
            if (!m_searchIndexed)
                return std::nullopt;
            const std::optional<QString> rows = LibrarySearchIndex::candidateRows(text, values);
            if (!rows)
                return std::nullopt;
            narrowed = true;
            lastCandidates = {u"\"pk\" IN (" + *rows + u')', *rows};
            return lastCandidates.first;
        };
    }
    const QString where = sql ? sql->first : request.filter.sql(*table.schema, bindings, candidates);
    if (!narrowed) {
        if (auto first = fetchFirst(table, request, where, bindings, rowsRead))
            return std::move(*first);
        if (auto ordered = fetchInOrder(table, request, where, bindings, rowsRead))
            return std::move(*ordered);
    }
    // Each key with its record, looked up once: thousands of hits (two letters match nearly every lecture) would
    // otherwise pay the lookup three times over.
    std::vector<std::pair<qint64, StoredRecord *>> keyed;
    if (!narrowed && table.rows.isEmpty()) {
        // Nothing of the table in memory yet (the first read of a library): every row selected is read, so it is
        // read by the filter itself, in one statement.
        if (auto read = readRows(table, where, bindings, &keyed); !read)
            return std::unexpected(read.error());
        rowsRead = qsizetype(keyed.size());
    } else {
        // Row keys first: rows already in memory are not read again, which keeps a repeated fetch cheap.
        // A search and nothing else takes its keys from the index alone: every candidate is tested below, a key of a
        // row that is gone among them too, while looking each of thousands up in the table would read a page of it
        // for each.
        auto rowKeys = narrowed && where == lastCandidates.first ? rowKeysOf(lastCandidates.second, bindings)
                                                                 : rowKeysWhere(table, where, bindings);
        if (!rowKeys)
            return std::unexpected(rowKeys.error());
        keyed.reserve(rowKeys->size());
        for (const qint64 rowKey : std::as_const(*rowKeys))
            keyed.emplace_back(rowKey, table.rows.value(rowKey));
        rowsRead = qsizetype(keyed.size());
    }
    if (narrowed) {
        // The search index lets through rows that only may match. Each gets the exact test: in memory where its
        // record is at hand, which spares reading its text again; by the database where it is not.
        // A record whose text is not read yet is tested by the database too: reading its text here would take one
        // statement a record.
        std::vector<qint64> unread;
        std::vector<const StoredRecord *> inMemory;
        std::vector<char> byDatabase(keyed.size(), 0);
        inMemory.reserve(keyed.size());
        for (size_t at = 0; at < keyed.size(); ++at) {
            const auto &[rowKey, record] = keyed[at];
            byDatabase[at] = !record || ((record->m_unloaded & table.readLater) != 0 && !m_dirty.contains(record));
            inMemory.push_back(byDatabase[at] ? nullptr : record);
            if (byDatabase[at])
                unread.push_back(rowKey);
        }
        const std::vector<char> matching = request.filter.matchEach(inMemory);
        size_t kept = 0;
        for (size_t at = 0; at < keyed.size(); ++at) {
            if (byDatabase[at] || matching[at]) {
                byDatabase[kept] = byDatabase[at];
                keyed[kept++] = keyed[at];
            }
        }
        keyed.resize(kept);
        byDatabase.resize(kept);
        if (!unread.empty()) {
            QVariantList exactBindings{library_store_detail::jsonList(unread)};
            const QString exact = request.filter.sql(*table.schema, exactBindings);
            const auto confirmed =
                rowKeysWhere(table, u"\"pk\" IN (SELECT value FROM json_each(?)) AND (" + exact + u')', exactBindings);
            if (!confirmed)
                return std::unexpected(confirmed.error());
            const QSet<qint64> matching(confirmed->begin(), confirmed->end());
            size_t confirmedKept = 0;
            for (size_t at = 0; at < keyed.size(); ++at) {
                if (!byDatabase[at] || matching.contains(keyed[at].first))
                    keyed[confirmedKept++] = keyed[at];
            }
            keyed.resize(confirmedKept);
        }
    }
    std::vector<qint64> missing;
    for (const auto &[rowKey, record] : keyed) {
        if (!record)
            missing.push_back(rowKey);
    }
    if (!missing.empty()) {
        if (auto read = readRows(table, QStringLiteral("\"pk\" IN (SELECT value FROM json_each(?))"),
                                 {library_store_detail::jsonList(missing)}, nullptr);
            !read)
            return std::unexpected(read.error());
        for (auto &[rowKey, record] : keyed) {
            if (!record)
                record = table.rows.value(rowKey);
        }
    }

    // Sorted by key beside the records rather than through them: the keys are at hand, the records spread over memory.
    std::vector<std::pair<qint64, StoredRecord *>> saved;
    saved.reserve(keyed.size());
    for (const auto &row : keyed) {
        // Gone meanwhile, or decided in memory below.
        if (row.second && !table.removed.contains(row.second) && !m_dirty.contains(row.second))
            saved.push_back(row);
    }

    // Unsaved edits are matched as they stand now, in row order; new records come last, in insertion order.
    for (StoredRecord *record : std::as_const(m_dirty)) {
        if (&tableOf(*record) == &table && !table.removed.contains(record) && request.filter.matches(*record))
            saved.emplace_back(record->m_rowKey, record);
    }
    std::sort(saved.begin(), saved.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<StoredRecord *> found;
    found.reserve(saved.size() + table.inserted.size());
    for (const auto &row : saved)
        found.push_back(row.second);
    for (StoredRecord *record : table.inserted) {
        if (request.filter.matches(*record))
            found.push_back(record);
    }
    if (!request.sort.empty()) {
        // Each record's keys taken out once, then sorted beside their places: a comparison through the records
        // would find and classify both values every time. Stable, so ties keep the order above.
        const size_t orders = request.sort.size();
        std::vector<library_store_detail::SortKey> keys;
        keys.reserve(found.size() * orders);
        for (const StoredRecord *record : found) {
            for (const SortOrder &order : request.sort)
                keys.push_back(library_store_detail::sortKeyOf(record->valueInPlace(order.property)));
        }
        const std::vector<quint32> places = library_store_detail::sortedPlaces(keys, request.sort);
        std::vector<StoredRecord *> sorted;
        sorted.reserve(found.size());
        for (const quint32 place : places)
            sorted.push_back(found[place]);
        found = std::move(sorted);
    }
    if (request.limit && qsizetype(found.size()) > std::max<qsizetype>(*request.limit, 0))
        found.resize(size_t(std::max<qsizetype>(*request.limit, 0)));
    return found;
}

std::optional<std::expected<std::vector<StoredRecord *>, LibraryStoreError>>
LibraryStore::fetchFirst(Table &table, const RecordQuery &request, const QString &where, const QVariantList &bindings,
                         qsizetype &rowsRead)
{
    if (!request.limit)
        return std::nullopt;
    QString select = QStringLiteral("SELECT \"pk\"");
    for (const SortOrder &order : request.sort) {
        const PropertyInfo &info = table.schema->properties[size_t(order.property)];
        // An external value is not read to be compared.
        if (info.external)
            return std::nullopt;
        select += u", " + library_store_detail::quoted(info.name);
    }
    const size_t orders = request.sort.size();
    // Each entry's row key and record (none while its row is not read), and its sort values beside the others, in
    // the order the whole fetch sorts from: saved rows and unsaved edits by row, then new records.
    struct Entry {
        qint64 rowKey;
        StoredRecord *record;
        size_t values;
    };
    std::vector<Entry> entries;
    std::vector<StoredValue> values;
    const QString from = u" FROM " + library_store_detail::quoted(table.schema->entity) + u" WHERE ";
    QString statement = select + from + where;
    QVariantList statementBindings = bindings;
    if (orders == 1) {
        // By one number or date: the database picks the first rows itself, ordered as they are compared here (no
        // value first, ties by row), and only those are read. Values stored otherwise (text or bytes left in the
        // column) convert to something SQLite orders differently: every such row is read and compared here.
        const SortOrder &order = request.sort.front();
        const PropertyInfo &info = table.schema->properties[size_t(order.property)];
        const bool real = info.type == StoredType::real || info.type == StoredType::date;
        if (real || info.type == StoredType::integer) {
            qsizetype decidedInMemory = table.removed.size();
            for (StoredRecord *record : std::as_const(m_dirty))
                decidedInMemory += &tableOf(*record) == &table ? 1 : 0;
            const QString column = library_store_detail::quoted(info.name);
            // SQLite orders text and bytes after every number, and '' before any other text: the rows of the two
            // parts are those of a range of an index. An integer column may hold a real, which is read here cut to
            // an integer and so compared otherwise: read and compared here too.
            const QString odd = real ? QString(column + u" >= ''") : u"NOT typeof(" + column + u") IN ('null', 'integer')";
            const QString plain = u"NOT ifnull(" + odd + u", 0)";
            statement = select + from + u'(' + where + u") AND " + odd + u" UNION ALL SELECT * FROM (" + select
                        + from + u'(' + where + u") AND " + plain + u" ORDER BY " + column
                        + (order.ascending ? u" ASC" : u" DESC") + u", \"pk\" LIMIT "
                        + QString::number(std::max<qsizetype>(*request.limit, 0) + decidedInMemory) + u')';
            statementBindings += bindings;
        }
    }
    library_store_detail::RowStatement rows(library_store_detail::connectionOf(m_db), statement, statementBindings);
    while (rows.next()) {
        const qint64 rowKey = library_store_detail::rowKeyOfColumn(rows.row(), 0);
        StoredRecord *record = table.rows.value(rowKey);
        // Removed, or decided in memory below.
        if (record && (table.removed.contains(record) || m_dirty.contains(record)))
            continue;
        entries.push_back({rowKey, record, values.size()});
        for (size_t o = 0; o < orders; ++o) {
            const int property = request.sort[o].property;
            values.push_back(record ? record->valueInPlace(property)
                                    : library_store_detail::storedValueOfColumn(
                                          rows.row(), int(o) + 1, table.schema->properties[size_t(property)]));
        }
    }
    if (rows.error())
        return std::unexpected(library_store_detail::storeError(LibraryStoreError::Kind::readFailed, *rows.error()));
    const auto inMemory = [&](StoredRecord *record, qint64 rowKey) {
        entries.push_back({rowKey, record, values.size()});
        for (const SortOrder &order : request.sort)
            values.push_back(record->valueInPlace(order.property));
    };
    for (StoredRecord *record : std::as_const(m_dirty)) {
        if (&tableOf(*record) == &table && !table.removed.contains(record) && request.filter.matches(*record))
            inMemory(record, record->m_rowKey);
    }
    // A plain scan answers in row order; the first rows the database picked, and records decided in memory, do not.
    const auto byRow = [](const Entry &a, const Entry &b) { return a.rowKey < b.rowKey; };
    if (!std::is_sorted(entries.begin(), entries.end(), byRow))
        std::stable_sort(entries.begin(), entries.end(), byRow);
    for (StoredRecord *record : table.inserted) {
        if (request.filter.matches(*record))
            inMemory(record, 0);
    }
    rowsRead = qsizetype(entries.size());

    const size_t wanted = std::min(entries.size(), size_t(std::max<qsizetype>(*request.limit, 0)));
    std::vector<quint32> places;
    if (orders) {
        std::vector<library_store_detail::SortKey> keys;
        keys.reserve(entries.size() * orders);
        for (const Entry &entry : entries) {
            for (size_t o = 0; o < orders; ++o)
                keys.push_back(library_store_detail::sortKeyOf(values[entry.values + o]));
        }
        places = library_store_detail::firstPlaces(keys, request.sort, wanted);
    } else {
        places.resize(wanted);
        std::iota(places.begin(), places.end(), quint32(0));
    }

    std::vector<qint64> missing;
    for (const quint32 place : places) {
        if (!entries[place].record)
            missing.push_back(entries[place].rowKey);
    }
    if (!missing.empty()) {
        if (auto read = readRows(table, QStringLiteral("\"pk\" IN (SELECT value FROM json_each(?))"),
                                 {library_store_detail::jsonList(missing)}, nullptr);
            !read)
            return std::unexpected(read.error());
    }
    std::vector<StoredRecord *> found;
    found.reserve(places.size());
    for (const quint32 place : places) {
        StoredRecord *record = entries[place].record ? entries[place].record : table.rows.value(entries[place].rowKey);
        // A row gone between the two reads (another connection's write) is not answered with.
        if (record)
            found.push_back(record);
    }
    return found;
}

namespace library_store_detail {

// The keys `statements.ordered` gives, each run of one value put in row order (asking the database for that too
// costs it a sort of each run, as long as the whole scan for a hundred thousand rows; most runs are a single row).
// Nothing when a row holds a value stored otherwise (`statements.odd` finds one).
std::expected<std::optional<std::vector<qint64>>, QSqlError> keysInOrder(sqlite3 *db, const InOrderStatements &statements,
                                                                         const QVariantList &bindings)
{
    {
        RowStatement odd(db, statements.odd, bindings);
        const bool any = odd.next();
        if (odd.error())
            return std::unexpected(*odd.error());
        if (any)
            return std::optional<std::vector<qint64>>();
    }
    std::vector<std::pair<std::optional<double>, qint64>> keyed;
    {
        RowStatement rows(db, statements.ordered, bindings);
        while (rows.next()) {
            sqlite3_stmt *row = rows.row();
            std::optional<double> value;
            if (sqlite3_column_type(row, 1) != SQLITE_NULL)
                value = sqlite3_column_double(row, 1);
            keyed.emplace_back(value, rowKeyOfColumn(row, 0));
        }
        if (rows.error())
            return std::unexpected(*rows.error());
    }
    for (auto run = keyed.begin(); run != keyed.end();) {
        const auto end = std::find_if(run + 1, keyed.end(), [&run](const auto &entry) { return entry.first != run->first; });
        if (end - run > 1)
            std::sort(run, end, [](const auto &a, const auto &b) { return a.second < b.second; });
        run = end;
    }
    std::vector<qint64> keys;
    keys.reserve(keyed.size());
    for (const qint64 rowKey : keyed | std::views::values)
        keys.push_back(rowKey);
    return keys;
}

} // namespace library_store_detail

std::optional<library_store_detail::InOrderStatements>
LibraryStore::inOrderStatements(const Table &table, const RecordQuery &request, const QString &where) const
{
    if (request.limit || request.sort.size() != 1)
        return std::nullopt;
    const SortOrder &order = request.sort.front();
    const PropertyInfo &info = table.schema->properties[size_t(order.property)];
    if (info.external || (info.type != StoredType::real && info.type != StoredType::date))
        return std::nullopt;
    const QString column = library_store_detail::quoted(info.name);
    const QString from = u" FROM " + library_store_detail::quoted(table.schema->entity) + u" WHERE (" + where + u')';
    // SQLite orders a value stored as text or bytes by rules of its own; the in-memory sort decides those.
    // The order of the index, which the in-memory sort shares (no value below every number), except for ties: those
    // go by row (keysInOrder()).
    return library_store_detail::InOrderStatements{
        u"SELECT 1" + from + u" AND " + column + u" >= '' LIMIT 1",
        u"SELECT \"pk\", " + column + from + u" ORDER BY " + column + (order.ascending ? u" ASC" : u" DESC")};
}

bool LibraryStore::placedInMemory(const Table &table, const RecordQuery &request) const
{
    return std::ranges::any_of(table.inserted,
                               [&request](const StoredRecord *record) { return request.filter.matches(*record); })
           || std::ranges::any_of(m_dirty, [&table](const StoredRecord *record) {
                  return &record->schema() == table.schema;
              });
}

std::expected<std::vector<StoredRecord *>, LibraryStoreError> LibraryStore::recordsOfKeys(Table &table,
                                                                                         const std::vector<qint64> &keys)
{
    std::vector<StoredRecord *> found;
    found.reserve(keys.size());
    std::vector<qint64> missing;
    for (const qint64 rowKey : keys) {
        StoredRecord *record = table.rows.value(rowKey);
        if (!record)
            missing.push_back(rowKey);
        else if (table.removed.contains(record))
            continue;
        found.push_back(record);
    }
    if (!missing.empty()) {
        if (auto read = readRows(table, QStringLiteral("\"pk\" IN (SELECT value FROM json_each(?))"),
                                 {library_store_detail::jsonList(missing)}, nullptr);
            !read)
            return std::unexpected(read.error());
        size_t at = 0;
        for (const qint64 rowKey : keys) {
            StoredRecord *record = table.rows.value(rowKey);
            if (record && table.removed.contains(record))
                continue;
            found[at++] = record;
        }
        // A row gone between the two reads (another connection's write) is not answered with.
        std::erase(found, nullptr);
    }
    return found;
}

std::optional<std::expected<std::vector<StoredRecord *>, LibraryStoreError>>
LibraryStore::fetchInOrder(Table &table, const RecordQuery &request, const QString &where, const QVariantList &bindings,
                           qsizetype &rowsRead)
{
    const std::optional<library_store_detail::InOrderStatements> statements = inOrderStatements(table, request, where);
    // Records edited or made since the last save are matched and placed as they stand now, which only this side
    // knows. Removed ones are only left out.
    if (!statements || placedInMemory(table, request))
        return std::nullopt;
    auto keys = library_store_detail::keysInOrder(library_store_detail::connectionOf(m_db), *statements, bindings);
    if (!keys)
        return std::unexpected(library_store_detail::storeError(LibraryStoreError::Kind::readFailed, keys.error()));
    if (!*keys)
        return std::nullopt;
    rowsRead = qsizetype((*keys)->size());
    return recordsOfKeys(table, **keys);
}

std::expected<qsizetype, LibraryStoreError> LibraryStore::count(Table &table, const RecordFilter &filter)
{
    if (auto ok = usable(); !ok)
        return std::unexpected(ok.error());
    // The database counts the saved rows; those of records edited or removed since are counted in memory instead.
    std::vector<qint64> decidedInMemory;
    for (StoredRecord *record : std::as_const(m_dirty)) {
        if (&tableOf(*record) == &table)
            decidedInMemory.push_back(record->m_rowKey);
    }
    for (StoredRecord *record : std::as_const(table.removed))
        decidedInMemory.push_back(record->m_rowKey);
    QVariantList bindings;
    QString statement = library_store_detail::countStatement(*table.schema, filter, bindings);
    if (!decidedInMemory.empty()) {
        statement += u" AND \"pk\" NOT IN (SELECT value FROM json_each(?))";
        bindings << library_store_detail::jsonList(decidedInMemory);
    }
    library_store_detail::RowStatement rows(library_store_detail::connectionOf(m_db), statement, bindings);
    qsizetype counted = rows.next() ? qsizetype(sqlite3_column_int64(rows.row(), 0)) : 0;
    if (rows.error())
        return std::unexpected(library_store_detail::storeError(LibraryStoreError::Kind::readFailed, *rows.error()));
    for (StoredRecord *record : std::as_const(m_dirty)) {
        if (&tableOf(*record) == &table && !table.removed.contains(record) && filter.matches(*record))
            ++counted;
    }
    for (StoredRecord *record : table.inserted) {
        if (filter.matches(*record))
            ++counted;
    }
    return counted;
}

std::expected<qsizetype, LibraryStoreError> LibraryStore::countProjects(const RecordFilter &filter)
{
    if (const std::optional<qsizetype> ahead = countedAhead(filter))
        return *ahead;
    const auto counting = [this, &filter] {
        ++m_statementsOpen;
        auto counted = count(m_tables[library_store_detail::kProjects], filter);
        --m_statementsOpen;
        return counted;
    };
    auto counted = counting();
    if (!counted && mendDamage(counted.error()))
        counted = counting();
    return counted;
}

template<typename Record>
std::expected<QList<Record *>, LibraryStoreError> LibraryStore::fetchAs(int table, const RecordQuery &query)
{
    const auto fetching = [this, table, &query] {
        ++m_statementsOpen;
        auto found = fetch(m_tables[size_t(table)], query);
        --m_statementsOpen;
        return found;
    };
    auto found = fetching();
    if (!found && mendDamage(found.error()))
        found = fetching();
    if (!found)
        return std::unexpected(found.error());
    QList<Record *> records;
    records.reserve(qsizetype(found->size()));
    for (StoredRecord *record : *found)
        records << static_cast<Record *>(record);
    return records;
}

template<typename Record>
Record *LibraryStore::firstWithID(int table, const QUuid &id)
{
    const RecordFilter sameID = RecordFilter::where(Record::Property::id, RecordFilter::Op::equal, id);
    const auto found = fetchAs<Record>(table, {sameID, {}});
    return found && !found->isEmpty() ? found->first() : nullptr;
}

std::expected<QList<MeetingProject *>, LibraryStoreError> LibraryStore::fetchProjects(const RecordQuery &query)
{
    return fetchAs<MeetingProject>(library_store_detail::kProjects, query);
}

std::expected<QList<CourseCategory *>, LibraryStoreError> LibraryStore::fetchCategories(const RecordQuery &query)
{
    return fetchAs<CourseCategory>(library_store_detail::kCategories, query);
}

LibraryStore *LibraryStore::holding(const StoredRecord &record)
{
    // A store is the only context a record is ever given (adopt()).
    return static_cast<LibraryStore *>(record.context());
}

MeetingProject *LibraryStore::project(const QUuid &id)
{
    return firstWithID<MeetingProject>(library_store_detail::kProjects, id);
}

CourseCategory *LibraryStore::category(const QUuid &id)
{
    return firstWithID<CourseCategory>(library_store_detail::kCategories, id);
}

LibraryStore::ProjectLookup::ProjectLookup(LibraryStore &store, const QList<QUuid> &ids) : m_store(&store)
{
    // The filter of one fetch for all of the ids, decided in memory for the records there; the database is asked
    // with a list of the ids in one value, since a statement with a condition for each id took longer to prepare
    // than to run.
    std::optional<RecordFilter> any;
    QHash<QUuid, MeetingProject *> answers;
    QString list;
    for (const QUuid &id : ids) {
        if (id.isNull() || answers.contains(id))
            continue;
        answers.insert(id, nullptr);
        const RecordFilter sameID = RecordFilter::where(MeetingProject::Property::id, RecordFilter::Op::equal, id);
        any = any ? *any || sameID : sameID;
        // As a filter binds a UUID.
        list += (list.isEmpty() ? u"[\""_s : u",\""_s) + sqlValue(StoredValue(id)).toString() + u'"';
    }
    if (!any)
        return;
    list += u']';
    const std::pair<QString, QVariantList> sql{u"\"id\" IN (SELECT value FROM json_each(?))"_s, {list}};
    // A read that fails answers nothing here: project() then tries each id again.
    if (!store.usable())
        return;
    const auto fetching = [&store, &any, &sql] {
        ++store.m_statementsOpen;
        qsizetype rowsRead = 0;
        auto found = store.fetchFromRows(store.m_tables[library_store_detail::kProjects], {*any, {}}, rowsRead, &sql);
        --store.m_statementsOpen;
        return found;
    };
    auto found = fetching();
    if (!found && store.mendDamage(found.error()))
        found = fetching();
    if (!found)
        return;
    // The first of the records with an id, as project() answers.
    for (StoredRecord *record : *found) {
        const auto answer = answers.find(static_cast<MeetingProject *>(record)->id());
        if (answer != answers.end() && !*answer)
            *answer = static_cast<MeetingProject *>(record);
    }
    m_answers = std::move(answers);
    store.m_lookups.push_back(this);
}

LibraryStore::ProjectLookup::~ProjectLookup()
{
    if (m_store)
        std::erase(m_store->m_lookups, this);
}

MeetingProject *LibraryStore::ProjectLookup::project(const QUuid &id)
{
    if (!m_store)
        return nullptr;
    const auto answer = m_answers.constFind(id);
    return answer != m_answers.cend() ? *answer : m_store->project(id);
}

void LibraryStore::forgetLookedUp()
{
    for (ProjectLookup *lookup : m_lookups)
        lookup->m_answers.clear();
}

void LibraryStore::reserveProjects(qsizetype more)
{
    QHash<qint64, StoredRecord *> &rows = m_tables[library_store_detail::kProjects].rows;
    rows.reserve(rows.size() + more);
}

MeetingProject *LibraryStore::insert(std::unique_ptr<MeetingProject> project)
{
    Q_ASSERT(project && !project->context());
    MeetingProject *record = project.release();
    adopt(*record);
    m_tables[library_store_detail::kProjects].inserted.push_back(record);
    // New records come after the saved ones: it is the first with its id only where there was none.
    for (ProjectLookup *lookup : m_lookups) {
        if (const auto answer = lookup->m_answers.find(record->id()); answer != lookup->m_answers.end() && !*answer)
            *answer = record;
    }
    changed();
    announceContents();
    scheduleAutosave();
    return record;
}

CourseCategory *LibraryStore::insert(std::unique_ptr<CourseCategory> category)
{
    Q_ASSERT(category && !category->context());
    if (CourseCategory *existing = this->category(category->id())) {
        for (int property = 0; property < CourseCategory::kPropertyCount; ++property) {
            if (property != int(CourseCategory::Property::id))
                existing->setValue(property, category->value(property));
        }
        return existing;
    }
    CourseCategory *record = category.release();
    adopt(*record);
    m_tables[library_store_detail::kCategories].inserted.push_back(record);
    changed();
    announceContents();
    scheduleAutosave();
    return record;
}

void LibraryStore::remove(StoredRecord *record)
{
    if (!record || record->context() != this)
        return;
    Table &table = tableOf(*record);
    changed();
    ++m_removals;
    // Another record with its id, if any, is the answer now.
    if (&table == &m_tables[library_store_detail::kProjects]) {
        for (ProjectLookup *lookup : m_lookups)
            lookup->m_answers.remove(static_cast<const MeetingProject *>(record)->id());
    }
    if (const auto it = std::find(table.inserted.begin(), table.inserted.end(), record); it != table.inserted.end()) {
        table.inserted.erase(it);
        forget(*record);
    } else {
        table.removed.insert(record);
    }
    announceContents();
    scheduleAutosave();
}

bool LibraryStore::isRemoved(const StoredRecord &record) const
{
    return std::any_of(m_tables.begin(), m_tables.end(), [&](const Table &table) {
        return table.removed.contains(const_cast<StoredRecord *>(&record));
    });
}

bool LibraryStore::hasChanges() const
{
    if (!m_dirty.isEmpty())
        return true;
    return std::any_of(m_tables.begin(), m_tables.end(),
                       [](const Table &table) { return !table.inserted.empty() || !table.removed.isEmpty(); });
}

std::expected<void, LibraryStoreError>
LibraryStore::writeChanges(std::vector<std::pair<StoredRecord *, qint64>> &newRows)
{
    using Kind = LibraryStoreError::Kind;
    // Whether the index is written with the rows or taken out depends on it.
    checkSearchIndexNow();
    // Held until the transaction has ended either way.
    std::unique_lock<std::timed_mutex> turn;
    if (m_maintenance)
        turn = m_maintenance->saveTurn();
    library_store_detail::Transaction transaction(m_db);
    if (auto begun = transaction.begin(Kind::writeFailed); !begun)
        return begun;
    const auto failed = [](const QSqlQuery &query) {
        return std::unexpected(library_store_detail::storeError(Kind::writeFailed, query.lastError()));
    };
    if (!m_filedIndexMade) {
        QSqlQuery query(m_db);
        if (!query.exec(QString::fromLatin1(library_store_detail::kFiledIndex)))
            return failed(query);
    }
    if (!m_untextedIndexMade) {
        QSqlQuery query(m_db);
        if (!query.exec(QString::fromLatin1(library_store_detail::kUntextedIndex)))
            return failed(query);
    }
    // The search index changes with the rows, in this transaction. One that cannot be trusted goes with the first
    // save instead, so that it is made anew when the library next opens rather than trusted with rows it missed.
    LibrarySearchIndex::Writer *searchIndex = nullptr;
    if (m_searchIndexed)
        searchIndex = m_indexWriter ? &*m_indexWriter : &m_indexWriter.emplace(m_db);
    else if (auto removed = library_store_detail::written(LibrarySearchIndex::remove(
                 m_db, m_searchIndexUnreadable ? LibrarySearchIndex::Removal::unlinkUnread : LibrarySearchIndex::Removal::drop));
             !removed)
        return removed;
    constexpr int searchText = int(MeetingProject::Property::searchText);

    for (Table &table : m_tables) {
        const QString entity = library_store_detail::quoted(table.schema->entity);
        LibrarySearchIndex::Writer *index = &table == &m_tables[library_store_detail::kProjects] ? searchIndex : nullptr;
        if (!table.removed.isEmpty()) {
            if (!table.remove) {
                QSqlQuery &prepared = table.remove.emplace(m_db);
                if (!prepared.prepare(u"DELETE FROM " + entity + u" WHERE \"pk\" = ?"))
                    return failed(*std::exchange(table.remove, std::nullopt));
            }
            QSqlQuery &remove = *table.remove;
            for (const StoredRecord *record : std::as_const(table.removed)) {
                if (index) {
                    if (auto done = library_store_detail::written(index->removing(record->m_rowKey)); !done)
                        return done;
                }
                remove.addBindValue(record->m_rowKey);
                if (!remove.exec())
                    return failed(remove);
            }
        }
        if (!table.inserted.empty()) {
            if (!table.insert) {
                QStringList columns;
                QStringList placeholders;
                for (int property : table.columnOrder) {
                    const PropertyInfo &info = table.schema->properties[size_t(property)];
                    columns << library_store_detail::quoted(info.name);
                    placeholders << library_store_detail::placeholder(info);
                }
                QSqlQuery &prepared = table.insert.emplace(m_db);
                if (!prepared.prepare(u"INSERT INTO " + entity + u" (" + columns.join(u", ") + u") VALUES ("
                                      + placeholders.join(u", ") + u')'))
                    return failed(*std::exchange(table.insert, std::nullopt));
            }
            QSqlQuery &insert = *table.insert;
            for (StoredRecord *record : table.inserted) {
                for (int property : table.columnOrder)
                    insert.addBindValue(sqlValueToWrite(record->value(property)));
                if (!insert.exec())
                    return failed(insert);
                newRows.emplace_back(record, insert.lastInsertId().toLongLong());
                if (index) {
                    const QString text = std::get<QString>(record->value(searchText));
                    if (auto done = library_store_detail::written(index->added(newRows.back().second, text)); !done)
                        return done;
                }
            }
        }
        // One statement per set of edited columns; only what changed is written, so a blob that was never read
        // is never rewritten.
        for (StoredRecord *record : std::as_const(m_dirty)) {
            if (&tableOf(*record) != &table || table.removed.contains(record) || !record->m_changed)
                continue;
            auto statement = table.updates.find(record->m_changed);
            if (statement == table.updates.end()) {
                QStringList assignments;
                for (int property : table.columnOrder) {
                    if (!(record->m_changed & library_store_detail::bit(property)))
                        continue;
                    const PropertyInfo &info = table.schema->properties[size_t(property)];
                    assignments << library_store_detail::quoted(info.name) + u" = " + library_store_detail::placeholder(info);
                }
                QSqlQuery prepared(m_db);
                if (!prepared.prepare(u"UPDATE " + entity + u" SET " + assignments.join(u", ") + u" WHERE \"pk\" = ?"))
                    return failed(prepared);
                statement = table.updates.insert(record->m_changed, prepared);
            }
            for (int property : table.columnOrder) {
                if (record->m_changed & library_store_detail::bit(property))
                    statement->addBindValue(sqlValueToWrite(record->value(property)));
            }
            statement->addBindValue(record->m_rowKey);
            if (index && (record->m_changed & library_store_detail::bit(searchText))) {
                const QString text = std::get<QString>(record->value(searchText));
                if (auto done = library_store_detail::written(index->replacing(record->m_rowKey, text)); !done)
                    return done;
            }
            if (!statement->exec())
                return failed(*statement);
        }
    }
    if (searchIndex) {
        if (auto merged = library_store_detail::written(searchIndex->keepUp()); !merged)
            return merged;
    }
    return transaction.commit(Kind::writeFailed);
}

// Shared with the pool, which may outlive the store. Every deferred save starts a sync of the log at once, one at
// a time (saves that come meanwhile are taken by one more sync): the log's unsynced data then stays about one
// save's worth, as without deferring, and whatever syncs it next (the first commit after the log starts over
// syncs the log's new header, on the saving thread) finds little to write.
struct LibraryStore::LogSyncs {
    QString log;
    std::atomic<quint64> synced = 0; // the deferred saves known to be on the disk
    std::atomic<quint64> wanted = 0;
    std::atomic<bool> running = false;

    void start(const std::shared_ptr<LogSyncs> &self, quint64 upTo)
    {
        library_store_detail::raiseTo(wanted, upTo);
        if (running.exchange(true))
            return;
        QThreadPool::globalInstance()->start([self] {
            for (;;) {
                const quint64 target = self->wanted.load();
                const bool ok = library_store_detail::syncLog(self->log);
                if (ok)
                    library_store_detail::raiseTo(self->synced, target);
                self->running = false;
                // A failed sync is not tried again until the next save or an asked-for sync.
                if (!ok || self->wanted.load() <= self->synced.load() || self->running.exchange(true))
                    return;
            }
        });
    }
    bool syncNow(quint64 upTo)
    {
        if (!library_store_detail::syncLog(log))
            return false;
        library_store_detail::raiseTo(synced, upTo);
        return true;
    }
};

std::expected<void, LibraryStoreError> LibraryStore::save(DiskSync sync)
{
    if (auto ok = usable(); !ok)
        return ok;
    if (!hasChanges()) {
        // Nothing waits to be written any more (what failed was undone): no failure stands.
        if (std::exchange(m_saveFailure, std::nullopt))
            Q_EMIT saveFailureChanged();
        return {};
    }
    if (m_readOnly)
        return std::unexpected(LibraryStoreError{
            m_onReadOnlyDisk ? LibraryStoreError::Kind::readOnly : LibraryStoreError::Kind::writeFailed,
            QStringLiteral("read-only")});
    // In the log's mode a commit is whole or absent after any end (the log's frames are checksummed), and only
    // the last ones can be lost to a power cut: NORMAL leaves the sync of the log to the next FULL commit or to
    // syncSavesToDisk().
    const bool deferred = sync == DiskSync::deferred && m_logged;
    // Read before the write: afterwards nothing tells a new record from an edited one.
    LibrarySave done{this, {}, {}};
    for (Table &table : m_tables) {
        for (StoredRecord *record : table.inserted) {
            if (!table.removed.contains(record))
                done.inserted.append(identityOf(*record));
        }
    }
    for (StoredRecord *record : std::as_const(m_dirty)) {
        if (record->m_changed && !tableOf(*record).removed.contains(record))
            done.updated.append(identityOf(*record));
    }
    // Saved into a file that met damage it could not mend, a save could not be read back: it is refused, and the
    // changes wait in memory.
    if (m_damageUnmended
        && !mendDamage(LibraryStoreError{LibraryStoreError::Kind::notALibrary, QStringLiteral("damaged"), true}))
        return std::unexpected(LibraryStoreError{LibraryStoreError::Kind::notALibrary,
                                                 QStringLiteral("the library is damaged"), true});
    std::vector<std::pair<StoredRecord *, qint64>> newRows;
    for (int attempt = 0;; ++attempt) {
        // Only this transaction: a save the signals below lead to is an ordinary one.
        std::optional<library_store_detail::DeferredSync> syncing;
        if (deferred)
            syncing.emplace(m_db);
        ++m_statementsOpen;
        ++m_fileWrites;
        auto written = writeChanges(newRows);
        --m_statementsOpen;
        syncing.reset();
        if (written) {
            m_filedIndexMade = true;
            m_untextedIndexMade = true;
            break;
        }
        // Nothing of it was written: on a library made anew it is written again whole.
        newRows.clear();
        if (attempt > 0 || !mendDamage(written.error())) {
            m_saveFailure = written.error();
            Q_EMIT saveFailureChanged();
            return written;
        }
    }
    if (m_maintenance)
        m_maintenance->committed(deferred);
    // A FULL commit synced the log, and with it every frame of the deferred saves before it.
    if (deferred) {
        if (!m_logSyncs)
            m_logSyncs = std::make_shared<LogSyncs>(library_store_detail::logPath(m_filePath));
        m_logSyncs->start(m_logSyncs, ++m_deferredSaves);
    } else if (m_logSyncs) {
        library_store_detail::raiseTo(m_logSyncs->synced, m_deferredSaves);
    }

    // Written for good: memory follows the database.
    changed();
    for (Table &table : m_tables) {
        for (StoredRecord *record : std::as_const(table.removed)) {
            table.rows.remove(record->m_rowKey);
            forget(*record);
        }
        table.removed.clear();
        table.inserted.clear();
    }
    for (const auto &[record, rowKey] : newRows) {
        record->m_rowKey = rowKey;
        record->m_changed = 0;
        tableOf(*record).rows.insert(rowKey, record);
    }
    for (StoredRecord *record : std::as_const(m_dirty))
        record->m_changed = 0;
    m_dirty.clear();
    if (std::exchange(m_saveFailure, std::nullopt))
        Q_EMIT saveFailureChanged();
    Q_EMIT didSave(done);
    Q_EMIT LibrarySaves::shared().didSave(done);
    Q_EMIT saved();
    return {};
}

bool LibraryStore::hasUnsyncedSaves() const
{
    return m_logSyncs && m_logSyncs->synced.load() < m_deferredSaves;
}

QFuture<bool> LibraryStore::syncSavesToDisk()
{
    if (!hasUnsyncedSaves())
        return QtFuture::makeReadyFuture(true);
    return QtConcurrent::run([syncs = m_logSyncs, upTo = m_deferredSaves] { return syncs->syncNow(upTo); });
}

QFuture<bool> LibraryStore::checkpointLog()
{
    if (!m_maintenance)
        return QtFuture::makeReadyFuture(false);
    return m_maintenance->checkpointNow();
}

bool LibraryStore::wantsCheckpointPause() const
{
    return m_maintenance && m_maintenance->wantsWriterPause();
}

bool LibraryStore::syncSavesToDiskNow()
{
    return !hasUnsyncedSaves() || m_logSyncs->syncNow(m_deferredSaves);
}

void LibraryStore::rollback()
{
    changed();
    forgetLookedUp();
    for (Table &table : m_tables) {
        for (StoredRecord *record : table.inserted)
            forget(*record);
        table.inserted.clear();
        table.removed.clear();
    }
    const QSet<StoredRecord *> edited = std::exchange(m_dirty, {});
    for (StoredRecord *record : edited) {
        const quint64 changed = record->m_changed;
        Table &table = tableOf(*record);
        std::optional<library_store_detail::RowStatement> row;
        if (!m_retired)
            row.emplace(library_store_detail::connectionOf(m_db),
                        u"SELECT " + selectListOf(table) + u" FROM " + library_store_detail::quoted(table.schema->entity)
                            + u" WHERE \"pk\" = ?",
                        QVariantList{record->m_rowKey});
        if (row && row->next())
            fillFromRow(*record, table, row->row());
        else
            qCWarning(lcLibraryStore).noquote() << "could not read back a record:"
                                                << (row && row->error() ? row->error()->text() : QString());
        record->m_changed = 0;
        for (int property = 0; property < int(table.schema->properties.size()); ++property) {
            if (changed & library_store_detail::bit(property))
                Q_EMIT record->changed(property);
        }
    }
    Q_EMIT contentsChanged();
}

void LibraryStore::setAutosaveEnabled(bool enabled)
{
    m_autosave = enabled && !m_readOnly && !m_retired;
    if (m_autosave && hasChanges())
        scheduleAutosave();
}

void LibraryStore::retire()
{
    // Closing checkpoints the log too, but only when no other connection reads it.
    if (hasUnsyncedSaves() && !syncSavesToDiskNow())
        qCWarning(lcLibraryStore) << "the library's last saves could not be synced to the disk";
    m_autosave = false;
    m_retired = true;
    changed();
    forgetLookedUp();
    stopMaintenance();
    forgetStatements();
    m_db.close();
}

void LibraryStore::forgetStatements()
{
    for (Table &table : m_tables) {
        table.remove.reset();
        table.insert.reset();
        table.updates.clear();
    }
    m_indexWriter.reset();
}

void LibraryStore::scheduleAutosave()
{
    if (!m_autosave || m_autosavePending)
        return;
    m_autosavePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_autosavePending = false;
            if (!m_autosave || !hasChanges())
                return;
            if (auto saved = save(); !saved)
                qCWarning(lcLibraryStore).noquote() << "autosave failed, changes kept for the next try:"
                                                    << saved.error().detail;
        },
        Qt::QueuedConnection);
}

void LibraryStore::recordChanged(StoredRecord &record, int property)
{
    changed();
    if (!m_lookups.empty() && property == int(MeetingProject::Property::id)
        && &tableOf(record) == &m_tables[library_store_detail::kProjects])
        forgetLookedUp();
    if (record.m_rowKey != 0)
        m_dirty.insert(&record);
    scheduleAutosave();
    if (m_hold) {
        m_hold->m_records.insert(identityOf(record));
        m_heldChanges = true;
        return;
    }
    Q_EMIT recordEdited(&record, property);
}

void LibraryStore::announceContents()
{
    if (m_hold)
        m_heldChanges = true;
    else
        Q_EMIT contentsChanged();
}

void LibraryStore::announceHeld()
{
    if (std::exchange(m_heldChanges, false))
        Q_EMIT contentsChanged();
}

LibraryStore::HeldWrites::HeldWrites(LibraryStore &store) : m_store(&store), m_outer(store.m_hold)
{
    store.m_hold = this;
}

LibraryStore::HeldWrites::~HeldWrites()
{
    if (!m_store)
        return;
    m_store->m_hold = m_outer;
    if (m_outer)
        m_outer->m_records.unite(m_records);
    else if (m_store->m_batches == 0)
        m_store->announceHeld();
}

LibraryStore::ChangeBatch::ChangeBatch(LibraryStore &store) : m_store(&store)
{
    ++store.m_batches;
}

LibraryStore::ChangeBatch::~ChangeBatch()
{
    if (!m_store)
        return;
    if (--m_store->m_batches == 0 && !m_store->m_hold)
        m_store->announceHeld();
}

namespace library_store_detail {

// One row read ahead: its values in the table's column order, which of them are external values not read, and the
// summary of a recording not in the bin.
struct AheadRow {
    qint64 rowKey = 0;
    std::vector<StoredValue> values;
    quint64 unloaded = 0;
    std::optional<StoredValue> summary;
};

// A connection of a pool's read that only reads; none when the file cannot be opened. A save on the main connection
// meanwhile waits for nothing: in the log's mode readers and the writer do not block each other.
sqlite3 *openAheadReader(const QString &filePath)
{
    sqlite3 *db = nullptr;
    const QByteArray path = QFile::encodeName(filePath);
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 2000);
    return db;
}

// The counts of countProjectsAhead(), one statement after the other in one read; nothing when any of them fails.
std::optional<std::vector<qint64>> countRowsAhead(const QString &filePath,
                                                  const std::vector<std::pair<QString, QVariantList>> &statements)
{
    sqlite3 *db = openAheadReader(filePath);
    if (!db)
        return std::nullopt;
    std::optional<std::vector<qint64>> counted(std::in_place);
    // One snapshot for all of them, as the counts made one after the other here see one library.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (const auto &[statement, bindings] : statements) {
        RowStatement rows(db, statement, bindings);
        const qint64 count = rows.next() ? sqlite3_column_int64(rows.row(), 0) : 0;
        if (rows.error()) {
            counted.reset();
            break;
        }
        counted->push_back(count);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return counted;
}

// On the pool, through a connection of its own that only reads: the rows of the table as fillFromRow() reads them,
// the summary of each recording not in the bin after them. Nothing when the file cannot be read.
std::optional<std::vector<AheadRow>> readRowsAhead(const QString &filePath, const RecordSchema &schema,
                                                   const std::vector<int> &columnOrder, const QString &selectList)
{
    sqlite3 *db = openAheadReader(filePath);
    if (!db)
        return std::nullopt;
    std::vector<AheadRow> read;
    bool failed = false;
    {
        // The summary comes last: it stands after the transcript in the row, whose pages the read goes through.
        RowStatement rows(db,
                          u"SELECT " + selectList + u", CASE WHEN \"deletedAt\" IS NULL THEN \"summaryData\" END FROM "
                              + quoted(schema.entity),
                          {});
        const int summaryColumn = int(columnOrder.size()) + 1;
        const PropertyInfo &summaryInfo = schema.properties[size_t(MeetingProject::Property::summaryData)];
        while (rows.next()) {
            AheadRow row;
            row.rowKey = rowKeyOfColumn(rows.row(), 0);
            row.values.resize(columnOrder.size());
            for (size_t i = 0; i < columnOrder.size(); ++i) {
                const int property = columnOrder[i];
                const int column = int(i) + 1;
                const PropertyInfo &info = schema.properties[size_t(property)];
                if (info.external) {
                    if (!namesNull(rows.row(), column)) {
                        row.values[i] = StoredValue(QByteArray());
                        row.unloaded |= bit(property);
                    }
                } else {
                    row.values[i] = storedValueOfColumn(rows.row(), column, info);
                }
            }
            if (sqlite3_column_type(rows.row(), summaryColumn) != SQLITE_NULL)
                row.summary = storedValueOfColumn(rows.row(), summaryColumn, summaryInfo);
            read.push_back(std::move(row));
        }
        failed = rows.error().has_value();
    }
    sqlite3_close(db);
    if (failed)
        return std::nullopt;
    return read;
}

} // namespace library_store_detail

void LibraryStore::countProjectsAhead(const QList<RecordFilter> &filters)
{
    const Table &table = m_tables[library_store_detail::kProjects];
    if (filters.isEmpty() || isInMemory() || m_retired || !usable() || !m_dirty.isEmpty() || !table.removed.isEmpty()
        || !table.inserted.empty())
        return;
    CountsAhead ahead;
    ahead.generation = m_generation;
    ahead.fileWrites = m_fileWrites;
    for (const RecordFilter &filter : filters) {
        QVariantList bindings;
        QString statement = library_store_detail::countStatement(*table.schema, filter, bindings);
        ahead.statements.emplace_back(std::move(statement), std::move(bindings));
    }
    ahead.counted = QtConcurrent::run(&library_store_detail::readerPool(), [filePath = m_filePath,
                                                                           statements = ahead.statements] {
        return library_store_detail::countRowsAhead(filePath, statements);
    });
    m_countsAhead = std::move(ahead);
}

std::optional<qsizetype> LibraryStore::countedAhead(const RecordFilter &filter)
{
    if (!m_countsAhead)
        return std::nullopt;
    // Any change since, saved or not, and the read no longer answers for the store.
    if (m_countsAhead->generation != m_generation || m_countsAhead->fileWrites != m_fileWrites || m_retired) {
        m_countsAhead.reset();
        return std::nullopt;
    }
    const Table &table = m_tables[library_store_detail::kProjects];
    QVariantList bindings;
    const QString statement = library_store_detail::countStatement(*table.schema, filter, bindings);
    const auto &statements = m_countsAhead->statements;
    const auto found = std::find_if(statements.cbegin(), statements.cend(), [&](const auto &asked) {
        return asked.first == statement && asked.second == bindings;
    });
    if (found == statements.cend())
        return std::nullopt;
    // Not back yet: the rest of the read is waited for (Qt runs it here if the pool has not started it).
    m_countsAhead->counted.waitForFinished();
    const std::optional<std::vector<qint64>> &counted = m_countsAhead->counted.result();
    if (!counted) {
        m_countsAhead.reset();
        return std::nullopt;
    }
    return qsizetype((*counted)[size_t(found - statements.cbegin())]);
}

void LibraryStore::readProjectsAhead()
{
    if (m_readAheadStarted || isInMemory() || m_retired)
        return;
    Table &table = m_tables[library_store_detail::kProjects];
    m_readAheadStarted = true;
    m_readingAhead = true;
    const quint64 writes = m_fileWrites;
    QtConcurrent::run(&library_store_detail::readerPool(), [filePath = m_filePath, schema = table.schema, columns = table.columnOrder,
                       selectList = table.aheadSelectList] {
        return library_store_detail::readRowsAhead(filePath, *schema, columns, selectList);
    })
        .then(this, [this, writes](QFuture<std::optional<std::vector<library_store_detail::AheadRow>>> done) {
            // Taken out of the future, so that what is left of the read is let go on the pool: the texts of a
            // large library that no record took took more than half a second to free here.
            std::optional<std::vector<library_store_detail::AheadRow>> read = done.takeResult();
            runDetached(adoptReadAhead(read ? std::make_shared<std::vector<library_store_detail::AheadRow>>(
                                                  std::move(*read))
                                            : nullptr,
                                       writes));
        });
}

QCoro::Task<> LibraryStore::adoptReadAhead(std::shared_ptr<std::vector<library_store_detail::AheadRow>> read,
                                           quint64 writes)
{
    namespace d = library_store_detail;
    const QPointer<LibraryStore> self(this);
    // Making the records of 10,000 rows took 30-40 ms at once.
    constexpr size_t kAdoptedPerTurn = 1000;
    constexpr int summary = int(MeetingProject::Property::summaryData);
    const quint64 summaryBit = d::bit(summary);
    size_t next = 0;
    while (read && next < read->size()) {
        if (next > 0) {
            auto turn = QCoro::sleepFor(std::chrono::milliseconds(0));
            co_await std::move(turn);
            if (!self)
                co_return;
        }
        // A save or a repair wrote the file meanwhile: the rest of the read may be older than it.
        if (writes != m_fileWrites || m_retired)
            break;
        Table &table = m_tables[d::kProjects];
        for (const size_t end = std::min(read->size(), next + kAdoptedPerTurn); next < end; ++next) {
            d::AheadRow &row = (*read)[next];
            StoredRecord *record = table.rows.value(row.rowKey);
            if (!record) {
                record = table.schema->makeForRow();
                std::vector<StoredValue> values(table.schema->properties.size());
                for (size_t i = 0; i < table.columnOrder.size(); ++i)
                    values[size_t(table.columnOrder[i])] = std::move(row.values[i]);
                record->replaceValues(std::move(values));
                record->m_unloaded = row.unloaded;
                record->m_changed = 0;
                record->touch();
                record->m_rowKey = row.rowKey;
                adopt(*record);
                table.rows.insert(row.rowKey, record);
            }
            // Not loaded means as stored: no save came since the read.
            if (row.summary && (record->m_unloaded & summaryBit)) {
                record->hold(summary, std::move(*row.summary));
                record->m_unloaded &= ~summaryBit;
                record->touch();
            }
            // The texts the reads here left unread (a record made just now took its own above).
            if (const quint64 later = record->m_unloaded & table.readLater) {
                for (size_t i = 0; i < table.columnOrder.size(); ++i) {
                    const int property = table.columnOrder[i];
                    if (later & d::bit(property)) {
                        record->hold(property, std::move(row.values[i]));
                        record->m_unloaded &= ~d::bit(property);
                    }
                }
                record->touch();
            }
        }
    }
    m_readingAhead = false;
    (void)QtConcurrent::run(&d::readerPool(), [left = std::move(read)]() mutable { left.reset(); });
    Q_EMIT projectsReadAhead();
    if (!m_afterReadAhead.isEmpty() && !m_runningAfterReadAhead)
        runDetached(runAfterReadAhead());
}

void LibraryStore::afterProjectsReadAhead(QObject *context, std::function<void()> work)
{
    if (!m_readingAhead && m_afterReadAhead.isEmpty()) {
        work();
        return;
    }
    m_afterReadAhead.append({context, std::move(work)});
    if (!m_readingAhead && !m_runningAfterReadAhead)
        runDetached(runAfterReadAhead());
}

QCoro::Task<> LibraryStore::runAfterReadAhead()
{
    const QPointer<LibraryStore> self(this);
    m_runningAfterReadAhead = true;
    while (!m_afterReadAhead.isEmpty()) {
        auto turn = QCoro::sleepFor(std::chrono::milliseconds(0));
        co_await std::move(turn);
        if (!self)
            co_return;
        const AfterReadAhead next = m_afterReadAhead.takeFirst();
        if (next.context)
            next.work();
        if (!self)
            co_return;
    }
    m_runningAfterReadAhead = false;
}

QCoro::Task<std::expected<QList<MeetingProject *>, LibraryStoreError>>
LibraryStore::fetchProjectsInBackground(RecordQuery query)
{
    const QPointer<LibraryStore> self(this);
    using Keys = std::expected<std::optional<std::vector<qint64>>, QSqlError>;
    // A read left behind by a change on its way back is made again this often; then the answer is read here.
    constexpr int kAttempts = 3;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (!m_logged || m_retired || isInMemory() || !usable())
            break;
        Table &table = m_tables[library_store_detail::kProjects];
        const QByteArray key = memoKey(table, query);
        // Answered from what the store holds without a read.
        if (currentMemo(table, key))
            break;
        QVariantList bindings;
        const QString where = query.filter.sql(*table.schema, bindings);
        const std::optional<library_store_detail::InOrderStatements> statements = inOrderStatements(table, query, where);
        if (!statements)
            break;
        if (placedInMemory(table, query)) {
            // Waiting to be saved, which autosave does on the next turn: the read follows the save.
            auto turn = QCoro::sleepFor(std::chrono::milliseconds(0));
            co_await std::move(turn);
            if (!self)
                co_return std::unexpected(LibraryStoreError{LibraryStoreError::Kind::outOfService, {}});
            continue;
        }
        const quint64 writes = m_fileWrites;
        QFuture<std::shared_ptr<Keys>> reading =
            QtConcurrent::run(&library_store_detail::readerPool(), [filePath = m_filePath, statements = *statements,
                                                                    bindings] {
                sqlite3 *db = nullptr;
                const QByteArray path = QFile::encodeName(filePath);
                if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr)
                    != SQLITE_OK) {
                    sqlite3_close(db);
                    return std::make_shared<Keys>(std::unexpected(QSqlError(QStringLiteral("cannot open"), {})));
                }
                // In the log's mode a save on the main connection meanwhile waits for nothing.
                sqlite3_busy_timeout(db, 2000);
                auto keys = std::make_shared<Keys>(library_store_detail::keysInOrder(db, statements, bindings));
                sqlite3_close(db);
                return keys;
            });
        const std::shared_ptr<Keys> read = co_await reading;
        if (!self)
            co_return std::unexpected(LibraryStoreError{LibraryStoreError::Kind::outOfService, {}});
        // A failed read, or values the in-memory sort decides: the fetch here knows what to do with either.
        if (!*read || !**read)
            break;
        // The rows read are the file's as it stood; a save since, or a change of a record not saved yet, can have
        // moved any of them.
        if (writes != m_fileWrites || m_retired || placedInMemory(table, query))
            continue;
        if (currentMemo(table, key))
            break;
        auto found = recordsOfKeys(table, ***read);
        if (!found)
            break;
        keepMemo(table, key, *found, qsizetype((**read)->size()));
        QList<MeetingProject *> records;
        records.reserve(qsizetype(found->size()));
        for (StoredRecord *record : *found)
            records << static_cast<MeetingProject *>(record);
        co_return records;
    }
    if (!self)
        co_return std::unexpected(LibraryStoreError{LibraryStoreError::Kind::outOfService, {}});
    co_return fetchProjects(query);
}

std::optional<StoredValue> LibraryStore::loadExternal(const StoredRecord &record, int property)
{
    const Table &table = tableOf(record);
    const PropertyInfo &info = table.schema->properties[size_t(property)];
    for (int attempt = 0;; ++attempt) {
        if (m_retired || record.m_rowKey == 0)
            return std::nullopt;
        QSqlError failure;
        {
            QSqlQuery query(m_db);
            query.setForwardOnly(true);
            query.prepare(u"SELECT " + library_store_detail::quoted(info.name) + u" FROM "
                          + library_store_detail::quoted(table.schema->entity) + u" WHERE \"pk\" = ?");
            query.addBindValue(record.m_rowKey);
            if (query.exec() && query.next())
                return storedValueFromSql(query.value(0), query.isNull(0), info);
            failure = query.lastError();
        }
        qCWarning(lcLibraryStore).noquote() << "could not read" << info.name << ":" << failure.text();
        if (attempt > 0 || !mendDamage(library_store_detail::storeError(LibraryStoreError::Kind::readFailed, failure)))
            return std::nullopt;
    }
}

} // namespace pelko
