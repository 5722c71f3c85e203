/*
 * Builds the viewer's widgets once around a replaceable feed. The feed's signals drive the header,
 * the captions and the notes page, while the presence model decides whether the notes editor
 * accepts input. Construction only wires things up; the first show starts the feed and gives the
 * presence model its hooks. When the watcher reports another session, the notes are flushed and
 * closed, the lock is let go, and a new feed is attached to the same widgets. Closing follows the
 * same order: save the editor, start the last send, detach the lock, stop the feed.
 */
#include "ui/live/live_transcript_view.h"

#include "core/bilingual_text.h"
#include "core/detached_task.h"
#include "library/library_store.h"
#include "live/feed/live_feed.h"
#include "live/handoff/handoff_confirmations.h"
#include "live/handoff/live_ui.h"
#include "live/notes/live_notes_model.h"
#include "live/notes/live_presence_model.h"
#include "live/watcher/live_watcher.h"
#include "model/course_category.h"
#include "ui/editor/notes_editor_bridge.h"
#include "ui/kit/app_font.h"
#include "ui/kit/app_visibility.h"
#include "ui/kit/appearance.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/plain_text_label.h"
#include "ui/kit/plain_tool_tip.h"
#include "ui/kit/sheet_fit.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/theme_colors.h"
#include "ui/live/live_device_glyph.h"
#include "ui/live/live_glass.h"
#include "ui/live/live_notes_editor.h"
#include "ui/live/live_segmented.h"
#include "ui/live/notes_edit_lock.h"
#include "ui/onboarding/pelko_loading_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QResizeEvent>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {

namespace live_transcript_view_detail {

constexpr int kHeaderSpacing = 12;
constexpr int kGlyphFrame = 40;
constexpr int kTitleMinimum = 64;
constexpr int kSideMargin = 18;

// The glass capsule (or circle, without a label) of the header's buttons.
class GlassButtonStyle : public PlainBounceStyle
{
public:
    GlassButtonStyle(TextStyle text, qreal padding, std::optional<qreal> width, bool brand)
        : m_text(text), m_padding(padding), m_width(width), m_brand(brand)
    {
    }
    std::optional<TextStyle> textStyle() const override { return m_text; }
    qreal horizontalPadding() const override { return m_padding; }
    std::optional<qreal> height() const override { return 32; }
    std::optional<qreal> fixedWidth() const override { return m_width; }
    std::optional<QColor> foreground(const ButtonState &) const override
    {
        return m_brand ? themeBrandColor().color() : secondaryTextColor().color();
    }
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &) const override
    {
        // A fixed width also selects the circle. contentShape makes the same choice, so the two
        // outlines stay equal.
        paintLiveGlass(painter, rect, m_width ? LiveGlassShape::circle() : LiveGlassShape::capsule());
    }
    QPainterPath contentShape(const QRectF &rect) const override
    {
        return (m_width ? LiveGlassShape::circle() : LiveGlassShape::capsule()).path(rect);
    }

private:
    TextStyle m_text;
    qreal m_padding;
    std::optional<qreal> m_width;
    bool m_brand;
};

// The compact form is a 32 by 32 circle without padding, with room for the symbol alone; the wide
// form has no fixed width and adds 12 on each side.
std::unique_ptr<ButtonStyle> recordHereStyle(bool wide)
{
    const TextStyle text{13, FontWeight::semibold};
    return wide ? std::make_unique<GlassButtonStyle>(text, 12, std::nullopt, true)
                : std::make_unique<GlassButtonStyle>(text, 0, 32, true);
}

std::optional<QUuid> categoryOf(const LiveSession &session)
{
    if (!session.categoryID)
        return std::nullopt;
    // fromString gives a null id for malformed text, so an unreadable category counts as none.
    const QUuid id = QUuid::fromString(*session.categoryID);
    return id.isNull() ? std::nullopt : std::optional(id);
}

// The editor is flushed first, so that what it still holds is part of the send. The bridge is a
// guarded pointer because the view may be gone by the time this runs; the feed is taken by value
// and so lives in the coroutine until the send is over.
QCoro::Task<> flushNotes(QPointer<NotesEditorBridge> bridge, std::shared_ptr<LiveFeed> feed)
{
    if (bridge)
        bridge->flush();
    co_await feed->notes().flush(true);
}

