#pragma once
// A library in a temporary folder with one course, for the chained-notes tests. Autosave is off, so that a test
// sees exactly the saves the code under test makes.
#include "library/library_store.h"
#include "model/meeting_project.h"

#include <QSignalSpy>
#include <QTemporaryDir>

namespace pelko::test {

struct CourseLibrary {
    QTemporaryDir folder;
    std::unique_ptr<LibraryStore> store;
    QUuid course = QUuid::createUuid();

    CourseLibrary()
    {
        auto opened = LibraryStore::open(folder.filePath(QStringLiteral("Pelko.store")));
        if (opened) {
            store = std::move(*opened);
            store->setAutosaveEnabled(false);
        }
    }

    // A saved recording of the course (or of `category`), made `createdAt` seconds after the reference date.
    MeetingProject *add(const QString &title, double createdAt, const std::optional<SummaryDocument> &notes = {},
                        std::optional<QUuid> category = QUuid())
    {
        auto project = std::make_unique<MeetingProject>(title, SourceKind::recording);
        project->setCreatedAt(Date::fromReferenceSeconds(createdAt));
        project->setCategoryID(category && category->isNull() ? std::optional(course) : category);
        project->setNotesDocument(notes);
        MeetingProject *inserted = store->insert(std::move(project));
        (void)store->save();
        return inserted;
    }
};

} // namespace pelko::test
