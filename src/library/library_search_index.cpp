#include "library/library_search_index.h"

#include "library/record_query.h"

#include <QSqlDatabase>
#include <QStringList>
#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace pelko {

namespace library_search_index_detail {

constexpr const char *kCreate =
    R"(CREATE VIRTUAL TABLE "MeetingProjectSearch" USING fts5("searchText", content='', detail=none, )"
    R"(tokenize='trigram case_sensitive 1'))";
// The pairs are tokens of ASCII letters and digits (pairToken), which the ascii tokenizer takes as they are.
constexpr const char *kCreatePairs =
    R"(CREATE VIRTUAL TABLE "MeetingProjectSearchPairs" USING fts5("searchText", content='', detail=none, )"
    R"(tokenize='ascii'))";

struct Table {
    LibrarySearchIndex::Part part;
    const char *name;
    const char *create;
};
constexpr Table kTables[] = {
    {LibrarySearchIndex::trigrams, "MeetingProjectSearch", kCreate},
    {LibrarySearchIndex::pairs, "MeetingProjectSearchPairs", kCreatePairs},
};

constexpr int kTrigramLength = 3;

// For each table: the definition is ours word for word, every row of the table has its entry in the index (one
// row of the index's "docsize" table per indexed row) and there is no entry for a row that is gone.
constexpr const char *kIntact =
    R"(SELECT (SELECT count(*) FROM sqlite_master WHERE "name" = 'MeetingProjectSearch' AND "sql" = ?) = 1 )"
    R"(AND (SELECT count(*) FROM sqlite_master WHERE "name" = 'MeetingProjectSearchPairs' AND "sql" = ?) = 1 )"
    R"(AND (SELECT count(*) FROM "MeetingProject") = (SELECT count(*) FROM "MeetingProjectSearch_docsize") )"
    R"(AND (SELECT count(*) FROM "MeetingProject") = (SELECT count(*) FROM "MeetingProjectSearchPairs_docsize") )"
    R"(AND NOT EXISTS (SELECT 1 FROM "MeetingProject" )"
    R"(WHERE "pk" NOT IN (SELECT "id" FROM "MeetingProjectSearch_docsize")) )"
    R"(AND NOT EXISTS (SELECT 1 FROM "MeetingProject" )"
    R"(WHERE "pk" NOT IN (SELECT "id" FROM "MeetingProjectSearchPairs_docsize")))";

// Reads every part of the index the way a save does, so that a damaged page of it shows here rather than failing
// every save: each shadow table's tree is walked, and the table itself is opened (which reads its settings) and
// asked for a trigram (which reads its structure).
constexpr const char *kReadable[] = {
    R"(SELECT count(*) FROM "MeetingProjectSearch_config")",
    R"(SELECT count(*) FROM "MeetingProjectSearch_data")",
    R"(SELECT count(*) FROM "MeetingProjectSearch_idx")",
    R"(SELECT count(*) FROM "MeetingProjectSearch_docsize")",
    R"(SELECT count(*) FROM "MeetingProjectSearch" WHERE "MeetingProjectSearch" MATCH '"pel"')",
    R"(SELECT count(*) FROM "MeetingProjectSearchPairs_config")",
    R"(SELECT count(*) FROM "MeetingProjectSearchPairs_data")",
    R"(SELECT count(*) FROM "MeetingProjectSearchPairs_idx")",
    R"(SELECT count(*) FROM "MeetingProjectSearchPairs_docsize")",
    R"(SELECT count(*) FROM "MeetingProjectSearchPairs" WHERE "MeetingProjectSearchPairs" MATCH '"pe"')",
};

bool readable(QSqlDatabase &db)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    for (const char *statement : kReadable) {
        if (!query.exec(QString::fromLatin1(statement)) || !query.next())
            return false;
        query.finish();
    }
    return true;
}

