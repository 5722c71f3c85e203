/*
 * Turns drag-and-drop events on the root widget into an overlay and into copies requested from the
 * inbox. An event filter sees them before the root does: DragEnter judges the files and sets
 * m_targeted, DragMove repeats that answer, and DragLeave or Drop clears it. Changes of the flag
 * go through setTargeted(), which passes them on to the overlay and the signal.
 */
#include "ui/import/file_drop_zone.h"

#include "core/text_safety.h"
#include "import/incoming_files.h"
#include "ui/import/drop_overlay.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QMimeDatabase>
#include <QMimeType>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace pelko {

namespace file_drop_zone_detail {

bool isAcceptedType(const QMimeType &type)
{
    // allAncestors() leaves out the type itself, so its own name is put in front. A type derived
    // from an accepted one, such as a special kind of PDF, passes through its ancestors.
    QStringList names = type.allAncestors();
    names.prepend(type.name());
    for (const QString &name : std::as_const(names)) {
        if (name.startsWith(u"audio/"_s) || name.startsWith(u"video/"_s) || name == u"application/pdf"
            || name == u"text/calendar"
            || name == u"application/vnd.openxmlformats-officedocument.wordprocessingml.document")
            return true;
    }
    return false;
}

} // namespace file_drop_zone_detail

FileDropZone::FileDropZone(QWidget *root, IncomingFiles &inbox)
    : QObject(root)
    , m_root(root)
    , m_inbox(inbox)
    , m_overlay(new DropOverlay(root))
{
    root->setAcceptDrops(true);
    root->installEventFilter(this);
}

QWidget *FileDropZone::overlay() const
{
    return m_overlay;
}

bool FileDropZone::isAcceptedFile(const QUrl &url)
{
    if (!url.isLocalFile())
        return false;
    static const QMimeDatabase database;
    // Matches by name alone and does not open the file, so a file's contents play no part in the
    // answer.
    return file_drop_zone_detail::isAcceptedType(
        database.mimeTypeForFile(url.toLocalFile(), QMimeDatabase::MatchExtension));
}

QString FileDropZone::copyName(const std::optional<QString> &suggested, const QString &filePath)
{
    const QFileInfo file(filePath);
    if (!suggested)
        return sanitizedFileName(file.fileName());
    // A point anywhere counts as an extension: Lecture suggested for talk.mp3 becomes Lecture.mp3,
    // while Lecture.m4a goes to the cleaning as it is.
    if (suggested->contains(u'.'))
        return sanitizedFileName(*suggested);
    return sanitizedFileName(*suggested + u'.' + file.suffix());
}

QList<FileDropZone::Item> FileDropZone::droppedItems(const QMimeData &data)
{
    // The cut comes before the type check, so refused files use up places too: of ten URLs the
    // last two are not looked at.
    const QList<QUrl> urls = data.urls().mid(0, kMaxItems);
    // A suggested name belongs to a drag of one file.
    std::optional<QString> suggested;
    if (const QByteArray name = data.data(QString::fromLatin1(kSuggestedNameFormat)); !name.isEmpty() && urls.size() == 1)
        suggested = QString::fromUtf8(name);
    QList<Item> items;
    for (const QUrl &url : urls) {
        if (isAcceptedFile(url))
            items.append({url, copyName(suggested, url.toLocalFile())});
    }
    return items;
}

bool FileDropZone::carriesAcceptedFile(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return false;
    const QList<QUrl> urls = data->urls();
    return std::any_of(urls.cbegin(), urls.cend(), &FileDropZone::isAcceptedFile);
}

bool FileDropZone::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_root)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto *drag = static_cast<QDragEnterEvent *>(event);
        // Nothing acceptable: the window does not react and the drop is refused.
        if (!carriesAcceptedFile(drag->mimeData())) {
            drag->ignore();
            return true;
        }
        // The copy action tells the source to leave its files in place; a move could make it
        // delete them.
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
        setTargeted(true);
        return true;
    }
    case QEvent::DragMove: {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        if (!m_targeted) {
            drag->ignore();
            return true;
        }
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
        return true;
    }
    case QEvent::DragLeave:
        setTargeted(false);
        return true;
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        // No DragLeave follows a drop, so the overlay is closed here, also when the drop is then
        // refused.
        setTargeted(false);
        const QList<Item> items = drop->mimeData() ? droppedItems(*drop->mimeData()) : QList<Item>();
        if (items.isEmpty()) {
            drop->ignore();
            return true;
        }
        // Dropped files are the user's own and stay after the drop, so the copies run on a worker afterwards.
        for (const Item &item : items)
            m_inbox.copyInBackground(item.file, item.name);
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        return true;
    }
    case QEvent::Resize:
        // Visibility is tested rather than m_targeted because the overlay still shows while it
        // fades out; a hidden one takes its size when it is next shown.
        if (m_overlay->isVisible())
            m_overlay->setGeometry(m_root->rect());
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void FileDropZone::setTargeted(bool targeted)
{
    // Repeated calls stop here, so targetedChanged() reports real changes; the flag is set before
    // the signal, and slots already read the new state.
    if (targeted == m_targeted)
        return;
    m_targeted = targeted;
    m_overlay->setShown(targeted);
    Q_EMIT targetedChanged(targeted);
}

} // namespace pelko
