#include "app/root_view.h"

#include "account/sign_in_prompt.h"
#include "account/terms_update_prompt.h"
#include "app/mac_menu_request.h"
#include "app/mac_toolbar_row.h"
#include "app/open_from_notification.h"
#include "app/root_view_pages.h"
#include "app/trackpad_gestures.h"
#include "app/toolbar_metrics.h"
#include "core/bilingual_text.h"
#include "core/notification_hub.h"
#include "core/settings.h"
#include "core/snackbar_center.h"
#include "core/stored_json.h"
#include "library/library_store.h"
#include "live/handoff/handed_off_settler.h"
#include "live/watcher/live_watcher.h"
#include "onboarding/launch_intro_state.h"
#include "onboarding/onboarding_state.h"
#include "onboarding/permission_primer.h"
#include "notices/whats_new_state.h"
#include "processing/processing_coordinator.h"
#include "sync/sync_engine.h"
#include "ui/chat/chat_panel.h"
#include "ui/kit/appearance.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/dialog_host.h"
#include "ui/kit/first_frame.h"
#include "ui/kit/island_frame.h"
#include "ui/kit/keyboard_focus_ring.h"
#include "ui/kit/mac_frame_log.h"
#include "ui/kit/sheet_dialog.h"
#include "ui/kit/sheet_fit.h"
#include "ui/kit/panel_toggle_icon.h"
#include "ui/kit/snackbar_host.h"
#include "ui/kit/spring.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/theme_colors.h"
#include "ui/onboarding/onboarding_host.h"
#include "ui/onboarding/permission_primer_host.h"
#include "ui/settings/help_center_view.h"
#include "ui/settings/sheet_parts.h"
#include "ui/shell/fullscreen_window_buttons.h"
#include "ui/shell/toolbar_geometry.h"
#include "ui/kit/discard_widget.h"
#include "ui/timetable/timetable_category_offer.h"
#include "ui/timetable/timetable_category_offer_host.h"
#include "ui/timetable/timetable_courses_card.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMetaObject>
#include <QPainter>
#include <QPointer>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace root_view_detail {

// The fill of the page island: the theme's surface colour.
class SurfaceFill : public QWidget
{
public:
    explicit SurfaceFill(QWidget *parent = nullptr) : QWidget(parent)
    {
        // Every pixel is painted opaque: what lies under the island's fill is not painted first.
        setAttribute(Qt::WA_OpaquePaintEvent);
        repaintOnColorChange(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), themeSurfaceColor().resolved(Appearance::currentColorScheme()));
    }
};

bool isSearchScoped(Route::Kind kind)
{
    return kind == Route::Kind::today || kind == Route::Kind::home || kind == Route::Kind::events;
}

// Spaces and tabs only: a query of line breaks still counts as a query.
bool isBlankQuery(const QString &query)
{
    return std::all_of(query.begin(), query.end(), [](QChar c) { return c == u' ' || c == u'\t'; });
}

const Spring &sidebarSpring()
{
    static const Spring spring = Spring::fromResponse(0.44, 0.86);
    return spring;
}

} // namespace root_view_detail

QString routeKey(const Route &route)
{
    switch (route.kind()) {
    case Route::Kind::detail:
        return uuidText(*route.id());
    case Route::Kind::reviewSet:
        return u"reviewset-"_s + uuidText(*route.id());
    default:
        return pageName(route.kind());
    }
}