// Takes the index out of the schema without reading any of it: dropping it would open it first, which fails for
// an index whose settings page is damaged (and, failed once, leaves the connection unable to unlink it either).
// Its pages are left unowned until the file is compacted.
std::expected<void, QSqlError> unlink(QSqlDatabase &db)
{
    QSqlQuery query(db);
    const auto run = [&query](const QString &statement) { return query.exec(statement); };
    if (!run(QStringLiteral("PRAGMA writable_schema = ON")))
        return std::unexpected(query.lastError());
    // The table first, then what it kept its data in: the other way round, SQLite reads the table's settings.
    const bool done =
        run(QStringLiteral(R"(DELETE FROM sqlite_master WHERE "name" IN ('MeetingProjectSearch', 'MeetingProjectSearchPairs'))"))
        && run(QStringLiteral(R"(DELETE FROM sqlite_master WHERE "name" LIKE 'MeetingProjectSearch\_%' ESCAPE '\' )"
                              R"(OR "name" LIKE 'MeetingProjectSearchPairs\_%' ESCAPE '\')"));
    const QSqlError error = query.lastError();
    // RESET also makes the connection read the schema again, without the index.
    if (!run(QStringLiteral("PRAGMA writable_schema = RESET")) || !done)
        return std::unexpected(done ? query.lastError() : error);
    return {};
}

// Any trigram of the needle is in every text that contains the needle, so any choice of them narrows correctly;
// a few spread over a long needle narrow it about as well as all of them and keep the query short.
constexpr qsizetype kMostTrigrams = 32;

// The trigrams met so far. Those of three ASCII characters, nearly all of them in a lecture, are bits in a table
// indexed by the characters themselves; the others are kept in a small hash set, three code points packed into one
// key. An hour of transcript holds a few thousand different trigrams among some sixty thousand. Pairs share the set
// as trigrams whose first character is a NUL, which no kept trigram has.
//
// The table (256 KB) is the thread's, made once and cleared word by word of what was set, not allocated and zeroed
// for every text: a save computes two forms of a lecture, and fresh pages cost more than the text's own work.
class TrigramSet
{
public:
    TrigramSet() : m_table(claimTable()) {}
    ~TrigramSet()
    {
        if (!m_table)
            return;
        for (const quint32 word : m_table->setWords)
            m_table->words[word] = 0;
        m_table->setWords.clear();
        m_table->inUse = false;
    }
    TrigramSet(const TrigramSet &) = delete;
    TrigramSet &operator=(const TrigramSet &) = delete;

    // False when the trigram was there already.
    bool insert(char32_t a, char32_t b, char32_t c)
    {
        if ((a | b | c) < 0x80) {
            const quint32 index = quint32(a) << 14 | quint32(b) << 7 | quint32(c);
            quint64 &word = words()[index >> 6];
            const quint64 bit = quint64(1) << (index & 63);
            if (word & bit)
                return false;
            if (!word && m_table)
                m_table->setWords.push_back(index >> 6);
            word |= bit;
            return true;
        }
        return insertKey(quint64(a) << 42 | quint64(b) << 21 | quint64(c));
    }

private:
    static constexpr size_t kWords = size_t(1) << (21 - 6);
    struct Table {
        std::vector<quint64> words = std::vector<quint64>(kWords, 0);
        std::vector<quint32> setWords;
        bool inUse = false;
    };
    // The thread's table, or nothing when a set on this thread holds it already.
    static Table *claimTable()
    {
        thread_local Table table;
        if (table.inUse)
            return nullptr;
        table.inUse = true;
        return &table;
    }
    quint64 *words()
    {
        if (m_table)
            return m_table->words.data();
        if (m_own.empty())
            m_own.assign(kWords, 0);
        return m_own.data();
    }