QCoro::Task<> pullNotes(std::shared_ptr<LiveFeed> feed)
{
    co_await feed->notes().refresh();
}

QCoro::Task<> closeNotesTask(std::shared_ptr<LiveFeed> feed)
{
    // The final send of what was not yet sent, then the model's last exchange; it ends closed, its waiting send
    // cancelled.
    co_await feed->notes().flush(true);
    co_await feed->notes().close();
}

} // namespace live_transcript_view_detail

LiveTranscriptView::LiveTranscriptView(const LiveSession &session, LibraryStore *library, QWidget *parent,
                                       LiveWatcher *watcher, Clock &clock)
    : QDialog(parent), m_library(library), m_watcher(watcher ? watcher : &LiveWatcher::shared()), m_clock(clock),
      m_feed(std::make_shared<LiveFeed>(session, watcher)), m_presence(std::make_unique<LivePresenceModel>()),
      m_bridge(new NotesEditorBridge(this))
{
    setWindowModality(Qt::WindowModal);
    resize(kIdealWidth, kIdealHeight);
    SheetFit::attachResizable(this, QSize(kMinimumWidth, kMinimumHeight));
    setAutoFillBackground(true);
    // The palette stores a fixed colour, so it has to be set again each time the theme colours
    // change.
    const auto paintSurface = [this] {
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, themeSurfaceColor().color());
        setPalette(palette);
    };
    paintSurface();
    connect(&Appearance::shared(), &Appearance::colorsChanged, this, paintSurface);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The header is built from m_feed, which the initializer list has already created. The
    // captions and the notes page follow, and attachFeed comes last because it fills widgets from
    // all of them.
    layout->addWidget(buildHeader());
    m_stack = new QStackedWidget(this);
    m_captions = new LiveCaptionList(m_feed.get(), m_mode, m_clock, m_stack);
    m_stack->addWidget(m_captions);
    m_stack->addWidget(buildNotesPage());
    layout->addWidget(m_stack, 1);

    // Remembers the session the watcher already reports, so followWatcher acts on a later change
    // of id and not on the one present at opening.
    m_lastOtherID = m_watcher->other() ? m_watcher->other()->id : QString();
    connect(m_watcher, &LiveWatcher::otherChanged, this, [this] { followWatcher(); });
    connect(&AppVisibility::shared(), &AppVisibility::visibleChanged, this,
            [this](bool visible) { visibilityChanged(visible); });
    attachFeed();
}

LiveTranscriptView::~LiveTranscriptView()
{
    // A viewer dropped without closing still sends what the editor holds.
    closeSession();
    // Nothing the feed or the lock says reaches this half-destroyed view any more.
    for (const QMetaObject::Connection &connection : std::as_const(m_feedConnections))
        disconnect(connection);
    m_feedConnections.clear();
    m_feed->disconnect(this);
    m_presence->disconnect(this);
    // The pages hold the feed and the lock model by reference, and the editor saves once more as it goes: they go
    // while both are still here, not after the members, as the widget tree would have them.
    delete m_stack;
    m_stack = nullptr;
    m_captions = nullptr;
    m_notesEditor = nullptr;
    m_lock = nullptr;
}

void LiveTranscriptView::closeSession()
{
    // Both done() and the destructor come here, so a viewer that is closed and then destroyed runs
    // the closing steps once. followWatcher reads the same flag and takes no new session
    // afterwards.
    if (std::exchange(m_closed, true))
        return;
    // What the editor holds but has not saved yet reaches the notes before the last send.
    m_bridge->flush();
    // The last send starts while the lock is still held, so releasing it cannot hold the send back. The send owns
    // the feed until it has run, however soon the viewer goes.
    closeNotes(m_feed);
    m_presence->detach();
    m_feed->stop();
}

