#pragma once
// Pelko's calendars as iCalendar files, one per calendar, "<identifier>.ics" in a folder of the data folder: the
// user opens or subscribes to them in the calendar program of their choice. One local source; every calendar is
// writable; full access to the events always, none to reminders (the desktop keeps no reminders of its own). The
// files ring nothing by themselves, so the store says it delivers no alarms. A commit writes each changed file
// atomically; a file changed from outside is read again and reported. A file that cannot be read as a calendar
// at all is moved aside once (".ics.unreadable") and its calendar is gone, so a later run starts a new one and
// nothing the file held is lost.
#include "platform/in_memory_calendar_store.h"

#include <QFileSystemWatcher>
#include <QHash>

namespace pelko {

class IcsCalendarStore : public InMemoryCalendarStore
{
    Q_OBJECT
public:
    // The calendars of `folder`; the folder is made with the first calendar.
    explicit IcsCalendarStore(QString folder, QObject *parent = nullptr);
    ~IcsCalendarStore() override;

    // The calendars in "Calendars" of the application's data folder.
    static IcsCalendarStore &shared();

    QString folder() const { return m_folder; }
    QString filePath(const QString &calendarID) const;

protected:
    void refresh() override;
    bool persist(const QSet<QString> &calendarIDs) override;

private:
    // What a file was when last read or written: an edit or a replacement changes one of these.
    struct FileMark {
        qint64 size = -1;
        qint64 modifiedNanoseconds = 0;
        quint64 inode = 0;
        bool operator==(const FileMark &) const = default;
    };
    static FileMark markOf(const QString &path);
    // Reads the files that changed since they were last seen; true when a calendar changed.
    bool scan();
    void watch();
    void fileSystemChanged();

    QString m_folder;
    QHash<QString, FileMark> m_marks;
    QFileSystemWatcher m_watcher;
};

} // namespace pelko
