// data.json's objects, the readable files at the export's root and the failure message, from records kept in a
// real (in-memory SQLite) library; every JSON object is read back by another program.
#include "core/app_language.h"
#include "export/library/export_data_file.h"
#include "export/library/export_markdown.h"
#include "export_tools.h"
#include "library/library_store.h"
#include "model/course_category.h"
#include "model/meeting_project.h"
#include "support/test_registry.h"
#include "support/time_zone_override.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTest>
#include <QTimeZone>

using namespace pelko;
using namespace Qt::StringLiterals;

// QtTest runs init() before and cleanup() after every test function and every data row, so each
// test starts with an empty library and English texts. Tests insert records through m_store and
// keep only the plain pointer they get back, which is why no record may be used after cleanup()
// has reset the store.
class LibraryExportDataTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<LibraryStore> m_store;

    // The arguments are read as UTC, so the "…Z" strings expected below hold in whatever time zone
    // the tests run.
    static Date utc(int year, int month, int day, int hour, int minute)
    {
        return Date::fromDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone::utc()));
    }

    // A failed encoding becomes an empty array, so it shows up as a failed comparison in the
    // calling test instead of ending the run on a missing value.
    static QByteArray encoded(const JsonObject &object)
    {
        return exportEncoded(object).value_or(QByteArray());
    }

    // The keys of the object's first level, in written order.
    static QStringList topKeys(const QByteArray &json)
    {
        QStringList keys;
        // The pattern leans on the written layout: two spaces of indent and a space before the
        // colon. A nested key such as "createdAt" inside a chat is indented by four or more, so
        // its quote does not follow the first two spaces and it is left out. MultilineOption lets
        // ^ match at each line start.
        static const QRegularExpression member(u"^  \"(\\w+)\" : "_s, QRegularExpression::MultilineOption);
        for (auto it = member.globalMatch(QString::fromUtf8(json)); it.hasNext();)
            keys.append(it.next().captured(1));
        return keys;
    }

    // A failing QVERIFY2 returns from this helper only. The test is marked as failed, but the
    // caller runs on to its next line.
    static void verifyReadsBack(const QByteArray &json)
    {
        QVERIFY2(test::readsBackAsJson(json), json.constData());
    }

    // Sets just what the event tests share. End date, day, course, place, notes and the undated
    // flag keep their defaults until a test fills them in.
    static ManualEvent event(const QString &title, Date date, bool hasTime, bool remind = false)
    {
        ManualEvent e;
        e.id = QUuid::createUuid();
        e.title = title;
        e.date = date;
        e.hasTime = hasTime;
        e.remind = remind;
        return e;
    }

