#include "ui/transcript/transcription_engine_badge.h"

#include "core/bilingual_text.h"
#include "ui/kit/app_font.h"
#include "ui/kit/theme_colors.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace pelko {

TranscriptionEngineBadge::TranscriptionEngineBadge(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TranscriptionEngineBadge::setEngine(LiveTranscriptionEngine engine,
                                         std::optional<RecordingController::OnDeviceReason> reason, bool compact)
{
    m_engine = engine;
    m_reason = reason;
    m_compact = compact;
    setToolTip(m_reason && engine == LiveTranscriptionEngine::onDevice ? reasonText(*m_reason) : QString());
    updateGeometry();
    update();
}

QString TranscriptionEngineBadge::engineName(LiveTranscriptionEngine engine)
{
    return engine == LiveTranscriptionEngine::onDevice ? bilingualText(u"本机识别"_s, u"On device"_s)
                                                       : bilingualText(u"云端识别"_s, u"Cloud"_s);
}

QString TranscriptionEngineBadge::reasonText(RecordingController::OnDeviceReason reason)
{
    switch (reason) {
    case RecordingController::OnDeviceReason::notSignedIn:
        return bilingualText(u"未登录，使用本机识别"_s, u"Not signed in; recognising on this computer"_s);
    case RecordingController::OnDeviceReason::reconnecting:
        return bilingualText(u"正在重新连接云端识别"_s, u"Reconnecting to cloud recognition"_s);
    case RecordingController::OnDeviceReason::cloudUnavailable:
        return bilingualText(u"云端识别暂时不可用"_s, u"Cloud recognition is unavailable right now"_s);
    }
    return {};
}

QString TranscriptionEngineBadge::text() const
{
    return engineName(m_engine);
}

QSize TranscriptionEngineBadge::sizeHint() const
{
    const QFontMetrics metrics(appFont(11, FontWeight::medium));
    return {metrics.horizontalAdvance(text()) + (m_compact ? 12 : 18), m_compact ? 18 : 22};
}

void TranscriptionEngineBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    painter.fillPath(capsule, themeSoftTint().color());
    painter.setFont(appFont(11, FontWeight::medium));
    painter.setPen(m_engine == LiveTranscriptionEngine::onDevice ? secondaryTextColor().color()
                                                                 : themeBrandColor().color());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace pelko
