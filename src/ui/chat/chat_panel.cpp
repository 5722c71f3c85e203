/*
 * Runs a side column whose frame width and page width are two separate numbers. The page takes the
 * width effectiveWidth() gives, while the frame springs between 0 and that width plus the gutter,
 * so the page slides in without being resized. The shared ChatPanelState says whether the panel is
 * open and how much room the toolbar leaves, and is told the page width and the frame's place in
 * the window. Project, segments, live flag and inset are kept in the panel because the page is
 * built on opening and has to be handed the current values.
 */
#include "ui/chat/chat_panel.h"

#include "core/settings.h"
#include "model/meeting_project.h"
#include "ui/chat/chat_page.h"
#include "ui/chat/chat_panel_state.h"
#include "ui/chat/panel_pages.h"
#include "ui/notes/notes_panel_content.h"
#include "ui/kit/appearance.h"
#include "ui/kit/split_handle.h"
#include "ui/kit/spring.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/discard_widget.h"

#include <QEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {
namespace chat_panel_detail {

ChatPanel::Services &defaultServices()
{
    // Made on first use. A panel copies the struct in its constructor, so replacing the defaults
    // later leaves existing panels as they are.
    static ChatPanel::Services services;
    return services;
}

} // namespace chat_panel_detail

void ChatPanel::setDefaultServices(Services services)
{
    chat_panel_detail::defaultServices() = std::move(services);
}

ChatPanel::ChatPanel(QWidget *parent)
    : QWidget(parent)
    , m_storedWidth(storedWidth())
    , m_services(chat_panel_detail::defaultServices())
    , m_handle(new SplitHandle([this](qreal distance) { dragBy(distance); }, [this] { beginDrag(); },
                               [this] { endDrag(); }, true, this))
    , m_frameAnimation(new SpringAnimation(this))
{
    setObjectName(u"ChatPanel"_s);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    m_handle->hide();
    repaintOnColorChange(this);
    // Each animation step goes through setFrameWidth, so m_frameWidth holds the width reached so
    // far, and a reversed toggle can start from there.
    connect(m_frameAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setFrameWidth(value.toReal()); });

    ChatPanelState &state = ChatPanelState::shared();
    connect(&state, &ChatPanelState::openChanged, this, &ChatPanel::openChanged);
    connect(&state, &ChatPanelState::toolbarMaxWidthChanged, this, &ChatPanel::refreshWidth);
    if (parent)
        parent->installEventFilter(this);
    // Shown: the state learns the panel's width, and an open panel shows its handle at once.
    state.setWidth(effectiveWidth());
    // An open panel at the default width gets a frame of 380 + 8 = 388; a closed one gets 0.
    setFrameWidth(state.isOpen() ? effectiveWidth() + kGutter : 0);
    setEdgeVisible(state.isOpen());
    if (state.isOpen())
        buildPage();
}

ChatPanel::~ChatPanel() = default;

void ChatPanel::setProject(MeetingProject *project)
{
    if (project == m_project)
        return;
    // Has to be set before buildPage(), which reads m_project.
    m_project = project;
    // The notes page belongs to one recording: pages that hold one are made afresh.
    if (auto *page = chatPage(); page && !qobject_cast<PanelPages *>(m_page.data()))
        page->setProject(project);
    else if (ChatPanelState::shared().isOpen())
        buildPage();
}

MeetingProject *ChatPanel::project() const
{
    return m_project;
}

void ChatPanel::setSegments(const QList<TranscriptSegment> &segments)
{
    // Kept even when no page exists, because buildPage() hands the list to the next one.
    m_segments = segments;
    if (auto *page = chatPage())
        page->setSegments(segments);
}

void ChatPanel::setLive(bool live)
{
    m_live = live;
    if (auto *page = chatPage())
        page->setLive(live);
}

void ChatPanel::setTopInset(double inset)
{
    m_topInset = inset;
    if (auto *page = chatPage())
        page->setTopInset(inset);
    // The inset also goes to the notes page, if it has been made and is a NotesPanelContent. One
    // made later takes m_topInset in the factory in buildPage().
    if (auto *pages = qobject_cast<PanelPages *>(m_page.data()))
        if (auto *notes = qobject_cast<NotesPanelContent *>(pages->notesPage()))
            notes->setTopInset(inset);
}

