#include "import/incoming_files.h"

#include "core/bilingual_text.h"
#include "core/clock.h"
#include "core/detached_task.h"
#include "core/snackbar_center.h"
#include "model/source_kind.h"
#include "onboarding/onboarding_state.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace pelko {

IncomingFiles &IncomingFiles::shared()
{
    static IncomingFiles files;
    return files;
}

IncomingFiles::IncomingFiles(QObject *parent)
    : QObject(parent)
{
}

QString IncomingFiles::folder()
{
    return QDir::tempPath() + u"/Incoming"_s;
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
    if (const std::optional<QUrl> copy = copyToIncoming(file))
        handleCopied(*copy);
    else
        showRefusal();
    return true;
}

std::optional<QUrl> IncomingFiles::copyToIncoming(const QUrl &source)
{
    const QString target = folder() + u'/' + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QString copy = target + u'/' + QFileInfo(source.toLocalFile()).fileName();
    if (!QDir().mkpath(target))
        return std::nullopt;
    if (!QFile::copy(source.toLocalFile(), copy)) {
        QDir(target).removeRecursively();
        return std::nullopt;
    }
    return QUrl::fromLocalFile(copy);
}

void IncomingFiles::handleCopied(const QUrl &copy)
{
    if (OnboardingState::shared().isPendingOrShowing()) {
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
    while (OnboardingState::shared().isPendingOrShowing()) {
        QCoro::Task<bool> second = Clock::shared().sleep(Milliseconds(1000));
        co_await std::move(second);
        if (!self)
            co_return;
    }
    handleCopied(copy);
}

void IncomingFiles::discardCopy(const QUrl &file)
{
    // Only a folder of our own goes: one right inside the incoming folder. A user's file in some other folder
    // named "Incoming" is never touched.
    if (!file.isLocalFile())
        return;
    const QDir parent = QFileInfo(file.toLocalFile()).absoluteDir();
    if (QFileInfo(parent.absolutePath()).absolutePath() != QDir(folder()).absolutePath())
        return;
    QDir(parent).removeRecursively();
}

void IncomingFiles::showRefusal()
{
    SnackbarCenter::shared().show(appLocalized(u"不支持这种文件格式。"_s), {}, kRefusalToastSeconds);
}

} // namespace pelko
