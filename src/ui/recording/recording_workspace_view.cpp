/*
 * Runs the recording page: it swaps a setup pane and a live pane by the recorder's state, keeps
 * the header, search and layout in step, and starts recordings. Recorder signals lead to refresh
 * or to its narrower parts, refreshHeader and refreshSearch, which work everything out anew. A
 * start goes through startRequest, which asks for consent, to the coroutine startRecording, which
 * stops the level preview before the recorder starts. m_startingRecording keeps the preview off
 * meanwhile. layOutMain places the panes by hand, so whatever changes the header's height must
 * lead to it.
 */
#include "ui/recording/recording_workspace_view.h"

#include "core/bilingual_text.h"
#include "core/detached_task.h"
#include "core/settings.h"
#include "core/snackbar_center.h"
#include "integrations/quick_record_request.h"
#include "live/relay/live_relay.h"
#include "model/meeting_project.h"
#include "recording/recording_controller.h"
#include "account/recording_consent_gate.h"
#include "ui/chat/chat_panel.h"
#include "ui/chat/chat_panel_state.h"
#include "ui/kit/app_font.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/keyboard_focus_ring.h"
#include "ui/kit/page_header.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/theme_colors.h"
#include "live/handoff/handoff_confirmations.h"
#include "live/handoff/live_ui.h"
#include "ui/onboarding/first_visit_tip.h"
#include "ui/recording/live_caption_window.h"
#include "ui/recording/live_recording_meter.h"
#include "ui/recording/notice_stack.h"
#include "ui/recording/recording_setup_pane.h"
#include "ui/recording/live_scroll_view.h"
#include "ui/recording/recording_fades.h"
#include "ui/recording/recording_workspace_rules.h"
#include "ui/transcript/highlighted_text.h"
#include "ui/transcript/page_search_bar.h"
#include "ui/transcript/transcription_engine_badge.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {

namespace recording_workspace_view_detail {

// The one-point divider under the header row.
class Hairline final : public QWidget
{
public:
    explicit Hairline(QWidget *parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), hairlineColor().color()); }
};

} // namespace recording_workspace_view_detail

// The recorder and the preview are initialised from m_env, so m_env has to be declared before them
// in the class.
RecordingWorkspaceView::RecordingWorkspaceView(Environment environment, QWidget *parent)
    : QWidget(parent)
    , m_env(std::move(environment))
    , m_recorder(m_env.recorder)
    , m_preview(std::make_shared<AudioInputPreview>(m_env.previewInput))
    , m_main(new QWidget(this))
{
    setObjectName(u"RecordingWorkspaceView"_s);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_main->setMinimumWidth(420);
    row->addWidget(m_main, 1);
    // The side panel opening or closing narrows or widens the page's column while this view keeps its size: the
    // transcript and its header follow the column, not this view.
    m_main->installEventFilter(this);
    m_chat = new ChatPanel(this);
    row->addWidget(m_chat);

    // Both panes must exist before the connections below, which use m_live as sender and receiver,
    // and before the closing refresh, which fills them.
    buildSetupPane();
    buildLivePane();

    // Dereferenced without a check, so the recorder must exist at construction. Later refreshes
    // test the pointer, as the recorder may be gone by then.
    RecordingController &recorder = *m_recorder;
    connect(&recorder, &RecordingController::phaseChanged, this, &RecordingWorkspaceView::refresh);
    connect(&recorder, &RecordingController::projectChanged, this, &RecordingWorkspaceView::refresh);
    // These change nothing but the header, so they skip the full refresh and its handling of panes
    // and keyboard focus.
    for (auto signal : {&RecordingController::translationOfferedChanged, &RecordingController::engineReadyChanged,
                        &RecordingController::activeEngineChanged, &RecordingController::onDeviceReasonChanged})
        connect(&recorder, signal, this, &RecordingWorkspaceView::refreshHeader);
    for (auto signal : {&RecordingController::segmentsChanged, &RecordingController::translationsChanged})
        connect(&recorder, signal, this, &RecordingWorkspaceView::refreshSearch);
    connect(&LiveCaptionWindow::shared(), &LiveCaptionWindow::isOpenChanged, this,
            &RecordingWorkspaceView::refreshHeader);
    connect(&QuickRecordRequest::shared(), &QuickRecordRequest::pendingChanged, this,
            &RecordingWorkspaceView::quickRecordWatch);
    connect(&LiveUI::shared(), &LiveUI::recordHereRequestChanged, this, &RecordingWorkspaceView::handleRecordHere);
    // The router is optional. Without one the query counts as empty and the find bar stays hidden.
    if (m_env.router) {
        connect(m_env.router, &RecordingPageRouter::pageQueryChanged, this, &RecordingWorkspaceView::refreshSearch);
        connect(m_env.router, &RecordingPageRouter::pageSearchAdvanceChanged, m_live,
                &LiveScrollView::advanceSearchMatch);
    }
    // The bar's position is worked out in refreshSearch, so a step through the matches has to come
    // back there.
    connect(m_live, &LiveScrollView::searchIndexChanged, this, &RecordingWorkspaceView::refreshSearch);
    // The chat asks about the transcript as far as it has come.
    connect(&recorder, &RecordingController::segmentsChanged, m_chat,
            [this] { m_chat->setSegments(m_recorder->segments()); });
    m_chat->setTopInset(m_env.topInset);
    // The side panel's header lines up with the bottom of the live header row.
    ChatPanelState::shared().setHeaderBottom(m_env.topInset + kHeaderRowHeight);
    refresh();
}