RootView::RootView(AppRouter &router, AppRouter::Recorder &recorder, ProcessingCoordinator &coordinator,
                   Services services, QWidget *parent)
    : QWidget(parent)
    , m_router(router)
    , m_recorder(recorder)
    , m_coordinator(coordinator)
    , m_services(std::move(services))
    , m_metrics(std::make_unique<ToolbarMetrics>())
{
    setObjectName(u"RootView"_s);
    // The backdrop covers the whole view opaque, so the window's own background is not filled under it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    repaintOnColorChange(this);
    m_shownRoute = m_router.currentRoute();

    m_sidebar = m_services.makeSidebar ? m_services.makeSidebar(this) : new PlaceholderPage(u"AppSidebar"_s, this);
    m_detail = new QWidget(this);
    m_island = new IslandFrame(m_detail);
    m_island->setFill(new root_view_detail::SurfaceFill);
    m_pageStack = new QWidget;
    auto *pageLayout = new QVBoxLayout(m_pageStack);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    m_island->setContent(m_pageStack);

    m_toolbarOverlay = new QWidget(this);
    m_toolbarOverlay->setObjectName(u"toolbarOverlay"_s);
    auto *toggle = new StyledButton(std::make_unique<ToolbarPillStyle>(ToolbarPillStyle::Kind::secondary, true));
    toggle->setParent(m_toolbarOverlay);
    toggle->setObjectName(u"sidebarToggle"_s);
    // The glyph keeps its own size in the middle of the round button.
    auto *glyph = new QWidget;
    auto *glyphLayout = new QHBoxLayout(glyph);
    glyphLayout->setContentsMargins(0, 0, 0, 0);
    glyphLayout->addWidget(new PanelToggleIcon(PanelToggleIcon::Side::leading, 17), 0, Qt::AlignCenter);
    toggle->setContent(glyph);
    connect(toggle, &QAbstractButton::clicked, this, &RootView::toggleSidebar);
    m_toggle = toggle;
    m_windowButtons = new FullscreenWindowButtons(m_toolbarOverlay);
    m_windowButtons->hide();

    m_sidebarAnimation = new SpringAnimation(this);
    m_sidebarAnimation->setSpring(root_view_detail::sidebarSpring());
    connect(m_sidebarAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_sidebarShown = value.toReal();
        relayout();
    });

    // The overlays, over everything else.
    new SnackbarHost(true, this);
    new DialogHost(this);
    new PermissionPrimerHost(PermissionPrimer::shared(), this);
    new TimetableCategoryOfferHost(TimetableCategoryOffer::shared(), m_services.context, this);
    // A click on a notification that names a recording opens it here.
    new OpenFromNotification(m_router, {}, this);

    connect(&m_router, &AppRouter::stackChanged, this, &RootView::routeChanged);
    connect(&m_router, &AppRouter::pendingLeaveChanged, this, [this] {
        const bool set = m_router.pendingLeave().has_value();
        const bool wasSet = std::exchange(m_pendingLeaveSet, set);
        if (set && !wasSet)
            m_router.performPendingLeave();
    });
    m_pendingLeaveSet = m_router.pendingLeave().has_value();
    connect(&MacMenuRequest::shared(), &MacMenuRequest::helpPendingChanged, this, &RootView::handleHelpRequest);
    connect(&OnboardingState::shared(), &OnboardingState::showingChanged, this, &RootView::updateOverlay);
    // The onboarding that ends (signed in, or skipped) takes its controls away: a keyboard on one of them, or on
    // nothing, goes on to the page it uncovers.
    // Once the content under it takes the keyboard again (on the next turn).
    connect(&OnboardingState::shared(), &OnboardingState::showingChanged, this, [this] {
        if (OnboardingState::shared().isShowing())
            return;
        QMetaObject::invokeMethod(this, [this] {
            QWidget *focused = window()->focusWidget();
            auto *onboarding = findChild<OnboardingHost *>(QString(), Qt::FindDirectChildrenOnly);
            if (isVisible() && (!focused || (onboarding && onboarding->isAncestorOf(focused))))
                focusPage();
        }, Qt::QueuedConnection);
    });
    connect(&MacLaunchIntroState::shared(), &MacLaunchIntroState::playingChanged, this, &RootView::updateToggle);
    // The account sheet follows the shared sign-in prompt both ways: closing the sheet lowers the prompt.
    const auto followSignInPrompt = [this](bool shown) {
        showSignInSheet(shown);
    };
    connect(&SignInPrompt::shared(), &ObservableFlag::changed, this, followSignInPrompt);
    // Whether the terms sheet is due depends on what else is on screen or running.
    for (ObservableFlag *flag : {static_cast<ObservableFlag *>(&TermsUpdatePrompt::shared()),
                                 static_cast<ObservableFlag *>(&SignInPrompt::shared()),
                                 &WhatsNewState::shared().isShowing, &WhatsNewState::shared().checking})
        connect(flag, &ObservableFlag::changed, this, &RootView::updateTermsSheet);
    connect(&m_coordinator, &ProcessingCoordinator::tasksChanged, this, &RootView::updateTermsSheet);
    connect(&WhatsNewState::shared().isShowing, &ObservableFlag::changed, this, &RootView::updateToggle);
    connect(&m_coordinator, &ProcessingCoordinator::tasksChanged, this, &RootView::updateToggle);
    connect(&NotificationHub::shared(), &NotificationHub::posted, this, [this](const QString &name) {
        if (name == QLatin1StringView(kLanguageChangedNotification))
            updateToggle();
    });

    TrackpadGestures::shared().install(m_router);
    // The timetable card's deck takes swipes; the views sit below the monitor, so it is handed in here.
    TimetableCoursesCard::setSwipeTargets({
        [](const QUuid &id, const QRectF &frame, std::function<void(bool)> swipe) {
            TrackpadGestures::shared().setTarget(id, {frame, std::move(swipe)});
        },
        [](const QUuid &id) { TrackpadGestures::shared().removeTarget(id); },
    });

    replacePage();
    updateOverlay();
    resize(1240, 800);
    if (SignInPrompt::shared().shown())
        followSignInPrompt(true);
    // Once the view is in its window, so the sheet has a window to sit on.
    QMetaObject::invokeMethod(this, &RootView::updateTermsSheet, Qt::QueuedConnection);
}

