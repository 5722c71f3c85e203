/*
 * Checks the stored records for projects and course categories, and the library filter: defaults,
 * schema order, raw texts read as typed values, change signals, and exact read-back by property
 * index. A manual clock, installed as the shared one before each test, makes times predictable.
 * The values of the Property enum serve as indexes into the schema's property list, and most tests
 * lean on that. The broadest test applies each write both to a project and to a plain vector of
 * expected values, with `writtenValue` choosing the value and `sameValue` comparing all properties
 * after each write.
 */
#include "core/clock.h"
#include "model/course_category.h"
#include "model/library_filter.h"
#include "model/meeting_project.h"
#include "support/test_registry.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <cmath>

using namespace pelko;
using P = MeetingProject::Property;

namespace tst_meeting_project_detail {

// Whether a reader can tell the two values apart: a null text from an empty one, 0.0 from -0.0, NaN from NaN.
bool sameValue(const StoredValue &a, const StoredValue &b)
{
    // This has to come first: the std::get calls below throw if `b` holds another alternative than
    // `a`.
    if (a.index() != b.index())
        return false;
    // QString's == takes a null and an empty text as equal, so nullness is compared on its own;
    // QByteArray behaves the same way below.
    if (const auto *text = std::get_if<QString>(&a))
        return text->isNull() == std::get<QString>(b).isNull() && *text == std::get<QString>(b);
    if (const auto *bytes = std::get_if<QByteArray>(&a))
        return bytes->isNull() == std::get<QByteArray>(b).isNull() && *bytes == std::get<QByteArray>(b);
    if (const auto *real = std::get_if<double>(&a)) {
        const double other = std::get<double>(b);
        // Under == NaN differs from itself and 0.0 equals -0.0, the reverse of what is wanted
        // here. So two NaNs match whatever their bits, while zeros match only with the same sign.
        return std::isnan(*real) ? std::isnan(other) : *real == other && std::signbit(*real) == std::signbit(other);
    }
    return a == b;
}

// valuesReadBackAsWritten makes these kinds from the numbers 0 to 2, through a table column and a
// random draw bounded by 3. A further kind needs that bound raised.
enum class Written { other, defaultValue, lookalike };

// What a write of the kind puts into the property: a value far from its default; its default; or one equal to the
// default under == that a reader still tells apart (an empty text for a null one, -0.0 for 0.0), else a second
// value far from the default. Nothing where the property cannot take the value (an absent id).
std::optional<StoredValue> writtenValue(const PropertyInfo &info, Written kind, int round)
{
    const StoredValue &fallback = info.defaultValue;
    // An absent default of a required property has no writable form, because setValue refuses it.
    // The empty result tells the caller to skip this write.
    if (kind == Written::defaultValue)
        return isAbsent(fallback) && !info.optional ? std::nullopt : std::optional(fallback);
    // The first two checks look at the value of the default, the next two at the declared type. An
    // absent default holds neither text nor real, so it passes the first two and is caught by its
    // type.
    if (kind == Written::lookalike) {
        // QString::fromLatin1("") is empty but not null, which is just the difference `sameValue`
        // looks for.
        if (const auto *text = std::get_if<QString>(&fallback); text && text->isNull())
            return StoredValue(QString::fromLatin1(""));
        if (const auto *real = std::get_if<double>(&fallback); real && *real == 0.0)
            return StoredValue(std::signbit(*real) ? 0.0 : -0.0);
        if (info.type == StoredType::bytes)
            return StoredValue(QByteArray());
        // A real whose default is not zero gets NaN, which no comparison with == can match, not
        // even with itself.
        if (info.type == StoredType::real)
            return StoredValue(qQNaN());
        // Moves on to the next number, so that round 4 writes the integer 1005 here where the kind
        // `other` writes 1004.
        ++round;
    }
    // The round goes into most values, so that a leftover from an earlier write shows. Round 7
    // gives the integer 1007, the real 7.25 and a text of the property's name followed by 7.
    switch (info.type) {
    case StoredType::boolean:
        // A boolean has just one value besides its default. std::get throws on an absent default,
        // so a boolean property must have one.
        return StoredValue(!std::get<bool>(fallback));
    case StoredType::integer:
        return StoredValue(qint64(1000 + round));
    case StoredType::real:
        // A quarter is exact in binary, as is the half second of the dates below, so reading back
        // has no rounding to excuse it.
        return StoredValue(0.25 + round);
    case StoredType::text:
        return StoredValue(QStringLiteral("%1 %2").arg(info.name).arg(round));
    case StoredType::bytes:
        return StoredValue(QByteArray::number(round));
    case StoredType::uuid:
        return StoredValue(QUuid::createUuid());
    case StoredType::date:
        return StoredValue(Date::fromReferenceSeconds(700000000.5 + round));
    }
    return std::nullopt;
}

} // namespace tst_meeting_project_detail

class MeetingProjectTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so a clock
    // moved by one test does not affect the next.
    void init()
    {
        m_clock = std::make_shared<ManualClock>(Date::fromReferenceSeconds(760000000.25));
        // Must happen before a project is built, since a new project takes its creation and update
        // times from the shared clock.
        Clock::setShared(m_clock);
    }
    // The shared clock outlives this class, so it is reset to keep later tests from running on the
    // manual one.
    void cleanup() { Clock::setShared(nullptr); }

    // The raw getters are compared on purpose. The typed ones turn an unknown text into a
    // fallback, so a wrongly spelled default could pass through them unnoticed.
    void newProjectDefaults()
    {
        const MeetingProject project(QStringLiteral("Lecture 1"), SourceKind::recording);
        QVERIFY(!project.id().isNull());
        QCOMPARE(project.title(), QStringLiteral("Lecture 1"));
        QCOMPARE(project.createdAt(), m_clock->now());
        QCOMPARE(project.updatedAt(), m_clock->now());
        QCOMPARE(project.sourceKindRaw(), QStringLiteral("recording"));
        QCOMPARE(project.sourceFileName(), std::nullopt);
        QCOMPARE(project.sourceFileSize(), 0);
        QCOMPARE(project.storedFileName(), std::nullopt);
        QCOMPARE(project.statusRaw(), QStringLiteral("imported"));
        QCOMPARE(project.progress(), 0.0);
        QCOMPARE(project.statusMessage(), std::nullopt);
        QCOMPARE(project.errorMessage(), std::nullopt);
        QCOMPARE(project.summaryStyleRaw(), QStringLiteral("standard"));
        QCOMPARE(project.outputLanguageRaw(), QStringLiteral("chinese"));
        QCOMPARE(project.speechLanguageRaw(), QStringLiteral("en-US"));
        QCOMPARE(project.transcriptionEngineRaw(), QStringLiteral("onDevice"));
        QCOMPARE(project.summaryModel(), std::nullopt);
        QCOMPARE(project.summaryGeneratedAt(), std::nullopt);
        QCOMPARE(project.durationSeconds(), 0.0);
        QCOMPARE(project.cardSummary(), std::nullopt);
        QCOMPARE(project.isAutoTitle(), false);
        QCOMPARE(project.searchText(), QString());
        QCOMPARE(project.translationEnabled(), false);
        QCOMPARE(project.translationLanguageRaw(), QStringLiteral("zh-Hans"));
        QCOMPARE(project.categoryID(), std::nullopt);
        QCOMPARE(project.suggestedCategoryID(), std::nullopt);
        QCOMPARE(project.deletedAt(), std::nullopt);
        QCOMPARE(project.summarySkipReason(), std::nullopt);
        QCOMPARE(project.summaryInputTokens(), 0);
        QCOMPARE(project.summaryOutputTokens(), 0);
        QCOMPARE(project.summaryCostUSD(), -1.0);
        // Counting cannot give -1, so this state differs from a real count of 0. The same new
        // project is expected to report needsCountBackfill() below.
        QCOMPARE(project.termsCount(), -1);
        QCOMPARE(project.askedCount(), -1);
        for (P blob : {P::transcriptData, P::summaryData, P::recordingPartsData, P::translationData, P::chatData,
                       P::summaryDocData, P::notesDocData})
            QVERIFY(project.isAbsent(int(blob)));
        QVERIFY(project.needsCountBackfill());

        // Title, kind and clock time are all the same as for the first project, so only the
        // generated id can tell the two apart.
        const MeetingProject other(QStringLiteral("Lecture 1"), SourceKind::recording);
        QVERIFY(other.id() != project.id());
    }

    // The order matters because code reaches properties by enum value: one inserted in the middle
    // shifts the index of all that follow.
    void schemaListsThePropertiesInOrder()
    {
        const RecordSchema &schema = MeetingProject::storeSchema();
        // Index 39 below is the last of these 40; adding a property means changing both checks.
        QCOMPARE(schema.properties.size(), size_t(40));
        QCOMPARE(schema.properties[0].name, QLatin1StringView("id"));
        QCOMPARE(schema.properties[39].name, QLatin1StringView("askedCount"));
        QCOMPARE(schema.indexOf(u"summaryCostUSD"), int(P::summaryCostUSD));
        QStringList external;
        for (const PropertyInfo &info : schema.properties) {
            if (info.external)
                external << QString(info.name);
        }
        // The names are gathered in schema order, so the order is checked too. recordingPartsData
        // is a blob as well, but is not marked external.
        QCOMPARE(external, QStringList({u"transcriptData"_qs, u"summaryData"_qs, u"translationData"_qs,
                                        u"chatData"_qs, u"summaryDocData"_qs, u"notesDocData"_qs}));
    }

    // Known texts match exactly, case included: "cloud" is read as it stands, while "Cloud" falls
    // back to "onDevice".
    void unknownRawValuesReadAsFallbacks_data()
    {
        QTest::addColumn<int>("property");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("view");
        // The cast gives the cell the int type that the column declares and QFETCH asks for; the
        // enum itself would not match it.
        const auto row = [](const char *name, P property, const QString &raw, const QString &view) {
            QTest::newRow(name) << int(property) << raw << view;
        };
        row("status capitalised", P::statusRaw, u"Completed"_qs, u"imported"_qs);
        row("status empty", P::statusRaw, QString(), u"imported"_qs);
        row("status other word", P::statusRaw, u"archived"_qs, u"imported"_qs);
        row("status known", P::statusRaw, u"handedOff"_qs, u"handedOff"_qs);
        row("kind extension", P::sourceKindRaw, u"mp3"_qs, u"text"_qs);
        row("kind known", P::sourceKindRaw, u"docx"_qs, u"docx"_qs);
        row("style empty", P::summaryStyleRaw, QString(), u"standard"_qs);
        row("output unknown", P::outputLanguageRaw, u"klingon"_qs, u"chinese"_qs);
        row("speech outside the nine", P::speechLanguageRaw, u"de-DE"_qs, u"en-US"_qs);
        row("speech known", P::speechLanguageRaw, u"en-GB"_qs, u"en-GB"_qs);
        row("engine capitalised", P::transcriptionEngineRaw, u"Cloud"_qs, u"onDevice"_qs);
        row("engine cloud", P::transcriptionEngineRaw, u"cloud"_qs, u"cloud"_qs);
        row("engine unknown", P::transcriptionEngineRaw, u"whisper"_qs, u"onDevice"_qs);
    }
    void unknownRawValuesReadAsFallbacks()
    {
        QFETCH(int, property);
        QFETCH(QString, raw);
        QFETCH(QString, view);
        // The kind audio differs from the fallback text. So "mp3" reading as "text" shows a fixed
        // fallback, not the project's earlier kind.
        MeetingProject project(QString(), SourceKind::audio);
        // Unknown texts must be accepted on writing; the fallback is applied only when the typed
        // getter reads them.
        QVERIFY(project.setValue(property, raw));
        QString read;
        // The last branch stands for transcriptionEngineRaw. Rows for another property need their
        // own case, or they would be compared with the engine.
        switch (P(property)) {
        case P::statusRaw: read = project.status().toRaw(); break;
        case P::sourceKindRaw: read = project.sourceKind().toRaw(); break;
        case P::summaryStyleRaw: read = project.summaryStyle().toRaw(); break;
        case P::outputLanguageRaw: read = project.outputLanguage().toRaw(); break;
        case P::speechLanguageRaw: read = project.speechLanguage().toRaw(); break;
        default: read = project.transcriptionEngine().toRaw(); break;
        }
        QCOMPARE(read, view);
        // Reading never rewrites what is stored.
        QCOMPARE(std::get<QString>(project.value(property)), raw);
    }

    // The stored text is the raw spelling, which need not be the enumerator's name: enGB is stored
    // as "en-GB".
    void typedSettersStoreRawValues()
    {
        MeetingProject project(QString(), SourceKind::text);
        project.setSummaryStyle(SummaryStyle::minutes);
        project.setSpeechLanguage(SpeechLanguage::enGB);
        QCOMPARE(project.summaryStyleRaw(), QStringLiteral("minutes"));
        QCOMPARE(project.speechLanguageRaw(), QStringLiteral("en-GB"));
    }

    void touchChangesOnlyUpdatedAt()
    {
        MeetingProject project(QStringLiteral("x"), SourceKind::pdf);
        std::vector<StoredValue> before;
        for (int i = 0; i < MeetingProject::kPropertyCount; ++i)
            before.push_back(project.value(i));
        // Without this step the time of creation would still equal now(), and the check would pass
        // even if touch() did nothing. The clock goes from 760000000.25 to 760000001.75.
        m_clock->advance(std::chrono::milliseconds(1500));
        QSignalSpy spy(&project, &StoredRecord::changed);
        project.touch();
        QCOMPARE(project.updatedAt(), m_clock->now());
        for (int i = 0; i < MeetingProject::kPropertyCount; ++i) {
            if (i != int(P::updatedAt))
                QVERIFY2(project.value(i) == before[size_t(i)],
                         MeetingProject::storeSchema().properties[size_t(i)].name.data());
        }
        QCOMPARE(spy.count(), 1);
        // The signal's first argument is the index of the property that changed.
        QCOMPARE(spy.first().first().toInt(), int(P::updatedAt));
    }

    void accessByKey()
    {
        MeetingProject project(QStringLiteral("old"), SourceKind::text);
        QSignalSpy spy(&project, &StoredRecord::changed);
        // A write is announced even when the value does not change.
        QVERIFY(project.setValue(P::title, u"old"_qs));
        QCOMPARE(spy.count(), 1);
        QVERIFY(project.setValue(P::categoryID, QUuid::createUuid()));
        QVERIFY(project.categoryID().has_value());
        // A default StoredValue is the absent value. It clears categoryID because that property is
        // optional; the same write to the title is refused below.
        QVERIFY(project.setValue(P::categoryID, StoredValue()));
        QCOMPARE(project.categoryID(), std::nullopt);
        // Wrong types and absent values for required properties are refused, with nothing written.
        QVERIFY(!project.setValue(P::title, StoredValue()));
        // Types are not converted: 3.0 is whole, but it is a real and the property holds an
        // integer.
        QVERIFY(!project.setValue(P::termsCount, 3.0));
        QVERIFY(!project.setValue(P::createdAt, u"yesterday"_qs));
        QCOMPARE(project.title(), QStringLiteral("old"));
        // The three accepted writes are the title, setting the category and clearing it; the three
        // refused ones must not have sent a signal.
        QCOMPARE(spy.count(), 3);
    }

    // Every property reads back what was last written to it, whatever the order of the writes, over values that
    // are and are not their default and over ones that only look like it.
    void valuesReadBackAsWritten_data()
    {
        using tst_meeting_project_detail::Written;
        // Seed 0 writes each property once, in order, with the given kind of value; another seed shuffles both.
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<int>("writes");
        QTest::addColumn<int>("kind");
        QTest::addRow("in order, far from the defaults")
            << quint32(0) << MeetingProject::kPropertyCount << int(Written::other);
        QTest::addRow("in order, like the defaults")
            << quint32(0) << MeetingProject::kPropertyCount << int(Written::lookalike);
        // With 40 properties this makes 240 writes, six per property on average. The seeds are
        // fixed, so a failing sequence repeats on the next run. The last column is not used when
        // the seed is not 0.
        for (const quint32 seed : {1u, 2u, 3u, 4u})
            QTest::addRow("shuffled %u", seed) << seed << 6 * MeetingProject::kPropertyCount << 0;
    }

    // After each write all properties are read, not just the written one, so a write that disturbs
    // another property is caught at once and the message names both.
    void valuesReadBackAsWritten()
    {
        using namespace tst_meeting_project_detail;
        QFETCH(quint32, seed);
        QFETCH(int, writes);
        QFETCH(int, kind);
        const RecordSchema &schema = MeetingProject::storeSchema();
        MeetingProject project(QStringLiteral("Lecture"), SourceKind::recording);
        std::vector<StoredValue> expected;
        // The starting point is what the project holds, not the schema's defaults, because the
        // constructor has already filled in the id, title, kind and times.
        for (int property = 0; property < MeetingProject::kPropertyCount; ++property)
            expected.push_back(project.value(property));
        QRandomGenerator random(seed);
        for (int write = 0; write < writes; ++write) {
            // With seed 0 the write number is itself the index, so such rows must not ask for more
            // writes than there are properties.
            const int property = seed == 0 ? write : int(random.bounded(MeetingProject::kPropertyCount));
            const Written written = seed == 0 ? Written(kind) : Written(random.bounded(3));
            const PropertyInfo &info = schema.properties[size_t(property)];
            const std::optional<StoredValue> value = writtenValue(info, written, write);
            if (!value)
                continue;
            QVERIFY(project.setValue(property, *value));
            expected[size_t(property)] = *value;
            for (int read = 0; read < MeetingProject::kPropertyCount; ++read) {
                QVERIFY2(sameValue(project.value(read), expected[size_t(read)]),
                         qPrintable(QStringLiteral("%1 after write %2 of %3")
                                        .arg(schema.properties[size_t(read)].name)
                                        .arg(write)
                                        .arg(info.name)));
                // The three ways to look at a property, by value, in place and by absence alone,
                // have to agree with the same expected value.
                QVERIFY(sameValue(project.valueInPlace(read), expected[size_t(read)]));
                QCOMPARE(project.isAbsent(read), isAbsent(expected[size_t(read)]));
            }
        }
    }

    // Two categories with the same name and sort index are still separate records. No property has
    // a present default, so the schema cannot supply a name or an id.
    void courseCategories()
    {
        const CourseCategory first(QStringLiteral("Physics"), 3);
        const CourseCategory second(QStringLiteral("Physics"), 3);
        QVERIFY(first.id() != second.id());
        QCOMPARE(first.colorIndex(), std::nullopt);
        QCOMPARE(first.createdAt(), m_clock->now());
        QCOMPARE(first.sortIndex(), 3);
        const RecordSchema &schema = CourseCategory::storeSchema();
        QCOMPARE(schema.properties.size(), size_t(5));
        QVERIFY(schema.properties[0].unique);
        for (const PropertyInfo &info : schema.properties)
            QVERIFY(isAbsent(info.defaultValue));
    }

    void libraryFilterEquality()
    {
        const QUuid a = QUuid::createUuid();
        const QUuid b = QUuid::createUuid();
        QCOMPARE(LibraryFilter::all(), LibraryFilter::all());
        QCOMPARE(LibraryFilter::category(a), LibraryFilter::category(a));
        QVERIFY(LibraryFilter::category(a) != LibraryFilter::category(b));
        QVERIFY(LibraryFilter::category(a) != LibraryFilter::all());
        QCOMPARE(qHash(LibraryFilter::category(a)), qHash(LibraryFilter::category(a)));
        // A category filter with a null id must not hash like the filter for everything, so the
        // hash has to include which sort of filter it is.
        QVERIFY(qHash(LibraryFilter::all()) != qHash(LibraryFilter::category(QUuid())));
        QCOMPARE(LibraryFilter::category(a).categoryID(), std::optional(a));
        QVERIFY(LibraryFilter::all().isAll());
    }

private:
    // Kept so that tests can advance the very clock they installed and compare times with it.
    std::shared_ptr<ManualClock> m_clock;
};

PELKO_TEST(MeetingProjectTest)
#include "tst_meeting_project.moc"
