#pragma once
// What the course filing tests share: a library and the user defaults in files of a temporary folder, a manual
// clock, English as the in-app language, a fixed time zone, the fake maker's server answering the gateway (with a
// signed-in session, so that the gateway client can be made), and the shared timetable store switched to one user.
#include "ai/openai_compatible_client.h"
#include "core/app_language.h"
#include "core/clock.h"
#include "core/settings.h"
#include "library/library_store.h"
#include "model/course_category.h"
#include "model/meeting_project.h"
#include "platform/api_base_url.h"
#include "platform/in_memory_key_storage.h"
#include "platform/keychain_store.h"
#include "support/fake_server.h"
#include "support/time_zone_override.h"
#include "timetable/timetable.h"
#include "timetable/timetable_store.h"

#include <QDate>
#include <QDateTime>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>
#include <QTimeZone>

namespace pelko::test {

class CoursesFixture
{
public:
    static constexpr auto kZone = "Europe/Berlin";
    static constexpr auto kChat = "/v1/chat/completions";

    std::shared_ptr<ManualClock> clock;
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<LibraryStore> store;
    std::unique_ptr<TimeZoneOverride> zone;
    FakeServer server;

    // Once per test class: the server lives as long as the class.
    bool startServer()
    {
        if (!server.start())
            return false;
        qputenv(kAPIBaseURLVariable, server.baseUrl().toString().toUtf8());
        return true;
    }

    void setUp()
    {
        zone = std::make_unique<TimeZoneOverride>(QString::fromLatin1(kZone));
        clock = std::make_shared<ManualClock>(at(QDate(2026, 3, 2), 8, 0));
        Clock::setShared(clock);
        folder = std::make_unique<QTemporaryDir>();
        Settings::setStandard(std::make_shared<Settings>(folder->filePath(QStringLiteral("settings.json"))));
        AppLanguage::applyLive(AppLanguage::en);
        KeychainStore::setStorage(std::make_shared<InMemoryKeyStorage>());
        signIn();
        auto opened = LibraryStore::open(folder->filePath(QStringLiteral("library.sqlite")));
        QVERIFY(opened);
        store = std::move(*opened);
        server.clearRequests();
        TimetableStore::shared().load(QStringLiteral("U1"));
    }

    void tearDown()
    {
        TimetableStore::shared().load(std::nullopt);
        store.reset();
        KeychainStore::setStorage(std::make_shared<InMemoryKeyStorage>());
        AppLanguage::resetForTesting();
        Settings::setStandard(std::make_shared<Settings>());
        folder.reset();
        Clock::setShared(nullptr);
        zone.reset();
    }

    static void signIn()
    {
        QVERIFY(KeychainStore::save(QStringLiteral(R"({"user":{"id":"U1"},"session_token":"token"})"),
                                    KeychainStore::Key::accountSession));
    }
    static void signOut() { KeychainStore::remove(KeychainStore::Key::accountSession); }

    std::shared_ptr<OpenAICompatibleClient> client() const
    {
        return std::make_shared<OpenAICompatibleClient>(server.baseUrl().toString() + QStringLiteral("/v1"),
                                                        QStringLiteral("token"), QStringLiteral("pelko-summary"));
    }
    QList<RecordedRequest> chatRequests() const { return server.requests("POST", QString::fromLatin1(kChat)); }
    void answerChat(FakeResponse response) { server.route("POST", QString::fromLatin1(kChat), std::move(response)); }

    // A wall-clock moment of the fixture's time zone. 2 March 2026 is a Monday.
    static Date at(QDate day, int hour, int minute, int second = 0)
    {
        return Date::fromDateTime(QDateTime(day, QTime(hour, minute, second), QTimeZone(kZone)));
    }
    static Date monday(int hour, int minute, int second = 0) { return at(QDate(2026, 3, 2), hour, minute, second); }

    // A class on `weekday` (1 = Monday) from `start` to `end`, in minutes after midnight.
    static TimetableCourse course(const QString &title, int weekday, qint64 start, qint64 end)
    {
        TimetableCourse course;
        course.title = title;
        course.weekday = weekday;
        course.start = start;
        course.end = end;
        return course;
    }
    // Makes the timetable of the signed-in user: a spring term around March 2026.
    static void holdTimetable(const QList<TimetableCourse> &courses)
    {
        Timetable timetable;
        timetable.id = QUuid::createUuid();
        timetable.name = QStringLiteral("Spring");
        timetable.termStart = at(QDate(2026, 2, 16), 0, 0);
        timetable.termEnd = at(QDate(2026, 7, 10), 0, 0);
        timetable.courses = courses;
        TimetableStore::shared().save(timetable);
    }

    CourseCategory *addFolder(const QString &name, qint64 sortIndex = 0)
    {
        return store->insert(std::make_unique<CourseCategory>(name, sortIndex));
    }
    MeetingProject *addRecording(const QString &title, Date createdAt, double seconds = 3600.0)
    {
        MeetingProject *project = store->insert(std::make_unique<MeetingProject>(title, SourceKind::recording));
        project->setCreatedAt(createdAt);
        project->setDurationSeconds(seconds);
        return project;
    }
};

} // namespace pelko::test