RecordingWorkspaceView::~RecordingWorkspaceView()
{
    // A running startRecording may hold its own share of the preview, so dropping this one would
    // not necessarily end it.
    m_preview->stop();
}

LibraryStore *RecordingWorkspaceView::context() const
{
    // Asked for at each use and not kept, so the store is the one current at that moment; null
    // when no source was given.
    return m_env.context ? m_env.context() : nullptr;
}

QString RecordingWorkspaceView::setting(const QString &key, const QString &fallback) const
{
    return Settings::standard().stringValue(key).value_or(fallback);
}

bool RecordingWorkspaceView::translateBeforeStart() const
{
    return Settings::standard().boolValue(kTranslateBeforeStartKey).value_or(false);
}

// ---- Building -----------------------------------------------------------------------------------------------

void RecordingWorkspaceView::buildSetupPane()
{
    // The pane gets a plain pointer to the preview; the ownership stays with m_preview.
    m_setupPane = new RecordingSetupPane(m_recorder, m_env.account, m_preview.get(), Settings::standard(), m_main);
    m_setupPane->setObjectName(u"setupPane"_s);
    // Reads the flag at the time of the call, so the pane sees a start that began after it was
    // built.
    m_setupPane->setStartingRecording([this] { return m_startingRecording; });
    if (m_env.availableDevices)
        m_setupPane->setDeviceSource(m_env.availableDevices);
    m_start = m_setupPane->startButton();
    m_start->setObjectName(u"startButton"_s);
    // The lambda lets startRequest take its default of no consent given, which a direct connection
    // to the member could not do.
    connect(m_setupPane, &RecordingSetupPane::startRequested, this, [this] { startRequest(); });
}