private Q_SLOTS:
    void init()
    {
        // Expected texts are English literals, so the language is set before a test builds any of
        // them.
        AppLanguage::applyLive(AppLanguage::en);
        m_store = std::move(LibraryStore::openInMemory().value());
    }
    void cleanup()
    {
        m_store.reset();
        // timetableFile() ends with Chinese applied; the reset here keeps that from reaching the
        // next test.
        AppLanguage::resetForTesting();
    }

    // Fills the optional members too, so the key list below is the complete one: 24 keys in
    // alphabetical order. A new member in the JSON must be added to that list, at its sorted
    // place.
    void fullRecording()
    {
        MeetingProject *p = m_store->insert(std::make_unique<MeetingProject>(u"Heat"_s, SourceKind(SourceKind::audio)));
        p->setCreatedAt(utc(2026, 11, 5, 8, 7));
        p->setDeletedAt(utc(2026, 11, 6, 8, 7));
        p->setDurationSeconds(93.5);
        p->setCategoryID(QUuid::createUuid());
        p->setSourceFileName(u"a/b.m4a"_s);
        p->setCardSummary(u"card"_s);
        TranscriptSegment line;
        line.id = 1;
        line.text = u"hi"_s;
        p->setTranscript({line});
        TranslationSegment translated;
        translated.segmentID = 1;
        // One minute later than the other dates on purpose. The 08:07 text is then expected
        // exactly three times, for the recording, the conversation and its turn, and the
        // translation can be checked separately as 08:08.
        translated.createdAt = utc(2026, 11, 5, 8, 8);
        p->setTranslations({translated});
        // A default summary is enough, because the test looks at whether the "summary" key is
        // there and not at its contents.
        p->setSummary(MeetingSummary());
        SummaryDocument document;
        document.blocks = SummaryDocument::paragraphBlocks(u"x"_s, DocBlock::Kind::text);
        p->setSummaryDocument(document);
        p->setNotesDocument(document);
        ChatTurn turn;
        turn.content = u"q"_s;
        turn.createdAt = utc(2026, 11, 5, 8, 7);
        ChatConversation conversation;
        conversation.createdAt = utc(2026, 11, 5, 8, 7);
        conversation.turns = {turn};
        p->setConversations({conversation});

        // The folder and the course name are handed in beside the project, and both appear as
        // members of the JSON object.
        ExportRecording recording(*p, u"Trash/2026-11-05 08.07 Heat"_s, u"Physics"_s);
        recording.audioFiles = {u"audio.caf"_s};
        const QByteArray json = encoded(recording.toJson());
        QCOMPARE(topKeys(json),
                 QStringList({u"audioFiles"_s, u"cardSummary"_s, u"categoryID"_s, u"categoryName"_s, u"chats"_s,
                              u"createdAt"_s, u"deletedAt"_s, u"durationSeconds"_s, u"editedSummary"_s, u"folder"_s,
                              u"id"_s, u"kind"_s, u"notes"_s, u"outputLanguage"_s, u"sourceFileName"_s,
                              u"speechLanguage"_s, u"status"_s, u"summary"_s, u"summaryStyle"_s, u"title"_s,
                              u"transcript"_s, u"translationLanguage"_s, u"translations"_s, u"updatedAt"_s}));
        const QString text = QString::fromUtf8(json);
        // Fixes the layout other code here relies on: two-space indent, " : " between key and
        // value, one array element per line. topKeys() finds nothing if this changes.
        QVERIFY(text.startsWith(u"{\n  \"audioFiles\" : [\n    \"audio.caf\"\n  ],\n"_s));
        QVERIFY(text.contains(u"  \"durationSeconds\" : 93.5,\n"_s));
        QVERIFY(text.contains(u"\"folder\" : \"Trash/2026-11-05 08.07 Heat\""_s));
        // The slash must come out plain, not as the equally valid JSON escape "\/".
        QVERIFY(text.contains(u"\"sourceFileName\" : \"a/b.m4a\""_s));
        // QUuid::toString() gives lower-case digits, while the export writes them in upper case,
        // hence toUpper().
        QVERIFY(text.contains(u"\"id\" : \""_s + p->id().toString(QUuid::WithoutBraces).toUpper() + u'"'));
        // Nested dates, in chats, turns and translations, are internet dates too; no stored numbers remain.
        QCOMPARE(text.count(u"\"createdAt\" : \"2026-11-05T08:07:00Z\""_s), 3);
        QVERIFY(text.contains(u"\"createdAt\" : \"2026-11-05T08:08:00Z\""_s));
        QVERIFY(text.contains(u"\"deletedAt\" : \"2026-11-06T08:07:00Z\""_s));
        verifyReadsBack(json);

        // The stored forms keep their seconds since 2001.
        const QByteArray storedSeconds = QByteArray::number(utc(2026, 11, 5, 8, 7).timeIntervalSinceReferenceDate(), 'f', 0);
        QVERIFY(p->chatData()->contains(QByteArray(QByteArray("\"createdAt\":") + storedSeconds)));
    }

    void optionalMembers_data()
    {
        QTest::addColumn<bool>("hasCategory");
        QTest::addColumn<std::optional<QString>>("categoryName");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        // A name is passed although the recording has no course: neither key may appear, so the
        // name counts only together with an ID.
        QTest::newRow("no course") << false << std::optional<QString>(u"ignored"_s) << QStringList()
                                   << QStringList{u"categoryID"_s, u"categoryName"_s};
        // The reverse case: the recording still carries an ID but no name is known for it. The ID
        // is kept and only the name is left out.
        QTest::newRow("deleted folder") << true << std::optional<QString>() << QStringList{u"categoryID"_s}
                                        << QStringList{u"categoryName"_s};
    }
    void optionalMembers()
    {
        QFETCH(bool, hasCategory);
        QFETCH(std::optional<QString>, categoryName);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        MeetingProject *p = m_store->insert(std::make_unique<MeetingProject>(QString(), SourceKind(SourceKind::text)));
        if (hasCategory)
            p->setCategoryID(QUuid::createUuid());
        const QByteArray json = encoded(ExportRecording(*p, u"Recordings/x"_s, categoryName).toJson());
        const QStringList keys = topKeys(json);
        for (const QString &key : present)
            QVERIFY2(keys.contains(key), qPrintable(key));
        for (const QString &key : absent)
            QVERIFY2(!keys.contains(key), qPrintable(key));
        // A recording with nothing set leaves these five keys out altogether, in both rows, rather
        // than writing null.
        for (const QString &key : {u"deletedAt"_s, u"summary"_s, u"editedSummary"_s, u"notes"_s, u"cardSummary"_s})
            QVERIFY2(!keys.contains(key), qPrintable(key));
        // Empty arrays are present, not absent.
        QVERIFY(json.contains("\"audioFiles\" : [],") || json.contains("\"audioFiles\" : [\n  ],"));
        QVERIFY(keys.contains(u"chats"_s) && keys.contains(u"transcript"_s));
        verifyReadsBack(json);
    }

    // Encodes the same root twice: first without a timetable or a category colour, to see that
    // their keys are missing, then with both set.
    void root()
    {
        auto *folder = m_store->insert(std::make_unique<CourseCategory>(u"Physics"_s, 2));
        folder->setCreatedAt(utc(2026, 1, 2, 3, 4));
        ExportRoot root;
        root.exportedAt = utc(2026, 11, 5, 8, 7);
        root.app = ExportRoot::appText();
        root.categories = {ExportCategory::from(*folder)};
        // Both lists are filled in reverse order, b|y before a|x and z before m, so the checks
        // below prove that they are written sorted.
        root.events.done = {u"b|y"_s, u"a|x"_s};
        root.events.hidden = {u"z"_s, u"m"_s};
        ManualEvent manual = event(u"Exam"_s, utc(2026, 12, 1, 9, 0), true);
        manual.endDate = utc(2026, 12, 1, 10, 0);
        root.events.manual = {manual};
        // The two empty values are the date and the deadline, whose keys must then be missing from
        // the whole text.
        root.events.fromRecordings = {ExportAIEvent{u"Read"_s, std::nullopt, std::nullopt, true, QUuid::createUuid(),
                                                    u"Untitled"_s}};
        QByteArray json = encoded(root.toJson());
        QCOMPARE(topKeys(json), QStringList({u"app"_s, u"categories"_s, u"events"_s, u"exportedAt"_s, u"format"_s,
                                             u"platform"_s, u"version"_s}));
        const QString text = QString::fromUtf8(json);
        // The app text has to end in a number in parentheses, in the form "name (12)"; the number
        // itself is left open so that a new build does not break the test.
        QVERIFY(QRegularExpression(u"\"app\" : \"[^\"]+ \\(\\d+\\)\""_s).match(text).hasMatch());
        QVERIFY(text.contains(u"\"done\" : [\n      \"a|x\",\n      \"b|y\"\n    ]"_s));
        QVERIFY(text.contains(u"\"hidden\" : [\n      \"m\",\n      \"z\"\n    ]"_s));
        QVERIFY(!text.contains(u"colorIndex"_s));
        QVERIFY(text.contains(u"\"date\" : \"2026-12-01T09:00:00Z\""_s));
        QVERIFY(text.contains(u"\"endDate\" : \"2026-12-01T10:00:00Z\""_s));
        QVERIFY(text.contains(u"\"exportedAt\" : \"2026-11-05T08:07:00Z\""_s));
        QVERIFY(text.contains(u"\"format\" : \"pelko-export\""_s) && text.contains(u"\"platform\" : \"mac-web\""_s));
        // An action item without dates has only its four members.
        QVERIFY(!text.contains(u"dueDate"_s) && !text.contains(u"deadline"_s));
        verifyReadsBack(json);

        folder->setColorIndex(3);
        // The category is converted again after the colour was set, so that the new value reaches
        // the root.
        root.categories = {ExportCategory::from(*folder)};
        Timetable timetable;
        timetable.id = QUuid::createUuid();
        timetable.termStart = utc(2026, 9, 1, 0, 0);
        root.timetable = timetable;
        json = encoded(root.toJson());
        QVERIFY(json.contains("\"colorIndex\" : 3,"));
        QVERIFY(json.contains("\"termStart\" : \"2026-09-01T00:00:00Z\""));
        QVERIFY(topKeys(json).contains(u"timetable"_s));
        verifyReadsBack(json);
    }

    void eventsFile()
    {
        // Event dates are turned into local text, so the zone is fixed for the whole test.
        const test::TimeZoneOverride zone(u"UTC"_s);
        // With no input both headings stay, each followed by "(None)".
        QCOMPARE(eventsMarkdown({}, {}, {}),
                 u"# Events\n\n## Events I added\n\n(None)\n\n## From recordings\n\n(None)\n"_s);

        const QUuid course = QUuid::createUuid();
        ManualEvent flagged = event(u"Flagged"_s, utc(2026, 3, 2, 12, 0), false, true);
        flagged.day = u"2026-03-02"_s;
        ManualEvent plain = event(u"Plain"_s, utc(2026, 3, 2, 12, 0), false);
        plain.day = u"2026-03-02"_s;
        plain.categoryID = course;
        plain.location = u"Hall"_s;
        // The outer spaces are trimmed and the text is split at the line break. Each piece becomes
        // a line of its own with two spaces in front, which keeps it inside the Markdown list item
        // of its event.
        plain.notes = u" line one\nline two "_s;
        ManualEvent undated = event(u"Someday"_s, utc(2026, 3, 2, 8, 0), false);
        undated.undated = true;
        ManualEvent stranger = event(u"Stranger"_s, utc(2026, 3, 3, 8, 0), true);
        // This course ID is missing from the names passed in, so the Stranger line ends after its
        // date, with one " · " instead of two.
        stranger.categoryID = QUuid::createUuid();
        const QUuid rec = QUuid::createUuid();
        const QList<ExportAIEvent> ai{
            {u"None"_s, std::nullopt, std::nullopt, true, rec, u"T"_s},
            {u"Dated"_s, u"2026-03-01"_s, u"Friday"_s, true, rec, u"T"_s},
            {u"Empty"_s, u""_s, std::nullopt, true, rec, u"T"_s},
            {u"Deadline only"_s, std::nullopt, u"soon"_s, true, rec, u"T"_s},
        };
        // The input order differs from the expected one: Flagged, Stranger, Plain, Someday go in;
        // Plain, Someday, Flagged, Stranger come out.
        const QStringList lines =
            eventsMarkdown({flagged, stranger, plain, undated}, ai, {{course, u"Physics"_s}}).split(u'\n');
        const QStringList manualLines = lines.mid(4, 5);
        QVERIFY2(manualLines.at(0).startsWith(u"- **Plain** · "_s) && manualLines.at(0).endsWith(u" · Hall · Physics"_s),
                 qPrintable(manualLines.at(0)));
        QCOMPARE(manualLines.at(1), u"  line one"_s);
        QCOMPARE(lines.at(6), u"  line two"_s);
        QCOMPARE(lines.at(7), u"- **Someday** · No date"_s);
        QVERIFY(lines.at(8).startsWith(u"- **Flagged** · "_s));
        QVERIFY(lines.at(9).startsWith(u"- **Stranger** · "_s) && lines.at(9).count(u" · "_s) == 1);
        // The present but empty date sorts before 2026-03-01 and still gets its separator, hence
        // the two spaces in "·  ·". Items without a date follow in input order. Dated shows its
        // date and not "Friday"; the deadline text appears only when there is no date.
        QCOMPARE(lines.mid(13, 4), QStringList({u"- **Empty** ·  · T"_s, u"- **Dated** · 2026-03-01 · T"_s,
                                               u"- **None** · T"_s, u"- **Deadline only** · soon · T"_s}));
    }

    void timetableFile()
    {
        Timetable timetable;
        timetable.termStart = utc(2026, 9, 1, 12, 0);
        timetable.termEnd = utc(2027, 1, 15, 12, 0);
        TimetableCourse sunday;
        sunday.title = u"Sun"_s;
        sunday.weekday = 7;
        // Course times are minutes since midnight: 600 is 10:00 and 660 is 11:00.
        sunday.start = 600;
        sunday.end = 660;
        TimetableCourse late;
        late.title = u"Late"_s;
        late.weekday = 6;
        late.start = 13 * 60 + 5;
        late.end = 14 * 60 + 40;
        // Copies the weekday from late, so both fall under Saturday, while 480 and 580 become
        // 08:00 and 09:40.
        TimetableCourse early = late;
        early.title = u"Early"_s;
        early.start = 480;
        early.end = 580;
        early.location = u"Room 1"_s;
        early.teacher = u"Dr. K"_s;
        early.weeks = QList<qint64>{1, 2, 3};
        // Keeps sunday's end of 660, so with a start of 700 the line reads 11:40 – 11:00: both
        // times are printed as stored. The empty week list must not add a "Weeks" part.
        TimetableCourse noWeeks = sunday;
        noWeeks.title = u"Empty weeks"_s;
        noWeeks.start = 700;
        noWeeks.weeks = QList<qint64>{};
        // Given with Sunday first and Late before Early. The output groups by weekday and orders
        // each day by start time.
        timetable.courses = {sunday, late, early, noWeeks};
        const QStringList lines = timetableMarkdown(timetable).split(u'\n');
        QCOMPARE(lines.at(0), u"# Timetable"_s);
        // Only the italics and the dash of the term line are checked, so this test needs no fixed
        // time zone.
        QVERIFY(lines.at(2).startsWith(u"*"_s) && lines.at(2).contains(u" – "_s) && lines.at(2).endsWith(u"*"_s));
        QCOMPARE(lines.mid(4), QStringList({u"## Saturday"_s, QString(),
                                            u"- 08:00 – 09:40 **Early** · Room 1 · Dr. K · Weeks 1,2,3"_s,
                                            u"- 13:05 – 14:40 **Late**"_s, QString(), u"## Sunday"_s, QString(),
                                            u"- 10:00 – 11:00 **Sun**"_s, u"- 11:40 – 11:00 **Empty weeks**"_s,
                                            QString()}));
        AppLanguage::applyLive(AppLanguage::zhHans);
        // A timetable with its own name uses it as the heading in place of the translated word for
        // timetable.
        timetable.name = u"My term"_s;
        const QString chinese = timetableMarkdown(timetable);
        QVERIFY(chinese.startsWith(u"# My term\n"_s));
        QVERIFY(chinese.contains(u"## 星期六\n"_s) && chinese.contains(u" · 第 1,2,3 周"_s));
    }

    void readmeAndFailure()
    {
        QVERIFY(exportReadme(12345).contains(u"(12345 recordings)"_s));
        QVERIFY(exportReadme(1).contains(u"wasn’t uploaded"_s));
        // Nothing reads data.json back in: the file says what it is for without promising an import.
        QVERIFY(exportReadme(1).contains(u"data.json: the complete data in JSON, for other programs or your own scripts "
                                         u"to read; Pelko doesn’t import it back."_s));
        AppLanguage::applyLive(AppLanguage::zhHans);
        QVERIFY(exportReadme(7).contains(u"（7 条录音）"_s));
        // No sentence of the Chinese text may end in the word for "import", in line with the
        // English wording checked above.
        QVERIFY(!exportReadme(7).contains(u"导入。"_s));
        const QString storage = u"导出失败：设备存储空间不够，清理一些空间后再试"_s;
        // A full disk and a used-up quota give the same message, whether the code comes from the
        // generic or the system category.
        QCOMPARE(exportFailureText(std::error_code(ENOSPC, std::generic_category())), storage);
        QCOMPARE(exportFailureText(std::error_code(EDQUOT, std::system_category())), storage);
        const std::error_code denied(EACCES, std::generic_category());
        // Other errors keep the system's own message after the translated prefix.
        QCOMPARE(exportFailureText(denied), u"导出失败："_s + QString::fromStdString(denied.message()));
        AppLanguage::applyLive(AppLanguage::en);
        QCOMPARE(exportFailureText(std::error_code(ENOSPC, std::generic_category())),
                 u"Export failed: not enough storage on this device. Free up some space and try again"_s);
    }
};

// The class has Q_OBJECT inside a .cpp file, so its moc output has to be included below, after the
// complete class.
PELKO_TEST(LibraryExportDataTest)
#include "tst_library_export_data.moc"
