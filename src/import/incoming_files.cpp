#include "import/incoming_files.h"

#include "core/bilingual_text.h"
#include "core/cancel_token.h"
#include "core/clock.h"
#include "core/detached_task.h"
#include "core/file_type.h"
#include "core/snackbar_center.h"
#include "library/file_store.h"
#include "library/upload_policy.h"
#include "model/source_kind.h"
#include "onboarding/onboarding_state.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <QPointer>
#include <QStringDecoder>
#include <QThreadPool>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace pelko {

namespace incoming_files_detail {

constexpr QFileDevice::Permissions kUserOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner
    | QFileDevice::ExeOwner | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
constexpr QFileDevice::Permissions kUserReadWrite =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;

// A folder only its user may enter, made when missing.
bool privateFolder(const QString &path)
{
    return QDir().mkpath(path) && QFile::setPermissions(path, kUserOnly);
}

} // namespace incoming_files_detail

IncomingFiles &IncomingFiles::shared()
{
    static IncomingFiles files;
    return files;
}

IncomingFiles::IncomingFiles(OnboardingState *onboarding, QObject *parent)
    : QObject(parent)
    , m_onboarding(onboarding ? *onboarding : OnboardingState::shared())
{
}

QString IncomingFiles::folder()
{
    return FileStore::tempFolder() + u"/Incoming"_s;
}

IncomingFiles::FileKind IncomingFiles::classify(const QUrl &file)
{
    const QString extension = QFileInfo(file.path()).suffix().toLower();
    if (extension == u"ics" || extension == u"ical" || extension == u"icalendar")
        return FileKind::calendar;
    return SourceKind::fromFileExtension(extension) ? FileKind::media : FileKind::unsupported;
}

void IncomingFiles::setCalendarFiles(const QList<QUrl> &files)
{
    if (m_calendarFiles == files)
        return;
    const qsizetype before = m_calendarFiles.size();
    m_calendarFiles = files;
    Q_EMIT calendarFilesChanged(before, m_calendarFiles.size());
}

void IncomingFiles::setMediaFile(const std::optional<QUrl> &file)
{
    if (m_mediaFile == file)
        return;
    m_mediaFile = file;
    Q_EMIT mediaFileChanged();
}

bool IncomingFiles::receive(const QUrl &file)
{
    if (!file.isLocalFile())
        return false;
    if (classify(file) == FileKind::unsupported) {
        showRefusal();
        return true;
    }
    // The file handed over stays where it is: on Linux it is the user's own file, wherever it lies.
    copyInBackground(file);
    return true;
}

void IncomingFiles::copyInBackground(const QUrl &source, const std::optional<QString> &name)
{
    // A named pipe, a device or a socket is never opened: a copy of it would wait for a writer or never end.
    if (source.isLocalFile() && fileTypeOf(source.toLocalFile()) == FileType::special) {
        SnackbarCenter::shared().show(UploadPolicy::Rejection::notRegularFile().description(), {},
                                      kRefusalToastSeconds, SnackbarCenter::Kind::refusal);
        return;
    }
    // A name that leads nowhere (a mistyped path on the command line) is said as such, by its name.
    const QString sourceName = QFileInfo(source.toLocalFile()).fileName();
    if (source.isLocalFile() && !QFileInfo::exists(source.toLocalFile())) {
        SnackbarCenter::shared().show(missingText(sourceName), {}, kRefusalToastSeconds, SnackbarCenter::Kind::refusal);
        return;
    }
    // Asked before the copy: a file the page will refuse is not first copied whole (a long video is gigabytes).
    const QUrl named = name ? QUrl::fromLocalFile(*name) : source;
    if (classify(named) == FileKind::media && m_mediaGate && !m_mediaGate())
        return;
    // The result comes back through the application object, which outlives any inbox; the inbox itself is looked
    // at only there, on the main thread.
    QPointer<IncomingFiles> self(this);
    QThreadPool::globalInstance()->start([self, source, name, sourceName] {
        const std::optional<QUrl> copy = copyToIncoming(source, name);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, copy, sourceName] {
                // The file was there but could not be taken in: not a question of its format.
                if (!copy) {
                    SnackbarCenter::shared().show(unreadableText(sourceName), {}, kRefusalToastSeconds,
                                                  SnackbarCenter::Kind::refusal);
                    return;
                }
                if (self)
                    self->handleCopied(*copy);
                else
                    discardCopy(*copy);
            },
            Qt::QueuedConnection);
    });
}

std::optional<QUrl> IncomingFiles::copyToIncoming(const QUrl &source, const std::optional<QString> &name)
{
    return copyIntoNewFolder(folder(), source, name);
}