void RecordingWorkspaceView::buildLivePane()
{
    using namespace recording_workspace_view_detail;
    m_livePane = new QWidget(m_main);
    m_livePane->setObjectName(u"livePane"_s);
    m_live = new LiveScrollView(*m_recorder, m_livePane);

    m_header = new QWidget(m_livePane);
    m_header->setObjectName(u"liveHeader"_s);
    auto *stack = new QVBoxLayout(m_header);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    auto *rowWidget = new QWidget(m_header);
    rowWidget->setFixedHeight(int(kHeaderRowHeight));
    auto *row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(24, 0, 28, 0);
    row->setSpacing(10);
    m_title = new OneLineText(QString(), TextStyle{24, FontWeight::semibold}, primaryTextColor(), rowWidget);
    m_title->setObjectName(u"liveTitle"_s);
    row->addWidget(m_title, 0);
    m_meter = new LiveRecordingMeter(m_recorder, rowWidget);
    new FirstVisitTipModifier(m_meter, FirstVisitTipID::recordHandoff,
                              bilingualText(u"录音时，你的其他设备会显示实时字幕。"_s,
                                            u"Your other devices show live captions while you record."),
                              true, Qt::AlignLeading);
    row->addWidget(m_meter);
    new FirstVisitTipLayer(rowWidget, {FirstVisitTipID::recordHandoff, FirstVisitTipID::recordCaptions});

    m_translateToggle = new HeaderToggle(u"character.bubble.fill"_s, u"character.bubble"_s, rowWidget);
    m_translate = m_translateToggle->button();
    m_translate->setObjectName(u"liveTranslationButton"_s);
    // Flips the state as it is at the click, read from the project when there is one. The refresh
    // then shows what the recorder made of it.
    connect(m_translate, &QAbstractButton::clicked, this, [this] {
        if (m_recorder)
            m_recorder->setLiveTranslation(!translationOn(), targetLanguage());
        refresh();
    });
    row->addWidget(m_translate);
    m_captionsToggle = new HeaderToggle(u"captions.bubble.fill"_s, u"captions.bubble"_s, rowWidget);
    m_captions = m_captionsToggle->button();
    m_captions->setObjectName(u"captionsButton"_s);
    m_captions->setAccessibleName(bilingualText(u"浮窗字幕"_s, u"Floating captions"_s));
    // The button does not set its own look: the window's isOpenChanged signal leads to
    // refreshHeader, which also covers a window closed by other means.
    connect(m_captions, &QAbstractButton::clicked, this, [] {
        LiveCaptionWindow &captions = LiveCaptionWindow::shared();
        if (captions.isOpen())
            captions.close();
        else
            captions.show();
    });
    row->addWidget(m_captions);
    new FirstVisitTipModifier(m_captions, FirstVisitTipID::recordCaptions,
                              bilingualText(u"点这里打开浮窗字幕，用别的 App 时也能看。"_s,
                                            u"Tap here for floating captions that stay on top of other apps."),
                              true, Qt::AlignHCenter);
    m_badge = new TranscriptionEngineBadge(LiveTranscriptionEngine::onDevice, std::nullopt, false, rowWidget);
    // From here on refreshHeader shows and hides the badge through the fade and not with
    // setVisible.
    m_badgeFade = new FadeTransition(m_badge, 0.85);
    row->addWidget(m_badge);
    row->addStretch(1);
    row->addSpacing(12);
    m_newRecording = new StyledButton(std::make_unique<SecondaryButtonStyle>(), appLocalized(u"新录音"_s), rowWidget);
    m_newRecording->setObjectName(u"newRecordingButton"_s);
    // Only resets the recorder; the page follows through the phase and project signals connected
    // in the constructor.
    connect(m_newRecording, &QAbstractButton::clicked, this, [this] {
        if (m_recorder)
            m_recorder->reset();
    });
    row->addWidget(m_newRecording);
    stack->addWidget(rowWidget);
    stack->addWidget(new Hairline(m_header));
    // Whatever changes the header's height (the find bar, notices) moves the list's top margin with it.
    m_header->installEventFilter(this);
    m_notices = new NoticeStack(m_recorder, m_env.translationCenter, m_env.coordinator, m_header);
    // Handed over as a function so that the notices ask for the current state each time they need
    // it.
    m_notices->setTranslationOn([this] { return translationOn(); });
    connect(m_notices, &NoticeStack::detailRequested, this, [this](const QUuid &id) {
        if (m_env.router)
            m_env.router->openDetail(id);
    });
    connect(m_notices, &NoticeStack::homeRequested, this, [this] {
        if (m_env.router)
            m_env.router->openHome();
    });
    stack->addWidget(m_notices);
    // Notices coming or going change the header's height, and the list below has to make room.
    connect(m_notices, &NoticeStack::noticesChanged, this, &RecordingWorkspaceView::layOutMain);

    m_searchRow = new QWidget(m_header);
    auto *searchLayout = new QHBoxLayout(m_searchRow);
    searchLayout->setContentsMargins(20, 8, 20, 8);
    m_searchBar = new PageSearchBar(m_searchRow);
    searchLayout->addWidget(m_searchBar);
    stack->addWidget(m_searchRow);
    // Hidden until refreshSearch finds a query and fades it in.
    m_searchRow->hide();
    m_searchFade = new FadeTransition(m_searchRow);
    // The header keeps the bar's room until it has faded out.
    connect(m_searchFade, &FadeTransition::settled, this, &RecordingWorkspaceView::layOutMain);
    // The matches are counted again at the press, so the step wraps at the number the transcript
    // has now. With no matches the index stays where it is.
    connect(m_searchBar, &PageSearchBar::previous, this, [this] {
        m_live->setSearchIndex(steppedSearchIndex(m_live->searchIndex(), int(searchMatches().size()), -1));
    });
    connect(m_searchBar, &PageSearchBar::next, this, [this] {
        m_live->setSearchIndex(steppedSearchIndex(m_live->searchIndex(), int(searchMatches().size()), 1));
    });
    // Clears the query at its source. The router's change signal then empties the matches and
    // fades the bar out.
    connect(m_searchBar, &PageSearchBar::close, this, [this] {
        if (m_env.router)
            m_env.router->setPageQuery(QString());
    });
}

