#include "library/library_filtering.h"

#include "core/app_language.h"
#include "core/clock.h"
#include "core/date_formatters.h"
#include "core/icu_text.h"
#include "library/library_store.h"
#include "library/search_text_backfill.h"
#include "model/meeting_project.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <utility>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

namespace pelko {

namespace library_filtering_detail {

// Han, kana, Hangul and their punctuation: compared exactly as written. Decomposing them would split a kana from
// its voicing mark and a Hangul syllable into its letters.
bool keptAsWritten(char32_t code)
{
    return (code >= 0x1100 && code <= 0x11FF) || (code >= 0x2E80 && code <= 0x9FFF)
           || (code >= 0xA960 && code <= 0xA97F) || (code >= 0xAC00 && code <= 0xD7FF)
           || (code >= 0xF900 && code <= 0xFAFF) || (code >= 0xFE30 && code <= 0xFE4F)
           || (code >= 0xFF00 && code <= 0xFFEF) || (code >= 0x20000 && code <= 0x3FFFF);
}

bool isCombiningMark(UChar32 code)
{
    const int8_t type = u_charType(code);
    return type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK;
}

// One character outside the kept scripts: decomposed, its marks dropped, folded.
void appendFolded(QString &out, char32_t code, const icu::Normalizer2 *nfd)
{
    icu::UnicodeString piece{UChar32(code)};
    if (nfd) {
        UErrorCode status = U_ZERO_ERROR;
        icu::UnicodeString decomposed = nfd->normalize(piece, status);
        if (U_SUCCESS(status))
            piece = decomposed;
    }
    icu::UnicodeString bare;
    for (int32_t i = 0; i < piece.length();) {
        const UChar32 part = piece.char32At(i);
        if (!isCombiningMark(part))
            bare.append(part);
        i += U16_LENGTH(part);
    }
    bare.foldCase(U_FOLD_CASE_DEFAULT);
    out.append(fromIcuText(bare));
}


QString searchDateText(const MeetingProject &project, SearchDateFormatter formatter, Date now,
                       const Calendar &calendar)
{
    return formatter(project.createdAt(), now, calendar);
}

// The folded date line and day label of creation times, kept from one call to the next. Formatting them costs
// microseconds each (calendar fields, then the formatter), several times the rest of the search, and a keystroke
// searches every recording. Both texts depend only on the creation time, the day of now, the language and the
// calendar, so the cache holds one context and starts afresh when any of those changes.
class DateTextCache
{
public:
    struct Texts {
        QString dateLine;
        QString dayLabel;
    };

    // Makes the cache serve `now`'s day in `calendar` and the in-app language.
    void use(Date now, const Calendar &calendar)
    {
        const qint64 day = calendar.dayNumber(now);
        const AppLanguage language = AppLanguage::current();
        if (day != m_day || !(language == m_language) || !(calendar == m_calendar)) {
            m_texts.clear();
            m_day = day;
            m_language = language;
            m_calendar = calendar;
        }
        m_now = now;
    }
    const Texts &texts(const MeetingProject &project)
    {
        const double key = project.createdAt().timeIntervalSinceReferenceDate();
        if (const auto found = m_texts.constFind(key); found != m_texts.constEnd())
            return *found;
        if (m_texts.size() >= kBound)
            m_texts.clear();
        return *m_texts.insert(key, Texts{foldedForLibrarySearch(searchDateText(project, dateTimeLine, m_now, m_calendar)),
                                          foldedForLibrarySearch(searchDateText(project, dayLabel, m_now, m_calendar))});
    }

private:
    static constexpr qsizetype kBound = 100'000;
    qint64 m_day = std::numeric_limits<qint64>::min();
    AppLanguage m_language = AppLanguage::en;
    Calendar m_calendar{QString(), QString()};
    Date m_now;
    QHash<double, Texts> m_texts;
};

DateTextCache &dateTextCache()
{
    static DateTextCache cache;
    return cache;
}

// The same buffer, not merely equal contents: a cache entry holds a copy of the value, so the buffer it points to
// cannot be freed and reused while the entry lives, and a record that writes a new value gets a new buffer.
template<typename Value>
bool sameBuffer(const std::optional<Value> &a, const std::optional<Value> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || (a->constData() == b->constData() && a->size() == b->size());
}

// Folded texts of recordings, each kept while what it was folded from stays the same: `Source` holds that and
// `same` compares two of them. Folding goes through ICU, and a keystroke searches every recording.
template<typename Source, typename Key = QUuid>
class FoldCache
{
public:
    using Same = bool (*)(const Source &, const Source &);
    explicit FoldCache(Same same) : m_same(same) {}