QWidget *LiveTranscriptView::buildHeader()
{
    namespace detail = live_transcript_view_detail;
    auto *block = new QWidget(this);
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(detail::kSideMargin, 16, detail::kSideMargin, 10);
    column->setSpacing(12);

    auto *row = new QHBoxLayout;
    row->setSpacing(detail::kHeaderSpacing);
    auto *glyphGlass = new LiveGlass(LiveGlassShape::circle(), block);
    glyphGlass->setFixedSize(detail::kGlyphFrame, detail::kGlyphFrame);
    auto *glyphLayout = new QHBoxLayout(glyphGlass);
    glyphLayout->setContentsMargins(0, 0, 0, 0);
    // Anything but "recording" shows the paused glyph, an ended session included; refreshHeader
    // applies the same test.
    m_glyph = new LiveDeviceGlyph(m_feed->session().platform, m_feed->session().status != u"recording"_s, 22,
                                  glyphGlass);
    glyphLayout->addWidget(m_glyph, 0, Qt::AlignCenter);
    row->addWidget(glyphGlass);

    m_titleColumn = new QWidget(block);
    auto *titles = new QVBoxLayout(m_titleColumn);
    titles->setContentsMargins(0, 0, 0, 0);
    titles->setSpacing(2);
    m_title = makePlainTextLabel({}, 17, FontWeight::semibold, primaryTextColor(), m_titleColumn);
    m_title->setMinimumWidth(0);
    // With an ignored width hint, a long title cannot push the window wider. The two labels below
    // do the same, and updateHeaderForm measures the texts itself.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titles->addWidget(m_title);
    m_status = new LiveStatusText(m_feed->session(), m_feed->clock(), TextStyle{13, FontWeight::regular}, m_clock,
                                  m_titleColumn);
    m_status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titles->addWidget(m_status);
    m_endBanner = makePlainTextLabel({}, 13, FontWeight::regular, secondaryTextColor(), m_titleColumn);
    m_endBanner->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titles->addWidget(m_endBanner);
    row->addWidget(m_titleColumn, 1);

    m_recordHere = new StyledButton(detail::recordHereStyle(true), {}, block);
    m_recordHere->setSymbolName(u"mic.fill"_s);
    // The session is read at the click, so after a change of feed the button speaks for the
    // session then on show.
    connect(m_recordHere, &QAbstractButton::clicked, this,
            [this] { LiveUI::shared().requestRecordHere(m_feed->session()); });
    row->addWidget(m_recordHere);

    m_close = new StyledButton(
        std::make_unique<detail::GlassButtonStyle>(TextStyle{13, FontWeight::bold}, 0, 32, false), {}, block);
    m_close->setSymbolName(u"xmark"_s);
    m_close->setAccessibleName(bilingualText(u"关闭"_s, u"Close"_s));
    // reject() ends in done(), which closes the session before the dialog hides.
    connect(m_close, &QAbstractButton::clicked, this, &QDialog::reject);
    row->addWidget(m_close);
    column->addLayout(row);

    auto *switches = new QHBoxLayout;
    switches->setSpacing(10);
    m_pages = new LiveSegmented({bilingualText(u"字幕"_s, u"Captions"_s), bilingualText(u"笔记"_s, u"Notes"_s)}, 12, 1,
                                block);
    m_pages->setAccessibleName(bilingualText(u"显示"_s, u"Show"_s));
    m_pages->setSelection(0);
    connect(m_pages, &LiveSegmented::selectionChanged, this, [this](int index) { setTab(index); });
    switches->addWidget(m_pages);
    m_modes = new LiveSegmented({bilingualText(u"双语"_s, u"Both"_s), bilingualText(u"原文"_s, u"Original"_s),
                                 bilingualText(u"译文"_s, u"Translation"_s)},
                                12, 1, block);
    m_modes->setAccessibleName(bilingualText(u"字幕语言"_s, u"Caption language"_s));
    // Set before the signal is connected: setMode needs the caption list, which does not exist yet
    // while the header is being built.
    m_modes->setSelection(int(m_mode));
    connect(m_modes, &LiveSegmented::selectionChanged, this, [this](int index) {
        // The segments stand in the order both, original, translation. setMode goes the other way
        // with int(mode), so this order and the enum's values must stay in step.
        setMode(index == 1 ? Mode::original : index == 2 ? Mode::translation : Mode::both);
    });
    switches->addWidget(m_modes);
    switches->addStretch(1);
    column->addLayout(switches);
    return block;
}

