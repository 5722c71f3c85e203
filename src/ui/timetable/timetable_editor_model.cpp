/*
 * Loads a timetable into editable state and writes it back on request. group() runs once, in the
 * constructor, and fills the class list along with maps of slots, origins and weeks texts that
 * share the class id as key; the setters then change this state and emit changed(). save() checks
 * names and times, expands the classes through classRows(), sorts and colours the rows, and
 * replaces the stored timetable. Map entries can outlive their class, so lookups should start from
 * the class list.
 */
#include "ui/timetable/timetable_editor_model.h"

#include "core/bilingual_text.h"
#include "core/snackbar_center.h"
#include "timetable/course_keys.h"
#include "timetable/timetable_store.h"
#include "ui/timetable/timetable_category_offer.h"

#include <QHash>
#include <algorithm>

namespace pelko {

using namespace Qt::Literals::StringLiterals;

namespace timetable_editor_model_detail {

// The title by which courses of one class are recognised: trimmed and lower-cased.
QString classTitleKey(const QString &title)
{
    return title.trimmed().toLower();
}

// Titles are compared loosely, everything else exactly: " Maths" and "maths" match, while places
// "Room 1" and "room 1" keep two courses apart. Weekday and hours are left out, because they are
// what group() gathers.
bool sameClass(const TimetableCourse &a, const TimetableCourse &b)
{
    return classTitleKey(a.title) == classTitleKey(b.title) && a.location == b.location && a.teacher == b.teacher
        && a.weeks == b.weeks && a.color == b.color && a.alert == b.alert;
}

// Every call creates a new slot id, so two slots made from the same arguments do not compare
// equal.
TimetableEditorModel::TimeSlot slotOn(int weekday, qint64 start, qint64 end)
{
    TimetableEditorModel::TimeSlot slot;
    slot.days = {weekday};
    slot.start = start;
    slot.end = end;
    return slot;
}

} // namespace timetable_editor_model_detail

TimetableEditorModel::TimetableEditorModel(const Timetable &original, bool usedAI, bool isNew,
                                           std::optional<QUuid> focus, Services services, QObject *parent)
    : QObject(parent)
    , m_original(original)
    , m_usedAI(usedAI)
    , m_isNew(isNew)
    , m_focus(focus)
    , m_services(std::move(services))
{
    // Needs the members above: it reads m_original and turns m_focus from a course id into a class
    // id.
    group();
}

TimetableEditorModel::~TimetableEditorModel() = default;

// Groups a throwaway model, so the count follows the same rules as the editor. Three courses that
// differ only in weekday count as one.
int TimetableEditorModel::classCount(const Timetable &timetable)
{
    const TimetableEditorModel grouped(timetable, false, false, std::nullopt);
    return int(grouped.t().courses.size());
}

void TimetableEditorModel::group()
{
    namespace detail = timetable_editor_model_detail;
    QList<TimetableCourse> classes;
    QHash<QUuid, QUuid> classOfCourse;
    for (const TimetableCourse &course : std::as_const(m_original.courses)) {
        const QString key = meetingKey(course.weekday, course.start, course.end);
        // A class that already has this exact meeting is passed over. A repeated course therefore
        // becomes a class of its own instead of disappearing, and its row is still there after a
        // save.
        auto found = std::find_if(classes.cbegin(), classes.cend(), [&](const TimetableCourse &candidate) {
            return detail::sameClass(candidate, course) && !m_members.value(candidate.id).contains(key);
        });
        if (found == classes.cend()) {
            classes.append(course);
            m_slots.insert(course.id, {detail::slotOn(course.weekday, course.start, course.end)});
            m_members[course.id].insert(key, course.id);
            classOfCourse.insert(course.id, course.id);
            continue;
        }
        const QUuid classID = found->id;
        QList<TimeSlot> &slots = m_slots[classID];
        // Equal hours on another day extend a slot; other hours start a new one. Monday and
        // Wednesday 480 to 570 plus Friday 600 to 690 give two slots, with days {1, 3} and {5}.
        auto shared = std::find_if(slots.begin(), slots.end(), [&](const TimeSlot &slot) {
            return slot.start == course.start && slot.end == course.end && !slot.days.contains(course.weekday);
        });
        if (shared != slots.end())
            shared->days.insert(course.weekday);
        else
            slots.append(detail::slotOn(course.weekday, course.start, course.end));
        m_members[classID].insert(key, course.id);
        classOfCourse.insert(course.id, classID);
    }
    m_t = m_original;
    m_t.courses = classes;
    for (const TimetableCourse &course : std::as_const(classes))
        m_weeksText.insert(course.id, formatWeekList(course.weeks));
    // A focus id that matches no course is dropped, and then no class starts opened.
    m_focus = m_focus && classOfCourse.contains(*m_focus) ? std::optional(classOfCourse.value(*m_focus))
                                                          : std::nullopt;
    m_expanded = m_focus;
}

TimetableStore &TimetableEditorModel::store() const
{
    return m_services.store ? *m_services.store : TimetableStore::shared();
}

TimetableCategoryOffer &TimetableEditorModel::offer() const
{
    return m_services.offer ? *m_services.offer : TimetableCategoryOffer::shared();
}

SnackbarCenter &TimetableEditorModel::snackbar() const
{
    return m_services.snackbar ? *m_services.snackbar : SnackbarCenter::shared();
}

// The pointer leads into m_t.courses and holds only until that list is next changed.
const TimetableCourse *TimetableEditorModel::classWithID(const QUuid &id) const
{
    const int index = indexOfClass(id);
    return index < 0 ? nullptr : &m_t.courses[index];
}

int TimetableEditorModel::indexOfClass(const QUuid &id) const
{
    for (int i = 0; i < m_t.courses.size(); ++i) {
        if (m_t.courses[i].id == id)
            return i;
    }
    return -1;
}

// Returns before the signal when the value is equal, as the setters for dates, classes and kept
// ids also do, so writing back the current value emits nothing.
void TimetableEditorModel::setName(const QString &name)
{
    if (m_t.name == name)
        return;
    m_t.name = name;
    Q_EMIT changed();
}

void TimetableEditorModel::setTermStart(Date day)
{
    if (m_t.termStart == day)
        return;
    m_t.termStart = day;
    Q_EMIT changed();
}

void TimetableEditorModel::setTermEnd(Date day)
{
    if (m_t.termEnd == day)
        return;
    m_t.termEnd = day;
    Q_EMIT changed();
}

void TimetableEditorModel::setClass(const TimetableCourse &course)
{
    const int index = indexOfClass(course.id);
    if (index < 0 || m_t.courses[index] == course)
        return;
    m_t.courses[index] = course;
    Q_EMIT changed();
}

void TimetableEditorModel::setClasses(const QList<TimetableCourse> &classes)
{
    if (m_t.courses == classes)
        return;
    m_t.courses = classes;
    Q_EMIT changed();
}

void TimetableEditorModel::setWeeksText(const QUuid &classID, const QString &text)
{
    // The contains() test matters for a class without an entry: value() would return an empty
    // string, and a first empty text would look already stored.
    if (m_weeksText.contains(classID) && m_weeksText.value(classID) == text)
        return;
    m_weeksText.insert(classID, text);
    Q_EMIT changed();
}

void TimetableEditorModel::setExpanded(std::optional<QUuid> classID)
{
    if (m_expanded == classID)
        return;
    m_expanded = classID;
    Q_EMIT expandedChanged();
    Q_EMIT changed();
}

// Emits even when the times are the same as before, unlike writeSlot().
void TimetableEditorModel::setSlots(const QUuid &classID, const std::optional<QList<TimeSlot>> &slots)
{
    if (slots)
        m_slots.insert(classID, *slots);
    else
        m_slots.remove(classID);
    Q_EMIT changed();
}

void TimetableEditorModel::setMembers(const QUuid &classID, const std::optional<QHash<QString, QUuid>> &members)
{
    if (members)
        m_members.insert(classID, *members);
    else
        m_members.remove(classID);
    Q_EMIT changed();
}

void TimetableEditorModel::setKeptBoth(const QSet<QUuid> &ids)
{
    if (m_keptBoth == ids)
        return;
    m_keptBoth = ids;
    Q_EMIT changed();
}

// An entry with an empty list is returned as empty; only a missing entry falls back to the
// course's own time. That fallback slot has a new id on each call, so its id cannot be used to
// find it again.
QList<TimetableEditorModel::TimeSlot> TimetableEditorModel::slotsOf(const TimetableCourse &course) const
{
    const auto entry = m_slots.constFind(course.id);
    if (entry != m_slots.cend())
        return *entry;
    return {timetable_editor_model_detail::slotOn(course.weekday, course.start, course.end)};
}

// Equal start and end count as invalid too, and a slot is checked even when it has no days.
bool TimetableEditorModel::hasInvalidTime(const TimetableCourse &course) const
{
    const QList<TimeSlot> slots = slotsOf(course);
    return std::any_of(slots.cbegin(), slots.cend(), [](const TimeSlot &slot) { return slot.start >= slot.end; });
}

// group() records origins under this key and classRows() looks them up by it, so both must build
// it here for ids to survive.
QString TimetableEditorModel::meetingKey(int weekday, qint64 start, qint64 end)
{
    return u"%1-%2-%3"_s.arg(weekday).arg(start).arg(end);
}

void TimetableEditorModel::addClass()
{
    int weekday = 1;
    qint64 start = 480;
    if (!m_t.courses.isEmpty()) {
        weekday = m_t.courses.last().weekday;
        // The new class follows on from the last one in the list: after one that ends at 570 it
        // runs 570 to 660. Past the end of the day the length gives way, so a start at 1400 ends
        // at 1439, not 1490.
        start = m_t.courses.last().end;
    }
    TimetableCourse course;
    course.id = QUuid::createUuid();
    course.weekday = weekday;
    course.start = start;
    course.end = std::min(start + kNewClassLength, kLastMinute);
    m_slots.insert(course.id, {timetable_editor_model_detail::slotOn(weekday, course.start, course.end)});
    m_t.courses.append(course);
    // Set directly, since setExpanded() would emit changed() a second time.
    m_expanded = course.id;
    Q_EMIT expandedChanged();
    Q_EMIT changed();
}

// A class whose trimmed title is empty yields no rows. Otherwise there is at least one, because a
// class left without any day falls back to its own weekday and time.
QList<TimetableCourse> TimetableEditorModel::classRows(const TimetableCourse &course) const
{
    TimetableCourse base = course;
    base.title = course.title.trimmed();
    if (base.title.isEmpty())
        return {};
    // The text field is what the user edits, so it replaces the weeks the class was grouped with.
    base.weeks = parseWeekList(weeksText(course.id));

    QList<TimeSlot> meetings = slotsOf(course);
    meetings.removeIf([](const TimeSlot &slot) { return slot.days.isEmpty(); });
    if (meetings.isEmpty())
        meetings.append(timetable_editor_model_detail::slotOn(course.weekday, course.start, course.end));

    const QHash<QString, QUuid> origins = m_members.value(course.id);
    QSet<QUuid> given;
    QList<TimetableCourse> rows;
    for (const TimeSlot &slot : std::as_const(meetings)) {
        // Gives a backwards time a usable end: 600 to 600 becomes 600 to 645, and 1420 to 1410 is
        // cut off at 1439. save() turns such classes away before it calls this method.
        const qint64 end = slot.start >= slot.end ? std::min(slot.start + kInvalidTimeLength, kLastMinute) : slot.end;
        QList<int> days(slot.days.cbegin(), slot.days.cend());
        // The set is unordered. Sorting makes the row order, and with it the handing out of ids
        // below, the same each time.
        std::sort(days.begin(), days.end());
        for (const int day : std::as_const(days)) {
            TimetableCourse row = base;
            row.weekday = day;
            row.start = slot.start;
            row.end = end;
            // The recorded origin keeps a stored course's id across an edit; the key is the time as it was
            // recorded, before any correction of its end.
            QUuid id = origins.value(meetingKey(day, slot.start, slot.end), course.id);
            // No two rows may share an id. Say Monday came from course a, which also names the
            // class, and Wednesday from b. If Wednesday moves to Thursday, its key is unknown and
            // falls back to a, which Monday has taken, so Thursday gets a new id.
            if (given.contains(id))
                id = QUuid::createUuid();
            given.insert(id);
            row.id = id;
            rows.append(row);
        }
    }
    return rows;
}

bool TimetableEditorModel::save()
{
    // Both checks come before anything is stored, and the first class that fails is the one
    // opened.
    const auto unnamed = std::find_if(m_t.courses.cbegin(), m_t.courses.cend(),
                                      [](const TimetableCourse &course) { return course.title.trimmed().isEmpty(); });
    if (unnamed != m_t.courses.cend()) {
        setExpanded(unnamed->id);
        snackbar().show(bilingualText(u"这节课还没有名称"_s, u"This class needs a name"_s), {}, kNameToastSeconds);
        return false;
    }
    // A meeting time that ends before it starts is never stored as another time than the one shown: the class opens
    // on its times, whose card says what is wrong, until the user sets an end after the start.
    const auto backwards = std::find_if(m_t.courses.cbegin(), m_t.courses.cend(),
                                        [this](const TimetableCourse &course) { return hasInvalidTime(course); });
    if (backwards != m_t.courses.cend()) {
        setExpanded(backwards->id);
        snackbar().show(bilingualText(u"下课时间要晚于上课时间"_s, u"End time must be after start time"_s), {},
                        kNameToastSeconds);
        return false;
    }

    QList<TimetableCourse> rows;
    for (const TimetableCourse &course : std::as_const(m_t.courses))
        rows.append(classRows(course));
    // Orders by weekday, then start: Monday 480, Monday 600, Tuesday 480. Rows equal in both keep
    // the order of the class list, because the sort is stable.
    std::stable_sort(rows.begin(), rows.end(), [](const TimetableCourse &a, const TimetableCourse &b) {
        return std::pair(a.weekday, a.start) < std::pair(b.weekday, b.start);
    });
    // Rows without a colour take one from a row with the same match key. insert() overwrites, so
    // if Monday has colour 2 and Wednesday colour 5, an uncoloured Friday row gets 5. Colours
    // already set are not touched.
    QHash<QString, qint64> colorOfKey;
    for (const TimetableCourse &row : std::as_const(rows)) {
        if (row.color)
            colorOfKey.insert(courseMatchKey(row.title), *row.color);
    }
    for (TimetableCourse &row : rows) {
        if (row.color)
            continue;
        const auto color = colorOfKey.constFind(courseMatchKey(row.title));
        if (color != colorOfKey.cend())
            row.color = *color;
    }

    Timetable saved = m_t;
    saved.courses = rows;
    saved.name = m_t.name.trimmed();
    // A term end before the start is raised to the start, in the saved copy only; m_t keeps the
    // dates as edited.
    if (saved.termEnd < saved.termStart)
        saved.termEnd = saved.termStart;

    TimetableStore &timetables = store();
    // Must be read before save() replaces it, as Undo stores this copy again.
    const std::optional<Timetable> previous = timetables.timetable();
    timetables.save(saved);
    // The code after this signal still uses the model, so a directly connected slot must not
    // delete it.
    Q_EMIT dismissRequested();
    if (!m_isNew)
        return true;

    // A guest's timetable lives in memory only: the toast does not call it saved.
    const bool guest = !timetables.userID();
    if (previous) {
        // This toast is meant to remain after the sheet closes, so its id is not put in
        // m_undoSnack. The action captures guarded pointers and a copy of the old timetable, never
        // the model.
        QPointer<TimetableStore> target(&timetables);
        QPointer<TimetableCategoryOffer> folders(&offer());
        snackbar().show(guest ? bilingualText(u"新课表会保留到退出 Pelko"_s, u"New timetable kept until Pelko quits"_s)
                              : bilingualText(u"已保存新课表"_s, u"New timetable saved"_s),
                        [target, folders, previous = *previous] {
                            if (target)
                                target->save(previous);
                            if (folders)
                                folders->withdraw();
                        },
                        kToastSeconds);
    } else {
        snackbar().show(guest ? bilingualText(u"课表会保留到退出 Pelko"_s, u"Timetable kept until Pelko quits"_s)
                              : bilingualText(u"课表已保存"_s, u"Timetable saved"_s),
                        {}, kToastSeconds);
    }
    // Reached only for a new timetable. It passes the finished rows, with the ids and colours just
    // stored. The test on context is needed because calling an empty std::function throws.
    offer().prepare(rows, m_services.context ? m_services.context() : nullptr);
    return true;
}

void TimetableEditorModel::deleteTimetable()
{
    TimetableStore &timetables = store();
    // Copied before the deletion, so Undo can save it again. As in save(), the model must still
    // exist after dismissRequested() for the toast to be shown.
    const std::optional<Timetable> stored = timetables.timetable();
    if (!stored)
        return;
    timetables.deleteTimetable();
    Q_EMIT dismissRequested();
    QPointer<TimetableStore> target(&timetables);
    snackbar().show(bilingualText(u"已删除课表"_s, u"Timetable deleted"_s),
                    [target, deleted = *stored] {
                        if (target)
                            target->save(deleted);
                    },
                    kToastSeconds);
}

void TimetableEditorModel::sheetClosed()
{
    // Covers the toast from showUndoToast(), whose action works on this model. The toasts of
    // save() and deleteTimetable() are not recorded here.
    snackbar().dismiss(m_undoSnack);
}

} // namespace pelko
