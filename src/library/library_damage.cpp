#include "library/library_damage.h"

#include "core/clock.h"
#include "library/library_search_index.h"
#include "library/library_store.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <array>
#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <vector>
#include <sqlite3.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace pelko {

namespace library_damage_detail {

Q_LOGGING_CATEGORY(lcLibraryDamage, "pelko.library")

// The tables a library holds, with the indexes that list their rows (to tell how many rows could not be read).
struct TableToSave {
    const char *name;
    std::array<const char *, 2> listingIndexes; // nullptr where there are fewer
};
constexpr TableToSave kTables[] = {
    {"MeetingProject", {"MeetingProject_id", "MeetingProject_createdAt"}},
    {"CourseCategory", {"sqlite_autoindex_CourseCategory_1", nullptr}},
};

QString quoted(const QString &name)
{
    return u'"' + QString(name).replace(u'"', u"\"\""_s) + u'"';
}

// A prepared statement, finalized when it goes.
class Statement
{
public:
    Statement(sqlite3 *db, const QString &sql)
    {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &m_statement, nullptr) != SQLITE_OK)
            m_statement = nullptr;
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    bool isValid() const { return m_statement; }
    sqlite3_stmt *get() const { return m_statement; }
    // Steps once from the start with the key bound to the first parameter.
    int stepWith(qint64 key)
    {
        sqlite3_reset(m_statement);
        sqlite3_bind_int64(m_statement, 1, key);
        return sqlite3_step(m_statement);
    }

private:
    sqlite3_stmt *m_statement = nullptr;
};

// The damaged file, read only.
class DamagedFile
{
public:
    explicit DamagedFile(const QString &path)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close(m_db);
            m_db = nullptr;
        }
    }
    ~DamagedFile() { sqlite3_close(m_db); }
    DamagedFile(const DamagedFile &) = delete;
    DamagedFile &operator=(const DamagedFile &) = delete;

    sqlite3 *get() const { return m_db; }
    QString error() const { return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : u"cannot open"_s; }

    // The table's columns, in its own order; empty when its definition cannot be read.
    QStringList columns(const QString &table) const
    {
        QStringList names;
        Statement info(m_db, u"PRAGMA table_info("_s + quoted(table) + u')');
        if (!info.isValid())
            return names;
        int result;
        while ((result = sqlite3_step(info.get())) == SQLITE_ROW)
            names << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(info.get(), 1)));
        return result == SQLITE_DONE ? names : QStringList();
    }
    // How many rows the index lists; nothing when it cannot be read.
    std::optional<qint64> countThrough(const QString &table, const QString &index) const
    {
        // Not count(*): SQLite counts that through whichever index it likes best, whatever index is named.
        Statement count(m_db, u"SELECT sum(1) FROM "_s + quoted(table) + u" INDEXED BY "_s + quoted(index));
        if (!count.isValid() || sqlite3_step(count.get()) != SQLITE_ROW)
            return std::nullopt;
        return sqlite3_column_int64(count.get(), 0);
    }

private:
    sqlite3 *m_db = nullptr;
};

// The table's rows one by one by row key, through the table's own tree: where a range of keys lies on a page that
// cannot be read, the next key that can is looked for, and the reading goes on from there.
class RowWalk
{
public:
    RowWalk(sqlite3 *db, const QString &table, const QString &columns)
        : m_next(db, u"SELECT \"pk\" FROM "_s + quoted(table) + u" NOT INDEXED WHERE \"pk\" >= ?1 ORDER BY \"pk\" LIMIT 1"_s)
        , m_row(db, u"SELECT "_s + columns + u" FROM "_s + quoted(table) + u" NOT INDEXED WHERE \"pk\" = ?1"_s)
    {
    }
    bool isValid() const { return m_next.isValid() && m_row.isValid(); }

