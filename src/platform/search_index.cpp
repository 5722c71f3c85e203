/*
 * Keeps the items as rows of one SQLite table, with two separate ways in. Changes go through a
 * lasting connection that open() checks at each call and makes anew when it no longer fits. The
 * static look-ups share none of that state: each opens a read-only connection of its own and
 * closes it before returning, so they need no SqliteSearchIndex object. Both sides depend on the
 * column order in kColumns.
 */
#include "platform/search_index.h"

#include "core/app_paths.h"

#include <QDir>
#include <algorithm>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>
#include <QVariant>

namespace pelko {

namespace search_index_detail {

// Reads by position, so the row must come from a SELECT of kColumns: 0 is the id, 7 the expiry.
// The three dates are stored as seconds since 1970.
SearchItem itemFromRow(const QSqlQuery &row)
{
    return SearchItem{row.value(0).toString(),
                      row.value(1).toString(),
                      row.value(2).toString(),
                      row.value(3).toString(),
                      row.value(4).toString(),
                      Date::fromUnixSeconds(row.value(5).toDouble()),
                      Date::fromUnixSeconds(row.value(6).toDouble()),
                      Date::fromUnixSeconds(row.value(7).toDouble())};
}

// Runs `read` over a read-only connection to the file, closed afterwards; nothing when the file is missing or
// cannot be read.
template<typename Read>
void readOnly(const QString &filePath, Read read)
{
    if (!QFileInfo(filePath).isFile())
        return;
    // Qt keeps connections in one table per process, by name, and a name added twice replaces the
    // earlier connection. A fresh name keeps overlapping reads on different threads apart.
    const QString name = QStringLiteral("search-index-read-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(filePath);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open())
            read(db);
        db.close();
    }
    // Only after the block above, once `db` and the queries made in `read` are gone: Qt warns and
    // breaks queries still in use when a connection is removed under them.
    QSqlDatabase::removeDatabase(name);
}

// Runs `statement` once per value, all or nothing.
template<typename Values, typename Bind>
bool eachInTransaction(const QString &connection, const QString &statement, const Values &values, Bind bind)
{
    // `false` means the connection is not opened here: open() must have succeeded on this thread
    // just before.
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    if (!db.transaction())
        return false;
    QSqlQuery query(db);
    if (!query.prepare(statement)) {
        db.rollback();
        return false;
    }
    // The statement is prepared once. Each exec() sets the binding position back to the first
    // placeholder, so `bind` can add its values from the start again. An empty list commits
    // nothing and counts as success.
    for (const auto &value : values) {
        bind(query, value);
        // If the third of ten values fails, the two already written are undone as well.
        if (!query.exec()) {
            db.rollback();
            return false;
        }
    }
    return db.commit();
}

// The order is shared by itemFromRow(), the bindings in indexItems() and the column numbers in
// query(); change them together.
constexpr auto kColumns = "id, domain, title, description, text, created, modified, expires";

} // namespace search_index_detail

QString SqliteSearchIndex::defaultFilePath()
{
    return QDir(appSupportFolder()).filePath(QStringLiteral("search-index.sqlite"));
}

SqliteSearchIndex::SqliteSearchIndex(QString filePath)
    : m_filePath(std::move(filePath))
    , m_connectionName(QStringLiteral("search-index-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

SqliteSearchIndex::~SqliteSearchIndex()
{
    release();
}

// Puts the object back to its state before the first open(), so the next call connects anew.
// Without a connection it changes nothing.
void SqliteSearchIndex::release()
{
    m_opened = false;
    m_thread = nullptr;
    // Safe from any thread: it only closes the file; nobody else holds this connection.
    if (QSqlDatabase::contains(m_connectionName))
        QSqlDatabase::removeDatabase(m_connectionName);
}

bool SqliteSearchIndex::open()
{
    // The file is checked too: if it was deleted, the old connection would go on writing to a file
    // that no longer has a name, where no reader finds it.
    if (m_opened && m_thread == QThread::currentThread() && QFileInfo(m_filePath).isFile())
        return true;
    release();
    // SQLite creates a missing file but not its folder.
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        db.setDatabaseName(m_filePath);
        // A file that opens but refuses the table counts as not opened, and the next call tries
        // again from the start.
        m_opened = db.open()
                   && QSqlQuery(db).exec(QStringLiteral(
                       "CREATE TABLE IF NOT EXISTS items (id TEXT PRIMARY KEY, domain TEXT NOT NULL, title TEXT, "
                       "description TEXT, text TEXT, created REAL NOT NULL, modified REAL NOT NULL, "
                       "expires REAL NOT NULL)"));
    }
    // A weak pointer: it turns null when the thread object is destroyed, so a new thread at the
    // same address is not mistaken for it.
    m_thread = QThread::currentThread();
    return m_opened;
}

bool SqliteSearchIndex::isIndexingAvailable()
{
    return open();
}

bool SqliteSearchIndex::indexItems(const QList<SearchItem> &items)
{
    // An id indexed again replaces its whole row, so the table holds one row per id, with the
    // latest values.
    const QString statement = QStringLiteral("INSERT OR REPLACE INTO items (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
                                  .arg(QLatin1StringView(search_index_detail::kColumns));
    return open()
           && search_index_detail::eachInTransaction(m_connectionName, statement, items,
                                                     [](QSqlQuery &insert, const SearchItem &item) {
                                                         insert.addBindValue(item.id);
                                                         insert.addBindValue(item.domain);
                                                         insert.addBindValue(item.title);
                                                         insert.addBindValue(item.description);
                                                         insert.addBindValue(item.text);
                                                         insert.addBindValue(item.created.timeIntervalSince1970());
                                                         insert.addBindValue(item.modified.timeIntervalSince1970());
                                                         insert.addBindValue(item.expires.timeIntervalSince1970());
                                                     });
}

// An id that is not in the table deletes nothing and is no failure.
bool SqliteSearchIndex::deleteItems(const QStringList &ids)
{
    return open()
           && search_index_detail::eachInTransaction(m_connectionName, QStringLiteral("DELETE FROM items WHERE id = ?"),
                                                     ids, [](QSqlQuery &remove, const QString &id) {
                                                         remove.addBindValue(id);
                                                     });
}

bool SqliteSearchIndex::deleteDomain(const QString &domain)
{
    if (!open())
        return false;
    // A single statement is atomic in SQLite by itself, so no transaction is opened around it.
    QSqlQuery remove(QSqlDatabase::database(m_connectionName, false));
    remove.prepare(QStringLiteral("DELETE FROM items WHERE domain = ?"));
    remove.addBindValue(domain);
    return remove.exec();
}

QList<SearchItem> SqliteSearchIndex::query(const QString &filePath, const QStringList &terms, int limit)
{
    QList<SearchItem> found;
    QStringList folded;
    for (const QString &term : terms) {
        // Blank terms are dropped, since every text contains the empty string; with nothing but
        // blanks the result is empty rather than everything.
        if (!term.trimmed().isEmpty())
            folded.append(term.trimmed().toCaseFolded());
    }
    if (folded.isEmpty() || limit <= 0)
        return found;
    // SQLite folds only ASCII and its word index does not split Chinese, so every row is tested here.
    search_index_detail::readOnly(filePath, [&](QSqlDatabase &db) {
        QSqlQuery rows(db);
        rows.setForwardOnly(true);
        if (!rows.exec(QStringLiteral("SELECT %1 FROM items ORDER BY modified DESC").arg(
                QLatin1StringView(search_index_detail::kColumns))))
            return;
        // Rows come newest first, so the scan can stop at the limit: with 20, the twentieth match
        // ends it and older rows are not read.
        while (found.size() < limit && rows.next()) {
            const QString title = rows.value(2).toString().toCaseFolded();
            const QString text = rows.value(4).toString().toCaseFolded();
            // Each term may match in either place: "budget" in the title and "anna" in the text
            // together make a match.
            const bool matches = std::all_of(folded.cbegin(), folded.cend(), [&](const QString &term) {
                return title.contains(term) || text.contains(term);
            });
            if (matches)
                found.append(search_index_detail::itemFromRow(rows));
        }
    });
    return found;
}

QList<SearchItem> SqliteSearchIndex::itemsWithIDs(const QString &filePath, const QStringList &ids)
{
    QList<SearchItem> found;
    search_index_detail::readOnly(filePath, [&](QSqlDatabase &db) {
        QSqlQuery row(db);
        row.prepare(QStringLiteral("SELECT %1 FROM items WHERE id = ?").arg(QLatin1StringView(search_index_detail::kColumns)));
        // One look-up per id keeps the order of `ids`; an id given twice yields its item twice.
        for (const QString &id : ids) {
            row.addBindValue(id);
            if (row.exec() && row.next())
                found.append(search_index_detail::itemFromRow(row));
        }
    });
    return found;
}

} // namespace pelko