QWidget *LiveTranscriptView::buildNotesPage()
{
    // Index 0 is the loading view and index 1 the page itself; refreshNotesPage selects by these
    // numbers, so the order of adding matters.
    m_notesStack = new QStackedWidget(this);
    m_notesStack->addWidget(
        new PelkoLoadingView({}, bilingualText(u"正在载入笔记……"_s, u"Loading notes…"_s), nullptr, m_notesStack));
    auto *page = new QWidget(m_notesStack);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_lastEditor = makePlainTextLabel({}, 12, FontWeight::regular, secondaryTextColor(), page);
    m_lastEditor->setContentsMargins(20, 0, 20, 0);
    column->addWidget(m_lastEditor);
    m_endedNote = makePlainTextLabel(
        bilingualText(u"录音已结束，笔记会随录音一起同步。"_s, u"The recording ended; notes sync with the recording."_s),
        12, FontWeight::regular, secondaryTextColor(), page);
    m_endedNote->setContentsMargins(20, 0, 20, 0);
    column->addWidget(m_endedNote);
    auto *courseRow = new QHBoxLayout;
    courseRow->setContentsMargins(16, 0, 16, 0);
    m_course = new StyledButton(std::make_unique<ToolbarPillStyle>(), {}, page);
    m_course->setSymbolName(u"folder"_s);
    connect(m_course, &QAbstractButton::clicked, this, [this] { pickCourse(); });
    courseRow->addWidget(m_course);
    courseRow->addStretch(1);
    column->addLayout(courseRow);
    // Stays empty until attachFeed puts the lock, with its editor, inside.
    m_editorHolder = new QWidget(page);
    auto *holder = new QVBoxLayout(m_editorHolder);
    holder->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_editorHolder, 1);
    m_notesStack->addWidget(page);
    return m_notesStack;
}

// Binds the view to the current m_feed, both at construction and after followWatcher has replaced
// the feed. The feed is not started here, so the connections are in place before its start.
void LiveTranscriptView::attachFeed()
{
    // The presence model outlives a change of feed. Without this step its connections would pile
    // up, and each signal would refresh the page once more per feed.
    for (const QMetaObject::Connection &connection : std::as_const(m_feedConnections))
        disconnect(connection);
    m_feedConnections.clear();
    LiveFeed *feed = m_feed.get();
    // Taken from the feed as it is now, so a session that has already ended when attached is not
    // announced as just ended.
    m_lastStatus = feed->session().status;
    m_feedConnections << connect(feed, &LiveFeed::sessionChanged, this, [this] {
        refreshHeader();
        const QString status = m_feed->session().status;
        // The exchange comes first and so records each status, even while the view is hidden.
        // "recording", "ended", "ended" announces the end once; an end that came while hidden is
        // not announced later.
        if (std::exchange(m_lastStatus, status) != status && status == u"ended"_s && isVisible())
            LiveUI::shared().noteEnded(m_feed->session());
    });
    m_feedConnections << connect(feed, &LiveFeed::clockChanged, this, [this] { m_status->setClock(m_feed->clock()); });
    // New segments can bring the first translation, which decides whether the language switch is
    // shown.
    m_feedConnections << connect(feed, &LiveFeed::segmentsChanged, this, [this] { refreshHeader(); });
    LiveNotesModel &notes = feed->notes();
    m_feedConnections << connect(&notes, &LiveNotesModel::loadedChanged, this, [this] {
        refreshNotesPage();
        updateLock();
    });
    for (auto signal : {&LiveNotesModel::lastEditorChanged, &LiveNotesModel::endedChanged})
        m_feedConnections << connect(&notes, signal, this, [this] { refreshNotesPage(); });
    // The line about the last editor gives way while somebody holds the lock, so a change of
    // holder has to refresh the page.
    m_feedConnections << connect(m_presence.get(), &LivePresenceModel::lockedByChanged, this,
                                 [this] { refreshNotesPage(); });

    // The notes editor and its lock belong to one feed.
    delete m_lock;
    m_notesEditor = new LiveNotesEditor(*feed, m_library, m_bridge);
    // The plain pointer holds because the destructor deletes the pages, and the editor with them,
    // before the presence model goes.
    m_notesEditor->setOnType([presence = m_presence.get()] { presence->noteTyping(); });
    m_lock = new NotesEditLock(*m_presence, m_notesEditor, m_editorHolder);
    m_editorHolder->layout()->addWidget(m_lock);
    // Carries the presence model's state into the editor. It is called once directly as well,
    // since the signals report only later changes and a new editor would otherwise miss the
    // present state.
    const auto lockState = [this] {
        m_notesEditor->setEditable(m_presence->canEdit());
        m_notesEditor->setFocusEndToken(m_presence->focusToken());
    };
    for (auto signal : {&LivePresenceModel::lockedByChanged, &LivePresenceModel::readyChanged,
                        &LivePresenceModel::focusTokenChanged})
        m_feedConnections << connect(m_presence.get(), signal, m_notesEditor, lockState);
    lockState();
    // Until here the captions still refer to the previous feed, which followWatcher keeps alive
    // with a pointer of its own.
    m_captions->setFeed(feed);
    refreshHeader();
    refreshNotesPage();
}

