#pragma once
// Files dropped anywhere on the main window. While a drag that carries an audio, video, PDF, calendar or Word file
// hovers over the window, the window dims and a card rises from the bottom edge saying what a drop does; a drop
// hands up to eight of the files to the inbox of incoming files, which copies, holds and publishes them. Pointer
// events pass through the overlay; widgets of their own that take drops (the upload page) still get theirs.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <optional>

class QMimeData;
class QWidget;

namespace pelko {

class IncomingFiles;
class DropOverlay;

class FileDropZone : public QObject
{
    Q_OBJECT
public:
    // Items of one drop past these are ignored.
    static constexpr qsizetype kMaxItems = 8;
    // The name a drag source may suggest for its file (one file per drag).
    static constexpr auto kSuggestedNameFormat = "application/x-kde-suggestedfilename";

    // Makes `root` accept drops and lays the overlay over it. Lives as long as `root`; the inbox must outlive it.
    FileDropZone(QWidget *root, IncomingFiles &inbox);

    // A drag with an acceptable file is over the window.
    bool isTargeted() const { return m_targeted; }
    QWidget *overlay() const;

    // A local file whose type, by its name, is audio, video, PDF, a calendar or a Word document.
    static bool isAcceptedFile(const QUrl &url);
    // The name of a dropped file's copy: the suggested name, with the file's extension added when it has no
    // point; the file's own name when nothing is suggested. Cleaned for use as a file name.
    static QString copyName(const std::optional<QString> &suggested, const QString &filePath);

    struct Item {
        QUrl file;
        QString name;
        bool operator==(const Item &) const = default;
    };
    // What a drop hands over: of its first eight URLs, the accepted files, each with the name of its copy.
    static QList<Item> droppedItems(const QMimeData &data);

Q_SIGNALS:
    void targetedChanged(bool targeted);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static bool carriesAcceptedFile(const QMimeData *data);
    void setTargeted(bool targeted);

    QPointer<QWidget> m_root;
    IncomingFiles &m_inbox;
    DropOverlay *m_overlay = nullptr;
    bool m_targeted = false;
};

} // namespace pelko
