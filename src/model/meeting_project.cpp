/*
 * Describes how a meeting project is stored and gives typed views of its raw text columns. The
 * property table feeds storeSchema(), and both constructors hand that schema to StoredRecord. The
 * typed getters read the raw text on each call and put a fallback in place of a value they do not
 * know; the typed setters write the raw form back. A getter leaves the column alone, so unknown
 * raw text survives being read.
 */
#include "model/meeting_project.h"

#include <array>

namespace pelko {

namespace meeting_project_detail {

using T = StoredType;

// Name, type, optional, external, unique, default. The id and the two dates get fresh values per record.
const std::array<PropertyInfo, MeetingProject::kPropertyCount> kProperties{{
    {QLatin1StringView("id"), T::uuid},
    {QLatin1StringView("title"), T::text, false, false, false, QString()},
    {QLatin1StringView("createdAt"), T::date},
    {QLatin1StringView("updatedAt"), T::date},
    {QLatin1StringView("sourceKindRaw"), T::text, false, false, false, QStringLiteral("pasted")},
    {QLatin1StringView("sourceFileName"), T::text, true},
    {QLatin1StringView("sourceFileSize"), T::integer, false, false, false, qint64(0)},
    {QLatin1StringView("storedFileName"), T::text, true},
    {QLatin1StringView("statusRaw"), T::text, false, false, false, QStringLiteral("imported")},
    {QLatin1StringView("progress"), T::real, false, false, false, 0.0},
    {QLatin1StringView("statusMessage"), T::text, true},
    {QLatin1StringView("errorMessage"), T::text, true},
    {QLatin1StringView("summaryStyleRaw"), T::text, false, false, false, QStringLiteral("standard")},
    {QLatin1StringView("outputLanguageRaw"), T::text, false, false, false, QStringLiteral("chinese")},
    {QLatin1StringView("speechLanguageRaw"), T::text, false, false, false, QStringLiteral("en-US")},
    {QLatin1StringView("transcriptionEngineRaw"), T::text, false, false, false, QStringLiteral("onDevice")},
    {QLatin1StringView("transcriptData"), T::bytes, true, true},
    {QLatin1StringView("summaryData"), T::bytes, true, true},
    {QLatin1StringView("summaryModel"), T::text, true},
    {QLatin1StringView("summaryGeneratedAt"), T::date, true},
    {QLatin1StringView("durationSeconds"), T::real, false, false, false, 0.0},
    {QLatin1StringView("cardSummary"), T::text, true},
    {QLatin1StringView("isAutoTitle"), T::boolean, false, false, false, false},
    {QLatin1StringView("searchText"), T::text, false, false, false, QString()},
    {QLatin1StringView("recordingPartsData"), T::bytes, true},
    {QLatin1StringView("translationData"), T::bytes, true, true},
    {QLatin1StringView("translationEnabled"), T::boolean, false, false, false, false},
    {QLatin1StringView("translationLanguageRaw"), T::text, false, false, false, QStringLiteral("zh-Hans")},
    {QLatin1StringView("chatData"), T::bytes, true, true},
    {QLatin1StringView("categoryID"), T::uuid, true},
    {QLatin1StringView("suggestedCategoryID"), T::uuid, true},
    {QLatin1StringView("deletedAt"), T::date, true},
    {QLatin1StringView("summarySkipReason"), T::text, true},
    {QLatin1StringView("summaryInputTokens"), T::integer, false, false, false, qint64(0)},
    {QLatin1StringView("summaryOutputTokens"), T::integer, false, false, false, qint64(0)},
    // Unknown, which a real cost of nothing (0) must not be mistaken for.
    {QLatin1StringView("summaryCostUSD"), T::real, false, false, false, -1.0},
    {QLatin1StringView("summaryDocData"), T::bytes, true, true},
    {QLatin1StringView("notesDocData"), T::bytes, true, true},
    // -1: not computed yet; the backfill fills it in.
    {QLatin1StringView("termsCount"), T::integer, false, false, false, qint64(-1)},
    {QLatin1StringView("askedCount"), T::integer, false, false, false, qint64(-1)},
}};

// Needs an Enum whose static fromRaw returns an optional. The fallback is only what the caller
// sees; it is not written to the record.
template<typename Enum>
Enum viewOrFallback(const QString &raw, Enum fallback)
{
    return Enum::fromRaw(raw).value_or(fallback);
}

} // namespace

// Built on the first call and then shared, so the returned reference can be kept while the program
// runs. A new property needs an entry in kProperties and a matching kPropertyCount, as more
// entries than the count do not compile.
const RecordSchema &MeetingProject::storeSchema()
{
    // The lambda creates an empty record through the RowTag constructor. That constructor calls
    // storeSchema() itself, so the lambda must not run while this static is still being built.
    static const RecordSchema schema{QLatin1StringView("MeetingProject"), meeting_project_detail::kProperties,
                                     []() -> StoredRecord * { return new MeetingProject(RowTag{}); }};
    return schema;
}

// Only attaches the schema. Unlike the constructor below, it applies no defaults here and sets no
// id or dates, which is left to whoever fills the record.
MeetingProject::MeetingProject(RowTag)
    : StoredRecord(storeSchema())
{
}

// Makes a new project with a fresh random id. Columns not set here start from the defaults in
// kProperties, for example "imported" for statusRaw and -1 for termsCount.
MeetingProject::MeetingProject(const QString &title, SourceKind sourceKind)
    : StoredRecord(storeSchema())
{
    // Comes before the setters, so that the given title and source kind replace the table's "" and
    // "pasted" and not the other way round.
    applySchemaDefaults();
    setId(QUuid::createUuid());
    setTitle(title);
    // The clock is read twice, so updatedAt can be slightly later than createdAt even on an
    // untouched project; do not test the two for equality.
    setCreatedAt(Date::now());
    setUpdatedAt(Date::now());
    setSourceKindRaw(sourceKind.toRaw());
}

// The fallback matches the column's default, so a status that fromRaw does not know looks like
// that of a freshly imported project.
ProjectStatus MeetingProject::status() const
{
    return meeting_project_detail::viewOrFallback(statusRaw(), ProjectStatus(ProjectStatus::imported));
}

// The fallback here is text, although the column's default is "pasted"; the constructor overwrites
// that default with the kind it was given.
SourceKind MeetingProject::sourceKind() const
{
    return meeting_project_detail::viewOrFallback(sourceKindRaw(), SourceKind(SourceKind::text));
}

SummaryStyle MeetingProject::summaryStyle() const
{
    return meeting_project_detail::viewOrFallback(summaryStyleRaw(), SummaryStyle(SummaryStyle::standard));
}

// Does not call touch() itself, and neither does setSpeechLanguage; a caller that wants a new
// updatedAt has to see to it.
void MeetingProject::setSummaryStyle(SummaryStyle style)
{
    setSummaryStyleRaw(style.toRaw());
}

// An unknown raw language reads as Chinese, the same choice as the column's default.
OutputLanguage MeetingProject::outputLanguage() const
{
    return meeting_project_detail::viewOrFallback(outputLanguageRaw(), OutputLanguage(OutputLanguage::chinese));
}

SpeechLanguage MeetingProject::speechLanguage() const
{
    return meeting_project_detail::viewOrFallback(speechLanguageRaw(), SpeechLanguage(SpeechLanguage::enUS));
}

void MeetingProject::setSpeechLanguage(SpeechLanguage language)
{
    setSpeechLanguageRaw(language.toRaw());
}

// Compares the raw text directly instead of going through viewOrFallback. Only the exact text
// "cloud" selects the cloud engine; the default "onDevice", an empty text or "Cloud" all give
// onDevice.
TranscriptionEngine MeetingProject::transcriptionEngine() const
{
    return transcriptionEngineRaw() == u"cloud" ? TranscriptionEngine::cloud : TranscriptionEngine::onDevice;
}

// Moves updatedAt to the current time and leaves createdAt as it was.
void MeetingProject::touch()
{
    setUpdatedAt(Date::now());
}

} // namespace pelko
