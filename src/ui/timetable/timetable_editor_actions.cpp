// The timetable editor's operations on single classes: their texts, meeting times, duplicates, colour and
// deletion. Each changes only the editor's working state; the destructive ones offer Undo on a toast.
#include "ui/timetable/timetable_editor_model.h"

#include "core/bilingual_text.h"
#include "core/snackbar_center.h"
#include "timetable/course_keys.h"
#include "timetable/timetable_calendar.h"
#include "ui/timetable/class_row.h"

#include <QStringList>
#include <algorithm>

namespace pelko {

using namespace Qt::Literals::StringLiterals;

namespace timetable_editor_actions_detail {

// Each weekday present in both sets counts; one in common is enough.
bool sharesDay(const TimetableEditorModel::TimeSlot &a, const TimetableEditorModel::TimeSlot &b)
{
    return a.days.intersects(b.days);
}

// Only the start and the weekday decide, so the ends may differ. Monday 480 to 570 clashes with
// Monday 480 to 600, but not with Monday 485 to 570, although those hours overlap. A slot whose
// days are still empty intersects nothing and so never clashes.
bool clash(const QList<TimetableEditorModel::TimeSlot> &a, const QList<TimetableEditorModel::TimeSlot> &b)
{
    for (const TimetableEditorModel::TimeSlot &s : a) {
        for (const TimetableEditorModel::TimeSlot &u : b) {
            if (u.start == s.start && sharesDay(s, u))
                return true;
        }
    }
    return false;
}

} // namespace timetable_editor_actions_detail

// Here -1 is no alert, 0 the start of the class and 1440 a whole day before it. defaultAlert()
// returns the same -1, so the two must agree.
QList<qint64> TimetableEditorModel::alertChoices()
{
    return {-1, 0, 5, 10, 15, 30, 60, 120, 1440};
}

qint64 TimetableEditorModel::defaultAlert() const
{
    // The test asks whether a lead is set, not whether it is above zero: a lead of 0 is returned
    // as 0 and does not turn into -1.
    if (m_t.calendarChoice() == TimetableCalendar::apple && m_t.leadMinutes)
        return *m_t.leadMinutes;
    return -1;
}

int TimetableEditorModel::weekCount() const
{
    return int(std::max<qint64>(1, m_t.weekNumber(m_t.termEnd)));
}

QString TimetableEditorModel::slotText(const TimeSlot &slot)
{
    QStringList names;
    // QSet has no order of its own, so the loop asks for days 1 to 7 in turn. The set {3, 1} comes
    // out as Monday, then Wednesday.
    for (int day = 1; day <= 7; ++day) {
        if (slot.days.contains(day))
            names.append(weekdayName(day, slot.days.size() >= 2));
    }
    return names.join(bilingualText(u"、"_s, u", "_s)) + u' ' + classTimeText(slot.start) + u" – "_s
        + classTimeText(slot.end);
}

QString TimetableEditorModel::timeSummary(const TimetableCourse &course) const
{
    QStringList texts;
    for (const TimeSlot &slot : slotsOf(course))
        texts.append(slotText(slot));
    return texts.join(u" · "_s);
}

QString TimetableEditorModel::weeksLabel(const QString &weeksText)
{
    // Parsing and formatting again shows the weeks as the parser understood them, not as they were
    // typed.
    const QString weeks = formatWeekList(parseWeekList(weeksText));
    if (weeks.isEmpty())
        return {};
    return bilingualText(u"第 "_s + weeks + u" 周"_s, LocalizedText(u"Weeks %@"_s, {weeks}));
}

// The undo function is handed the model instead of capturing it. The toast may outlive the model,
// so the wrapper holds a QPointer and does nothing once the model is gone.
void TimetableEditorModel::showUndoToast(const QString &message, std::function<void(TimetableEditorModel &)> undo)
{
    QPointer<TimetableEditorModel> self(this);
    SnackbarCenter &toasts = snackbar();
    toasts.show(message,
                [self, undo = std::move(undo)] {
                    if (self)
                        undo(*self);
                },
                kToastSeconds);
    // Read after show(), because the id is taken from the toast then current. A later operation
    // overwrites it, so only the latest id is held for sheetClosed().
    m_undoSnack = toasts.current() ? std::optional(toasts.current()->id) : std::nullopt;
}

// The slot comes back as a copy. A change to it takes effect only when passed to writeSlot(), as
// toggleDay() does.
std::optional<TimetableEditorModel::TimeSlot> TimetableEditorModel::slotAt(const QUuid &classID, int position) const
{
    const auto entry = m_slots.constFind(classID);
    if (entry == m_slots.cend() || position < 0 || position >= entry->size())
        return std::nullopt;
    return entry->at(position);
}

// The equality test covers the slot's id as well. Pass an edited copy from slotAt() rather than a
// newly built slot, or the id changes and removeSlot() no longer finds the old one.
void TimetableEditorModel::writeSlot(const QUuid &classID, int position, const TimeSlot &slot)
{
    const auto entry = m_slots.find(classID);
    // A row built before its list shrank writes nowhere.
    if (entry == m_slots.end() || position < 0 || position >= entry->size() || entry->at(position) == slot)
        return;
    (*entry)[position] = slot;
    Q_EMIT changed();
}

void TimetableEditorModel::toggleDay(const QUuid &classID, int position, int weekday)
{
    std::optional<TimeSlot> slot = slotAt(classID, position);
    if (!slot)
        return;
    // Taking away the last day is allowed: the slot stays in the list without days, and
    // classRows() leaves it out.
    if (slot->days.contains(weekday))
        slot->days.remove(weekday);
    else
        slot->days.insert(weekday);
    writeSlot(classID, position, *slot);
}

void TimetableEditorModel::addSlot(const QUuid &classID)
{
    // Reads m_slots directly and not slotsOf(), so a class without an entry is treated like one
    // with an empty list. After slots at 480 to 570 and 840 to 935, the new one gets 840 to 935.
    const QList<TimeSlot> shown = m_slots.value(classID);
    TimeSlot slot;
    slot.start = shown.isEmpty() ? 540 : shown.last().start;
    slot.end = shown.isEmpty() ? 630 : shown.last().end;
    m_slots[classID].append(slot);
    Q_EMIT changed();
}

void TimetableEditorModel::removeSlot(const QUuid &classID, const QUuid &slotID)
{
    const auto entry = m_slots.constFind(classID);
    // Copied before the removal. A missing entry is held as nullopt, which is not the same as an
    // empty list: on Undo, setSlots() removes the entry for the first and stores the list for the
    // second.
    const std::optional<QList<TimeSlot>> kept =
        entry == m_slots.cend() ? std::nullopt : std::optional(*entry);
    if (kept) {
        m_slots[classID].removeIf([&](const TimeSlot &slot) { return slot.id == slotID; });
        Q_EMIT changed();
    }
    showUndoToast(bilingualText(u"已删除这个时间"_s, u"Time removed"_s),
                  [classID, kept](TimetableEditorModel &model) { model.setSlots(classID, kept); });
}

// Each class is compared only with later ones, so the earlier of two is the one kept. If A, B and
// C share a key and all meet on Monday at 480, the result is A with B and A with C; B is already
// marked as dropped and opens no pair of its own.
QList<TimetableEditorModel::DuplicatePair> TimetableEditorModel::duplicatePairs() const
{
    QList<DuplicatePair> pairs;
    QSet<QUuid> used;
    const QList<TimetableCourse> &classes = m_t.courses;
    for (qsizetype a = 0; a < classes.size(); ++a) {
        if (used.contains(classes[a].id))
            continue;
        const QString key = courseCodeKey(classes[a].title);
        // An empty key or the bare prefix identifies no course. Without this test, unrelated
        // classes with such keys would be paired whenever their times clash.
        if (key.isEmpty() || key == u"code:")
            continue;
        const QList<TimeSlot> slotsA = slotsOf(classes[a]);
        for (qsizetype b = a + 1; b < classes.size(); ++b) {
            const QUuid drop = classes[b].id;
            // Only the dropped side is checked against m_keptBoth. A class the user chose to keep
            // can still be the earlier half of a pair with a later class.
            if (used.contains(drop) || m_keptBoth.contains(drop) || courseCodeKey(classes[b].title) != key)
                continue;
            if (timetable_editor_actions_detail::clash(slotsA, slotsOf(classes[b]))) {
                pairs.append({classes[a].id, drop});
                used.insert(drop);
            }
        }
    }
    return pairs;
}

void TimetableEditorModel::keepBoth(const DuplicatePair &pair)
{
    QSet<QUuid> kept = m_keptBoth;
    kept.insert(pair.drop);
    setKeptBoth(kept);
}

void TimetableEditorModel::mergeDuplicate(const DuplicatePair &pair)
{
    // Both ids are looked up again, since either class may have left the list after the pair was
    // made.
    const int dropIndex = indexOfClass(pair.drop);
    const TimetableCourse *kept = classWithID(pair.keep);
    if (dropIndex < 0 || !kept)
        return;
    // Both copies are needed before the list changes: kept points into m_t.courses and must not be
    // used after removeAt().
    const TimetableCourse dropped = m_t.courses[dropIndex];
    const QList<TimeSlot> before = slotsOf(*kept);
    QList<TimeSlot> merged = before;
    for (const TimeSlot &moving : slotsOf(dropped)) {
        // Days already met at the same start are taken out, whatever the end. If the kept class
        // has Monday 480 to 570 and the dropped one Monday and Wednesday 480 to 600, only
        // Wednesday 480 to 600 is added. Slots added in earlier rounds count too, because merged
        // grows as the loop runs.
        QSet<int> remaining = moving.days;
        for (const TimeSlot &present : std::as_const(merged)) {
            if (present.start == moving.start)
                remaining.subtract(present.days);
        }
        if (remaining.isEmpty())
            continue;
        TimeSlot added;
        added.days = remaining;
        added.start = moving.start;
        added.end = moving.end;
        merged.append(added);
    }
    m_slots.insert(pair.keep, merged);
    // The dropped class's slots, weeks text and members stay in their maps, so Undo regains them
    // by putting the course back.
    m_t.courses.removeAt(dropIndex);
    if (m_expanded == pair.drop) {
        m_expanded.reset();
        Q_EMIT expandedChanged();
    }
    Q_EMIT changed();
    const QUuid keepID = pair.keep;
    showUndoToast(bilingualText(u"已合并成一条"_s, u"Merged into one class"_s),
                  [keepID, before, dropped, dropIndex](TimetableEditorModel &model) {
                      model.m_slots.insert(keepID, before);
                      // The list may have become shorter since the merge, so the position is
                      // capped at its size: position 4 with three classes left puts the class at
                      // the end.
                      model.m_t.courses.insert(std::min<qsizetype>(dropIndex, model.m_t.courses.size()), dropped);
                      Q_EMIT model.changed();
                  });
}

void TimetableEditorModel::setCourseColor(const QUuid &classID, qint64 index)
{
    const TimetableCourse *course = classWithID(classID);
    if (!course)
        return;
    const QString key = courseMatchKey(course->title);
    // Colours a copy and hands it over whole, so changed() goes out once at most, however many
    // classes match.
    QList<TimetableCourse> classes = m_t.courses;
    for (TimetableCourse &each : classes) {
        if (courseMatchKey(each.title) == key)
            each.color = index;
    }
    setClasses(classes);
}

void TimetableEditorModel::deleteClass(const QUuid &classID)
{
    const int index = indexOfClass(classID);
    if (index < 0)
        return;
    const TimetableCourse removed = m_t.courses[index];
    // Only the course leaves the list. Its map entries stay under its id, which is why Undo needs
    // no more than the course and its position.
    m_t.courses.removeIf([&](const TimetableCourse &course) { return course.id == classID; });
    Q_EMIT changed();
    showUndoToast(bilingualText(u"已删除这节课"_s, u"Class deleted"_s),
                  [removed, index](TimetableEditorModel &model) {
                      model.m_t.courses.insert(std::min<qsizetype>(index, model.m_t.courses.size()), removed);
                      Q_EMIT model.changed();
                  });
}

} // namespace pelko
