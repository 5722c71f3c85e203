// A signed-in start on an account library of a few thousand recordings kept on the disk. The pages, the toolbar and
// the services each fetch the whole library on the way up and after every change, and the store answers a fetch it
// answered before from memory while nothing changed: every recording is there once, as the one object a lookup
// finds, with the values it was saved with; a recording moved to the bin leaves the Today page's Recent column at
// once; and a rename made once the window is up is saved.
#include "account/account_store.h"
#include "app/account_library.h"
#include "app/main_window.h"
#include "app/pelko_app.h"
#include "core/settings.h"
#include "library/library_container.h"
#include "library/library_store.h"
#include "model/meeting_project.h"
#include "support/fake_server.h"
#include "support/hang_limit.h"
#include "support/test_registry.h"
#include "platform/api_base_url.h"
#include "platform/keychain_store.h"
#include "ui/today/today_recent.h"
#include "ui/today/today_view.h"
#include "window_roads.h"

#include <QApplication>
#include <QSet>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

class LargeLibraryOpenInWindowTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<pelko::test::FakeServer> m_server;

private Q_SLOTS:
    void init()
    {
        pelko::Settings::setStandard(std::make_shared<pelko::Settings>());
        pelko::LibraryContainer::resetForTesting();
        m_server = std::make_unique<pelko::test::FakeServer>();
        QVERIFY(m_server->start());
        qputenv(pelko::kAPIBaseURLVariable, m_server->baseUrl().toString().toUtf8());
    }
    void cleanup()
    {
        pelko::KeychainStore::remove(pelko::KeychainStore::Key::accountSession);
        qunsetenv(pelko::kAPIBaseURLVariable);
        m_server.reset();
        pelko::LibraryContainer::resetForTesting();
    }

    void everyRecordingIsReadOnceWithItsValues()
    {
        using namespace pelko;
        constexpr int kRecordings = 3'000;
        // A value read only when first asked for.
        constexpr int kWithNotes = 2'900;
        const QString user = u"large-user"_s;
        test::saveAccountSession(u"tok-large"_s, user);
        QSet<QUuid> ids;
        {
            LibraryStore &library = LibraryContainer::shared().container(user);
            for (int i = 0; i < kRecordings; ++i) {
                auto project = std::make_unique<MeetingProject>(u"Lecture %1"_s.arg(i), SourceKind::recording);
                project->setStatusRaw(u"completed"_s);
                project->setCreatedAt(Date::fromReferenceSeconds(700'000'000 + i * 60.0));
                if (i == kWithNotes)
                    project->setNotesDocData(QByteArray("{\"notes\":\"Mitosis\"}"));
                ids.insert(library.insert(std::move(project))->id());
            }
            QVERIFY(library.save());
        }
        // Closed, as at the end of the last run: the start opens the file anew.
        LibraryContainer::resetForTesting();

        QUuid renamed;
        {
            PelkoApp app;
            QVERIFY(app.account().isSignedIn());
            MainWindow *window = app.openMainWindow();
            QVERIFY(QTest::qWaitForWindowExposed(window));
            TodayView *today = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((today = window->findChild<TodayView *>()) != nullptr, test::kHangLimitMs);
            // The newest recording leads the Recent column from the first one on.
            RecentColumn *recent = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((recent = today->findChild<RecentColumn *>()) && !recent->cards().isEmpty(),
                                     test::kHangLimitMs);
            MeetingProject *newest = app.library().store().project(recent->cards().first()->recordingID());
            QVERIFY(newest);
            QCOMPARE(newest->title(), u"Lecture %1"_s.arg(kRecordings - 1));

            LibraryStore &store = app.library().store();
            const QList<MeetingProject *> projects = store.fetchProjects().value_or(QList<MeetingProject *>{});
            QCOMPARE(projects.size(), kRecordings);
            QSet<QUuid> seen;
            for (MeetingProject *project : projects)
                seen.insert(project->id());
            QCOMPARE(seen, ids);
            // One object for one row: what a lookup finds is what the list holds.
            for (int at : {0, kRecordings / 2, kRecordings - 1})
                QCOMPARE(store.project(projects[at]->id()), projects[at]);
            MeetingProject *withNotes = projects[kWithNotes];
            QCOMPARE(withNotes->title(), u"Lecture %1"_s.arg(kWithNotes));
            QCOMPARE(withNotes->notesDocData(), std::optional(QByteArray("{\"notes\":\"Mitosis\"}")));
            QCOMPARE(projects[kWithNotes - 1]->notesDocData(), std::nullopt);
            QCOMPARE(projects[kRecordings - 1]->createdAt(), Date::fromReferenceSeconds(700'000'000 + (kRecordings - 1) * 60.0));

            // The newest moved to the bin: the next newest leads the column.
            projects[kRecordings - 1]->setDeletedAt(Date::now());
            QTRY_VERIFY_WITH_TIMEOUT(
                [&] {
                    RecentColumn *column = today->findChild<RecentColumn *>();
                    const QList<RecentCard *> cards = column ? column->cards() : QList<RecentCard *>{};
                    MeetingProject *first = cards.isEmpty() ? nullptr : store.project(cards.first()->recordingID());
                    return first && first->title() == u"Lecture %1"_s.arg(kRecordings - 2);
                }(),
                test::kHangLimitMs);

            // A rename once the window is up is saved, and nothing is written twice.
            renamed = projects[1234]->id();
            projects[1234]->setTitle(u"Cell division"_s);
            QTRY_VERIFY_WITH_TIMEOUT(!store.hasChanges(), test::kHangLimitMs);
            window->close();
        }
        LibraryContainer::resetForTesting();
        LibraryStore &reopened = LibraryContainer::shared().container(user);
        QCOMPARE(reopened.fetchProjects().value_or(QList<MeetingProject *>{}).size(), kRecordings);
        QVERIFY(reopened.project(renamed));
        QCOMPARE(reopened.project(renamed)->title(), u"Cell division"_s);
    }
};

PELKO_TEST(LargeLibraryOpenInWindowTest)
#include "tst_large_library_open_in_window.moc"