// ---- Derived values -----------------------------------------------------------------------------------------

bool RecordingWorkspaceView::translationOn() const
{
    // A project's own switch wins over the setting, which speaks only for recordings not begun
    // yet.
    if (MeetingProject *project = m_recorder ? m_recorder->project() : nullptr)
        return project->translationEnabled();
    return translateBeforeStart();
}

TranslationLanguage RecordingWorkspaceView::targetLanguage() const
{
    MeetingProject *project = m_recorder ? m_recorder->project() : nullptr;
    // Follows the same rule as translationOn: the project's target when there is one, else the
    // stored setting. A name that does not parse reads as Simplified Chinese.
    const QString raw = project ? project->translationLanguageRaw() : setting(kTargetKey, u"zh-Hans"_s);
    return TranslationLanguage::fromRaw(raw).value_or(TranslationLanguage::zhHans);
}

QList<qint64> RecordingWorkspaceView::searchMatches() const
{
    if (!m_recorder || !m_env.router)
        return {};
    return liveSearchMatches(m_recorder->segments(), m_recorder->translations(), m_env.router->pageQuery(),
                             translationOn());
}

bool RecordingWorkspaceView::showsSetupPane() const
{
    // Idle alone is not enough: while the recorder still holds a project the live pane stays.
    // Without a recorder the answer is no.
    return m_recorder && m_recorder->phase() == RecordingController::Phase::idle && !m_recorder->project();
}

QString RecordingWorkspaceView::titleText() const
{
    return m_title->text();
}

// ---- Refreshing ---------------------------------------------------------------------------------------------

void RecordingWorkspaceView::refresh()
{
    if (!m_recorder)
        return;
    const bool setup = showsSetupPane();
    // Asks whether the pane is shown within this view, which holds even while the page itself is
    // hidden. It must be read before the panes are swapped below.
    const bool wasSetup = m_setupPane->isVisibleTo(this);
    // The recording started from the setup pane (by its Start, or by the consent question asked from it, which
    // gave the keyboard back to Start): the keyboard goes on to the recording's own controls. Hidden with the pane,
    // a control of it would hand the keyboard to whatever follows the page in the window.
    QWidget *focused = window()->focusWidget();
    // Worked out before the swap too, because hiding the pane moves the focus and would wipe out
    // the evidence.
    const bool keyboardLeavesSetup =
        wasSetup && !setup && (m_keyboardAtStart || (focused && m_setupPane->isAncestorOf(focused)));
    m_livePane->setVisible(!setup);
    m_setupPane->setVisible(setup);
    m_chat->setVisible(m_recorder->project() != nullptr);
    m_chat->setProject(m_recorder->project());
    m_chat->setLive(m_recorder->isActive());
    m_chat->setSegments(m_recorder->segments());
    // The recorder may have a new project by now, so the watch moves to it.
    watchProject();
    refreshHeader();
    refreshSearch();
    // Comes after the header and search updates, because it measures the header they have just
    // filled.
    layOutMain();
    updatePreview();
    // The flag outlives this call: it stays set over later refreshes until the header has a
    // control to take the keyboard, or the user moves it away.
    if (keyboardLeavesSetup)
        m_keyboardAtStart = true;
    else if (setup && !m_startingRecording)
        m_keyboardAtStart = false;
    if (m_keyboardAtStart && !setup) {
        // The header's buttons show once the recording has its project; until then the keyboard waits on the
        // transcript's list, unless the user took it elsewhere.
        QWidget *now = window()->focusWidget();
        // The keyboard still counts as waiting when it was just taken from the setup pane, when
        // nothing has the focus, or when the focus is somewhere in the live pane.
        const bool waiting = keyboardLeavesSetup || !now || m_livePane->isAncestorOf(now);
        if (QWidget *first = firstControl(m_header)) {
            m_keyboardAtStart = false;
            if (waiting)
                first->setFocus(Qt::TabFocusReason);
        } else if (keyboardLeavesSetup) {
            // The header has no control yet, so the list holds the keyboard. A later refresh moves
            // it on to the header.
            if (QWidget *list = firstControl(m_livePane))
                list->setFocus(Qt::TabFocusReason);
        } else if (!waiting) {
            // The user took the keyboard elsewhere, so a header button that appears later must not
            // pull it back.
            m_keyboardAtStart = false;
        }
    }
    // A quick recording asked for during the last one was left pending; coming back to the setup
    // pane is its chance.
    if (setup && !wasSetup)
        quickRecordWatch();
}