    // No key is 0: it would take three NULs, and trigrams holding one are never kept.
    bool insertKey(quint64 key)
    {
        if ((m_count + 1) * 2 > m_slots.size())
            grow();
        const size_t mask = m_slots.size() - 1;
        for (size_t i = size_t((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;; i = (i + 1) & mask) {
            if (m_slots[i] == key)
                return false;
            if (m_slots[i] == 0) {
                m_slots[i] = key;
                ++m_count;
                return true;
            }
        }
    }
    void grow()
    {
        const std::vector<quint64> old =
            std::exchange(m_slots, std::vector<quint64>(std::max<size_t>(1024, m_slots.size() * 2), 0));
        m_count = 0;
        for (const quint64 key : old) {
            if (key)
                insertKey(key);
        }
    }

    Table *m_table;
    std::vector<quint64> m_own;
    std::vector<quint64> m_slots;
    size_t m_count = 0;
};

void appendCodePoint(QString &text, char32_t codePoint)
{
    if (QChar::requiresSurrogates(codePoint)) {
        text += QChar(QChar::highSurrogate(codePoint));
        text += QChar(QChar::lowSurrogate(codePoint));
    } else {
        text += QChar(char16_t(codePoint));
    }
}

// A pair of code points (21 bits each) as a number written in base 36: lower-case letters and digits only.
void appendPairToken(QString &form, char32_t first, char32_t second)
{
    quint64 key = quint64(first) << 21 | quint64(second);
    char16_t digits[16];
    int count = 0;
    do {
        const int digit = int(key % 36);
        digits[count++] = char16_t(digit < 10 ? u'0' + digit : u'a' + (digit - 10));
        key /= 36;
    } while (key);
    while (count > 0)
        form += QChar(digits[--count]);
}

// The forms of `text` that `parts` asks for; each `atMark` is how long its form was when the first `mark` UTF-16
// units of the text had been read, a mark that does not split a surrogate pair.
struct Forms {
    QString trigrams;
    QString pairs;
    qsizetype trigramsAtMark = -1;
    qsizetype pairsAtMark = -1;

    const QString &of(LibrarySearchIndex::Part part) const { return part == LibrarySearchIndex::pairs ? pairs : trigrams; }
    qsizetype atMark(LibrarySearchIndex::Part part) const
    {
        return part == LibrarySearchIndex::pairs ? pairsAtMark : trigramsAtMark;
    }
};

Forms forms(QStringView text, qsizetype mark, unsigned parts)
{
    TrigramSet seen;
    Forms forms;
    QString &form = forms.trigrams;
    const bool withTrigrams = parts & LibrarySearchIndex::trigrams;
    const bool withPairs = parts & LibrarySearchIndex::pairs;
    // The last three usable code points; `usable` counts how many of them follow one another in the text.
    char32_t window[3] = {};
    int usable = 0;
    char32_t formEnd[2] = {};
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (i == mark) {
            forms.trigramsAtMark = form.size();
            forms.pairsAtMark = forms.pairs.size();
        }
        char32_t codePoint = text[i].unicode();
        if (QChar::isHighSurrogate(codePoint) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        } else if (QChar::isSurrogate(codePoint) || codePoint == 0) {
            usable = 0;
            continue;
        }
        window[0] = window[1];
        window[1] = window[2];
        window[2] = codePoint;
        usable = std::min(usable + 1, kTrigramLength);
        if (withPairs && usable >= 2 && seen.insert(0, window[1], window[2])) {
            appendPairToken(forms.pairs, window[1], window[2]);
            forms.pairs += u' ';
        }
        if (!withTrigrams || usable < kTrigramLength)
            continue;
        if (!seen.insert(window[0], window[1], window[2]))
            continue;
        // The form ends with the last two characters of the trigram added before it; a trigram that begins with
        // them needs only its third.
        if (form.isEmpty() || formEnd[0] != window[0] || formEnd[1] != window[1]) {
            appendCodePoint(form, window[0]);
            appendCodePoint(form, window[1]);
        }
        appendCodePoint(form, window[2]);
        formEnd[0] = window[1];
        formEnd[1] = window[2];
    }
    if (forms.trigramsAtMark < 0) {
        forms.trigramsAtMark = form.size();
        forms.pairsAtMark = forms.pairs.size();
    }
    return forms;
}

// How many characters `text` holds, counted up to `enough`; nothing when it holds a NUL or a lone surrogate, which
// the index never takes in.
std::optional<qsizetype> indexableLength(QStringView text, qsizetype enough)
{
    if (!text.isValidUtf16() || text.contains(QChar(u'\0')))
        return std::nullopt;
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size() && count < enough; ++i, ++count) {
        if (text[i].isHighSurrogate())
            ++i;
    }
    return count;
}