void ChatPanel::setContainerWidth(double width)
{
    // Set before the comparison, so that even an unchanged width ends the following of the
    // parent's width in eventFilter.
    m_containerGiven = true;
    if (width == m_containerWidth)
        return;
    m_containerWidth = width;
    refreshWidth();
}

double ChatPanel::storedWidth()
{
    return Settings::standard().doubleValue(kWidthKey).value_or(kDefaultWidth);
}

double ChatPanel::effectiveWidth(double base, double containerWidth, double toolbarMaxWidth)
{
    // With a page of 1000 and a toolbar maximum of 600, the room is 580, so a base of 700 gives
    // 580 and a base of 200 gives 320. With a page of 600 the room is only 180; the ceiling is
    // then raised to 320, so the minimum width wins over the room for the page. An unmeasured page
    // (0 or less) leaves the toolbar maximum as the only ceiling.
    const double room = containerWidth - kPageRoom;
    const double ceiling = containerWidth > 0 && room < toolbarMaxWidth ? room : toolbarMaxWidth;
    return std::min(std::max(base, kMinWidth), std::max(ceiling, kMinWidth));
}

double ChatPanel::effectiveWidth() const
{
    return effectiveWidth(m_liveWidth.value_or(m_storedWidth), m_containerWidth,
                          ChatPanelState::shared().toolbarMaxWidth());
}

void ChatPanel::beginDrag()
{
    // The drag starts from the width on screen, which may be smaller than the stored one. dragBy()
    // gets the whole travel since this moment, so the start must stay fixed during the drag or the
    // travel would be counted repeatedly.
    m_dragStart = effectiveWidth();
}

void ChatPanel::dragBy(qreal distance)
{
    // Dragging the leading edge to the left widens the panel.
    const double width = m_dragStart.value_or(effectiveWidth()) - distance;
    // Clamped at once, so endDrag() stores a width that was really shown. From a start of 380, a
    // distance of -50 gives 430.
    m_liveWidth = effectiveWidth(width, m_containerWidth, ChatPanelState::shared().toolbarMaxWidth());
    refreshWidth();
}

void ChatPanel::endDrag()
{
    // Without a movement there is no live width and nothing is written, so a mere click on the
    // handle in a narrow window keeps the wider stored choice.
    if (m_liveWidth) {
        m_storedWidth = *m_liveWidth;
        Settings::standard().setDouble(kWidthKey, m_storedWidth);
    }
    m_liveWidth.reset();
    m_dragStart.reset();
    refreshWidth();
}

ChatPage *ChatPanel::chatPage() const
{
    // The chat page is either inside the PanelPages stack or is m_page itself; the result is null
    // when there is no page.
    if (auto *pages = qobject_cast<PanelPages *>(m_page.data()))
        return qobject_cast<ChatPage *>(pages->chatPage());
    return qobject_cast<ChatPage *>(m_page.data());
}

void ChatPanel::openChanged(bool animated)
{
    ChatPanelState &state = ChatPanelState::shared();
    const bool open = state.isOpen();
    // The handle is hidden for both directions of the toggle and comes back only after the delay,
    // if the panel is open then.
    setEdgeVisible(false);
    if (open) {
        // Not cancelled by a closing meanwhile: the wait only looks whether the panel is open when it ends.
        m_handleWaits.push_back(Clock::shared().callAfter(kHandleDelay, this, [this] {
            if (ChatPanelState::shared().isOpen())
                setEdgeVisible(true);
        }));
        buildPage();
    } else {
        discardWidget(m_page.data());
    }
    const qreal target = open ? effectiveWidth() + kGutter : 0;
    if (animated) {
        // Starts at the current frame width, so a toggle in the middle of another one continues
        // without a jump.
        m_frameAnimation->setSpring(ChatPanelState::toggleSpring(open));
        m_frameAnimation->animate(m_frameWidth, target);
    } else {
        // Stopped first, since a running animation would overwrite the target with its next value.
        m_frameAnimation->stop();
        setFrameWidth(target);
    }
}

