/*
 * Keeps the calendar files in a folder and the committed list in memory in step. scan() lists the
 * folder, parses files whose size, time or inode differ from their stored mark and fills the
 * committed list; persist() writes the calendars named by a commit and stores their new marks, so
 * the store's own writes are not taken for outside edits. Watcher signals and the base class's
 * reads both lead to scan(). It can replace the working copy, so it must run only while nothing is
 * uncommitted.
 */
#include "platform/ics_calendar_store.h"

#include "core/app_paths.h"
#include "core/file_type.h"
#include "platform/ics_calendar_file.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace pelko {

namespace ics_calendar_store_detail {

constexpr auto kSuffix = ".ics";

// "<file>.unreadable", or with a number when an earlier one is there: each unreadable file is kept.
QString asideName(const QString &path)
{
    // For "A.ics" the names tried are "A.ics.unreadable", then "A.ics.unreadable.2" and so on.
    // None ends in ".ics", so scan() does not list the moved file again.
    QString aside = path + u".unreadable"_s;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = path + u".unreadable."_s + QString::number(n);
    return aside;
}

} // namespace ics_calendar_store_detail

IcsCalendarStore::IcsCalendarStore(QString folder, QObject *parent)
    : InMemoryCalendarStore(parent), m_folder(std::move(folder))
{
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &IcsCalendarStore::fileSystemChanged);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &IcsCalendarStore::fileSystemChanged);
    // scan() comes first because watch() takes its file names from the marks scan() leaves. The
    // committed list is still empty here, so each file found is read.
    scan();
    watch();
}

IcsCalendarStore::~IcsCalendarStore() = default;

IcsCalendarStore &IcsCalendarStore::shared()
{
    // Held by a pointer, so no destructor runs for it during static destruction.
    static IcsCalendarStore *store = new IcsCalendarStore(QDir(appSupportFolder()).filePath(u"Calendars"_s));
    return *store;
}

QString IcsCalendarStore::filePath(const QString &calendarID) const
{
    return QDir(m_folder).filePath(calendarID + QLatin1StringView(ics_calendar_store_detail::kSuffix));
}

IcsCalendarStore::FileMark IcsCalendarStore::markOf(const QString &path)
{
    struct stat info {};
    // A file that cannot be examined gets the default mark, whose size of -1 no real file has.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    // The cast to 64 bits comes before the multiplication: 2 s and 5 ns give 2000000005.
    return {qint64(info.st_size), qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec,
            quint64(info.st_ino)};
}

bool IcsCalendarStore::scan()
{
    using namespace ics_calendar_store_detail;
    const QStringList names = QDir(m_folder).entryList({u"*"_s + QLatin1StringView(kSuffix)}, QDir::Files, QDir::Name);
    QList<CalendarData> &calendars = committedCalendars();
    QList<CalendarData> next;
    QHash<QString, FileMark> marks;
    bool changed = false;
    for (const QString &name : names) {
        const QString identifier = name.chopped(qsizetype(qstrlen(kSuffix)));
        const QString path = filePath(identifier);
        // The mark is taken before the file is read. If the file changes in between, the stored
        // mark is the older one and the next scan reads the file again.
        const FileMark mark = markOf(path);
        const auto known = std::find_if(calendars.begin(), calendars.end(), [&](const CalendarData &data) {
            return data.info.identifier == identifier;
        });
        if (known != calendars.end() && m_marks.value(identifier) == mark) {
            next << *known;
            marks.insert(identifier, mark);
            continue;
        }
        changed = true;
        QFile file(path);
        const std::optional<QByteArray> data = openRegularFile(file) ? std::optional(file.readAll())
                                                                              : std::nullopt;
        // A file being written by another program can be empty for a moment: it is looked at again next time.
        if (!data || data->isEmpty())
            continue;
        std::optional<CalendarData> read = readIcsCalendar(*data, identifier);
        if (!read) {
            const QString aside = asideName(path);
            qWarning().noquote() << "Calendar file" << path << "could not be read; kept as" << aside;
            QFile::rename(path, aside);
            continue;
        }
        next << std::move(*read);
        marks.insert(identifier, mark);
    }
    // A deleted file leaves no name to visit in the loop; only the shorter list shows that it is
    // gone.
    changed = changed || next.size() != calendars.size();
    calendars = std::move(next);
    m_marks = std::move(marks);
    if (changed)
        takeCommitted();
    return changed;
}

void IcsCalendarStore::refresh()
{
    scan();
}

bool IcsCalendarStore::persist(const QSet<QString> &calendarIDs)
{
    QDir().mkpath(m_folder);
    bool ok = true;
    const Date stamp = Date::now();
    for (const CalendarData &calendar : std::as_const(committedCalendars())) {
        if (!calendarIDs.contains(calendar.info.identifier))
            continue;
        const QString path = filePath(calendar.info.identifier);
        const QByteArray text = writeIcsCalendar(calendar, stamp);
        QSaveFile file(path);
        // The text goes to a temporary file that commit() renames over the old one. After a failed
        // open or a short write commit() is not reached, and the previous file stays as it was.
        if (file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit()) {
            m_marks.insert(calendar.info.identifier, markOf(path));
        } else {
            qWarning().noquote() << "Calendar file" << path << "could not be written:" << file.errorString();
            ok = false;
        }
    }
    // The folder may have been made just now, and a path that does not exist cannot be watched.
    watch();
    return ok;
}

void IcsCalendarStore::watch()
{
    // An atomic replace leaves the watcher on the old file: the paths are named again after every write.
    if (QFileInfo::exists(m_folder) && !m_watcher.directories().contains(m_folder))
        m_watcher.addPath(m_folder);
    QStringList files;
    for (auto it = m_marks.cbegin(); it != m_marks.cend(); ++it)
        files << filePath(it.key());
    // Qt prints a warning when it is given an empty list, hence the checks here and below.
    if (!m_watcher.files().isEmpty())
        m_watcher.removePaths(m_watcher.files());
    if (!files.isEmpty())
        m_watcher.addPaths(files);
}

void IcsCalendarStore::fileSystemChanged()
{
    // Changes not yet committed are not thrown away under a run; the next read after it looks again.
    if (hasUncommittedChanges())
        return;
    const bool changed = scan();
    watch();
    // The local variable hides the signal of the same name, so the signal is reached through this.
    if (changed)
        Q_EMIT this->changed();
}

} // namespace pelko