// Where the last `count` characters of `form`'s first `size` units begin.
qsizetype lastCharacters(QStringView form, qsizetype size, int count)
{
    qsizetype start = size;
    for (int n = 0; n < count && start > 0; ++n) {
        --start;
        if (start > 0 && form[start].isLowSurrogate() && form[start - 1].isHighSurrogate())
            --start;
    }
    return start;
}

} // namespace library_search_index_detail

std::expected<void, QSqlError> LibrarySearchIndex::create(QSqlDatabase &db)
{
    unsigned missing = 0;
    for (const library_search_index_detail::Table &table : library_search_index_detail::kTables) {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        query.prepare(QStringLiteral(R"(SELECT count(*) FROM sqlite_master WHERE "name" = ?)"));
        query.addBindValue(QString::fromLatin1(table.name));
        if (!query.exec() || !query.next())
            return std::unexpected(query.lastError());
        if (query.value(0).toInt() != 0)
            continue;
        query.finish();
        if (!query.exec(QString::fromLatin1(table.create)))
            return std::unexpected(query.lastError());
        missing |= table.part;
    }
    if (!missing)
        return {};
    QSqlQuery rows(db);
    rows.setForwardOnly(true);
    if (!rows.exec(QStringLiteral(R"(SELECT "pk", "searchText" FROM "MeetingProject")")))
        return std::unexpected(rows.lastError());
    Writer writer(db, missing);
    while (rows.next()) {
        if (auto added = writer.added(rows.value(0).toLongLong(), rows.value(1).toString()); !added)
            return added;
    }
    if (rows.lastError().isValid())
        return std::unexpected(rows.lastError());
    return {};
}

std::expected<void, QSqlError> LibrarySearchIndex::remove(QSqlDatabase &db, Removal how)
{
    if (how == Removal::unlinkUnread)
        return library_search_index_detail::unlink(db);
    QSqlQuery query(db);
    for (const library_search_index_detail::Table &table : library_search_index_detail::kTables) {
        if (!query.exec(u"DROP TABLE IF EXISTS \"" + QString::fromLatin1(table.name) + u'"'))
            return std::unexpected(query.lastError());
    }
    return {};
}

bool LibrarySearchIndex::isUnreadable(QSqlDatabase &db)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral(R"(SELECT count(*) FROM sqlite_master WHERE "name" LIKE 'MeetingProjectSearch%')"))
        || !query.next())
        return false;
    const bool present = query.value(0).toInt() > 0;
    query.finish();
    return present && !library_search_index_detail::readable(db);
}

bool LibrarySearchIndex::isIntact(QSqlDatabase &db)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(QString::fromLatin1(library_search_index_detail::kIntact)))
        return false;
    query.addBindValue(QString::fromLatin1(library_search_index_detail::kCreate));
    query.addBindValue(QString::fromLatin1(library_search_index_detail::kCreatePairs));
    if (!query.exec() || !query.next() || query.value(0).toInt() != 1)
        return false;
    query.finish();
    return library_search_index_detail::readable(db);
}

std::expected<void, QSqlError> LibrarySearchIndex::leaveMergesToSteps(QSqlDatabase &db)
{
    for (const library_search_index_detail::Table &table : library_search_index_detail::kTables) {
        const QString name = u'"' + QString::fromLatin1(table.name) + u'"';
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!query.exec(u"SELECT \"v\" FROM \"" + QString::fromLatin1(table.name)
                        + u"_config\" WHERE \"k\" = 'automerge'"))
            return std::unexpected(query.lastError());
        if (query.next() && query.value(0).toInt() == 0)
            continue;
        query.finish();
        if (!query.exec(u"INSERT INTO " + name + u" (" + name + u", rank) VALUES ('automerge', 0)"))
            return std::unexpected(query.lastError());
    }
    return {};
}

