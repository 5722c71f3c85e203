#pragma once
// The content of the main window: the sidebar column beside the detail column with the page of the router's
// current route, the toolbar row laid over the top of the window, the sidebar toggle, and the application-wide
// overlays (toasts, dialogs). It owns the rules for when the sidebar shows, keeps the router's search and
// find-in-page queries consistent as the page changes, runs the start-up repair when it first appears, and serves
// the requests that reach the window from outside (a media file opened with Pelko, the start-recording request,
// the recorder starting or stopping, a navigation held back). Main thread only.
#include "app/app_router.h"
#include "app/interrupted_processing_repair.h"
#include "app/route.h"
#include "core/clock.h"

#include <QDialog>
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;

namespace pelko {

class FullscreenWindowButtons;
class IslandFrame;
class LibraryStore;
class ProcessingCoordinator;
class SheetPage;
class SpringAnimation;
class ToolbarMetrics;

// The identity of a route's page: the recording's UUID text for a detail page, "reviewset-" and the set's UUID
// text for a review set, else the page's name ("today", "home", ...).
QString routeKey(const Route &route);

class RootView : public QWidget
{
    Q_OBJECT
public:
    enum class ColumnVisibility : quint8 { all, detailOnly };

    static constexpr auto kCollapsedKey = "ui.sidebarCollapsed";
    static constexpr qreal kSidebarMinimumWidth = 256;
    static constexpr qreal kSidebarIdealWidth = 276;
    static constexpr qreal kSidebarMaximumWidth = 340;
    // Narrower reports are the column collapsing, not a width the user chose.
    static constexpr qreal kSidebarWidthFloor = 255;
    static constexpr qreal kDefaultToolbarInset = 52;
    // Pages start this far below the toolbar area.
    static constexpr qreal kPageTopGap = 3.5;
    static constexpr qreal kSidePanelGap = 8;
    static constexpr Milliseconds kRecentOpenedDelay{3000};
    static constexpr Milliseconds kFeedbackDelay{350};
    static constexpr double kToastSeconds = 5;

    // What the root view asks of services built elsewhere; every member may be left empty.
    struct Services {
        // The library's object context, for the start-up repair.
        std::function<LibraryStore *()> context;
        InterruptedProcessingRepair::Services repair;
        // Whether folder rows are on screen, for a recording card being dragged onto a course folder.
        std::function<void(bool visible)> sidebarVisibleChanged;
        // A recording's page stayed up long enough to count as opened.
        std::function<void(const QUuid &id)> touchRecentOpened;
        // Deletes the application's copy of an incoming file.
        std::function<void(const QUrl &file)> discardIncomingCopy;
        // Whether the launch intro animation plays (the toggle is then invisible, but not disabled).
        std::function<bool()> launchIntroPlaying;
        // Makes the recording page, given where its content starts under the toolbar.
        std::function<QWidget *(qreal topInset, QWidget *parent)> makeWorkspace;
        // Makes the upload page, given where its content starts under the toolbar.
        std::function<QWidget *(qreal topInset, QWidget *parent)> makeUploadPage;
        // Makes the Review page or a review set's page, given where its content starts under the toolbar.
        std::function<QWidget *(const Route &route, qreal topInset, QWidget *parent)> makeReviewPage;
        // Makes the Today page, given where its content starts under the toolbar.
        std::function<QWidget *(qreal topInset, QWidget *parent)> makeTodayPage;
        // Makes the sidebar column; without it a placeholder stands in.
        std::function<QWidget *(QWidget *parent)> makeSidebar;
        // Makes the settings page, given where its content starts under the toolbar.
        std::function<QWidget *(qreal topInset, QWidget *parent)> makeSettingsPage;
        // The terms update sheet, and whether it is due now; without both no terms sheet shows.
        std::function<QDialog *(QWidget *parent)> makeTermsSheet;
        std::function<bool()> termsSheetDue;
        // The account sheet on its account page, for the sign-in prompt; without it a placeholder stands in.
        std::function<QDialog *(std::function<void()> onClose, QWidget *parent)> makeAccountSheet;
        // The signed-in user's id (none when signed out), and the icon store's account step that keeps theme and
        // icon per account; the step runs when the content is first shown and whenever that id changes.
        std::function<std::optional<QString>()> signedInUserID;
        std::function<void(const std::optional<QString> &userID)> lookAccountStep;
        // Makes the feedback form, given what closes it; without one the feedback sheet is a placeholder.
        std::function<SheetPage *(std::function<void()> onClose)> makeFeedbackPage;
        // The content has painted its first frame: the work that lives as long as `content` (the root view) starts,
        // on the turn after that frame.
        std::function<void(QWidget *content)> contentAppeared;
    };

