/*
 * Builds the title's menu from the state of the page's recording and carries out what its items
 * ask for. Link state comes through the Shares interface, which StoreShares forwards to the
 * application's store, so the menu itself never touches that store. Creating, updating and
 * stopping a link are coroutines started detached: the menu's handlers return at once and do not
 * wait for a result. Creating and stopping first go through confirm, which blocks until it is
 * answered.
 */
#include "ui/detail/title_context_menu.h"

#include "core/bilingual_text.h"
#include "core/detached_task.h"
#include "integrations/share_link_store.h"
#include "library/library_store.h"
#include "model/meeting_project.h"
#include "processing/processing_coordinator.h"
#include "ui/detail/project_detail_view.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace pelko {

namespace title_context_menu_detail {

// Holds no state of its own: each call goes straight to the shared store, and links are translated
// into the interface's type on the way back.
class StoreShares final : public TitleContextMenu::Shares
{
public:
    // An empty optional stays empty, so "no link" looks the same on both sides.
    static std::optional<Link> converted(const std::optional<ShareLinkStore::Link> &link)
    {
        return link ? std::optional(Link{link->token, link->url}) : std::nullopt;
    }
    std::optional<Link> link(const QUuid &recordingID) const override
    {
        return converted(ShareLinkStore::shared().link(recordingID));
    }
    bool isBusy(const QUuid &recordingID) const override { return ShareLinkStore::shared().isBusy(recordingID); }
    QCoro::Task<std::optional<Link>> ensureLink(MeetingProject &project) override
    {
        const std::optional<ShareLinkStore::Link> link = co_await ShareLinkStore::shared().share(project);
        co_return converted(link);
    }
    QCoro::Task<> updateSharedPage(MeetingProject &project) override
    {
        // Hands on the store's own task; nothing here needs to run after it, so no second
        // coroutine is made.
        return ShareLinkStore::shared().updateSharedPage(project);
    }
    QCoro::Task<> stopSharing(MeetingProject &project) override
    {
        return ShareLinkStore::shared().stopSharing(project);
    }
    void copyLink(const QString &url) override
    {
        // The store gets the clipboard write as a callback, so the clipboard is touched when and
        // if the store calls it.
        ShareLinkStore::shared().copyLink(url, [](const QString &text) {
            QClipboard *clipboard = QGuiApplication::clipboard();
            clipboard->clear();
            clipboard->setText(text);
        });
    }
};

} // namespace title_context_menu_detail

TitleContextMenu::Shares &TitleContextMenu::storeShares()
{
    // Built on the first call and kept until the program ends, so a detached task may hold a plain
    // pointer to it.
    static title_context_menu_detail::StoreShares shares;
    return shares;
}

TitleContextMenu::TitleContextMenu(ProjectDetailView &page, Shares *shares, QObject *parent)
    : QObject(parent)
    , m_page(page)
    , m_shares(shares)
{
    // exec() runs its own event loop until the box closes. Only a click on the action button
    // returns true; Cancel, Escape and closing the window all return false. The member is public,
    // so a caller can put another way of asking in its place.
    confirm = [](const QString &title, const QString &message, const QString &action, bool destructive) {
        QMessageBox box(QMessageBox::Question, title, message);
        QPushButton *go = box.addButton(action, destructive ? QMessageBox::DestructiveRole : QMessageBox::AcceptRole);
        box.addButton(bilingualText(u"取消"_s, u"Cancel"), QMessageBox::RejectRole);
        box.exec();
        return box.clickedButton() == go;
    };
}