std::expected<bool, QSqlError> LibrarySearchIndex::mergeStep(QSqlDatabase &db, int pages)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    const auto changes = [&query]() -> std::optional<qint64> {
        if (!query.exec(QStringLiteral("SELECT total_changes()")) || !query.next())
            return std::nullopt;
        const qint64 count = query.value(0).toLongLong();
        query.finish();
        return count;
    };
    bool merged = false;
    for (const library_search_index_detail::Table &table : library_search_index_detail::kTables) {
        const std::optional<qint64> before = changes();
        if (!before)
            return std::unexpected(query.lastError());
        const QString name = u'"' + QString::fromLatin1(table.name) + u'"';
        if (!query.prepare(u"INSERT INTO " + name + u" (" + name + u", rank) VALUES ('merge', ?)"))
            return std::unexpected(query.lastError());
        query.addBindValue(pages);
        if (!query.exec())
            return std::unexpected(query.lastError());
        const std::optional<qint64> after = changes();
        if (!after)
            return std::unexpected(query.lastError());
        // The command counts two changes or more only when it merged something.
        merged = merged || *after - *before >= 2;
    }
    return merged;
}

std::optional<QString> LibrarySearchIndex::matchExpression(QStringView needle)
{
    // The index holds no trigram with a lone surrogate or a NUL in it: such needles are left to the scan.
    if (!needle.isValidUtf16() || needle.contains(QChar(u'\0')))
        return std::nullopt;
    // Where each character starts, in UTF-16 units, and where the text ends.
    std::vector<qsizetype> starts;
    for (qsizetype i = 0; i < needle.size(); ++i) {
        starts.push_back(i);
        if (needle[i].isHighSurrogate())
            ++i;
    }
    constexpr qsizetype kTrigram = library_search_index_detail::kTrigramLength;
    if (qsizetype(starts.size()) < kTrigram)
        return std::nullopt;
    starts.push_back(needle.size());

    const qsizetype trigramCount = qsizetype(starts.size()) - kTrigram;
    const qsizetype taken = std::min(trigramCount, library_search_index_detail::kMostTrigrams);
    QStringList terms;
    for (qsizetype i = 0; i < taken; ++i) {
        const qsizetype first = taken == 1 ? 0 : i * (trigramCount - 1) / (taken - 1);
        const qsizetype begin = starts[size_t(first)];
        QString trigram = needle.sliced(begin, starts[size_t(first + kTrigram)] - begin).toString();
        // Inside an FTS5 string, a double quote is written twice; nothing else has a meaning there.
        trigram.replace(u'"', QStringLiteral("\"\""));
        terms << u'"' + trigram + u'"';
    }
    terms.sort();
    terms.removeDuplicates();
    return terms.join(u" AND ");
}

std::optional<QString> LibrarySearchIndex::pairToken(QStringView needle)
{
    if (library_search_index_detail::indexableLength(needle, 3) != 2)
        return std::nullopt;
    const char32_t first = needle.front().isHighSurrogate() ? QChar::surrogateToUcs4(needle[0], needle[1])
                                                           : needle[0].unicode();
    const QStringView rest = needle.sliced(QChar::requiresSurrogates(first) ? 2 : 1);
    const char32_t second = rest.size() == 2 ? QChar::surrogateToUcs4(rest[0], rest[1]) : rest[0].unicode();
    QString token;
    library_search_index_detail::appendPairToken(token, first, second);
    return token;
}

std::optional<QString> LibrarySearchIndex::candidateRows(const QString &needle, QVariantList &bindings)
{
    if (const std::optional<QString> token = pairToken(needle)) {
        bindings << QString(u'"' + *token + u'"');
        return QStringLiteral(
            R"(SELECT rowid FROM "MeetingProjectSearchPairs" WHERE "MeetingProjectSearchPairs" MATCH ?)");
    }
    const std::optional<QString> expression = matchExpression(needle);
    if (!expression)
        return std::nullopt;
    bindings << *expression;
    return QStringLiteral(R"(SELECT rowid FROM "MeetingProjectSearch" WHERE "MeetingProjectSearch" MATCH ?)");
}

std::optional<QString> LibrarySearchIndex::candidates(const QString &needle, QVariantList &bindings)
{
    const std::optional<QString> rows = candidateRows(needle, bindings);
    if (!rows)
        return std::nullopt;
    return u"\"pk\" IN (" + *rows + u')';
}

QString LibrarySearchIndex::indexedForm(QStringView text)
{
    return library_search_index_detail::forms(text, text.size(), trigrams).trigrams;
}