RootView::~RootView() = default;

RootView::ColumnVisibility RootView::preferredVisibility(const Route &route) const
{
    const bool collapsed = route.kind() == Route::Kind::workspace || route.kind() == Route::Kind::upload
                           || Settings::standard().boolValue(QString::fromLatin1(kCollapsedKey)).value_or(false);
    return collapsed ? ColumnVisibility::detailOnly : ColumnVisibility::all;
}

void RootView::setColumnVisibility(ColumnVisibility visibility, bool animated)
{
    const qreal target = visibility == ColumnVisibility::all ? 1.0 : 0.0;
    if (animated && isVisible()) {
        m_sidebarAnimation->animate(m_sidebarShown, target);
    } else {
        m_sidebarAnimation->stop();
        m_sidebarShown = target;
        relayout();
    }
    if (visibility == m_columnVisibility)
        return;
    m_columnVisibility = visibility;
    columnVisibilityChanged();
}

void RootView::columnVisibilityChanged()
{
    // The workspace and the upload page hide the sidebar without it being the user's choice.
    const Route::Kind kind = m_router.currentRoute().kind();
    if (kind != Route::Kind::workspace && kind != Route::Kind::upload && !m_foldedForRoom)
        Settings::standard().setBool(QString::fromLatin1(kCollapsedKey), isCollapsed());
    if (m_services.sidebarVisibleChanged)
        m_services.sidebarVisibleChanged(!isCollapsed());
    updateToolbarRow();
    updateToggle();
}

void RootView::toggleSidebar()
{
    // From here the sidebar is where the user put it.
    m_foldedForRoom = false;
    m_shownWhileCrowded = isCollapsed() && sidebarCrowdsPage();
    if (m_shownWhileCrowded)
        widenWindowForSidebar();
    setColumnVisibility(isCollapsed() ? ColumnVisibility::all : ColumnVisibility::detailOnly, true);
    if (m_router.currentRoute().kind() != Route::Kind::workspace)
        Settings::standard().setBool(QString::fromLatin1(kCollapsedKey), isCollapsed());
}

void RootView::reportSidebarWidth(qreal width)
{
    if (width >= kSidebarWidthFloor)
        m_metrics->setSidebarWidth(width);
}

qreal RootView::sidebarMaximumWidth(qreal screenWidth)
{
    return toolbarGeometry::sidebarMaximumWidth(screenWidth, kSidebarMinimumWidth, kSidebarMaximumWidth);
}

