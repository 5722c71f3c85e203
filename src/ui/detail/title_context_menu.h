#pragma once
// The context menu of a recording's title: cancel processing while it runs, the share link (create, copy,
// update, stop, each asked first where it publishes or withdraws) and delete, which leaves for Home before the
// recording goes to the bin.
#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

class QMenu;
class QWidget;

namespace pelko {

class MeetingProject;
class ProjectDetailView;

class TitleContextMenu : public QObject
{
    Q_OBJECT
public:
    // What the menu needs of the store of published links; the store's server calls stand behind it.
    class Shares
    {
    public:
        struct Link {
            QString token;
            QString url;
            bool operator==(const Link &) const = default;
        };
        virtual ~Shares() = default;
        virtual std::optional<Link> link(const QUuid &recordingID) const = 0;
        virtual bool isBusy(const QUuid &recordingID) const = 0;
        virtual QCoro::Task<std::optional<Link>> ensureLink(MeetingProject &project) = 0;
        virtual QCoro::Task<> updateSharedPage(MeetingProject &project) = 0;
        virtual QCoro::Task<> stopSharing(MeetingProject &project) = 0;
        virtual void copyLink(const QString &url) = 0;
    };
    // The application's share-link store behind that interface.
    static Shares &storeShares();

    // A confirmation: title, message, action label and whether the action is destructive; true to go ahead.
    using Confirm = std::function<bool(const QString &, const QString &, const QString &, bool)>;

    TitleContextMenu(ProjectDetailView &page, Shares *shares, QObject *parent = nullptr);

    // Asks with a message box by default.
    Confirm confirm;

    QMenu *buildMenu(QWidget *parent);

    void createLink();
    void stopSharing();
    void deleteRecording();

private:
    ProjectDetailView &m_page;
    Shares *m_shares;
};

} // namespace pelko