// The page must have a project when this is called. Titles, enabled states and the link are read
// once here, so a menu describes the moment it was built.
QMenu *TitleContextMenu::buildMenu(QWidget *parent)
{
    MeetingProject &project = *m_page.project();
    auto *menu = new QMenu(parent);
    menu->setObjectName(u"titleContextMenu"_s);
    if (m_page.isProcessing()) {
        QAction *cancel = menu->addAction(appLocalized(u"取消处理"_s), this, [this] { m_page.cancelProcessing(); });
        cancel->setObjectName(u"cancelProcessing"_s);
    }
    menu->addSeparator();
    const QString shareTitle = bilingualText(u"分享链接"_s, u"Share Link");
    // Without a Shares object there is neither a busy state nor a link, which leads to the plain
    // share item below, disabled.
    const bool busy = m_shares && m_shares->isBusy(project.id());
    const std::optional<Shares::Link> link = m_shares ? m_shares->link(project.id()) : std::nullopt;
    if (link) {
        QMenu *sub = menu->addMenu(shareTitle);
        sub->setObjectName(u"shareLinkMenu"_s);
        // A submenu is greyed out through the action that opens it, so a busy recording keeps its
        // entry but offers none of the items.
        sub->menuAction()->setEnabled(!busy);
        // The URL is copied into the handler because the local link is gone by the time the item
        // is clicked. The other handlers look the project up again at that point.
        sub->addAction(bilingualText(u"复制链接"_s, u"Copy Link"), this, [this, url = link->url] {
            m_shares->copyLink(url);
        });
        sub->addAction(bilingualText(u"更新分享内容"_s, u"Update Shared Page"), this, [this] {
            runDetached(m_shares->updateSharedPage(*m_page.project()));
        });
        sub->addSeparator();
        sub->addAction(bilingualText(u"停止分享"_s, u"Stop Sharing"), this, [this] { stopSharing(); });
    } else {
        QAction *share = menu->addAction(shareTitle, this, [this] { createLink(); });
        share->setObjectName(u"shareLink"_s);
        // One of the three is enough: a recording with only a notes document can be shared, one
        // with none of them shows the item greyed.
        const bool content = project.summaryData() || project.summaryDocData() || project.notesDocData();
        share->setEnabled(m_shares && !busy && content);
    }
    menu->addSeparator();
    QAction *remove = menu->addAction(appLocalized(u"删除"_s), this, [this] { deleteRecording(); });
    remove->setObjectName(u"delete"_s);
    return menu;
}

void TitleContextMenu::createLink()
{
    // Without a Shares object the test stops early and the question is not asked.
    if (!m_shares || !confirm(bilingualText(u"生成分享链接？"_s, u"Create a Share Link?"),
                              bilingualText(u"会把这条录音的标题、总结和笔记上传到 Pelko，生成一个网页链接，拿到链接的人都能看。不会上传音频和转录。随时可以停止分享。"_s,
                                            u"Uploads this recording’s title, summary and notes to Pelko and creates a web link that anyone with the link can view. Audio and the transcript are never uploaded. You can stop sharing at any time."),
                              bilingualText(u"生成链接"_s, u"Create Link"), false))
        return;
    // The task runs on after the page closes; the store and the recording outlive it or are checked.
    QPointer<MeetingProject> project = m_page.project();
    // The lambda captures nothing on purpose. Parameters are copied into the coroutine's frame,
    // while captures would sit in the temporary lambda, which is destroyed at the end of this
    // statement while the task may still be suspended.
    runDetached([](Shares *shares, QPointer<MeetingProject> project) -> QCoro::Task<> {
        if (!project)
            co_return;
        // No link means the clipboard keeps what it had.
        const std::optional<Shares::Link> link = co_await shares->ensureLink(*project);
        if (link)
            shares->copyLink(link->url);
    }(m_shares, project));
}

void TitleContextMenu::stopSharing()
{
    if (!m_shares || !confirm(bilingualText(u"停止分享？"_s, u"Stop Sharing?"),
                              bilingualText(u"已经发出去的链接会马上失效，之后再分享会生成一个新链接。"_s,
                                            u"The link you sent stops working right away. Sharing again creates a new link."),
                              bilingualText(u"停止分享"_s, u"Stop Sharing"), true))
        return;
    runDetached(m_shares->stopSharing(*m_page.project()));
}

void TitleContextMenu::deleteRecording()
{
    // Leave the page first, so nothing on screen shows a recording that is going to the bin.
    MeetingProject *project = m_page.project();
    // The project pointer and a copy of the services are taken before leaving, because opening
    // Home may take the page away; nothing after that call reads m_page.
    const ProjectDetailView::Services services = m_page.services();
    if (services.open)
        services.open(ProjectDetailView::Destination::home);
    if (services.coordinator && services.context && project)
        services.coordinator->moveToBin({project}, *services.context);
}

} // namespace pelko