void RecordingWorkspaceView::watchProject()
{
    // The header and the rows follow the project's translation switch.
    disconnect(m_projectWatch);
    if (MeetingProject *project = m_recorder->project())
        m_projectWatch = connect(project, &StoredRecord::changed, this, [this] {
            refreshHeader();
            refreshSearch();
        });
}

void RecordingWorkspaceView::refreshHeader()
{
    using namespace recording_workspace_view_detail;
    if (!m_recorder)
        return;
    using Phase = RecordingController::Phase;
    const Phase phase = m_recorder->phase();
    MeetingProject *project = m_recorder->project();
    // The tool tip is cleared as well in the other branch, since its advice about renaming makes
    // sense only for an existing project.
    if (project) {
        m_title->setText(project->title());
        m_title->setToolTip(appLocalized(u"录音结束、总结完成后会自动命名；之后可以在详情页点击标题修改"_s));
    } else {
        m_title->setText(appLocalized(u"新录音"_s));
        m_title->setToolTip(QString());
    }
    const bool on = translationOn();
    m_translate->setVisible(project && m_recorder->translationOffered());
    m_translateToggle->setOn(on);
    const QString name = targetLanguage().nativeName();
    // The text names what a press will do, not the state: while translation is on it offers to
    // turn it off.
    m_translate->setToolTip(appLocalized(CatalogueKey(on ? u"关闭实时翻译（%@）"_s : u"打开实时翻译（%@）"_s, {name})));
    m_translate->setAccessibleName(appLocalized(u"实时翻译"_s));

    const bool captionsOpen = LiveCaptionWindow::shared().isOpen();
    // Shown while a recording is under way, paused included, and gone once it is stopping or
    // finished.
    m_captions->setVisible(project && (phase == Phase::starting || phase == Phase::recording || phase == Phase::paused));
    m_captionsToggle->setOn(captionsOpen);
    m_captions->setToolTip(captionsOpen ? bilingualText(u"关闭浮窗字幕"_s, u"Close floating captions"_s)
                                        : bilingualText(u"浮窗字幕：在游戏、网课上面显示字幕"_s,
                                                        u"Floating captions: show captions over games and online classes"_s));

    m_badge->setEngine(m_recorder->activeEngine());
    m_badge->setReason(m_recorder->onDeviceReason());
    // Being ready counts only while recording or paused, so the badge names no engine during the
    // start.
    m_badgeFade->setShown(project && m_recorder->engineReady() && (phase == Phase::recording || phase == Phase::paused));
    m_newRecording->setVisible(phase == Phase::finished);
    m_meter->setVisible(project != nullptr);
    m_meter->setSavedSeconds(project ? std::optional<double>(project->durationSeconds()) : std::nullopt);
    // The meter may have no tip attached, and the tip about other devices is active only during
    // actual recording.
    if (FirstVisitTipModifier *tip = FirstVisitTipModifier::of(m_meter))
        tip->setActive(phase == Phase::recording);
    // The notices follow the project's translation switch too.
    m_notices->refresh();
    m_live->setTranslationOn(on);
}

