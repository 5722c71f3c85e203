#pragma once
// What the timetable editor sheet shows and does, without a widget. The stored timetable keeps one course per
// weekly meeting; the editor gathers the courses of one name, place, teacher, weeks, colour and alert into one
// class with several meeting times, and on save turns each class back into one course per day and meeting time,
// keeping the ids of the courses it came from. Nothing is stored before save() or deleteTimetable(). Main thread.
#include "timetable/timetable.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

namespace pelko {

class LibraryStore;
class SnackbarCenter;
class TimetableCategoryOffer;
class TimetableStore;

// Where the editor stores and whom it tells. Empty members take the shared instances.
struct TimetableEditorServices {
    TimetableStore *store = nullptr;
    TimetableCategoryOffer *offer = nullptr;
    SnackbarCenter *snackbar = nullptr;
    // The library whose folders the course folder offer proposes; none leaves the offer without a library.
    std::function<LibraryStore *()> context;
};

class TimetableEditorModel : public QObject
{
    Q_OBJECT
public:
    // One meeting time of a class: the weekdays (1 = Monday ... 7 = Sunday) on which it meets from `start` to
    // `end`, minutes after midnight. The days may be empty while the user edits.
    struct TimeSlot {
        QUuid id = QUuid::createUuid();
        QSet<int> days;
        qint64 start = 480;
        qint64 end = 570;
        bool operator==(const TimeSlot &) const = default;
    };

    // Two classes that may be one: `keep` comes first in the list and stays on Merge, `drop` goes.
    struct DuplicatePair {
        QUuid keep;
        QUuid drop;
        bool operator==(const DuplicatePair &) const = default;
    };

    static constexpr double kNameToastSeconds = 4;
    static constexpr double kToastSeconds = 6;
    // A meeting time that does not end after its start is stored this long, within the day.
    static constexpr qint64 kInvalidTimeLength = 45;
    static constexpr qint64 kNewClassLength = 90;
    static constexpr qint64 kLastMinute = 1439;

    using Services = TimetableEditorServices;

    // `focus` names a course of `original` to bring into view; the class it joins is opened.
    TimetableEditorModel(const Timetable &original, bool usedAI, bool isNew, std::optional<QUuid> focus,
                         Services services = {}, QObject *parent = nullptr);
    ~TimetableEditorModel() override;

    // The classes the editor lists for `timetable`: its meetings of one class (same title, room, teacher, weeks,
    // colour and alert) count once.
    static int classCount(const Timetable &timetable);

    const Timetable &original() const { return m_original; }
    const TimetableEditorServices &services() const { return m_services; }
    bool usedAI() const { return m_usedAI; }
    bool isNew() const { return m_isNew; }
    // The class to scroll to when the sheet opens.
    std::optional<QUuid> focus() const { return m_focus; }

    // The working copy: one representative course per class, in display order; its id is the class id.
    const Timetable &t() const { return m_t; }
    const QList<TimetableCourse> &classes() const { return m_t.courses; }
    // The class with that id, null when there is none.
    const TimetableCourse *classWithID(const QUuid &id) const;
    int indexOfClass(const QUuid &id) const;

    void setName(const QString &name);
    void setTermStart(Date day);
    void setTermEnd(Date day);
    // Replaces the class of the same id (its title, place, teacher, colour, alert, code and fallback time).
    void setClass(const TimetableCourse &course);
    // Replaces the whole class list, for removals, insertions and merges; entries of the per-class maps are kept.
    void setClasses(const QList<TimetableCourse> &classes);

    QString weeksText(const QUuid &classID) const { return m_weeksText.value(classID); }
    const QHash<QUuid, QString> &weeksTexts() const { return m_weeksText; }
    void setWeeksText(const QUuid &classID, const QString &text);
    std::optional<QUuid> expanded() const { return m_expanded; }
    void setExpanded(std::optional<QUuid> classID);
    const QHash<QUuid, QList<TimeSlot>> &slots() const { return m_slots; }
    // Sets a class's meeting times; none removes the entry.
    void setSlots(const QUuid &classID, const std::optional<QList<TimeSlot>> &slots);
    // For each class, the stored course each of its meetings came from, by meeting key.
    const QHash<QUuid, QHash<QString, QUuid>> &members() const { return m_members; }
    void setMembers(const QUuid &classID, const std::optional<QHash<QString, QUuid>> &members);
    std::optional<QUuid> undoSnack() const { return m_undoSnack; }
    void setUndoSnack(std::optional<QUuid> id) { m_undoSnack = id; }
    const QSet<QUuid> &keptBoth() const { return m_keptBoth; }
    void setKeptBoth(const QSet<QUuid> &ids);