qreal RootView::sidebarWidth() const
{
    // Without any screen the widest a sidebar may be is that of a common laptop screen.
    qreal screenWidth = 1440;
    if (const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
        screenWidth = screen->availableGeometry().width();
    return std::min(kSidebarIdealWidth, sidebarMaximumWidth(screenWidth));
}

void RootView::reportToolbarInset(qreal inset)
{
    if (m_windowFullScreen || inset <= 1 || inset == m_toolbarInset)
        return;
    m_toolbarInset = inset;
    replacePage();
    relayout();
}

void RootView::setWindowFullScreen(bool fullScreen)
{
    if (m_windowFullScreen == fullScreen)
        return;
    m_windowFullScreen = fullScreen;
    updateToolbarRow();
    updateOverlay();
}

void RootView::setToolbarRow(QWidget *row)
{
    discardWidget(m_toolbarRow.data());
    m_toolbarRow = row;
    if (row) {
        row->setParent(m_toolbarOverlay);
        row->show();
        // The toggle and the window buttons stay on top of the row they are part of.
        m_toggle->raise();
        m_windowButtons->raise();
    }
    updateToolbarRow();
    relayout();
}

void RootView::updateToolbarRow()
{
    auto *row = qobject_cast<MacToolbarRow *>(m_toolbarRow.data());
    if (!row)
        return;
    row->setSidebarCollapsed(isCollapsed());
    row->setWindowFullScreen(m_windowFullScreen);
    row->setChatPanel(m_chatOpen, m_chatWidth);
}

bool RootView::showsProjectPage() const
{
    const Route::Kind kind = m_router.currentRoute().kind();
    return kind == Route::Kind::detail || (kind == Route::Kind::workspace && m_recorder.holdsProject());
}

void RootView::setChatPanel(bool open, qreal width)
{
    m_chatOpen = open;
    m_chatWidth = width;
    updateToolbarRow();
    updateIsland();
    fitSidebarToRoom();
}

qreal RootView::sidePanelInset() const
{
    return showsProjectPage() && m_chatOpen ? m_chatWidth + kSidePanelGap : 0;
}

bool RootView::sidebarCrowdsPage() const
{
    if (!showsProjectPage() || !m_chatOpen)
        return false;
    // The panel narrows to its least width before it takes from the page's, so both at their least is what has
    // to fit; the window's width decides, never the page's (which the sidebar itself narrows).
    return width() - sidebarWidth() < pageAndPanelLeastWidth();
}

qreal RootView::pageAndPanelLeastWidth()
{
    return ChatPanel::kPageRoom + ChatPanel::kMinWidth + ChatPanel::kGutter + 2 * IslandFrame::kPadding;
}

void RootView::widenWindowForSidebar()
{
    QWidget *top = window();
    if (top == this || top->isMaximized() || top->isFullScreen())
        return;
    qreal least = sidebarWidth() + pageAndPanelLeastWidth();
    if (auto *row = qobject_cast<MacToolbarRow *>(m_toolbarRow.data()))
        least = std::max(least, row->leastWidth(false));
    const int missing = int(std::ceil(least - width()));
    if (missing <= 0)
        return;
    top->resize(top->width() + missing, top->height());
    // Grown past the screen's edge, the window moves back in as far as the screen lets it.
    if (const QScreen *screen = top->screen()) {
        const QRect room = screen->availableGeometry();
        const QRect frame = top->frameGeometry();
        if (frame.right() > room.right())
            top->move(std::max(room.left(), frame.left() - (frame.right() - room.right())), frame.top());
    }
}

bool RootView::sidebarFoldsForRoom()
{
    const bool crowded = sidebarCrowdsPage();
    // Leaving the crowding forgets that the user opened the sidebar again while it lasted.
    if (!crowded)
        m_shownWhileCrowded = false;
    return crowded && !m_shownWhileCrowded;
}

void RootView::fitSidebarToRoom()
{
    if (!m_started)
        return;
    if (sidebarFoldsForRoom() && !isCollapsed()) {
        m_foldedForRoom = true;
        setColumnVisibility(ColumnVisibility::detailOnly, true);
    } else if (m_foldedForRoom && !sidebarCrowdsPage()) {
        m_foldedForRoom = false;
        setColumnVisibility(preferredVisibility(m_router.currentRoute()), true);
    }
}

bool RootView::coverFlowShowing() const
{
    if (OnboardingState::shared().isShowing())
        return true;
    return WhatsNewState::shared().isShowing.value() && !m_recorder.isActive() && m_coordinator.tasks().isEmpty();
}

void RootView::routeChanged()
{
    const Route route = m_router.currentRoute();
    if (route == m_shownRoute)
        return;
    const Route old = std::exchange(m_shownRoute, route);

    if (root_view_detail::isSearchScoped(old.kind()) && root_view_detail::isSearchScoped(route.kind()))
        m_router.setSearchQuery(QString());
    const QString &search = m_router.searchQuery();
    m_router.setPageQuery(route.kind() == Route::Kind::detail && !root_view_detail::isBlankQuery(search) ? search
                                                                                                          : QString());
    // A sidebar folded for room stays folded from one crowded page to the next, so it does not come and go.
    ColumnVisibility preferred = preferredVisibility(route);
    const bool folds = sidebarFoldsForRoom();
    m_foldedForRoom = preferred == ColumnVisibility::all && folds;
    if (m_foldedForRoom)
        preferred = ColumnVisibility::detailOnly;
    if (preferred != m_columnVisibility)
        setColumnVisibility(preferred, true);

    replacePage();
    updateIsland();
}

void RootView::replacePage()
{
    const Route route = m_router.currentRoute();
    const QString key = pelko::routeKey(route);
    // A new inset rebuilds the page too: the page takes its distance when it is made.
    const QString identity = key + u'@' + QString::number(pageTopInset());
    if (m_page && identity == m_pageKey)
        return;
    const bool keyChanged = !m_page || !m_pageKey.startsWith(key + u'@');
    m_pageKey = identity;
    m_recentOpenedCall.reset();
    // A page left from one of its own controls (View Summary, End and Summarize) hands the keyboard to the new
    // page; going away it would drop it on whatever follows it in the window, or on nothing.
    QWidget *focused = QApplication::focusWidget();
    const bool focusOnPage = m_page && (!focused || (window()->isAncestorOf(focused) && m_page->isAncestorOf(focused)));
    discardWidget(m_page.data());
    if (route.kind() == Route::Kind::workspace && m_services.makeWorkspace) {
        m_page = m_services.makeWorkspace(pageTopInset(), m_pageStack);
        m_page->setProperty(kUnderToolbarInsetProperty, pageTopInset());
    } else if (route.kind() == Route::Kind::upload && m_services.makeUploadPage) {
        m_page = m_services.makeUploadPage(pageTopInset(), m_pageStack);
    } else if ((route.kind() == Route::Kind::review || route.kind() == Route::Kind::reviewSet)
               && m_services.makeReviewPage) {
        m_page = m_services.makeReviewPage(route, pageTopInset(), m_pageStack);
    } else if (route.kind() == Route::Kind::settings && m_services.makeSettingsPage) {
        m_page = m_services.makeSettingsPage(pageTopInset(), m_pageStack);
    } else if (route.kind() == Route::Kind::today && m_services.makeTodayPage) {
        m_page = m_services.makeTodayPage(pageTopInset(), m_pageStack);
        m_page->setProperty(kUnderToolbarInsetProperty, pageTopInset());
    } else {
        m_page = makePage(route, pageTopInset(), m_pageStack, &m_router, m_services.context);
    }
    m_pageStack->layout()->addWidget(m_page);
    if (focusOnPage)
        focusFirstControl(m_page);
    if (route.kind() == Route::Kind::detail && m_services.touchRecentOpened) {
        // A recording counts as opened once its page has stayed up for a while.
        m_recentOpenedCall = Clock::shared().callAfter(kRecentOpenedDelay, m_page, [this, id = *route.id()] {
            m_services.touchRecentOpened(id);
        });
    }
    if (keyChanged)
        tagFrameLog();
}

void RootView::focusPage()
{
    QWidget *first = firstControl(m_page);
    if (!first)
        first = firstControl(this);
    if (first)
        first->setFocus(Qt::TabFocusReason);
}

void RootView::tagFrameLog()
{
    MacFrameLog *log = MacFrameLog::shared();
    if (!log)
        return;
    const QString key = routeKey();
    log->setRoute(parseUuid(key) ? u"detail"_s : key);
}

void RootView::updateToggle()
{
    const bool cover = coverFlowShowing();
    const bool intro = m_services.launchIntroPlaying && m_services.launchIntroPlaying();
    m_toggle->setVisible(!(cover || intro) && !OnboardingState::shared().isShowing());
    m_toggle->setEnabled(!cover);
    const QString text = appLocalized(isCollapsed() ? u"展开侧边栏"_s : u"收起侧边栏"_s);
    m_toggle->setToolTip(text);
    m_toggle->setAccessibleName(text);
    relayout();
}

void RootView::updateOverlay()
{
    // While the onboarding covers the window the toolbar is out of sight and lets every click through.
    m_toolbarOverlay->setVisible(!OnboardingState::shared().isShowing());
    updateToggle();
}

void RootView::updateIsland()
{
    m_island->setPanel(sidePanelInset());
}

void RootView::relayout()
{
    const qreal sidebarWidth = this->sidebarWidth();
    const int shown = int(std::lround(sidebarWidth * m_sidebarShown));
    m_sidebar->setGeometry(shown - int(sidebarWidth), 0, int(sidebarWidth), height());
    m_sidebar->setVisible(shown > 0);
    m_detail->setGeometry(shown, 0, width() - shown, height());
    m_island->setGeometry(m_detail->rect());
    m_toolbarOverlay->setGeometry(0, 0, width(), int(std::ceil(m_toolbarInset)));
    if (m_toolbarRow)
        m_toolbarRow->setGeometry(m_toolbarOverlay->rect());
    const QSize toggle = m_toggle->sizeHint();
    // At the sidebar's trailing end while it shows (4 points in from there), at the window's leading edge once
    // it is collapsed; in between it rides along with the sidebar's edge.
    qreal x = std::max<qreal>(14, shown - 12 - toggle.width() - 4);
    if (m_windowFullScreen) {
        // In full screen the toggle keeps to the trailing end of a band as wide as the sidebar (or clear of the
        // window buttons while the sidebar is hidden), 8 points in from it.
        const qreal band = isCollapsed() ? 126 : sidebarWidth;
        x = band - 8 - toggle.width();
    }
    const qreal y = (m_toolbarInset - toggle.height()) / 2 + 8.5;
    m_toggle->setGeometry(QRect(QPoint(int(std::lround(x)), int(std::lround(y))), toggle));
    const QSize buttons = m_windowButtons->sizeHint();
    m_windowButtons->setGeometry(QRect(QPoint(18, int(std::lround((m_toolbarInset - buttons.height()) / 2 + 8))),
                                       buttons));
    m_windowButtons->setVisible(m_windowFullScreen);
    m_toolbarOverlay->raise();
    // The toasts, primers and dialogs stay over the toolbar, the dialogs in front: what a dialog says comes first.
    const QObjectList children = this->children();
    for (QObject *child : children) {
        if (qobject_cast<SnackbarHost *>(child) || qobject_cast<PermissionPrimerHost *>(child))
            static_cast<QWidget *>(child)->raise();
    }
    for (QObject *child : children) {
        if (qobject_cast<DialogHost *>(child))
            static_cast<QWidget *>(child)->raise();
    }
    // The onboarding covers them all, the primers included.
    if (auto *onboarding = findChild<OnboardingHost *>(QString(), Qt::FindDirectChildrenOnly))
        onboarding->raiseLayers();
}

void RootView::handleHelpRequest()
{
    MacMenuRequest &request = MacMenuRequest::shared();
    if (!request.helpPending())
        return;
    request.setHelpPending(false);
    setHelpShown(true);
}

void RootView::setHelpShown(bool shown)
{
    m_menuHelp = shown;
    showSheet(m_helpSheet, shown, u"HelpCenterView"_s, [this] { setHelpShown(false); }, [this] {
        return new HelpCenterView([this] { openFeedbackFromHelp(); }, [this] { setHelpShown(false); });
    });
}

void RootView::setFeedbackShown(bool shown)
{
    m_menuFeedback = shown;
    if (!m_services.makeFeedbackPage) {
        showSheet(m_feedbackSheet, shown, u"AccountSheet"_s, [this] { setFeedbackShown(false); });
        return;
    }
    if (!shown) {
        // The form has had its say (its close action brought us here): the sheet goes without asking again.
        if (auto *sheet = qobject_cast<SheetDialog *>(m_feedbackSheet.data()))
            sheet->dismiss();
        m_feedbackSheet.clear();
        return;
    }
    if (m_feedbackSheet)
        return;
    SheetPage *page = m_services.makeFeedbackPage([this] { setFeedbackShown(false); });
    // Escape and the window's close button run the form's own close action, as its close button does.
    auto *sheet = new SheetDialog(page, [] { return themeWindowBackground(); }, page->closeAction(), window());
    sheet->setObjectName(u"AccountSheet"_s);
    m_feedbackSheet = sheet;
    sheet->show();
}

QDialog *RootView::signInSheet() const
{
    return m_signInSheet;
}

void RootView::openFeedbackFromHelp()
{
    setHelpShown(false);
    m_feedbackCall = Clock::shared().callAfter(kFeedbackDelay, this, [this] { setFeedbackShown(true); });
}

void RootView::showSheet(QPointer<QDialog> &sheet, bool shown, const QString &viewName, std::function<void()> onClose,
                         std::function<QWidget *()> makeContent)
{
    if (!shown) {
        if (sheet) {
            sheet->disconnect(this);
            sheet->close();
            sheet->deleteLater();
        }
        sheet.clear();
        return;
    }
    if (sheet)
        return;
    auto *dialog = new QDialog(window(), Qt::Sheet);
    dialog->setObjectName(viewName);
    dialog->setWindowModality(Qt::WindowModal);
    QPalette palette = dialog->palette();
    palette.setColor(QPalette::Window, themeWindowBackground().resolved(Appearance::currentColorScheme()));
    dialog->setPalette(palette);
    dialog->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(dialog);
    if (makeContent) {
        QWidget *content = makeContent();
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content);
        // The page's size, no larger than the window leaves the sheet; the page scrolls what does not fit.
        SheetFit::attachPage(dialog, content, content->size());
    } else {
        layout->addWidget(new PlaceholderPage(viewName, dialog));
        dialog->resize(720, 560);
    }
    connect(dialog, &QDialog::finished, this, [onClose = std::move(onClose)] { onClose(); });
    sheet = dialog;
    dialog->show();
}

