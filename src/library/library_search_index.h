#pragma once
// The index that lets a search of the library's projects skip most of them: an FTS5 table with the trigram
// tokenizer over the projects' search text. It records only which rows hold which trigrams (runs of three
// characters, line feeds and spaces included): no copy of the text and no positions, so it stays a few percent of
// the text's size. A row's text goes in as its indexed form, a text a fraction as long that holds each of its
// trigrams once, which keeps the index's share of a save small.
//
// The index only narrows a search down to candidate rows; the store still tests each candidate for the exact
// text, so a search answers exactly what a scan of every row would.
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <expected>
#include <optional>

class QSqlDatabase;

namespace pelko {

class LibrarySearchIndex
{
public:
    // The trigram tokenizer finds nothing in a shorter text (counted in characters, not UTF-16 units).
    static constexpr int kShortestIndexedNeedle = 3;

    // Creates the index and fills it from the rows, inside the caller's transaction.
    static std::expected<void, QSqlError> create(QSqlDatabase &db);
    enum class Removal {
        drop,
        // Takes an index that cannot be read out of the schema unread (dropping it would read it, and fail): its
        // pages then belong to nothing until the file is compacted (VACUUM, outside any transaction).
        unlinkUnread,
    };
    // Removes whatever is left of the index, whole or damaged, inside the caller's transaction.
    static std::expected<void, QSqlError> remove(QSqlDatabase &db, Removal how = Removal::drop);
    // Whether some of the index is there but a part a save writes cannot be read (a damaged page). Must be asked
    // outside a write transaction: SQLite fails the rest of a transaction in which a read met a damaged page.
    static bool isUnreadable(QSqlDatabase &db);
    // Whether the index is as create() makes it, holds exactly the rows of the table and can be read in every
    // part a save writes. Reads only; an index it cannot read is not intact.
    static bool isIntact(QSqlDatabase &db);

    // Takes the merging of the index's segments out of the transactions that write it: from now on a save only
    // adds a small segment, and mergeStep() merges them on its own time. Kept in the index itself, so it holds for
    // every connection; does nothing when it is so already.
    static std::expected<void, QSqlError> leaveMergesToSteps(QSqlDatabase &db);
    // Merges about `pages` pages' worth of the index's segments in one statement, its own transaction; true when
    // there was something to merge. A search answers the same before, between and after steps.
    static std::expected<bool, QSqlError> mergeStep(QSqlDatabase &db, int pages);

    // A condition on "pk" that holds for every row whose search text contains `needle`, its value appended to
    // `bindings`; nothing when the index cannot narrow the search.
    static std::optional<QString> candidates(const QString &needle, QVariantList &bindings);
    // The full-text query for `needle`: some of its trigrams, each a quoted string, so nothing the user typed is
    // read as query syntax.
    static std::optional<QString> matchExpression(QStringView needle);
    // Every trigram of `text` exactly once, chained where one ends as the next begins. Trigrams holding a NUL or a
    // lone surrogate are left out: a needle holding one is never looked up in the index.
    static QString indexedForm(QStringView text);

    // Brings the index along with the rows a transaction writes. Reads the stored text of a row before it is
    // replaced or deleted, so it runs before the statement that changes the row. A text that only grows (a transcript
    // a line longer, a note added at the end) costs the index what it adds, not the whole text again.
    class Writer
    {
    public:
        explicit Writer(QSqlDatabase &db) : m_db(db) {}
        std::expected<void, QSqlError> added(qint64 row, const QString &text);
        std::expected<void, QSqlError> replacing(qint64 row, const QString &newText);
        std::expected<void, QSqlError> removing(qint64 row);

    private:
        std::expected<std::optional<QString>, QSqlError> storedText(qint64 row);
        // Tells the index a row's form (indexedForm), to forget or to take in.
        std::expected<void, QSqlError> write(bool remove, qint64 row, const QString &form);

        QSqlDatabase &m_db;
        std::optional<QSqlQuery> m_read;
        std::optional<QSqlQuery> m_insert;
        std::optional<QSqlQuery> m_delete;
    };
};

} // namespace pelko
