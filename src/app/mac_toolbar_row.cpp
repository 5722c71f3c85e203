#include "app/mac_toolbar_row.h"

#include "ui/kit/command_keys.h"

#include "app/app_router.h"
#include "app/recording_toolbar_buttons.h"
#include "app/toolbar_actions.h"
#include "app/toolbar_metrics.h"
#include "app/toolbar_recorder.h"
#include "app/toolbar_search.h"
#include "app/upload_toolbar_button.h"
#include "core/bilingual_text.h"
#include "core/notification_hub.h"
#include "ui/chat/ai_chat_toolbar_control.h"
#include "ui/chat/chat_panel.h"
#include "ui/kit/surfaces.h"
#include "ui/shell/toolbar_geometry.h"
#include "ui/shell/toolbar_glass_button_style.h"
#include "ui/shell/window_drag_area.h"
#include "ui/kit/discard_widget.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QHBoxLayout>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace mac_toolbar_row_detail {

StyledButton *glassButton(const QString &symbol, const QString &name)
{
    auto *button = new StyledButton(std::make_unique<ToolbarGlassButtonStyle>(ToolbarGlassButtonStyle::Shape::plain));
    button->setObjectName(name);
    button->setSymbolName(symbol);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QWidget *flexibleSpace()
{
    auto *space = new QWidget;
    space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    space->setMinimumWidth(0);
    return space;
}

} // namespace mac_toolbar_row_detail