QString LibrarySearchIndex::pairForm(QStringView text)
{
    return library_search_index_detail::forms(text, text.size(), pairs).pairs;
}

std::expected<std::optional<QString>, QSqlError> LibrarySearchIndex::Writer::storedText(qint64 row)
{
    // The text's bytes as the database keeps them, decoded here: SQLite would convert them to UTF-16 a character
    // at a time. Bytes that are not valid UTF-8 (a text once saved with a lone surrogate) are left to SQLite, so
    // that the text is read back exactly as it was when indexed.
    if (!m_read) {
        m_read.emplace(m_db);
        m_read->setForwardOnly(true);
        if (!m_read->prepare(QStringLiteral(
                R"(SELECT CAST("searchText" AS BLOB) FROM "MeetingProject" WHERE "pk" = ?)")))
            return std::unexpected(m_read->lastError());
    }
    m_read->bindValue(0, row);
    if (!m_read->exec())
        return std::unexpected(m_read->lastError());
    std::optional<QString> text;
    if (m_read->next()) {
        const QByteArray bytes = m_read->value(0).toByteArray();
        text = QString::fromUtf8(bytes);
        // Each invalid sequence decodes to a replacement character that the bytes do not spell out.
        if (text->count(QChar::ReplacementCharacter) != bytes.count(QByteArrayView("\xEF\xBF\xBD", 3))) {
            m_read->finish();
            QSqlQuery asText(m_db);
            asText.setForwardOnly(true);
            asText.prepare(QStringLiteral(R"(SELECT "searchText" FROM "MeetingProject" WHERE "pk" = ?)"));
            asText.addBindValue(row);
            if (!asText.exec() || !asText.next())
                return std::unexpected(asText.lastError());
            text = asText.value(0).toString();
        }
    }
    m_read->finish();
    return text;
}

std::expected<void, QSqlError> LibrarySearchIndex::Writer::write(Part part, bool remove, qint64 row,
                                                                 const QString &form)
{
    const bool pairTable = part == pairs;
    std::optional<QSqlQuery> &query = m_writes[pairTable ? 1 : 0][remove ? 1 : 0];
    if (!query) {
        query.emplace(m_db);
        const QString value(sqlTextPlaceholder);
        const QString name =
            u'"' + QString::fromLatin1(library_search_index_detail::kTables[pairTable ? 1 : 0].name) + u'"';
        const QString statement =
            remove ? QString(u"INSERT INTO " + name + u" (" + name + u", rowid, \"searchText\") VALUES ('delete', ?, "
                             + value + u')')
                   : QString(u"INSERT INTO " + name + u" (rowid, \"searchText\") VALUES (?, " + value + u')');
        if (!query->prepare(statement))
            return std::unexpected(query->lastError());
    }
    query->bindValue(0, row);
    query->bindValue(1, sqlValueToWrite(form));
    if (!query->exec())
        return std::unexpected(query->lastError());
    // Forgetting a form adds to the segment as much as taking it in.
    m_written += form.size();
    return {};
}

std::expected<void, QSqlError> LibrarySearchIndex::Writer::keepUp()
{
    if (m_written == 0)
        return {};
    const int pages = int(std::min<qsizetype>(kLeastSaveMergePages + m_written / kFormUnitsPerSaveMergePage,
                                              std::numeric_limits<int>::max()));
    m_written = 0;
    for (const library_search_index_detail::Table &table : library_search_index_detail::kTables) {
        if (!(m_parts & table.part))
            continue;
        std::optional<QSqlQuery> &query = m_merges[table.part == pairs ? 1 : 0];
        if (!query) {
            query.emplace(m_db);
            const QString name = u'"' + QString::fromLatin1(table.name) + u'"';
            if (!query->prepare(u"INSERT INTO " + name + u" (" + name + u", rank) VALUES ('merge', ?)"))
                return std::unexpected(std::exchange(query, std::nullopt)->lastError());
        }
        query->bindValue(0, pages);
        if (!query->exec())
            return std::unexpected(query->lastError());
    }
    return {};
}