    template<typename Fold>
    const QString &folded(const Key &id, Source source, Fold fold)
    {
        const auto found = m_entries.find(id);
        if (found != m_entries.end() && m_same(found->source, source))
            return found->folded;
        if (found == m_entries.end() && m_entries.size() >= kBound)
            m_entries.clear();
        Entry &entry = m_entries[id];
        entry = Entry{std::move(source), fold()};
        return entry.folded;
    }

private:
    struct Entry {
        Source source;
        QString folded;
    };
    static constexpr qsizetype kBound = 100'000;
    Same m_same;
    QHash<Key, Entry> m_entries;
};

// The snippet is kept while the card text, summary and transcript stay the very same values: reading it decodes
// the transcript (and the summary when there is no card text), and the shared decode cache holds fewer
// transcripts than a large library has.
struct SnippetSource {
    std::optional<QString> card;
    std::optional<QByteArray> summary;
    std::optional<QByteArray> transcript;
};

const QString &foldedSnippet(const MeetingProject &project)
{
    static FoldCache<SnippetSource> cache([](const SnippetSource &a, const SnippetSource &b) {
        return sameBuffer(a.card, b.card) && sameBuffer(a.summary, b.summary) && sameBuffer(a.transcript, b.transcript);
    });
    return cache.folded(project.id(),
                        SnippetSource{project.cardSummary(), project.summaryData(), project.transcriptData()},
                        [&] { return foldedForLibrarySearch(searchSnippet(project)); });
}

// The title is kept while the record's revision and the in-app language (an untitled record's name) stay the
// same: a keystroke then reads no title, only the number beside each record. A revision is never shared by two
// records, so a record made where a deleted one was finds no stale entry.
struct TitleSource {
    quint64 revision = 0;
    AppLanguage language = AppLanguage::en;
};

bool titleContains(const MeetingProject &project, AppLanguage language, const QString &foldedQuery)
{
    static FoldCache<TitleSource, const MeetingProject *> cache([](const TitleSource &a, const TitleSource &b) {
        return a.revision == b.revision && a.language == b.language;
    });
    return cache.folded(&project, TitleSource{project.revision(), language}, [&] {
        return foldedForLibrarySearch(project.displayTitle());
    }).contains(foldedQuery);
}

// The records whose stored search text (summaries, key points, glossary terms, notes, the whole transcript and what
// the title test reads) holds the query, as that text holds it: lower-cased, accents kept. A store answers through
// its search index, once per search for all its records; a record no store holds is read in memory.
class StoredTextMatches
{
public:
    explicit StoredTextMatches(const QString &trimmedQuery) : m_needle(trimmedQuery.toLower()) {}

    bool contains(const MeetingProject &project)
    {
        LibraryStore *store = LibraryStore::holding(project);
        if (!store)
            return project.searchText().contains(m_needle);
        auto found = m_byStore.constFind(store);
        if (found == m_byStore.constEnd())
            found = m_byStore.insert(store, matchesIn(*store));
        // A store that cannot be read now leaves its records to the text they hold.
        return *found ? (*found)->contains(&project) : project.searchText().contains(m_needle);
    }

private:
    std::optional<QSet<const MeetingProject *>> matchesIn(LibraryStore &store) const
    {
        // Texts the store still owes its older records are filled in first: the search must find those records too.
        SearchTextBackfill::finish(store);
        const RecordQuery query{
            RecordFilter::where(MeetingProject::Property::searchText, RecordFilter::Op::contains, m_needle), {}};
        const auto fetched = store.fetchProjects(query);
        if (!fetched)
            return std::nullopt;
        return QSet<const MeetingProject *>(fetched->cbegin(), fetched->cend());
    }