MacToolbarRow::MacToolbarRow(ToolbarMetrics &metrics, AppRouter &router, ToolbarRecorder &recorder, QWidget *parent)
    : QWidget(parent)
    , m_metrics(metrics)
    , m_router(router)
    , m_recorder(recorder)
    , m_backGap(toolbarGeometry::kInitialBackGap)
{
    setObjectName(u"MacToolbarRow"_s);
    m_dragArea = new WindowDragArea(this);
    m_bar = new QWidget(this);

    m_pill = new GlassCapsule;
    m_pill->setObjectName(u"backForwardPill"_s);
    m_back = mac_toolbar_row_detail::glassButton(u"chevron.backward"_s, u"backButton"_s);
    m_forward = mac_toolbar_row_detail::glassButton(u"chevron.forward"_s, u"forwardButton"_s);
    auto *pillLayout = new QHBoxLayout(m_pill);
    pillLayout->setContentsMargins(2, 0, 2, 0);
    pillLayout->setSpacing(0);
    pillLayout->addWidget(m_back);
    pillLayout->addWidget(m_forward);
    connect(m_back, &QAbstractButton::clicked, &m_router, &AppRouter::goBack);
    connect(m_forward, &QAbstractButton::clicked, &m_router, &AppRouter::goForward);

    m_group = new QWidget;
    m_group->setObjectName(u"searchAndActions"_s);
    m_search = new ToolbarSearch(m_router, m_recorder);
    m_recordingButtons = new RecordingToolbarButtons(m_recorder);
    m_upload = new UploadToolbarButton(m_router, false);
    m_actions = new ToolbarActions(m_router, m_recorder, true, false);
    auto *groupLayout = new QHBoxLayout(m_group);
    groupLayout->setContentsMargins(0, 0, 0, 0);
    groupLayout->setSpacing(int(toolbarGeometry::kRowSpacing));
    groupLayout->addWidget(m_search);
    groupLayout->addWidget(m_recordingButtons);
    groupLayout->addWidget(m_upload);
    groupLayout->addWidget(m_actions);

    // The free width lies before the group while the chat panel is closed and after it while the panel is open.
    m_leadingSpace = mac_toolbar_row_detail::flexibleSpace();
    m_trailingSpace = mac_toolbar_row_detail::flexibleSpace();
    auto *layout = new QHBoxLayout(m_bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(int(toolbarGeometry::kRowSpacing));
    layout->addWidget(m_pill);
    layout->addWidget(m_leadingSpace);
    layout->addWidget(m_group);
    layout->addWidget(m_trailingSpace);

    m_pill->installEventFilter(this);
    m_group->installEventFilter(this);
    // What the row holds asks for other room as it changes (the library's title comes and goes with the page and
    // follows the folder's name): the field's width is fitted again before the row lays itself out.
    m_bar->installEventFilter(this);
    connect(&m_router, &AppRouter::stackChanged, this, &MacToolbarRow::refresh);
    connect(&m_router, &AppRouter::forwardStackChanged, this, &MacToolbarRow::refresh);
    connect(&m_recorder, &ToolbarRecorder::changed, this, &MacToolbarRow::refresh);
    connect(&m_metrics, &ToolbarMetrics::sidebarWidthChanged, this, &MacToolbarRow::relayout);
    connect(&m_metrics, &ToolbarMetrics::windowWidthChanged, this, [this] {
        relayout();
        updateChatControlWidth();
    });
    connect(&NotificationHub::shared(), &NotificationHub::posted, this, [this](const QString &name) {
        if (name == QLatin1StringView(kLanguageChangedNotification))
            retranslate();
    });
    retranslate();
    refresh();
    updateChatControlWidth();
}

void MacToolbarRow::setSidebarCollapsed(bool collapsed)
{
    if (collapsed == m_sidebarCollapsed)
        return;
    m_sidebarCollapsed = collapsed;
    relayout();
}

void MacToolbarRow::setWindowFullScreen(bool fullScreen)
{
    if (fullScreen == m_windowFullScreen)
        return;
    m_windowFullScreen = fullScreen;
    m_dragArea->setVisible(!fullScreen);
}

void MacToolbarRow::setChatPanel(bool open, qreal width)
{
    if (open == m_chatOpen && width == m_chatWidth)
        return;
    m_chatOpen = open;
    m_chatWidth = width;
    refresh();
}

void MacToolbarRow::setChatControl(QWidget *control)
{
    discardWidget(m_chatControl.data());
    m_chatControl = control;
    if (control)
        static_cast<QHBoxLayout *>(m_bar->layout())->addWidget(control);
    refresh();
}

void MacToolbarRow::setLibraryTitle(QWidget *title)
{
    m_libraryTitle = title;
    title->setParent(m_bar);
    static_cast<QHBoxLayout *>(m_bar->layout())->insertWidget(1, title);
}

QWidget *MacToolbarRow::backForwardPill() const
{
    return m_pill;
}

qreal MacToolbarRow::leadingInset() const
{
    return toolbarGeometry::leadingInset(m_sidebarCollapsed, m_metrics.sidebarWidth());
}

qreal MacToolbarRow::searchWidth() const
{
    return toolbarGeometry::searchWidth(aiPanelOpen(), m_metrics.windowWidth(), leadingInset(), m_chatWidth);
}

bool MacToolbarRow::isProjectPage() const
{
    const Route::Kind page = m_router.currentRoute().kind();
    return page == Route::Kind::detail || (page == Route::Kind::workspace && m_recorder.holdsProject());
}

void MacToolbarRow::refresh()
{
    m_showAI = isProjectPage();
    m_back->setEnabled(!m_router.stack().isEmpty());
    m_forward->setEnabled(!m_router.forwardStack().isEmpty());

    const bool recordingHere = m_recorder.isActive() && m_router.currentRoute().kind() == Route::Kind::workspace;
    m_recordingButtons->setVisible(recordingHere);
    m_upload->setVisible(!recordingHere);
    m_actions->setVisible(!recordingHere);
    m_actions->setProminent(!m_showAI);

    const bool open = aiPanelOpen();
    m_leadingSpace->setVisible(!open);
    m_trailingSpace->setVisible(open);
    if (m_chatControl)
        m_chatControl->setVisible(m_showAI);
    relayout();
}

void MacToolbarRow::relayout()
{
    using namespace toolbarGeometry;
    m_dragArea->setGeometry(rect());
    const qreal leading = leadingInset();
    const qreal top = (height() - kRowHeight) / 2 + kRowDrop;
    m_bar->setGeometry(QRectF(leading, top, std::max<qreal>(0, width() - leading - kTrailingPadding), kRowHeight)
                           .toAlignedRect());
    fitSearch();
    m_bar->layout()->activate();
    measureBackGap();
    measureGroupEdge();
}

void MacToolbarRow::fitSearch()
{
    // In the smallest window the field gives way to what else the row holds (the chat control on a recording's
    // page, the library's title with its count), rather than the row squeezing the buttons beside it.
    using namespace toolbarGeometry;
    m_search->setSearchWidth(std::min(searchWidth(), std::max<qreal>(kSearchMinimumWidth, searchRoom())));
}

qreal MacToolbarRow::searchRoom() const
{
    // The bar's width less the least widths of everything else on it, with the spacing between what shows. The
    // library's title counts at its own width: the field gives way to it down to the field's least width before
    // the title is shortened.
    const auto othersWidth = [this](const QLayout *layout, const QWidget *skipped) {
        int width = 0;
        int shown = 0;
        for (int i = 0; i < layout->count(); ++i) {
            QLayoutItem *item = layout->itemAt(i);
            QWidget *widget = item->widget();
            if (widget && widget->isHidden())
                continue;
            ++shown;
            if (widget != skipped)
                width += widget && widget == m_libraryTitle ? item->sizeHint().width() : item->minimumSize().width();
        }
        return width + std::max(0, shown - 1) * layout->spacing();
    };
    return m_bar->width() - othersWidth(m_bar->layout(), m_group) - othersWidth(m_group->layout(), m_search);
}

void MacToolbarRow::measureBackGap()
{
    // While the sidebar is hidden the gap is not measured again; the room for the chat control still is.
    if (!m_sidebarCollapsed && window()) {
        const qreal pillX = m_pill->mapTo(window(), QPoint(0, 0)).x();
        if (const auto gap = toolbarGeometry::backGap(pillX, m_metrics.sidebarWidth()))
            m_backGap = *gap;
    }
    updateChatControlWidth();
}

void MacToolbarRow::measureGroupEdge()
{
    if (!aiPanelOpen() || !window())
        return;
    // Where the group would end with the field at full width: its start and its preferred width with the field's
    // own taken out. Not the group's edge as laid out: squeezed or stretched, that edge stays put while the field's
    // width changes with the chat control's room, and the two chased each other without end.
    QLayout *groupLayout = m_group->layout();
    const int field = groupLayout->itemAt(groupLayout->indexOf(m_search))->sizeHint().width();
    const qreal start = m_group->mapTo(window(), QPoint(0, 0)).x();
    const qreal edge = toolbarGeometry::groupFullWidthMaxX(field, start + groupLayout->sizeHint().width());
    if (!(edge > 0) || !toolbarGeometry::movedByAPoint(m_groupMinMaxX, edge))
        return;
    m_groupMinMaxX = edge;
    updateChatControlWidth();
}

qreal MacToolbarRow::leastWidth(bool sidebarCollapsed) const
{
    // The bar's least as it stands, with the field at its least and the chat control at the panel's least.
    qreal bar = m_bar->layout()->minimumSize().width();
    if (!m_search->isHidden())
        bar += toolbarGeometry::kSearchMinimumWidth - m_search->width();
    if (m_chatControl && !m_chatControl->isHidden() && aiPanelOpen())
        bar += AIChatToolbarControl::headerWidth(ChatPanel::kMinWidth, ChatPanel::kMinWidth) - m_chatControl->width();
    return toolbarGeometry::leadingInset(sidebarCollapsed, m_metrics.sidebarWidth()) + std::max<qreal>(0, bar)
           + toolbarGeometry::kTrailingPadding;
}

void MacToolbarRow::updateChatControlWidth()
{
    const auto width = toolbarGeometry::chatControlMaxWidth(m_metrics.windowWidth(), m_groupMinMaxX, m_backGap);
    if (!width || !toolbarGeometry::movedByAPoint(m_toolbarMaxWidth, *width) || *width == m_toolbarMaxWidth)
        return;
    m_toolbarMaxWidth = *width;
    Q_EMIT toolbarMaxWidthChanged(m_toolbarMaxWidth);
}

void MacToolbarRow::retranslate()
{
    // The shortcuts named here belong to the window's Go menu, not to the buttons.
    m_back->setToolTip(command_keys::tooltip(u"返回"_s, command_keys::back()));
    m_back->setAccessibleName(appLocalized(u"返回"_s));
    m_forward->setToolTip(command_keys::tooltip(u"前进"_s, command_keys::forward()));
    m_forward->setAccessibleName(appLocalized(u"前进"_s));
}

void MacToolbarRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void MacToolbarRow::mousePressEvent(QMouseEvent *event)
{
    if (m_dragArea->isVisible())
        QCoreApplication::sendEvent(m_dragArea, event);
    else
        QWidget::mousePressEvent(event);
}

void MacToolbarRow::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (m_dragArea->isVisible())
        QCoreApplication::sendEvent(m_dragArea, event);
    else
        QWidget::mouseDoubleClickEvent(event);
}

bool MacToolbarRow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_bar && event->type() == QEvent::LayoutRequest)
        fitSearch();
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
        if (watched == m_pill)
            measureBackGap();
        else if (watched == m_group)
            measureGroupEdge();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace pelko