QString LiveTranscriptView::titleText() const
{
    // A missing title and one of nothing but spaces both fall back to the general heading.
    const QString title = m_feed->session().title.value_or(QString()).trimmed();
    return title.isEmpty() ? bilingualText(u"实时字幕"_s, u"Live Captions"_s) : title;
}

QString LiveTranscriptView::statusText() const
{
    const LiveSession &session = m_feed->session();
    // While the session runs, the label's own text is returned, so this matches what is on screen.
    if (session.status != u"ended"_s)
        return m_status->text();
    const QString reason = session.endReason.value_or(QString());
    if (reason == u"finished"_s)
        return bilingualText(u"录音已结束，正在同步完整内容"_s, u"Recording ended. Syncing the full recording…"_s);
    if (reason == u"app_quit"_s)
        return bilingualText(session.deviceName + u" 上的 Pelko 已退出，录音已暂停"_s,
                             LocalizedText(u"Pelko quit on %@. Recording paused"_s, {session.deviceName}));
    // Also the answer for a missing or unknown reason.
    return bilingualText(u"录音已在 "_s + session.deviceName + u" 上停止"_s,
                         LocalizedText(u"Recording stopped on %@"_s, {session.deviceName}));
}

bool LiveTranscriptView::recordHereOffered() const
{
    return m_feed->session().status != u"ended"_s && !recordingFinishedHere(m_feed->session());
}

bool LiveTranscriptView::modeSwitchShown() const
{
    return m_tab == 0 && m_feed->hasTranslation();
}

QString LiveTranscriptView::lastEditorText() const
{
    // isHidden() is true only for a label that was hidden itself. The text is therefore still
    // reported while the captions page is in front or the window is not yet shown.
    return m_lastEditor->isHidden() ? QString() : m_lastEditor->text();
}

void LiveTranscriptView::refreshHeader()
{
    const LiveSession &session = m_feed->session();
    m_glyph->setPlatform(session.platform);
    m_glyph->setPaused(session.status != u"recording"_s);
    m_title->setText(titleText());
    const bool ended = session.status == u"ended"_s;
    m_status->setSession(session);
    m_status->setClock(m_feed->clock());
    m_status->setVisible(!ended);
    m_endBanner->setText(ended ? statusText() : QString());
    m_endBanner->setVisible(ended);
    const bool offered = recordHereOffered();
    m_recordHere->setVisible(offered);
    if (offered) {
        m_recordHere->setToolTip(plainToolTip(recordHereMessage(session)));
        m_recordHere->setAccessibleName(recordHereButtonTitle(session));
    }
    m_modes->setVisible(modeSwitchShown());
    // Comes last because it measures the texts and reads the hidden flags set above.
    updateHeaderForm();
}

