#include "ui/chat/chat_panel.h"

#include "core/bilingual_text.h"
#include "core/settings.h"
#include "model/meeting_project.h"
#include "ui/chat/chat_panel_state.h"
#include "ui/kit/app_font.h"
#include "ui/kit/theme_colors.h"

#include <QPainter>

using namespace Qt::StringLiterals;

namespace pelko {

ChatPanel::ChatPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"ChatPanel"_s);
    setFixedWidth(int(storedWidth()));
    connect(&ChatPanelState::shared(), &ChatPanelState::headerBottomChanged, this, qOverload<>(&QWidget::update));
}

void ChatPanel::setProject(MeetingProject *project)
{
    m_project = project;
    update();
}

MeetingProject *ChatPanel::project() const
{
    return m_project;
}

double ChatPanel::storedWidth()
{
    return Settings::standard().doubleValue(kWidthKey).value_or(kDefaultWidth);
}

void ChatPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), themeSurfaceColor().color());
    painter.fillRect(QRectF(0, 0, 1, height()), hairlineColor().color());
    const double headerBottom = ChatPanelState::shared().headerBottom().value_or(64);
    painter.fillRect(QRectF(0, headerBottom - 1, width(), 1), hairlineColor().color());
    painter.setFont(appFont(15, FontWeight::semibold));
    painter.setPen(primaryTextColor().color());
    const QRectF header(20, headerBottom - 64, width() - 40, 64);
    painter.drawText(header, Qt::AlignVCenter | Qt::AlignLeft, bilingualText(u"AI 助手"_s, u"AI Assistant"_s));
    if (!m_project)
        return;
    painter.setFont(appFont(12, FontWeight::regular));
    painter.setPen(secondaryTextColor().color());
    painter.drawText(QRectF(20, headerBottom + 16, width() - 40, 40), Qt::AlignLeft | Qt::TextWordWrap,
                     m_project->title());
}

} // namespace pelko