void RootView::showSignInSheet(bool shown)
{
    const auto onClose = [] { SignInPrompt::shared().setShown(false); };
    if (!m_services.makeAccountSheet || !shown || m_signInSheet) {
        showSheet(m_signInSheet, shown, u"AccountSheet"_s, onClose);
        return;
    }
    QDialog *dialog = m_services.makeAccountSheet(onClose, window());
    connect(dialog, &QDialog::finished, this, onClose);
    m_signInSheet = dialog;
    dialog->show();
}

bool RootView::takesIncomingMedia()
{
    if (m_recorder.isActive()) {
        SnackbarCenter::shared().show(bilingualText(u"正在录音，录完再打开这个文件。"_s,
                                                    u"Recording in progress. Open the file again when you’re done."_s),
                                      {}, kToastSeconds);
        return false;
    }
    // Without an account reader (a window that knows no accounts) every file is taken.
    if (!m_services.signedInUserID || m_services.signedInUserID())
        return true;
    // A guest cannot upload: the upload page asks to sign in, and the file is not kept for later.
    if (QWidget *main = window()) {
        main->raise();
        main->activateWindow();
    }
    m_router.navigate(Route::upload());
    return false;
}

void RootView::openedMediaFile(const std::optional<QUrl> &file)
{
    if (!file)
        return;
    if (m_recorder.isActive()) {
        // The file is not kept for later: the user opens it again once the recording is done.
        if (m_services.discardIncomingCopy)
            m_services.discardIncomingCopy(*file);
        SnackbarCenter::shared().show(bilingualText(u"正在录音，录完再打开这个文件。"_s,
                                                    u"Recording in progress. Open the file again when you’re done."_s),
                                      {}, kToastSeconds);
        return;
    }
    if (QWidget *main = window()) {
        main->raise();
        main->activateWindow();
    }
    m_router.navigate(Route::upload());
}