void RecordingWorkspaceView::refreshSearch()
{
    if (!m_recorder)
        return;
    // The bar and the fade work with the trimmed query, so one made of blanks alone counts as none
    // and hides the bar.
    const QString query = m_env.router ? trimmedSearchQuery(m_env.router->pageQuery()) : QString();
    const QList<qint64> matches = searchMatches();
    // Set before the index is read below, so that the position is taken after the view knows the
    // new matches.
    m_live->setSearch(query, matches);
    const int count = int(matches.size());
    // The index may lie beyond a shrunken list: index 5 with 3 matches shows as 2, the last one.
    // With no matches it is 0.
    m_searchBar->setState(query, count > 0 ? std::min(m_live->searchIndex(), count - 1) : 0, count);
    // Acts only when the bar has to appear or vanish, so new segments arriving during a search do
    // not lay the page out again.
    if (m_searchFade->shown() != !query.isEmpty()) {
        m_searchFade->setShown(!query.isEmpty());
        layOutMain();
    }
}

void RecordingWorkspaceView::layOutMain()
{
    const QRect area = m_main->rect().adjusted(0, int(m_env.topInset), 0, 0);
    // Both panes get the same area below the top inset, even the hidden one, so swapping them
    // needs no new geometry.
    m_setupPane->setGeometry(area);
    m_livePane->setGeometry(area);
    // The list fills the whole pane and runs beneath the header. The overlay height set at the end
    // tells it how much is covered.
    m_live->setGeometry(m_livePane->rect());
    // The notices wrap their text: at the pane's width they may take more lines than at the header's own width.
    const int width = m_livePane->width();
    // The header sits in no layout, so its height is asked for here: a notice that fits one line
    // at the hinted width may need two in a narrow pane.
    const int headerHeight = m_header->hasHeightForWidth() ? m_header->heightForWidth(width)
                                                           : m_header->sizeHint().height();
    m_header->setGeometry(0, 0, width, headerHeight);
    // The header overlaps the list and has to stay on top of it.
    m_header->raise();
    m_live->setOverlayHeight(headerHeight);
}

void RecordingWorkspaceView::setReduceMotion(bool reduceMotion)
{
    for (FadeTransition *fade : {m_badgeFade, m_searchFade})
        fade->setReduceMotion(reduceMotion);
    for (HeaderToggle *toggle : {m_translateToggle, m_captionsToggle})
        toggle->setReduceMotion(reduceMotion);
    m_live->setReduceMotion(reduceMotion);
}

void RecordingWorkspaceView::settleFades()
{
    for (FadeTransition *fade : {m_badgeFade, m_searchFade})
        fade->settle();
    for (HeaderToggle *toggle : {m_translateToggle, m_captionsToggle})
        toggle->settle();
    m_live->settleFades();
}

void RecordingWorkspaceView::setTopInset(double topInset)
{
    if (topInset == m_env.topInset)
        return;
    m_env.topInset = topInset;
    m_chat->setTopInset(topInset);
    // The side panel keeps this sum and not the inset, so it must be renewed here as in the
    // constructor, or the two headers no longer line up.
    ChatPanelState::shared().setHeaderBottom(topInset + kHeaderRowHeight);
    layOutMain();
}

bool RecordingWorkspaceView::eventFilter(QObject *watched, QEvent *event)
{
    // The header is placed by hand, so no parent layout reacts when its contents ask for more
    // room; its LayoutRequest is the only notice of that. A resize of the column needs the same
    // answer.
    if ((watched == m_header && event->type() == QEvent::LayoutRequest)
        || (watched == m_main && event->type() == QEvent::Resize))
        layOutMain();
    return QWidget::eventFilter(watched, event);
}

void RecordingWorkspaceView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOutMain();
}