    RootView(AppRouter &router, AppRouter::Recorder &recorder, ProcessingCoordinator &coordinator,
             Services services = {}, QWidget *parent = nullptr);
    ~RootView() override;

    // Gives the keyboard to the page's first control (else to the content's first), in this window: content built
    // anew in place of the old (a sign-in, a sign-out, a new language) took the keyboard's place with it.
    void focusPage();

    // Sidebar.
    ColumnVisibility columnVisibility() const { return m_columnVisibility; }
    bool isCollapsed() const { return m_columnVisibility == ColumnVisibility::detailOnly; }
    void setColumnVisibility(ColumnVisibility visibility, bool animated);
    // The toggle button's action: flips the sidebar with the spring and, off the workspace, stores the choice.
    void toggleSidebar();
    ColumnVisibility preferredVisibility(const Route &route) const;
    QAbstractButton *sidebarToggleButton() const { return m_toggle; }
    QWidget *sidebar() const { return m_sidebar; }
    // The sidebar's width as measured; reports under kSidebarWidthFloor are dropped.
    void reportSidebarWidth(qreal width);
    // The sidebar's width: its ideal, within the widest it may be on the window's screen.
    qreal sidebarWidth() const;
    static qreal sidebarMaximumWidth(qreal screenWidth);

    // Toolbar.
    ToolbarMetrics &metrics() const { return *m_metrics; }
    qreal toolbarInset() const { return m_toolbarInset; }
    // The height of the window's toolbar area as measured: kept in full screen and for 1 point or less.
    void reportToolbarInset(qreal inset);
    bool windowFullScreen() const { return m_windowFullScreen; }
    void setWindowFullScreen(bool fullScreen);
    QWidget *toolbarOverlay() const { return m_toolbarOverlay; }
    // The slot of the window's toolbar row, laid over the top of the window; the root view owns it from then on.
    void setToolbarRow(QWidget *row);
    QWidget *toolbarRow() const { return m_toolbarRow; }
    FullscreenWindowButtons *windowButtons() const { return m_windowButtons; }

    // Pages.
    QString routeKey() const { return pelko::routeKey(m_router.currentRoute()); }
    QWidget *page() const { return m_page; }
    IslandFrame *islandFrame() const { return m_island; }
    qreal pageTopInset() const { return m_toolbarInset + kPageTopGap; }
    bool showsProjectPage() const;
    // The side panel of a recording's page (the chat): open and how wide.
    void setChatPanel(bool open, qreal width);
    qreal sidePanelInset() const;
    // Whether the recording's page and its open side panel, each at its least width, lack room beside the sidebar
    // at the window's width.
    bool sidebarCrowdsPage() const;
    // The chat panel crowds the page and the user has not opened the sidebar again since: fold it for room.
    bool sidebarFoldsForRoom();
    // The room a recording's page and its open side panel need together, each at its least width.
    static qreal pageAndPanelLeastWidth();
    // Onboarding, or What's New while nothing else runs: the toggle is hidden and disabled.
    bool coverFlowShowing() const;