void RootView::quickRecordRequested(bool pending)
{
    if (!pending)
        return;
    if (!m_recorder.isActive())
        m_recorder.reset();
    m_router.navigate(Route::workspace());
}

void RootView::recordingActiveChanged(bool active)
{
    m_router.setRecordingActive(active);
    updateToggle();
    updateTermsSheet();
}

void RootView::updateTermsSheet()
{
    if (m_termsSheet || !m_services.makeTermsSheet || !m_services.termsSheetDue || !m_services.termsSheetDue())
        return;
    QDialog *sheet = m_services.makeTermsSheet(this);
    m_termsSheet = sheet;
    connect(sheet, &QDialog::finished, this, [this, sheet] {
        sheet->deleteLater();
        if (m_termsSheet == sheet)
            m_termsSheet.clear();
    });
    sheet->show();
}

void RootView::startUp()
{
    setColumnVisibility(preferredVisibility(m_router.currentRoute()), false);
    fitSidebarToRoom();
    runLookAccountStep();
    if (m_services.sidebarVisibleChanged)
        m_services.sidebarVisibleChanged(!isCollapsed());
    // A request made before the window existed is served now.
    handleHelpRequest();
    if (m_router.pendingLeave())
        m_router.performPendingLeave();
    // What lives as long as the content starts once the content has painted: none of it shows on that frame, and
    // it reads the whole library. So do the check of the library's search index and the sweep of recordings and
    // processing that an ended program left unfinished, which go first: what they mend shows a turn after the
    // first frame.
    afterFirstFrame(this, [this] {
        if (m_services.context) {
            if (LibraryStore *context = m_services.context()) {
                // The sweep reads every recording: while the library is read ahead on the pool, once that read is
                // back, instead of reading it all again here before the first click. The check of the index, which
                // reads the index whole, follows it, on the pool; a search made before checks it first.
                const auto repair = [context = QPointer<LibraryStore>(context), services = m_services.repair] {
                    if (context)
                        InterruptedProcessingRepair::markInterruptedProcessingFailed(*context, services);
                };
                context->afterProjectsReadAhead(this, repair);
                context->afterProjectsReadAhead(this, [context = QPointer<LibraryStore>(context)] {
                    if (context)
                        context->checkSearchIndexAhead();
                });
            }
            // A recording another device took over and ended without saving comes back here as recorded here.
            new HandedOffSettler(LiveWatcher::shared(), m_services.context,
                                 [] { return SyncEngine::shared().lastSyncedAt(); }, this);
        }
        if (m_services.contentAppeared)
            m_services.contentAppeared(this);
    });
}

void RootView::runLookAccountStep()
{
    if (!m_services.lookAccountStep)
        return;
    m_lookUserID = m_services.signedInUserID ? m_services.signedInUserID() : std::nullopt;
    m_services.lookAccountStep(m_lookUserID);
}

void RootView::signedInUserChanged()
{
    if (!m_started || !m_services.signedInUserID)
        return;
    if (m_services.signedInUserID() != m_lookUserID)
        runLookAccountStep();
}

void RootView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    if (QWidget *main = window(); main != this)
        main->installEventFilter(this);
    // A screen of another width changes how wide the sidebar may be.
    if (QWindow *handle = window()->windowHandle()) {
        connect(handle, &QWindow::screenChanged, this, [this] {
            reportSidebarWidth(sidebarWidth());
            relayout();
        });
    }
    startUp();
}

void RootView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_metrics->setWindowWidth(width());
    reportSidebarWidth(sidebarWidth());
    relayout();
    fitSidebarToRoom();
}

void RootView::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), islandBackdropColor().resolved(Appearance::currentColorScheme()));
}

bool RootView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::WindowStateChange && watched == window())
        setWindowFullScreen(window()->isFullScreen());
    return QWidget::eventFilter(watched, event);
}

} // namespace pelko
