#pragma once
// Files handed to the application from outside (opened with Pelko, or dropped on it). Each is copied into a
// folder of its own under "Incoming" in the application's own temporary folder (per user, readable by the user
// alone, emptied at launch), so the original may go away meanwhile and is never touched, and published once the
// first-run onboarding is over: calendar files for the timetable import, any other importable file for the upload
// page. Other kinds are refused with a toast. One process-wide instance; everything but the copying runs on the
// main thread.
#include "timetable/import/timetable_importer.h"

#include <QCoroTask>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QUrl>
#include <functional>
#include <optional>

namespace pelko {

class OnboardingState;

class IncomingFiles : public QObject
{
    Q_OBJECT
public:
    enum class FileKind { calendar, media, unsupported };

    static constexpr double kRefusalToastSeconds = 4;

    static IncomingFiles &shared();
    // Files wait while `onboarding` (the shared state when none is given) is due or on screen.
    explicit IncomingFiles(OnboardingState *onboarding = nullptr, QObject *parent = nullptr);

    // "Incoming" in the application's temporary folder.
    static QString folder();
    // By the extension alone: "ics", "ical" and "icalendar" are calendars, every kind the importer knows is media.
    static FileKind classify(const QUrl &file);
    // What a toast says of a handed-in file that is not there, or that is there but could not be read.
    static QString missingText(const QString &fileName);
    static QString unreadableText(const QString &fileName);

    // Calendar files waiting to be imported, oldest first. The events page takes them.
    const QList<QUrl> &calendarFiles() const { return m_calendarFiles; }
    void setCalendarFiles(const QList<QUrl> &files);
    // The newest importable file waiting for the upload page.
    std::optional<QUrl> mediaFile() const { return m_mediaFile; }
    // Tells observers only when the file differs from the one held.
    void setMediaFile(const std::optional<QUrl> &file);

    // Whether a media file may be taken now; when not, the gate itself tells the user why (a guest is shown the
    // sign-in, a running recording says to open it later). Set by the window; without one every file is taken.
    void setMediaGate(std::function<bool()> gate) { m_mediaGate = std::move(gate); }

    // Takes a file opened with the application. False for a URL that is not a local file (nothing happens);
    // true otherwise, also when the file is refused. The copy is made on a worker thread.
    bool receive(const QUrl &file);
    // Copies `source` on a worker thread, under `name` when one is given, and hands the copy to handleCopied()
    // back on the main thread; a file that cannot be copied is refused with the toast. A media file the gate
    // refuses is never copied, and a named pipe, a device or a socket is never opened: a toast says so at once.
    void copyInBackground(const QUrl &source, const std::optional<QString> &name = std::nullopt);
    // The copy of `source` in a new folder of its own, named `name` or else like the source; nothing when it could
    // not be made (also for anything but a regular file), and then nothing is left behind. A copy under way stops
    // when the application quits. Safe on any thread.
    static std::optional<QUrl> copyToIncoming(const QUrl &source, const std::optional<QString> &name = std::nullopt);
    // The same copy into a new folder of its own inside `parent` (made private when missing), which the upload
    // page uses for files dropped on it.
    static std::optional<QUrl> copyIntoNewFolder(const QString &parent, const QUrl &source,
                                                 const std::optional<QString> &name = std::nullopt);
    // Publishes a copy, once the onboarding is over.
    void handleCopied(const QUrl &copy);

    // Deletes the folder of one of our copies: a folder right inside our incoming folder, judged by its canonical
    // path. Anything else is left alone; failures are ignored.
    static void discardCopy(const QUrl &file);
    // The same for a copy made by copyIntoNewFolder() inside `parent`.
    static void discardCopyIn(const QString &parent, const QUrl &file);
    // Classes when any of the calendar files (read as UTF-8) holds a recurrence rule; else exams, also when none
    // holds an event, none reads or there is none. A file that cannot be read as UTF-8 is skipped.
    static TimetableImporter::Kind importKind(const QList<QUrl> &calendarFiles);

Q_SIGNALS:
    void calendarFilesChanged(qsizetype before, qsizetype after);
    void mediaFileChanged();

private:
    static void showRefusal();
    QCoro::Task<> publishAfterOnboarding(QUrl copy);

    OnboardingState &m_onboarding;
    std::function<bool()> m_mediaGate;
    QList<QUrl> m_calendarFiles;
    std::optional<QUrl> m_mediaFile;
};

} // namespace pelko

Q_DECLARE_METATYPE(pelko::IncomingFiles::FileKind)