void RecordingWorkspaceView::showEvent(QShowEvent *event)
{
    // Requests that came in while the page was hidden are looked for now: quickRecordWatch turns
    // them down for an invisible page, and the preview does not run then either.
    QWidget::showEvent(event);
    layOutMain();
    updatePreview();
    handleRecordHere();
    quickRecordWatch();
}

void RecordingWorkspaceView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Stops the preview, as a hidden page has no use for the microphone.
    updatePreview();
}

void RecordingWorkspaceView::updatePreview()
{
    // The level preview runs while the setup pane is on screen, and not while a start is taking the microphone.
    const bool wanted = isVisible() && showsSetupPane() && !m_startingRecording;
    // Compares the wish with the actual state, so repeated calls neither restart a running preview
    // nor stop an idle one.
    if (wanted && !m_preview->isActive()) {
        m_setupPane->startPreview();
    } else if (!wanted && m_preview->isActive()) {
        m_preview->stop();
    }
}

void RecordingWorkspaceView::setStartingRecording(bool starting)
{
    // Has to come before the button is disabled, because a disabled widget gives up the focus.
    if (starting && window()->focusWidget() == m_start)
        m_keyboardAtStart = true;
    m_startingRecording = starting;
    // Also bars a second press while the start is waiting for the microphone or the plan.
    m_start->setEnabled(!starting);
    // A start that failed leaves the setup pane up: the keyboard goes back to Start.
    if (!starting && m_keyboardAtStart && showsSetupPane()) {
        m_keyboardAtStart = false;
        m_start->setFocus(Qt::OtherFocusReason);
    }
}

// ---- Starting -----------------------------------------------------------------------------------------------

void RecordingWorkspaceView::quickRecordWatch()
{
    // Left pending while a recording runs; taken once the recorder is idle and the setup pane is on screen.
    if (!QuickRecordRequest::shared().pending() || !m_recorder || m_recorder->isActive() || !showsSetupPane()
        || !isVisible())
        return;
    // Cleared before the start, so that a signal raised on the way cannot take the same request
    // twice.
    QuickRecordRequest::shared().setPending(false);
    startRequest();
}

void RecordingWorkspaceView::startRequest(bool consentGiven)
{
    if (!consentGiven && !RecordingConsentGate::storedConsent()) {
        m_showRecordConsent = true;
        // The answer may come after the page has been destroyed, so the callbacks hold a guarded
        // pointer and do nothing then.
        const QPointer<RecordingWorkspaceView> self(this);
        RecordingConsentGate::present(
            [self] {
                if (self)
                    self->startRequest(true);
            },
            [self] {
                if (self)
                    self->m_showRecordConsent = false;
            });
        // Nothing starts on this path. Agreeing calls this method again with consentGiven set,
        // which skips the question.
        return;
    }
    const QPointer<RecordingWorkspaceView> self(this);
    const auto start = [self] {
        if (self)
            runDetached(self->startRecording());
    };
    // The start is handed over so that it can run after the question is answered. When there is
    // nothing to confirm the answer is false, and it runs at once.
    if (!confirmRecordHere(start))
        start();
}