    // Sheets.
    bool helpShown() const { return m_menuHelp; }
    bool feedbackShown() const { return m_menuFeedback; }
    void setHelpShown(bool shown);
    void setFeedbackShown(bool shown);
    QDialog *helpSheet() const { return m_helpSheet; }
    // The account sheet, up while the shared sign-in prompt is shown.
    QDialog *signInSheet() const;
    // The terms update sheet, up from when it is due until it is acknowledged.
    QDialog *termsSheet() const { return m_termsSheet; }
    // Shows the terms sheet when it has become due; an open one stays until its button closes it.
    void updateTermsSheet();
    // The signed-in user may have changed: the account step runs again when the id differs.
    void signedInUserChanged();
    // The help centre's feedback action: the help sheet goes, the feedback sheet follows shortly.
    void openFeedbackFromHelp();

    // Requests from outside the window.
    void openedMediaFile(const std::optional<QUrl> &file);
    // Asked before an incoming media file is copied: false, after telling the user why, while a recording runs or
    // no one is signed in.
    bool takesIncomingMedia();
    void quickRecordRequested(bool pending);
    void recordingActiveChanged(bool active);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void startUp();
    void runLookAccountStep();
    void routeChanged();
    void columnVisibilityChanged();
    // Folds the sidebar while it crowds the page, and brings it back once it no longer does.
    void fitSidebarToRoom();
    // The user shows the sidebar where the page and its panel leave it no room: rather than squeezing them under
    // their least widths, the window widens by what is missing (a maximised or full-screen one cannot). Once it
    // has, the sidebar folds for room again only when the window is narrowed.
    void widenWindowForSidebar();
    void replacePage();
    void tagFrameLog();
    void updateToggle();
    void updateOverlay();
    void updateIsland();
    void relayout();
    void updateToolbarRow();
    void handleHelpRequest();
    // `makeContent` builds the sheet's page; without it a placeholder of `viewName` stands in.
    void showSheet(QPointer<QDialog> &sheet, bool shown, const QString &viewName, std::function<void()> onClose,
                   std::function<QWidget *()> makeContent = {});
    void showSignInSheet(bool shown);

    AppRouter &m_router;
    AppRouter::Recorder &m_recorder;
    ProcessingCoordinator &m_coordinator;
    Services m_services;

    ColumnVisibility m_columnVisibility = ColumnVisibility::all;
    qreal m_sidebarShown = 1; // 0 collapsed ... 1 shown, animated
    qreal m_toolbarInset = kDefaultToolbarInset;
    bool m_windowFullScreen = false;
    bool m_chatOpen = false;
    // The sidebar is folded for want of room, not by the user's choice (which is not stored then).
    bool m_foldedForRoom = false;
    // The user showed the sidebar while it crowds the page: it stays until the room comes back.
    bool m_shownWhileCrowded = false;
    qreal m_chatWidth = 0;
    bool m_menuHelp = false;
    bool m_menuFeedback = false;
    bool m_started = false;
    std::optional<QString> m_lookUserID;
    bool m_pendingLeaveSet = false;
    Route m_shownRoute = Route::today();
    QString m_pageKey;

    std::unique_ptr<ToolbarMetrics> m_metrics;
    QWidget *m_sidebar;
    QWidget *m_detail;
    IslandFrame *m_island;
    QWidget *m_pageStack;
    QPointer<QWidget> m_page;
    QWidget *m_toolbarOverlay;
    QPointer<QWidget> m_toolbarRow;
    QAbstractButton *m_toggle;
    FullscreenWindowButtons *m_windowButtons;
    SpringAnimation *m_sidebarAnimation;
    QPointer<QDialog> m_helpSheet;
    QPointer<QDialog> m_feedbackSheet;
    QPointer<QDialog> m_signInSheet;
    QPointer<QDialog> m_termsSheet;
    std::unique_ptr<ScheduledCall> m_recentOpenedCall;
    std::unique_ptr<ScheduledCall> m_feedbackCall;
};

} // namespace pelko