std::optional<QUrl> IncomingFiles::copyIntoNewFolder(const QString &parent, const QUrl &source,
                                                     const std::optional<QString> &name)
{
    namespace detail = incoming_files_detail;
    if (!source.isLocalFile())
        return std::nullopt;
    const QString target = parent + u'/' + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QString fileName = name.value_or(QFileInfo(source.toLocalFile()).fileName());
    if (fileName.isEmpty() || fileName.contains(u'/') || fileName == u"." || fileName == u"..")
        return std::nullopt;
    const QString copy = target + u'/' + fileName;
    if (!detail::privateFolder(parent) || !detail::privateFolder(target)) {
        QDir(target).removeRecursively();
        return std::nullopt;
    }
    // The program waits for this worker when it ends: the copy stops there rather than holding the exit.
    if (!FileStore::copyFile(source.toLocalFile(), copy, CancelToken::applicationQuit())
        || !QFile::setPermissions(copy, detail::kUserReadWrite)) {
        QDir(target).removeRecursively();
        return std::nullopt;
    }
    return QUrl::fromLocalFile(copy);
}

void IncomingFiles::handleCopied(const QUrl &copy)
{
    if (m_onboarding.isPendingOrShowing()) {
        runDetached(publishAfterOnboarding(copy));
        return;
    }
    switch (classify(copy)) {
    case FileKind::calendar: {
        const qsizetype before = m_calendarFiles.size();
        m_calendarFiles.append(copy);
        Q_EMIT calendarFilesChanged(before, m_calendarFiles.size());
        break;
    }
    case FileKind::media:
        if (m_mediaFile && *m_mediaFile != copy)
            discardCopy(*m_mediaFile);
        setMediaFile(copy);
        break;
    case FileKind::unsupported:
        discardCopy(copy);
        showRefusal();
        break;
    }
}

QCoro::Task<> IncomingFiles::publishAfterOnboarding(QUrl copy)
{
    QPointer self(this);
    while (m_onboarding.isPendingOrShowing()) {
        QCoro::Task<bool> second = Clock::shared().sleep(Milliseconds(1000));
        co_await std::move(second);
        if (!self)
            co_return;
    }
    handleCopied(copy);
}

void IncomingFiles::discardCopy(const QUrl &file)
{
    discardCopyIn(folder(), file);
}

void IncomingFiles::discardCopyIn(const QString &parentFolder, const QUrl &file)
{
    // Only a folder of our own goes: one right inside our incoming folder, judged after links are resolved. A
    // user's folder that merely has "Incoming" in its path, or a link pointing out of ours, is never touched.
    if (!file.isLocalFile())
        return;
    const QString incoming = QFileInfo(parentFolder).canonicalFilePath();
    const QString parent = QFileInfo(QFileInfo(file.toLocalFile()).absolutePath()).canonicalFilePath();
    if (incoming.isEmpty() || parent.isEmpty() || QFileInfo(parent).absolutePath() != incoming)
        return;
    QDir(parent).removeRecursively();
}

TimetableImporter::Kind IncomingFiles::importKind(const QList<QUrl> &calendarFiles)
{
    // A recurrence rule in a file that reads means weekly classes; anything else (one-off events, a file with no
    // event at all, no file that reads, no file) is taken as an exam schedule, whose import then fails for the
    // file itself when it holds nothing to read.
    for (const QUrl &url : calendarFiles) {
        QFile file(url.toLocalFile());
        // A file larger than any timetable is never read whole; it is unreadable to the import as well.
        if (file.size() > TimetableImporter::kMaxSourceBytes || !file.open(QIODevice::ReadOnly))
            continue;
        QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
        const QString text = decoder.decode(file.readAll());
        if (decoder.hasError())
            continue;
        if (text.contains(u"RRULE:"_s))
            return TimetableImporter::Kind::classes;
    }
    return TimetableImporter::Kind::exams;
}

QString IncomingFiles::missingText(const QString &fileName)
{
    return bilingualText(u"找不到文件“%1”。"_s.arg(fileName), u"The file “%1” wasn’t found."_s.arg(fileName));
}

QString IncomingFiles::unreadableText(const QString &fileName)
{
    return bilingualText(u"无法读取文件“%1”。"_s.arg(fileName), u"The file “%1” couldn’t be read."_s.arg(fileName));
}

void IncomingFiles::showRefusal()
{
    SnackbarCenter::shared().show(appLocalized(u"不支持这种文件格式。"_s), {}, kRefusalToastSeconds,
                                  SnackbarCenter::Kind::refusal);
}

} // namespace pelko