std::expected<void, QSqlError> LibrarySearchIndex::Writer::replaceForm(Part part, qint64 row, const QString &oldForm,
                                                                       const QString &newForm)
{
    // A contentless index forgets a row by being told the text it was given.
    if (auto removed = write(part, true, row, oldForm); !removed)
        return removed;
    return write(part, false, row, newForm);
}

std::expected<QString, QSqlError> LibrarySearchIndex::Writer::asStored(const QString &text)
{
    if (text.isValidUtf16())
        return text;
    // Through the database's encoding and back, as a saved row's text goes.
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT CAST(CAST(? AS BLOB) AS TEXT)"));
    query.addBindValue(text);
    if (!query.exec() || !query.next())
        return std::unexpected(query.lastError());
    return query.value(0).toString();
}

std::expected<void, QSqlError> LibrarySearchIndex::Writer::added(qint64 row, const QString &given)
{
    const auto text = asStored(given);
    if (!text)
        return std::unexpected(text.error());
    const library_search_index_detail::Forms made = library_search_index_detail::forms(*text, text->size(), m_parts);
    for (const library_search_index_detail::Table &table : library_search_index_detail::kTables) {
        if (m_parts & table.part) {
            if (auto done = write(table.part, false, row, made.of(table.part)); !done)
                return done;
        }
    }
    return {};
}

std::expected<void, QSqlError> LibrarySearchIndex::Writer::replacing(qint64 row, const QString &given)
{
    namespace detail = library_search_index_detail;
    const auto stored = storedText(row);
    if (!stored)
        return std::unexpected(stored.error());
    const auto asSaved = asStored(given);
    if (!asSaved)
        return std::unexpected(asSaved.error());
    const QString &newText = *asSaved;
    if (!*stored || **stored == newText)
        return {};
    const QString &old = **stored;
    // A text that goes on from the stored one (a transcript grown by a line, a note added at its end) has forms
    // that go on from the stored text's forms. Its trigrams are the stored form's and those of the form's added
    // part, taken from the last two characters of the stored form on; its pairs are the stored ones and the tokens
    // added after them.
    if (!newText.startsWith(old) || (!old.isEmpty() && old.back().isHighSurrogate())) {
        const detail::Forms before = detail::forms(old, old.size(), m_parts);
        const detail::Forms after = detail::forms(newText, newText.size(), m_parts);
        for (const detail::Table &table : detail::kTables) {
            if (m_parts & table.part) {
                if (auto done = replaceForm(table.part, row, before.of(table.part), after.of(table.part)); !done)
                    return done;
            }
        }
        return {};
    }
    const detail::Forms made = detail::forms(newText, old.size(), m_parts);
    for (const detail::Table &table : detail::kTables) {
        const QString &form = made.of(table.part);
        const qsizetype storedSize = made.atMark(table.part);
        // No trigram or pair that the stored text lacks: the table holds the row as it is.
        if (!(m_parts & table.part) || form.size() == storedSize)
            continue;
        const qsizetype from = table.part == trigrams ? detail::lastCharacters(form, storedSize, 2) : storedSize;
        // The index learns the added part alone; the row's entries stay. The empty text it is told to forget first
        // keeps its counts right: the row counts once, and its tokens come to as many as the whole form's. A trigram
        // of the added part that the row holds already (where the form's chains meet) is then listed for it twice,
        // which the index answers as once, and which the next forgetting of the whole form takes away with the rest.
        if (auto done = replaceForm(table.part, row, QString::fromLatin1(""), form.sliced(from)); !done)
            return done;
    }
    return {};
}

std::expected<void, QSqlError> LibrarySearchIndex::Writer::removing(qint64 row)
{
    const auto stored = storedText(row);
    if (!stored)
        return std::unexpected(stored.error());
    if (!*stored)
        return {};
    const library_search_index_detail::Forms made =
        library_search_index_detail::forms(**stored, (*stored)->size(), m_parts);
    for (const library_search_index_detail::Table &table : library_search_index_detail::kTables) {
        if (m_parts & table.part) {
            if (auto done = write(table.part, true, row, made.of(table.part)); !done)
                return done;
        }
    }
    return {};
}

} // namespace pelko