QCoro::Task<> RecordingWorkspaceView::startRecording()
{
    // Either object may be destroyed during a wait below. These guarded copies live in the
    // coroutine, so they can be tested after each one without touching the view.
    const QPointer<RecordingWorkspaceView> self(this);
    const QPointer<RecordingController> recorder = m_recorder;
    if (!recorder)
        co_return;
    // Set before the first wait, so that updatePreview does not take the microphone again while it
    // is being freed.
    setStartingRecording(true);
    // Read once and kept, so that beginning the launch, asking for the plan and the branch further
    // down agree even if the state changes during the wait.
    const bool takeover = LiveRelay::shared().takeoverPending();
    if (takeover)
        recorder->beginTakeoverLaunch();
    // The plan is asked for while the microphone is freed and the device resolved.
    std::optional<QCoro::Task<std::optional<LiveTakeoverPlan>>> planRequest;
    // The task starts running here and is awaited only further down, so its time overlaps with
    // stopping the preview.
    if (takeover)
        planRequest.emplace(LiveRelay::shared().claimTakeover());

    // A share of its own keeps the preview alive until it has stopped, even if the view goes away
    // meanwhile.
    const std::shared_ptr<AudioInputPreview> preview = m_preview;
    co_await preview->stopAndWait();
    // The lines below read members of the view, so both objects must still exist.
    if (!self || !recorder)
        co_return;

    const QString storedUID = setting(kInputDeviceKey, QString());
    // An empty id asks for the system default in so many words: the recorder reads the stored choice again when
    // it is given none.
    std::optional<QString> deviceUID = QString();
    if (!storedUID.isEmpty()) {
        const QList<AudioInputDevice> devices =
            m_env.availableDevices ? m_env.availableDevices() : AudioInputDevice::available();
        // An unplugged microphone records from the default input; the setting stays as the user left it.
        if (std::any_of(devices.cbegin(), devices.cend(), [&](const AudioInputDevice &d) { return d.id == storedUID; }))
            deviceUID = storedUID;
    }
    const RecordingController::Choices options = workspaceStartOptions(
        setting(kSpeechLanguageKey, u"en-US"_s), setting(kTargetKey, u"zh-Hans"_s), setting(kSummarySourceKey, u"translation"_s));
    // Fetched before the next wait, after which the view may be gone. The takeover path below then
    // needs only these locals and the guarded pointers.
    LibraryStore *store = context();
    TranslationCenter *center = m_env.translationCenter;

    if (planRequest) {
        const std::optional<LiveTakeoverPlan> plan = co_await std::move(*planRequest);
        if (!recorder)
            co_return;
        // No plan means no takeover: the launch begun above is withdrawn and the page unlocked,
        // and no ordinary recording starts in its place.
        if (!plan) {
            recorder->endTakeoverLaunch();
            if (self)
                self->setStartingRecording(false);
            co_return;
        }
        // A takeover passes false for translation and returns below without switching it on,
        // whatever the setting says; the plan goes along instead.
        co_await recorder->start(store, center, false, options, deviceUID, plan);
        if (self)
            self->setStartingRecording(false);
        co_return;
    }

    // The switch and the target are read before the start, so changing the settings while it runs
    // does not split the two.
    const bool translate = translateBeforeStart();
    const QString targetRaw = setting(kTargetKey, u"zh-Hans"_s);
    co_await recorder->start(store, center, translate, options, deviceUID, std::nullopt);
    // The recorder may have gone during the start. A target name that does not parse is handed on
    // as nothing.
    if (recorder && translate)
        recorder->setLiveTranslation(true, TranslationLanguage::fromRaw(targetRaw));
    // Runs after a failed start as well, which enables the button again and returns the keyboard
    // to it if the setup pane is still up.
    if (self)
        self->setStartingRecording(false);
}

void RecordingWorkspaceView::handleRecordHere()
{
    const std::optional<LiveSession> request = LiveUI::shared().recordHereRequest();
    const std::optional<QString> id = request ? std::optional(request->id) : std::nullopt;
    // Also ends the common case at once: no request now and none being handled, as on an ordinary
    // showing of the page.
    if (id == m_handledRecordHere)
        return;
    m_handledRecordHere = id;
    if (!request || !m_recorder)
        return;
    // Clearing the request may lead straight back here through its change signal. That pass finds
    // no request and ends at the check above, so the session is not started twice.
    LiveUI::shared().setRecordHereRequest(std::nullopt);
    // Forgets the id, so that a later request for the same session is taken up again.
    m_handledRecordHere.reset();
    using Phase = RecordingController::Phase;
    const Phase phase = m_recorder->phase();
    if (phase == Phase::idle || phase == Phase::finished) {
        // A finished recording still holds its project; the reset clears the recorder for the new
        // one.
        if (phase == Phase::finished)
            m_recorder->reset();
        runDetached(startRecording());
        return;
    }
    // This computer records already: the running recording is left alone.
    LiveRelay::shared().clearTakeover();
    // The takeover was dropped just above, so the user has to ask for it again after ending this
    // recording, as the message says.
    SnackbarCenter::shared().show(bilingualText(u"这台正在录音，先结束这条再接过来。"_s,
                                                u"This computer is already recording. End it first, then take over."_s),
                                  {}, kTakeoverNoticeSeconds);
}

} // namespace pelko