void LiveTranscriptView::updateHeaderForm()
{
    namespace detail = live_transcript_view_detail;
    // The wide form asks for the glyph, a title of at least 64, the labelled button and the close button.
    const bool offered = recordHereOffered();
    const QString label = recordHereButtonTitle(m_feed->session());
    // A separate button in the wide style gives the labelled width even while the real one is
    // compact. Measuring the real one would make the result depend on the form already chosen.
    StyledButton probe(detail::recordHereStyle(true), label);
    probe.setSymbolName(u"mic.fill"_s);
    // The title column asks for its texts' own width there (at least 64), so a long title or status line takes the
    // compact form before it would be cut.
    const int titleWidth = std::max({detail::kTitleMinimum, m_title->fontMetrics().horizontalAdvance(m_title->text()),
                                     m_status->isHidden() ? 0 : m_status->sizeHint().width(),
                                     m_endBanner->isHidden() ? 0 : m_endBanner->sizeHint().width()});
    // The fixed parts add up to 36 + 40 + 12 + 12 + 32 = 132. With a title column of 200 that
    // makes 332; an offered button of 120 adds 132 with its spacing, so the wide form needs 464
    // and fits a window of 640.
    int needed = 2 * detail::kSideMargin + detail::kGlyphFrame + detail::kHeaderSpacing + titleWidth +
                 detail::kHeaderSpacing + 32;
    if (offered)
        needed += probe.sizeHint().width() + detail::kHeaderSpacing;
    const bool wide = width() >= needed;
    m_wideNeeds = needed;
    // The text is compared as well, because the label can change with the session while the form
    // stays the same. When neither differs, the style is left alone, which matters as this runs on
    // each resize.
    if (wide != m_wide || m_recordHere->text() != (wide ? label : QString())) {
        m_wide = wide;
        m_recordHere->setButtonStyle(detail::recordHereStyle(wide));
        m_recordHere->setText(wide ? label : QString());
    }
    // In the compact form the column may shrink to nothing, so the title gives up its room before
    // the buttons do.
    m_titleColumn->setMinimumWidth(m_wide ? detail::kTitleMinimum : 0);
}

void LiveTranscriptView::refreshNotesPage()
{
    LiveNotesModel &notes = m_feed->notes();
    m_notesStack->setCurrentIndex(notes.loaded() ? 1 : 0);
    const std::optional<QString> &editor = notes.lastEditor();
    // While the notes are locked, this line stays hidden.
    const bool showEditor = editor && !m_presence->isLocked();
    m_lastEditor->setText(showEditor ? bilingualText(*editor + u" 刚改过笔记"_s,
                                                     LocalizedText(u"%@ just edited the notes"_s, {*editor}))
                                     : QString());
    m_lastEditor->setVisible(showEditor);
    m_endedNote->setVisible(notes.ended());
    m_course->setVisible(!notes.ended());
    // The name shown unless a course matches: a session without a category, a viewer without a
    // library, a failed fetch and an id the library does not know all end here.
    QString course = bilingualText(u"未分类"_s, u"No Course"_s);
    if (const std::optional<QUuid> id = live_transcript_view_detail::categoryOf(m_feed->session()); id && m_library) {
        for (CourseCategory *category : m_library->fetchCategories().value_or(QList<CourseCategory *>())) {
            if (category->id() == *id)
                course = category->name();
        }
    }
    m_course->setText(course);
}

void LiveTranscriptView::pickCourse()
{
    QMenu menu(this);
    menu.addAction(bilingualText(u"未分类"_s, u"No Course"_s), this, [this] { m_feed->setCategory(std::nullopt); });
    if (m_library) {
        QList<CourseCategory *> categories = m_library->fetchCategories().value_or(QList<CourseCategory *>());
        // Courses with the same sort index keep the order in which the library returned them.
        std::stable_sort(categories.begin(), categories.end(), [](const CourseCategory *a, const CourseCategory *b) {
            return a->sortIndex() < b->sortIndex();
        });
        for (CourseCategory *category : std::as_const(categories)) {
            // The action keeps the id rather than the pointer, so it does not depend on the
            // category object while the menu is open.
            const QUuid id = category->id();
            menu.addAction(category->name(), this, [this, id] { m_feed->setCategory(id); });
        }
    }
    // exec() runs its own event loop, so the feed may be replaced while the menu is up. The
    // actions read m_feed when chosen and so set the category on the feed then attached.
    menu.exec(m_course->mapToGlobal(QPoint(0, m_course->height())));
}

void LiveTranscriptView::setTab(int tab)
{
    // Also ends the loop through the switch: m_tab is stored before setSelection, so a
    // selectionChanged sent back with the same index returns here.
    if (tab == m_tab)
        return;
    m_tab = tab;
    m_pages->setSelection(tab);
    m_stack->setCurrentIndex(tab == 0 ? 0 : 1);
    m_modes->setVisible(modeSwitchShown());
    // The lock is tied to the notes page, so leaving the page lets it go and coming back asks for
    // it again.
    updateLock();
}