void ChatPanel::buildPage()
{
    discardWidget(m_page.data());
    m_page = nullptr;
    // An open panel without a project stays blank. The next setProject() finds no chat page and
    // builds one.
    if (!m_project)
        return;
    auto *chat = new ChatPage(m_project, m_segments, m_live, m_services.context, this);
    chat->setOpenSettingsAction(m_services.openSettings);
    chat->setTopInset(m_topInset);
    if (m_services.makeNotesPage) {
        // Both pages live in the stack; the notes page is made when first shown.
        const QPointer<MeetingProject> project = m_project;
        // The factory runs later, when the notes page is first shown. It therefore owns a copy of
        // the maker and holds project and panel through pointers that turn null if either is
        // destroyed.
        const auto make = m_services.makeNotesPage;
        const QPointer<ChatPanel> self(this);
        ChatPanelState &state = ChatPanelState::shared();
        m_page = new PanelPages(
            state, chat,
            [self, project, make]() -> QWidget * {
                QWidget *notes = project ? make(*project) : nullptr;
                if (auto *content = qobject_cast<NotesPanelContent *>(notes); content && self)
                    content->setTopInset(self->m_topInset);
                // A blank widget stands in when the project is gone or the maker returns null, so
                // the factory does not return null.
                return notes ? notes : new QWidget;
            },
            state.mode() == ChatPanelState::Mode::notes, this);
    } else {
        m_page = chat;
    }
    if (m_page) {
        // Qt does not show a child added to an already visible parent by itself. The new child
        // also lies on top of its siblings, so the handle is raised above it again.
        m_page->show();
        m_handle->raise();
    }
    relayout();
}

void ChatPanel::refreshWidth()
{
    const double width = effectiveWidth();
    ChatPanelState::shared().setWidth(width);
    // While the animation runs it owns the frame width; a value set here would be replaced by its
    // next step. The page itself still gets its new width from relayout().
    if (ChatPanelState::shared().isOpen() && m_frameAnimation->state() != QAbstractAnimation::Running)
        setFrameWidth(width + kGutter);
    relayout();
}

void ChatPanel::setFrameWidth(qreal width)
{
    m_frameWidth = width;
    // A spring may overshoot below 0 on closing, and a widget cannot have a negative width.
    // m_frameWidth keeps the unclamped value for the next animation.
    setFixedWidth(int(std::lround(std::max<qreal>(0, width))));
}

void ChatPanel::setEdgeVisible(bool visible)
{
    m_edgeVisible = visible;
    m_handle->setVisible(visible && ChatPanelState::shared().isOpen());
}

void ChatPanel::relayout()
{
    // The pages keep their width while the frame grows or shrinks, aligned to the trailing edge and clipped.
    const int pageWidth = int(std::lround(effectiveWidth()));
    // With a page of 380, a full frame of 388 puts it at x = 8, right of the gutter. A frame of
    // 200 during opening puts it at x = -180, so its left part is cut off.
    if (m_page)
        m_page->setGeometry(width() - pageWidth, 0, pageWidth, height());
    m_handle->setGeometry(0, 0, SplitHandle::kGripWidth, height());
    reportFrame();
}

void ChatPanel::reportFrame()
{
    if (QWidget *top = window())
        ChatPanelState::shared().setFrameInWindow(QRectF(mapTo(top, QPoint(0, 0)), QSizeF(size())));
}

// Qt sends ParentAboutToChange while the old parent is still set and ParentChange when the new one
// is in place, so the same call to parentWidget() names the right widget in both branches.
bool ChatPanel::event(QEvent *event)
{
    // Hosts may make the panel first and place it in their layout afterwards; the page width is the new parent's.
    if (event->type() == QEvent::ParentAboutToChange && parentWidget())
        parentWidget()->removeEventFilter(this);
    else if (event->type() == QEvent::ParentChange && parentWidget())
        parentWidget()->installEventFilter(this);
    return QWidget::event(event);
}

void ChatPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void ChatPanel::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    reportFrame();
}

void ChatPanel::paintEvent(QPaintEvent *)
{
    // The surface behind the pages, leaving the gutter clear.
    QPainter painter(this);
    // A frame narrower than the gutter has no surface at all.
    const qreal surface = std::max<qreal>(0, width() - kGutter);
    painter.fillRect(QRectF(width() - surface, 0, surface, height()), themeSurfaceColor().color());
}

bool ChatPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && !m_containerGiven) {
        const double width = parentWidget()->width();
        // Only a change of width matters; a parent that merely grew taller causes no new layout
        // here.
        if (width != m_containerWidth) {
            m_containerWidth = width;
            refreshWidth();
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace pelko