    enum class Step { found, end, unreadable };
    // The first key at or after `from`.
    Step next(qint64 from, qint64 &key)
    {
        const int result = m_next.stepWith(from);
        if (result == SQLITE_DONE)
            return Step::end;
        if (result != SQLITE_ROW)
            return Step::unreadable;
        key = sqlite3_column_int64(m_next.get(), 0);
        // A damaged tree may answer out of order: never step back.
        return key >= from ? Step::found : Step::unreadable;
    }
    // The first key after `from` at which reading can go on again, found in some hundred seeks however large the
    // range; nothing when none can.
    std::optional<qint64> resumeAfter(qint64 from)
    {
        // Counted as distances from `from`, in unsigned arithmetic so that the whole range of keys fits.
        const quint64 room = quint64(std::numeric_limits<qint64>::max()) - quint64(from);
        const auto at = [from](quint64 distance) { return qint64(quint64(from) + distance); };
        qint64 key = 0;
        quint64 failing = 0;
        quint64 readable = 0;
        for (quint64 distance = 1;; distance *= 2) {
            if (distance > room || distance == 0)
                distance = room;
            if (next(at(distance), key) != Step::unreadable) {
                readable = distance;
                break;
            }
            failing = distance;
            if (distance == room)
                return std::nullopt;
        }
        while (readable - failing > 1) {
            const quint64 middle = failing + (readable - failing) / 2;
            if (next(at(middle), key) == Step::unreadable)
                failing = middle;
            else
                readable = middle;
        }
        return at(readable);
    }
    // The row of `key`, ready to be read column by column; false when it cannot be read.
    bool read(qint64 key) { return m_row.stepWith(key) == SQLITE_ROW; }
    sqlite3_stmt *row() const { return m_row.get(); }

private:
    Statement m_next;
    Statement m_row;
};

sqlite3 *handleOf(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

bool syncPath(const QString &path, int flags)
{
    const int file = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (file < 0)
        return false;
    const bool synced = ::fsync(file) == 0;
    ::close(file);
    return synced;
}

void removeWithCompanions(const QString &path)
{
    for (const QString &suffix : {QString(), u"-wal"_s, u"-shm"_s, u"-journal"_s})
        QFile::remove(path + suffix);
}

// A row whose own page reads but some of whose long values (kept on pages of their own) do not: each column read
// alone, and the row kept with those that can be, the others at their defaults. The result of the insert, or
// SQLITE_NOTFOUND when not even the row's key can be read.
int copyWhatReads(sqlite3 *damaged, sqlite3 *fresh, const QString &table, const QStringList &columns, qint64 key)
{
    QStringList readable;
    std::vector<sqlite3_value *> values;
    for (const QString &column : columns) {
        Statement one(damaged, u"SELECT "_s + column + u" FROM "_s + quoted(table) + u" NOT INDEXED WHERE \"pk\" = ?1"_s);
        if (one.isValid() && one.stepWith(key) == SQLITE_ROW) {
            readable << column;
            values.push_back(sqlite3_value_dup(sqlite3_column_value(one.get(), 0)));
        }
    }
    int result = SQLITE_NOTFOUND;
    if (readable.contains(u"\"pk\""_s)) {
        QStringList placeholders;
        for (qsizetype n = 0; n < readable.size(); ++n)
            placeholders << u"?"_s;
        Statement insert(fresh, u"INSERT INTO "_s + quoted(table) + u" ("_s + readable.join(u", ") + u") VALUES ("_s
                                    + placeholders.join(u", ") + u')');
        if (insert.isValid()) {
            for (int at = 0; at < int(values.size()); ++at)
                sqlite3_bind_value(insert.get(), at + 1, values[size_t(at)]);
            result = sqlite3_step(insert.get());
        } else {
            result = sqlite3_errcode(fresh);
        }
    }
    for (sqlite3_value *value : values)
        sqlite3_value_free(value);
    return result;
}

// The rows of one table that can be read, copied into the fresh file; how many were kept, or why it stopped.
std::expected<qsizetype, QString> copyRows(DamagedFile &damaged, sqlite3 *fresh, const QString &table)
{
    const QStringList theirs = damaged.columns(table);
    if (theirs.isEmpty())
        return std::unexpected(u"the definition of %1 cannot be read"_s.arg(table));
    QStringList columns;
    {
        Statement info(fresh, u"PRAGMA table_info("_s + quoted(table) + u')');
        while (info.isValid() && sqlite3_step(info.get()) == SQLITE_ROW) {
            const QString name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(info.get(), 1)));
            // A column the damaged file lacks takes its default.
            if (theirs.contains(name))
                columns << quoted(name);
        }
    }
    if (!columns.contains(u"\"pk\""_s))
        return std::unexpected(u"%1 has no row keys"_s.arg(table));
    const QString list = columns.join(u", ");
    RowWalk walk(damaged.get(), table, list);
    QStringList placeholders;
    for (qsizetype n = 0; n < columns.size(); ++n)
        placeholders << u"?"_s;
    Statement insert(fresh, u"INSERT INTO "_s + quoted(table) + u" ("_s + list + u") VALUES ("_s + placeholders.join(u", ")
                                + u')');
    if (!walk.isValid() || !insert.isValid())
        return std::unexpected(damaged.error());

    qsizetype kept = 0;
    qint64 from = std::numeric_limits<qint64>::min();
    for (;;) {
        qint64 key = 0;
        const RowWalk::Step step = walk.next(from, key);
        if (step == RowWalk::Step::end)
            break;
        if (step == RowWalk::Step::unreadable) {
            const std::optional<qint64> resume = walk.resumeAfter(from);
            if (!resume)
                break;
            from = *resume;
            continue;
        }
        int result = SQLITE_NOTFOUND;
        if (walk.read(key)) {
            sqlite3_reset(insert.get());
            for (int column = 0; column < int(columns.size()); ++column)
                sqlite3_bind_value(insert.get(), column + 1, sqlite3_column_value(walk.row(), column));
            result = sqlite3_step(insert.get());
        } else {
            result = copyWhatReads(damaged.get(), fresh, table, columns, key);
        }
        if (result == SQLITE_DONE)
            ++kept;
        else if (result != SQLITE_NOTFOUND && (result & 0xff) != SQLITE_CONSTRAINT) // a row against the rules is left out
            return std::unexpected(QString::fromUtf8(sqlite3_errmsg(fresh)));
        if (key == std::numeric_limits<qint64>::max())
            break;
        from = key + 1;
    }
    return kept;
}

