// The detail route's page follows its recording in the library: the detail page, away to the library once the
// recording is binned (and back when it is restored before that), a note with a way home once it is gone.
#include "app/app_router.h"
#include "app/project_detail_container.h"
#include "core/app_language.h"
#include "library/library_store.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/kit/kit_looks.h"

#include <QAbstractButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko::tst_project_detail_container_detail {

// The route, the stored project and the container share this one id; the container finds the
// recording in the store by it.
const QUuid kID{u"1b9d6bcd-bbfd-4b2d-9b5d-ab8dfbbd4bed"_s};

// The callbacks given to the container capture this fixture, so it must outlive the container and
// stay in place. Tests declare the fixture first, and the container is then destroyed before it.
struct Fixture {
    AppRouter router;
    std::unique_ptr<LibraryStore> store = std::move(LibraryStore::openInMemory().value());
    // Not owned here: the project is moved into the store. Stays null for Fixture(false).
    MeetingProject *project = nullptr;
    int detailPagesMade = 0;

    Fixture(bool withProject)
    {
        // Starting on the detail route makes a later match with Route::home() proof that something
        // navigated.
        router.navigate(Route::detail(kID));
        if (withProject) {
            auto made = std::make_unique<MeetingProject>(u"Lecture"_s, SourceKind(SourceKind::recording));
            // Set before the insert, so the project is stored under the id the container asks for.
            made->setId(kID);
            project = store->insert(std::move(made));
        }
    }

    std::unique_ptr<ProjectDetailContainer> container()
    {
        return std::make_unique<ProjectDetailContainer>(router, [this] { return store.get(); }, kID,
                                                        [this](MeetingProject &) {
                                                            // Counts the calls, so a test can tell how often the
                                                            // container asked for a detail page; a bare widget
                                                            // is enough for that.
                                                            ++detailPagesMade;
                                                            return new QWidget;
                                                        });
    }
};

} // namespace pelko::tst_project_detail_container_detail

class ProjectDetailContainerTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void missingShowsTheNoteAndItsWayHome()
    {
        using namespace pelko;
        tst_project_detail_container_detail::Fixture f(false);
        auto container = f.container();
        QCOMPARE(container->content(), ProjectDetailContainer::Content::missing);
        auto *home = container->findChild<QAbstractButton *>(u"goHome"_s);
        QVERIFY(home);
        home->click();
        QCOMPARE(f.router.currentRoute(), Route::home());
    }

    void binnedLeavesForHomeAndRestoredComesBack()
    {
        using namespace pelko;
        tst_project_detail_container_detail::Fixture f(true);
        auto container = f.container();
        container->show();
        QCOMPARE(container->content(), ProjectDetailContainer::Content::detail);
        QCOMPARE(f.detailPagesMade, 1);

        // Binned and restored within one turn: the page comes back and nothing navigates.
        f.project->setDeletedAt(Date::fromReferenceSeconds(1000));
        // No event loop turn runs since the change, so the content has to switch within
        // setDeletedAt itself, while leaving for home waits for a later turn.
        QCOMPARE(container->content(), ProjectDetailContainer::Content::binned);
        QVERIFY(!container->findChild<QWidget *>(u"deletedPlaceholder"_s));
        f.project->setDeletedAt(std::nullopt);
        QCOMPARE(container->content(), ProjectDetailContainer::Content::detail);
        // Gives a queued departure its chance to run; without this the route check below would
        // pass even with one still pending.
        QCoreApplication::processEvents();
        QCOMPARE(f.router.currentRoute(), Route::detail(tst_project_detail_container_detail::kID));

        f.project->setDeletedAt(Date::fromReferenceSeconds(1000));
        // Retried because the navigation comes only once events are processed.
        QTRY_COMPARE(f.router.currentRoute(), Route::home());
    }

    void deletedForGoodShowsTheNote()
    {
        using namespace pelko;
        tst_project_detail_container_detail::Fixture f(true);
        auto container = f.container();
        // The project pointer is not used after this call.
        f.store->remove(f.project);
        QCOMPARE(container->content(), ProjectDetailContainer::Content::missing);
        QVERIFY(container->findChild<QWidget *>(u"deletedPlaceholder"_s));
    }

    void pictures_data() { pelko::kit_test::addLookAndLanguageRows(); }

    void pictures()
    {
        using namespace pelko;
        // Declared outside the inner block, so the container and fixture are gone before the look
        // ends.
        const kit_test::RowLook look;
        {
            // With no project stored, the container shows the same missing note as after a
            // removal.
            tst_project_detail_container_detail::Fixture f(false);
            auto container = f.container();
            container->resize(600, 400);
            container->setAutoFillBackground(true);
            container->show();
            test::saveWidgetPng(container.get(), u"project_detail_container-deleted-"_s + look.suffix());
        }
    }
};

PELKO_TEST(ProjectDetailContainerTest)

#include "tst_project_detail_container.moc"
