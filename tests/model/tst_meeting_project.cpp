#include "core/clock.h"
#include "model/course_category.h"
#include "model/library_filter.h"
#include "model/meeting_project.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace pelko;
using P = MeetingProject::Property;

class MeetingProjectTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        m_clock = std::make_shared<ManualClock>(Date::fromReferenceSeconds(760000000.25));
        Clock::setShared(m_clock);
    }
    void cleanup() { Clock::setShared(nullptr); }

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
        QCOMPARE(project.termsCount(), -1);
        QCOMPARE(project.askedCount(), -1);
        for (P blob : {P::transcriptData, P::summaryData, P::recordingPartsData, P::translationData, P::chatData,
                       P::summaryDocData, P::notesDocData})
            QVERIFY(project.isAbsent(int(blob)));
        QVERIFY(project.needsCountBackfill());

        const MeetingProject other(QStringLiteral("Lecture 1"), SourceKind::recording);
        QVERIFY(other.id() != project.id());
    }

    void schemaListsThePropertiesInOrder()
    {
        const RecordSchema &schema = MeetingProject::storeSchema();
        QCOMPARE(schema.properties.size(), size_t(40));
        QCOMPARE(schema.properties[0].name, QLatin1StringView("id"));
        QCOMPARE(schema.properties[39].name, QLatin1StringView("askedCount"));
        QCOMPARE(schema.indexOf(u"summaryCostUSD"), int(P::summaryCostUSD));
        QStringList external;
        for (const PropertyInfo &info : schema.properties) {
            if (info.external)
                external << QString(info.name);
        }
        QCOMPARE(external, QStringList({u"transcriptData"_qs, u"summaryData"_qs, u"translationData"_qs,
                                        u"chatData"_qs, u"summaryDocData"_qs, u"notesDocData"_qs}));
    }

    void unknownRawValuesReadAsFallbacks_data()
    {
        QTest::addColumn<int>("property");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("view");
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
        MeetingProject project(QString(), SourceKind::audio);
        QVERIFY(project.setValue(property, raw));
        QString read;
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
        QVERIFY(project.setValue(P::categoryID, StoredValue()));
        QCOMPARE(project.categoryID(), std::nullopt);
        // Wrong types and absent values for required properties are refused, with nothing written.
        QVERIFY(!project.setValue(P::title, StoredValue()));
        QVERIFY(!project.setValue(P::termsCount, 3.0));
        QVERIFY(!project.setValue(P::createdAt, u"yesterday"_qs));
        QCOMPARE(project.title(), QStringLiteral("old"));
        QCOMPARE(spy.count(), 3);
    }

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
        QVERIFY(qHash(LibraryFilter::all()) != qHash(LibraryFilter::category(QUuid())));
        QCOMPARE(LibraryFilter::category(a).categoryID(), std::optional(a));
        QVERIFY(LibraryFilter::all().isAll());
    }

private:
    std::shared_ptr<ManualClock> m_clock;
};

PELKO_TEST(MeetingProjectTest)
#include "tst_meeting_project.moc"