std::atomic<int> repairs = 0;

} // namespace library_damage_detail

bool LibraryDamage::isDamageCode(int sqliteResultCode)
{
    const int primary = sqliteResultCode & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool LibraryDamage::isDamage(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok && isDamageCode(code);
}

QString LibraryDamage::keptCopyPath(const QString &filePath)
{
    const QFileInfo info(filePath);
    const QString stamp = Clock::shared().now().toDateTime().toLocalTime().toString(u"yyyyMMdd-HHmmss"_s);
    const QString stem = info.absolutePath() + u'/' + info.completeBaseName() + u".damaged-"_s + stamp;
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    QString path = stem + suffix;
    for (int n = 2; QFileInfo::exists(path) || QFileInfo::exists(path + u"-wal"_s); ++n)
        path = stem + u'-' + QString::number(n) + suffix;
    return path;
}

std::expected<LibraryRepair, QString> LibraryDamage::repair(const QString &filePath)
{
    LibraryRepair repair;
    repair.keptCopy = keptCopyPath(filePath);
    const QString fresh = filePath + u".repairing"_s;
    const auto fail = [&](const QString &why) -> std::expected<LibraryRepair, QString> {
        library_damage_detail::removeWithCompanions(fresh);
        library_damage_detail::removeWithCompanions(repair.keptCopy);
        return std::unexpected(why);
    };
    // The copy first, with the log that holds saves the file does not: it is what every row is read from, and what
    // the user keeps of the damaged file.
    if (!QFile::copy(filePath, repair.keptCopy))
        return fail(u"the damaged library could not be copied"_s);
    if (QFileInfo(filePath + u"-wal"_s).size() > 0 && !QFile::copy(filePath + u"-wal"_s, repair.keptCopy + u"-wal"_s))
        return fail(u"the damaged library's log could not be copied"_s);
    library_damage_detail::removeWithCompanions(fresh);

    // The fresh file with this build's layout, empty.
    {
        auto made = LibraryStore::open(fresh);
        if (!made)
            return fail(made.error().detail);
    }
    const QString connection = u"pelko.library.repair.%1"_s.arg(++library_damage_detail::repairs);
    std::expected<void, QString> filled;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, connection);
        db.setDatabaseName(fresh);
        filled = [&]() -> std::expected<void, QString> {
            if (!db.open())
                return std::unexpected(db.lastError().text());
            sqlite3 *writer = library_damage_detail::handleOf(db);
            library_damage_detail::DamagedFile damaged(repair.keptCopy);
            if (!writer || !damaged.get())
                return std::unexpected(damaged.error());
            QSqlQuery query(db);
            // A file nobody reads until it is complete: synced once, at the end.
            query.exec(u"PRAGMA synchronous=OFF"_s);
            if (!query.exec(u"BEGIN IMMEDIATE"_s))
                return std::unexpected(query.lastError().text());
            for (const library_damage_detail::TableToSave &table : library_damage_detail::kTables) {
                const QString name = QString::fromLatin1(table.name);
                const auto kept = library_damage_detail::copyRows(damaged, writer, name);
                if (!kept) {
                    query.exec(u"ROLLBACK"_s);
                    return std::unexpected(kept.error());
                }
                std::optional<qint64> listed;
                for (const char *index : table.listingIndexes) {
                    if (!index)
                        continue;
                    if (const auto counted = damaged.countThrough(name, QString::fromLatin1(index)))
                        listed = std::max(listed.value_or(0), *counted);
                }
                const qsizetype lost = listed ? std::max<qsizetype>(0, qsizetype(*listed) - *kept) : -1;
                if (name == u"MeetingProject") {
                    repair.projectsKept = *kept;
                    repair.projectsLost = lost;
                } else {
                    repair.categoriesKept = *kept;
                    repair.categoriesLost = lost;
                }
            }
            // The search index made from the rows kept.
            if (auto removed = LibrarySearchIndex::remove(db); !removed) {
                query.exec(u"ROLLBACK"_s);
                return std::unexpected(removed.error().text());
            }
            if (auto created = LibrarySearchIndex::create(db); !created) {
                query.exec(u"ROLLBACK"_s);
                return std::unexpected(created.error().text());
            }
            if (!query.exec(u"COMMIT"_s))
                return std::unexpected(query.lastError().text());
            query.exec(u"PRAGMA wal_checkpoint(TRUNCATE)"_s);
            return {};
        }();
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    // What reading the copy left beside it: its index of the log, and an empty log.
    QFile::remove(repair.keptCopy + u"-shm"_s);
    if (QFileInfo::exists(repair.keptCopy + u"-wal"_s) && QFileInfo(repair.keptCopy + u"-wal"_s).size() == 0)
        QFile::remove(repair.keptCopy + u"-wal"_s);
    if (!filled)
        return fail(filled.error());
    if (!library_damage_detail::syncPath(fresh, O_RDWR))
        return fail(u"the repaired library could not be synced to the disk"_s);
    // The damaged file's log and its index belong to it alone (the copy has them): left beside the fresh file, SQLite
    // would read the log's pages into it.
    for (const QString &suffix : {u"-wal"_s, u"-shm"_s}) {
        if (QFileInfo::exists(filePath + suffix) && !QFile::remove(filePath + suffix))
            return fail(u"the damaged library's log could not be removed"_s);
    }
    QFile::remove(fresh + u"-wal"_s);
    QFile::remove(fresh + u"-shm"_s);
    if (std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(filePath).constData()) != 0)
        return fail(u"the repaired library could not take the library's place"_s);
    library_damage_detail::syncPath(QFileInfo(filePath).absolutePath(), O_RDONLY | O_DIRECTORY);
    qCWarning(library_damage_detail::lcLibraryDamage).nospace()
        << "the library was damaged and has been made anew from what could be read: " << repair.projectsKept
        << " recordings and " << repair.categoriesKept << " folders kept, the damaged file kept as "
        << QFileInfo(repair.keptCopy).fileName();
    return repair;
}

} // namespace pelko
