#pragma once
// The index that lets a search of the library's projects skip most of them: two FTS5 tables over the projects'
// search text. One, with the trigram tokenizer, records which rows hold which trigrams (runs of three characters,
// line feeds and spaces included) and serves needles of three characters or more; the other records which rows
// hold which pairs of characters and serves the two-character needles (the length of most Chinese words). Neither
// keeps a copy of the text or positions, so together they stay a few percent of the text's size. A row's text goes
// in as its indexed form, a text a fraction as long that holds each of its trigrams once, and as its pair form,
// each of its pairs once written as a token of letters and digits.
//
// The index only narrows a search down to candidate rows; the store still tests each candidate for the exact
// text, so a search answers exactly what a scan of every row would. A single character is left to the scan.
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
    // A needle shorter than this (counted in characters, not UTF-16 units) is left to the scan.
    static constexpr int kShortestIndexedNeedle = 2;

    // The index's two tables; a Writer may keep only some of them.
    enum Part : unsigned { trigrams = 1, pairs = 2, allParts = trigrams | pairs };

    // Creates the tables of the index that are missing and fills them from the rows, inside the caller's
    // transaction: all of it in a library without an index, the pair table alone in one indexed before there was one.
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
    // Merges about `pages` pages' worth of each table's segments, a statement each, in its own transaction; true
    // when there was something to merge. A search answers the same before, between and after steps.
    static std::expected<bool, QSqlError> mergeStep(QSqlDatabase &db, int pages);
    // What a save that wrote to the index merges (Writer::keepUp): this many pages, and one more for each
    // kFormUnitsPerSaveMergePage UTF-16 units of the forms it wrote. A step stops only at the end of a term, whose
    // list of rows may fill several pages, so it often merges more than it is asked; small steps do no less work in
    // all than large ones, they only spread it more evenly over the saves.
    static constexpr int kLeastSaveMergePages = 1;
    static constexpr int kFormUnitsPerSaveMergePage = 4096;

    // A condition on "pk" that holds for every row whose search text contains `needle`, its value appended to
    // `bindings`; nothing when the index cannot narrow the search (one character, a NUL or a lone surrogate).
    static std::optional<QString> candidates(const QString &needle, QVariantList &bindings);
    // The same as a statement of the index alone that selects the candidate rows' keys: a key of a row that is gone
    // may be among them until the index learns of it.
    static std::optional<QString> candidateRows(const QString &needle, QVariantList &bindings);
    // The full-text query for `needle`: some of its trigrams, each a quoted string, so nothing the user typed is
    // read as query syntax.
    static std::optional<QString> matchExpression(QStringView needle);
    // Every trigram of `text` exactly once, chained where one ends as the next begins. Trigrams holding a NUL or a
    // lone surrogate are left out: a needle holding one is never looked up in the index.
    static QString indexedForm(QStringView text);
    // Every pair of adjacent characters of `text` exactly once, each a token of lower-case letters and digits
    // followed by a space; pairs holding a NUL or a lone surrogate are left out, as in indexedForm().
    static QString pairForm(QStringView text);
    // The token pairForm() writes for the two characters of `needle`; nothing for a needle of another length or one
    // holding a NUL or a lone surrogate.
    static std::optional<QString> pairToken(QStringView needle);

    // Brings the index along with the rows a transaction writes. Reads the stored text of a row before it is
    // replaced or deleted, so it runs before the statement that changes the row. A text that only grows (a transcript
    // a line longer, a note added at the end) costs the index what it adds, not the whole text again.
    class Writer
    {
    public:
        explicit Writer(QSqlDatabase &db, unsigned parts = allParts) : m_db(db), m_parts(parts) {}
        std::expected<void, QSqlError> added(qint64 row, const QString &text);
        std::expected<void, QSqlError> replacing(qint64 row, const QString &newText);
        std::expected<void, QSqlError> removing(qint64 row);
        // Merges a step of the index's segments inside the caller's transaction, sized by what the writer wrote
        // since its last step: nothing when it wrote nothing. Saves that come back to back never give the library's
        // maintenance the pause its merges wait for, and each adds a segment; left so, the sixteenth segment on a
        // level makes FTS5 merge the whole level, and the levels above it that fill up that way, inside one save.
        // A step this small in every save keeps each level well short of that. Merging begins only on a level
        // holding a few segments, so after a pause, once the maintenance has merged, a step finds nothing to do.
        // A failed step leaves the transaction's index writes undone with it: the caller must roll back.
        std::expected<void, QSqlError> keepUp();

    private:
        std::expected<std::optional<QString>, QSqlError> storedText(qint64 row);
        // `text` as the row will give it back once saved: the same text, unless it holds a lone surrogate, which
        // SQLite's conversion to UTF-8 and back changes. The index takes what it will later be told to forget.
        std::expected<QString, QSqlError> asStored(const QString &text);
        // Tells one table of the index a row's form (indexedForm or pairForm), to forget or to take in.
        std::expected<void, QSqlError> write(Part part, bool remove, qint64 row, const QString &form);
        std::expected<void, QSqlError> replaceForm(Part part, qint64 row, const QString &oldForm,
                                                   const QString &newForm);

        QSqlDatabase &m_db;
        unsigned m_parts;
        std::optional<QSqlQuery> m_read;
        // By table (trigrams, pairs), then insert and delete.
        std::optional<QSqlQuery> m_writes[2][2];
        std::optional<QSqlQuery> m_merges[2];
        // UTF-16 units of the forms written since the last step.
        qsizetype m_written = 0;
    };
};

} // namespace pelko
