#include "library/library_filtering.h"

#include "core/clock.h"
#include "core/date_formatters.h"
#include "core/icu_text.h"
#include "model/meeting_project.h"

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

bool containsQuery(const QString &text, const QString &foldedQuery)
{
    return !text.isEmpty() && foldedForLibrarySearch(text).contains(foldedQuery);
}

QString searchDateText(const MeetingProject &project, SearchDateFormatter formatter, Date now,
                       const Calendar &calendar)
{
    return formatter(project.createdAt(), now, calendar);
}

} // namespace library_filtering_detail

RecordFilter activeProjectsPredicate()
{
    return RecordFilter::where(MeetingProject::Property::deletedAt, RecordFilter::Op::isAbsent);
}

RecordQuery activeProjectsQuery()
{
    return RecordQuery{activeProjectsPredicate(), {SortOrder::by(MeetingProject::Property::createdAt, false)}};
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
    const QString needle = foldedForLibrarySearch(query.trimmed());
    QList<MeetingProject *> kept;
    kept.reserve(projects.size());
    for (MeetingProject *project : projects) {
        if (day && !calendar.isDate(project->createdAt(), *day))
            continue;
        if (needle.isEmpty() || d::containsQuery(project->displayTitle(), needle)
            || d::containsQuery(d::searchDateText(*project, dateTimeLine, now, calendar), needle)
            || d::containsQuery(d::searchDateText(*project, dayLabel, now, calendar), needle)
            || d::containsQuery(searchSnippet(*project), needle))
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