    QString m_needle;
    QHash<const LibraryStore *, std::optional<QSet<const MeetingProject *>>> m_byStore;
};

} // namespace library_filtering_detail

RecordFilter activeProjectsPredicate()
{
    return RecordFilter::where(MeetingProject::Property::deletedAt, RecordFilter::Op::isAbsent);
}

RecordQuery activeProjectsQuery()
{
    return RecordQuery{activeProjectsPredicate(), {SortOrder::by(MeetingProject::Property::createdAt, false)}};
}

QList<MeetingProject *> activeSummarizedOr(LibraryStore &store, const QList<QUuid> &ids)
{
    const RecordFilter summarized = RecordFilter::where(MeetingProject::Property::summaryData, RecordFilter::Op::isPresent);
    std::optional<RecordFilter> listed;
    for (const QUuid &id : ids) {
        const RecordFilter one = RecordFilter::where(MeetingProject::Property::id, RecordFilter::Op::equal, id);
        listed = listed ? *listed || one : one;
    }
    // One condition "summarised or listed" is answered by reading every row: no index serves both sides of an OR
    // of them. Each side alone has its index.
    RecordQuery withSummary = activeProjectsQuery();
    withSummary.filter = withSummary.filter && summarized;
    const auto first = store.fetchProjects(withSummary);
    if (!first || !listed)
        return first.value_or(QList<MeetingProject *>());
    // The listed ones without a summary: each record comes from one side only.
    RecordQuery byID = activeProjectsQuery();
    byID.filter = byID.filter && *listed
                  && RecordFilter::where(MeetingProject::Property::summaryData, RecordFilter::Op::isAbsent);
    const auto second = store.fetchProjects(byID);
    if (!second)
        return {};
    // Both lists come newest first. Merged by date they are in the store's own order, unless a date is missing or
    // two of the lists share one: the store orders those by their rows, which only it knows.
    const auto seconds = [](const MeetingProject *project) { return project->createdAt().timeIntervalSinceReferenceDate(); };
    QSet<double> dates;
    for (const MeetingProject *project : *first)
        dates.insert(seconds(project));
    const bool mergeable = std::ranges::none_of(*first, [&](const MeetingProject *p) { return std::isnan(seconds(p)); })
                           && std::ranges::none_of(*second, [&](const MeetingProject *p) {
                                  return std::isnan(seconds(p)) || dates.contains(seconds(p));
                              });
    if (!mergeable) {
        RecordQuery either = activeProjectsQuery();
        either.filter = either.filter && (summarized || *listed);
        return store.fetchProjects(either).value_or(QList<MeetingProject *>());
    }
    QList<MeetingProject *> merged;
    merged.reserve(first->size() + second->size());
    std::merge(first->cbegin(), first->cend(), second->cbegin(), second->cend(), std::back_inserter(merged),
               [&seconds](const MeetingProject *a, const MeetingProject *b) { return seconds(a) > seconds(b); });
    return merged;
}

QList<MeetingProject *> projectsInFolder(const QList<MeetingProject *> &projects, const LibraryFilter &filter)
{
    const std::optional<QUuid> folder = filter.categoryID();
    if (!folder)
        return projects;
    QList<MeetingProject *> kept;
    for (MeetingProject *project : projects) {
        if (project->categoryID() == folder)
            kept.append(project);
    }
    return kept;
}

QList<MeetingProject *> projectsMatching(const QList<MeetingProject *> &projects, const std::optional<Date> &day,
                                         const QString &query)
{
    namespace d = library_filtering_detail;
    const Calendar calendar = Calendar::current();
    const Date now = Clock::shared().now();
    const QString trimmed = query.trimmed();
    const QString needle = foldedForLibrarySearch(trimmed);
    d::StoredTextMatches storedText(trimmed);
    // The day as the span from its first instant to the next day's: two calendar steps per call, not per record.
    std::optional<std::pair<Date, Date>> span;
    if (day) {
        const Date start = calendar.startOfDay(*day);
        span = {start, calendar.addingDays(1, start).value_or(start.addingTimeInterval(86400))};
    }
    const AppLanguage language = AppLanguage::current();
    bool cacheInUse = false;
    QList<MeetingProject *> kept;
    kept.reserve(projects.size());
    for (MeetingProject *project : projects) {
        if (span && (project->createdAt() < span->first || !(project->createdAt() < span->second)))
            continue;
        if (needle.isEmpty() || d::titleContains(*project, language, needle)) {
            kept.append(project);
            continue;
        }
        if (!cacheInUse) {
            d::dateTextCache().use(now, calendar);
            cacheInUse = true;
        }
        const d::DateTextCache::Texts &dates = d::dateTextCache().texts(*project);
        if (dates.dateLine.contains(needle) || dates.dayLabel.contains(needle)
            || d::foldedSnippet(*project).contains(needle) || storedText.contains(*project))
            kept.append(project);
    }
    return kept;
}

QList<MeetingProject *> libraryResults(const QList<MeetingProject *> &projects, const LibraryFilter &filter,
                                       const std::optional<Date> &day, const QString &query)
{
    return projectsMatching(projectsInFolder(projects, filter), day, query);
}

QString searchDateText(const MeetingProject &project, SearchDateFormatter formatter)
{
    return library_filtering_detail::searchDateText(project, formatter, Clock::shared().now(), Calendar::current());
}

QString searchSnippet(const MeetingProject &project)
{
    if (std::optional<QString> card = project.cardText())
        return *std::move(card);
    const QList<TranscriptSegment> lines = project.transcript();
    return lines.isEmpty() ? QString() : lines.first().text;
}

QString foldedForLibrarySearch(const QString &text)
{
    namespace d = library_filtering_detail;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2 *nfd = nullptr;
    QString folded;
    folded.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        // Titles are mostly ASCII or Chinese: neither needs ICU.
        if (unit < 0x80) {
            folded.append(QChar(unit >= u'A' && unit <= u'Z' ? char16_t(unit + 32) : unit));
            continue;
        }
        char32_t code = unit;
        qsizetype length = 1;
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(unit, text.at(i + 1).unicode());
            length = 2;
        }
        if (d::keptAsWritten(code)) {
            folded.append(text.mid(i, length));
        } else {
            if (!nfd)
                nfd = icu::Normalizer2::getNFDInstance(status);
            d::appendFolded(folded, code, U_SUCCESS(status) ? nfd : nullptr);
        }
        i += length - 1;
    }
    return folded;
}

} // namespace pelko