void LiveTranscriptView::setMode(Mode mode)
{
    m_mode = mode;
    m_modes->setSelection(int(mode));
    m_captions->setMode(mode);
}

// The lock is wanted only when the notes page is in front, the notes are loaded and not ended, and
// the session names a recording. It goes by the recording's id, not the session's; a missing or
// empty id detaches.
void LiveTranscriptView::updateLock()
{
    const LiveNotesModel &notes = m_feed->notes();
    const QString recording = m_feed->session().recordingID.value_or(QString());
    if (m_tab == 1 && notes.loaded() && !notes.ended() && !recording.isEmpty())
        m_presence->attach(recording);
    else
        m_presence->detach();
}

// Sets the hooks through which the presence model saves and reloads the notes. They capture the
// present feed, not m_feed, so work begun for one session cannot reach the notes of the next. They
// must therefore be set again after each change of feed, and they keep the feed alive until then.
void LiveTranscriptView::wirePresence()
{
    namespace detail = live_transcript_view_detail;
    const std::shared_ptr<LiveFeed> feed = m_feed;
    const QPointer<NotesEditorBridge> bridge = m_bridge;
    m_presence->flushEditor = [bridge] {
        if (bridge)
            bridge->flush();
    };
    const auto flushing = [bridge, feed] { return detail::flushNotes(bridge, feed); };
    m_presence->onLost = flushing;
    m_presence->onRelease = flushing;
    const auto pulling = [feed] { return detail::pullNotes(feed); };
    m_presence->onGained = pulling;
    m_presence->onLateCheck = pulling;
}

void LiveTranscriptView::closeNotes(std::shared_ptr<LiveFeed> feed)
{
    runDetached(live_transcript_view_detail::closeNotesTask(std::move(feed)));
}

void LiveTranscriptView::followWatcher()
{
    const std::optional<LiveSession> &other = m_watcher->other();
    const QString id = other ? other->id : QString();
    // The id is stored even when nothing else happens. If the viewer follows A and the watcher
    // reports none, then A, then B, the first two only update the id and B replaces the feed. When
    // the other device merely stops, the ended session stays on show.
    if (std::exchange(m_lastOtherID, id) == id || m_closed)
        return;
    if (!other || other->id == m_feed->sessionID())
        return;
    // The old feed stays until its editor is gone: that editor saves into it as it goes.
    const std::shared_ptr<LiveFeed> previous = m_feed;
    // Both editors use the same bridge, so pending text must reach the old notes before the next
    // editor takes it over.
    m_bridge->flush();
    closeNotes(previous);
    // The hooks still name the previous feed here, so anything they send on release goes to the
    // old notes.
    m_presence->detach();
    previous->stop();
    m_feed = std::make_shared<LiveFeed>(*other, m_watcher);
    attachFeed();
    m_feed->start();
    // Must follow the new m_feed, which the hooks capture, and come before updateLock, which may
    // attach at once and needs hooks for the new feed.
    wirePresence();
    updateLock();
}

void LiveTranscriptView::visibilityChanged(bool visible)
{
    if (m_presence->foreground == visible)
        return;
    m_presence->foreground = visible;
    if (!visible)
        m_presence->stopLoops();
    else if (m_presence->recordingID())
        m_presence->startLoops();
}

void LiveTranscriptView::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog can be shown more than once; the feed and the hooks are set going only the first
    // time.
    if (std::exchange(m_started, true))
        return;
    // visibleChanged reports only changes, so the present state has to be read once here.
    m_presence->foreground = AppVisibility::shared().visible();
    m_feed->start();
    wirePresence();
}

void LiveTranscriptView::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The choice between the wide and compact header depends on the window's width.
    updateHeaderForm();
}

void LiveTranscriptView::done(int result)
{
    // accept() and reject() both pass through here. The session closes before the base class hides
    // the dialog and emits finished, so whoever handles that signal finds the last send already
    // under way.
    closeSession();
    QDialog::done(result);
}

} // namespace pelko
