#pragma once
// Files handed to the application from outside (opened with Pelko, or dropped on it). Each is copied into a
// folder of its own under "Incoming" in the temporary folder, so the original may go away meanwhile, and published
// once the first-run onboarding is over: calendar files for the events page's import, any other importable file
// for the upload page. Other kinds are refused with a toast. One process-wide instance. Main thread only.
#include <QCoroTask>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QUrl>
#include <optional>

namespace pelko {

class IncomingFiles : public QObject
{
    Q_OBJECT
public:
    enum class FileKind { calendar, media, unsupported };

    static constexpr double kRefusalToastSeconds = 4;

    static IncomingFiles &shared();
    explicit IncomingFiles(QObject *parent = nullptr);

    // "Incoming" in the temporary folder.
    static QString folder();
    // By the extension alone: "ics", "ical" and "icalendar" are calendars, every kind the importer knows is media.
    static FileKind classify(const QUrl &file);

    // Calendar files waiting to be imported, oldest first. The events page takes them.
    const QList<QUrl> &calendarFiles() const { return m_calendarFiles; }
    void setCalendarFiles(const QList<QUrl> &files);
    // The newest importable file waiting for the upload page.
    std::optional<QUrl> mediaFile() const { return m_mediaFile; }
    // Tells observers only when the file differs from the one held.
    void setMediaFile(const std::optional<QUrl> &file);

    // Takes a file opened with or dropped on the application. False for a URL that is not a file (nothing
    // happens); true otherwise, also when the file is refused.
    bool receive(const QUrl &file);
    // The copy of `source` in a new folder of its own; nothing when it could not be made.
    static std::optional<QUrl> copyToIncoming(const QUrl &source);
    // Publishes a copy, once the onboarding is over.
    void handleCopied(const QUrl &copy);

    // Deletes the folder of the application's own copy of an incoming file; any other file is left alone.
    // Failures are ignored.
    static void discardCopy(const QUrl &file);

Q_SIGNALS:
    void calendarFilesChanged(qsizetype before, qsizetype after);
    void mediaFileChanged();

private:
    static void showRefusal();
    QCoro::Task<> publishAfterOnboarding(QUrl copy);

    QList<QUrl> m_calendarFiles;
    std::optional<QUrl> m_mediaFile;
};

} // namespace pelko

Q_DECLARE_METATYPE(pelko::IncomingFiles::FileKind)
