// The library scan: suggestions for recordings that the moments of filing did not cover. It only proposes: it
// never sets a recording's folder, makes a folder or renames anything.
#include "courses/course_auto_file.h"

#include "core/settings.h"
#include "core/stored_json.h"
#include "library/library_store.h"
#include "model/course_category.h"
#include "model/meeting_project.h"
#include "timetable/timetable_store.h"

#include <QSet>
#include <QStringList>
#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace pelko {

namespace course_auto_file_scan_detail {

// The home library scans on every change of its list, and the scanned list holds every recording it has: turning
// that list into a set each time cost more than the rest of the scan. The set is kept with the list it was made
// from and made again whenever the stored list is another one (every write stores a new one).
struct ScannedSet {
    QStringList list;
    QSet<QUuid> ids;
};

const QSet<QUuid> &scannedIDs(const QStringList &stored)
{
    static ScannedSet kept;
    if (stored.constData() != kept.list.constData() || stored.size() != kept.list.size()) {
        kept.ids.clear();
        kept.ids.reserve(stored.size());
        for (const QString &text : stored) {
            if (const std::optional<QUuid> id = parseUuid(text))
                kept.ids.insert(*id);
        }
        kept.list = stored;
    }
    return kept.ids;
}

} // namespace course_auto_file_scan_detail

QString CourseAutoFile::scannedKey()
{
    return u"autoFile.scanned"_s;
}

void CourseAutoFile::scanLibrary(const QList<MeetingProject *> &recordings, LibraryStore &context)
{
    namespace detail = course_auto_file_scan_detail;
    Settings &settings = Settings::standard();
    const QStringList stored = settings.stringListValue(scannedKey()).value_or(QStringList());
    const QSet<QUuid> &scanned = detail::scannedIDs(stored);
    QSet<QUuid> added;
    const QList<CourseCategory *> folders = foldersInOrder(context);
    const std::optional<Timetable> &timetable = TimetableStore::shared().timetable();
    const bool matching = isEnabled() && timetable;
    bool changed = false;

    // Both steps look at one recording only, so each recording goes through both before the next.
    for (MeetingProject *recording : recordings) {
        if (recording->deletedAt())
            continue;
        const QUuid id = recording->id();
        std::optional<QUuid> folder = recording->categoryID();

        // A recording taken out of the folder filing put it into gets that folder (or, when it is gone, the course
        // it was made for) suggested again, once.
        SuggestState state = suggestState(id);
        if (state.filedInto && state.filedInto != folder) {
            const QUuid left = *std::exchange(state.filedInto, std::nullopt);
            // Moved by the user to another folder: that ends the memory, and nothing is suggested.
            if (!folder && !state.dismissed && !state.reshown && !recording->suggestedCategoryID()
                && !suggestedCourse(id)) {
                state.reshown = true;
                const bool exists = std::any_of(folders.cbegin(), folders.cend(),
                                                [&](const CourseCategory *each) { return each->id() == left; });
                if (exists) {
                    recording->setSuggestedCategoryID(left);
                    changed = true;
                } else if (state.course) {
                    setSuggestedCourse(*state.course, id);
                }
            }
            setSuggestState(state, id);
        }

        // Each recording with a length is matched with the timetable once, whatever comes of it. An import still
        // being read has no length yet and is looked at again by a later scan.
        if (!matching || folder || scanned.contains(id) || added.contains(id) || !(recording->durationSeconds() > 0))
            continue;
        added.insert(id);
        if (recording->suggestedCategoryID() || suggestedCourse(id) || record(id) || state.dismissed)
            continue;
        const Date start = recording->createdAt();
        const std::optional<TimetableCourse> course =
            courseDuring(start, start.addingTimeInterval(recording->durationSeconds()), *timetable);
        if (!course)
            continue;
        if (const CourseCategory *match = matchingFolder(*course, folders)) {
            recording->setSuggestedCategoryID(match->id());
            changed = true;
        } else if (const QString name = suggestedCourseName(course->title); !name.isEmpty()) {
            setSuggestedCourse(name, id);
        }
    }

    if (!added.isEmpty()) {
        QStringList written = stored;
        for (const QUuid &id : std::as_const(added))
            written.append(uuidText(id));
        settings.setStringList(scannedKey(), written);
    }
    if (changed)
        (void)context.save();
}

} // namespace pelko