    // The class's meeting times; without an entry, one on its own weekday and time.
    QList<TimeSlot> slotsOf(const TimetableCourse &course) const;
    bool hasInvalidTime(const TimetableCourse &course) const;
    // "1-480-570" for Monday 8:00 to 9:30.
    static QString meetingKey(int weekday, qint64 start, qint64 end);

    // The alerts a class can pick, in minutes before it starts: none, at the start, ... one day.
    static QList<qint64> alertChoices();
    // The alert shown for a class without one: the timetable's lead when it goes to the system calendar, else none.
    qint64 defaultAlert() const;
    // Teaching weeks of the term as it is being edited, at least 1.
    int weekCount() const;

    // "Monday 08:00 – 09:40", "Mon, Wed 14:00 – 15:35": Monday first, full names for one day.
    static QString slotText(const TimeSlot &slot);
    // Every meeting time of the class, joined by " · ".
    QString timeSummary(const TimetableCourse &course) const;
    // "Weeks 1-8, 10" of a weeks text as typed; empty for every week.
    static QString weeksLabel(const QString &weeksText);

    // Meeting times. A row is bound to its position in the class's list, fixed when the row was built: reading
    // outside the list gives nothing and writing there does nothing.
    std::optional<TimeSlot> slotAt(const QUuid &classID, int position) const;
    void writeSlot(const QUuid &classID, int position, const TimeSlot &slot);
    void toggleDay(const QUuid &classID, int position, int weekday);
    // Another meeting time at the last one's hours, with no day yet (9:00 to 10:30 for the first).
    void addSlot(const QUuid &classID);
    // Removes it, with Undo on a toast that restores the class's meeting times as they were.
    void removeSlot(const QUuid &classID, const QUuid &slotID);

    // Classes of one course code key that start at one time on a shared weekday, in list order.
    QList<DuplicatePair> duplicatePairs() const;
    // The pair's later class is offered no more while the sheet is open.
    void keepBoth(const DuplicatePair &pair);
    // Moves the uncovered days of the later class to the earlier one and removes it, with Undo on a toast.
    void mergeDuplicate(const DuplicatePair &pair);

    // Colours every class of the class's course.
    void setCourseColor(const QUuid &classID, qint64 index);
    // Removes the class, with Undo on a toast that puts it back at its place.
    void deleteClass(const QUuid &classID);

    // Appends an unnamed class after the last one (Monday 8:00 for the first) and opens it.
    void addClass();
    // The stored courses one class becomes: one per day of each meeting time, Monday first.
    QList<TimetableCourse> classRows(const TimetableCourse &course) const;
    // Stores the timetable and asks to close; false (and the class opened, with its toast) while a class has no
    // name or a meeting time that does not end after its start.
    bool save();
    // Removes the stored timetable, with Undo on a toast, and asks to close; nothing when none is stored.
    void deleteTimetable();
    // The sheet went away, however it closed: the toast of its own class operations goes with it.
    void sheetClosed();

Q_SIGNALS:
    // Any of the state above changed.
    void changed();
    void expandedChanged();
    // Save or Delete Entire Timetable finished: the sheet closes.
    void dismissRequested();

private:
    void group();
    // Shows a toast of the sheet's own operations and remembers it, so it goes when the sheet goes.
    void showUndoToast(const QString &message, std::function<void(TimetableEditorModel &)> undo);
    TimetableStore &store() const;
    TimetableCategoryOffer &offer() const;
    SnackbarCenter &snackbar() const;

    Timetable m_original;
    bool m_usedAI;
    bool m_isNew;
    std::optional<QUuid> m_focus;
    Services m_services;

    Timetable m_t;
    QHash<QUuid, QString> m_weeksText;
    std::optional<QUuid> m_expanded;
    QHash<QUuid, QList<TimeSlot>> m_slots;
    QHash<QUuid, QHash<QString, QUuid>> m_members;
    std::optional<QUuid> m_undoSnack;
    QSet<QUuid> m_keptBoth;
};

} // namespace pelko
