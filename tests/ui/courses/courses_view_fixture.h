/*
 * Replaces the application's shared clock, standard settings and language with ones a test
 * controls, and opens a library beside them. setUp() has to run before any helper that touches the
 * store, and tearDown() takes things down again, with the temporary folder going only after the
 * store and the settings that use it. The helpers insert objects straight into the store and
 * return them for further changes; nothing is autosaved, so a test writes with saved() when it
 * needs to.
 */
#pragma once
// What the course views' tests share: a library and the user defaults in files of a temporary folder, a manual
// clock, English as the in-app language and no toast on show.
#include "core/app_language.h"
#include "core/clock.h"
#include "core/settings.h"
#include "core/snackbar_center.h"
#include "library/library_store.h"
#include "model/course_category.h"
#include "model/meeting_project.h"

#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace pelko::test {

class CoursesViewFixture
{
public:
    std::shared_ptr<ManualClock> clock;
    // Declared before the store, so that the store is destroyed first even if tearDown() was not
    // called.
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<LibraryStore> store;

    void setUp()
    {
        clock = std::make_shared<ManualClock>();
        Clock::setShared(clock);
        folder = std::make_unique<QTemporaryDir>();
        Settings::setStandard(std::make_shared<Settings>(folder->filePath(QStringLiteral("settings.json"))));
        AppLanguage::applyLive(AppLanguage::en);
        auto opened = LibraryStore::open(folder->filePath(QStringLiteral("library.sqlite")));
        QVERIFY(opened);
        store = std::move(*opened);
        // Leaves the moment of writing to the test.
        store->setAutosaveEnabled(false);
        dismissToast();
    }

    void tearDown()
    {
        dismissToast();
        // Closes the library before its folder is removed further down.
        store.reset();
        AppLanguage::resetForTesting();
        // The old settings point at a file in the folder, so they are replaced before it goes.
        Settings::setStandard(std::make_shared<Settings>());
        folder.reset();
        Clock::setShared(nullptr);
    }

    static void dismissToast()
    {
        if (const auto &toast = SnackbarCenter::shared().current())
            SnackbarCenter::shared().dismiss(toast->id);
    }
    // A null string stands for no toast.
    static QString toastMessage()
    {
        const auto &toast = SnackbarCenter::shared().current();
        return toast ? toast->message : QString();
    }

    // The store takes ownership; the returned pointer is for use while the store lives.
    CourseCategory *addFolder(const QString &name, std::optional<qint64> colorIndex = std::nullopt,
                              qint64 sortIndex = 0)
    {
        CourseCategory *category = store->insert(std::make_unique<CourseCategory>(name, sortIndex));
        category->setColorIndex(colorIndex);
        return category;
    }
    MeetingProject *addRecording(const QString &title, std::optional<QUuid> folder = std::nullopt)
    {
        MeetingProject *project = store->insert(std::make_unique<MeetingProject>(title, SourceKind::recording));
        // Taken from the manual clock, so recordings added without advancing it share one creation
        // time.
        project->setCreatedAt(clock->now());
        project->setCategoryID(folder);
        return project;
    }
    bool saved() { return store->save().has_value(); }
};

} // namespace pelko::test
