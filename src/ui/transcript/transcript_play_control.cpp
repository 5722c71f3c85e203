/*
 * Lays out the play button, elapsed time, scrubber and total in one row and keeps them in step
 * with a TranscriptPlayer. The control stores no playback state of its own: a click calls play or
 * pause on the player, and the player's signals lead back to refresh, which reads the player again
 * and rewrites texts, colours and the button's label. The glyph and the scrubber are given the
 * player directly, so refresh leaves them alone. The player is held by reference and must outlive
 * the control.
 */
#include "ui/transcript/transcript_play_control.h"

#include "audio/playback/transcript_player.h"
#include "core/bilingual_text.h"
#include "model/clock_text.h"
#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/text_label.h"
#include "ui/kit/theme_colors.h"
#include "ui/transcript/play_glyph.h"
#include "ui/transcript/playback_scrubber.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace pelko {
namespace transcript_play_control_detail {

// The plain bouncing button on a brand-coloured circle, which is also where a click counts.
class BrandCircleStyle final : public CircleBounceStyle
{
public:
    // Equal to fixedWidth, so the ellipse that paintBackground fits into the button's rectangle
    // comes out as a circle; change both together.
    std::optional<qreal> height() const override { return 24; }
    std::optional<qreal> fixedWidth() const override { return 24; }
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &) const override
    {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(themeBrandColor().color());
        painter.drawEllipse(rect);
    }
};

// Tabular digits and the minimum width keep the label steady while the seconds run, so the
// scrubber beside it does not shift.
QLabel *timeLabel(QWidget *parent, Qt::Alignment alignment)
{
    auto *label = new TextLabel(parent);
    label->setTabularDigits(true);
    new AppFontModifier(label, 12, FontWeight::medium);
    label->setMinimumWidth(32);
    label->setAlignment(alignment | Qt::AlignVCenter);
    return label;
}

void setTextColor(QLabel *label, const QColor &color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

} // namespace transcript_play_control_detail

// Members are initialised in the order the header declares them, and m_glyph is built with
// m_button, so m_button must stay declared first.
TranscriptPlayControl::TranscriptPlayControl(TranscriptPlayer &player, QWidget *parent)
    : QWidget(parent),
      m_player(player),
      m_button(new StyledButton(std::make_unique<transcript_play_control_detail::BrandCircleStyle>(), {}, this)),
      m_glyph(new PlayGlyph(10, player, m_button)),
      m_elapsed(transcript_play_control_detail::timeLabel(this, Qt::AlignRight)),
      m_scrubber(new PlaybackScrubber(player, 24, this)),
      m_total(transcript_play_control_detail::timeLabel(this, Qt::AlignLeft))
{
    m_button->setContent(m_glyph);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 12, 0);
    layout->setSpacing(8);
    layout->addWidget(m_button, 0, Qt::AlignVCenter);
    layout->addWidget(m_elapsed, 0, Qt::AlignVCenter);
    // The only item with a stretch factor: it takes the width the button and the times leave.
    layout->addWidget(m_scrubber, 1, Qt::AlignVCenter);
    layout->addWidget(m_total, 0, Qt::AlignVCenter);
    setFixedHeight(32);
    setMinimumWidth(220);
    setMaximumWidth(320);

    connect(m_button, &QAbstractButton::clicked, this, &TranscriptPlayControl::togglePlayback);
    // The array deduces one pointer type, so a signal with a different signature needs a connect
    // of its own.
    for (auto signal : {&TranscriptPlayer::timeChanged, &TranscriptPlayer::scrubTimeChanged,
                        &TranscriptPlayer::durationChanged, &TranscriptPlayer::isPlayingChanged})
        connect(&m_player, signal, this, &TranscriptPlayControl::refresh);
    // The label colours are copied into palettes by refresh, so a new colour scheme shows only
    // after it runs again.
    connect(&Appearance::shared(), &Appearance::colorSchemeChanged, this, &TranscriptPlayControl::refresh);
    refresh();
}

bool TranscriptPlayControl::isAvailable(const QUuid &projectID)
{
    return isAvailable(projectID, TranscriptPlayer::shared());
}

bool TranscriptPlayControl::isAvailable(const QUuid &projectID, const TranscriptPlayer &player)
{
    return player.projectID() == projectID && player.isPlayable();
}

void TranscriptPlayControl::togglePlayback()
{
    if (m_player.isPlaying())
        m_player.pause();
    else
        m_player.play();
}

QString TranscriptPlayControl::elapsedText() const
{
    // While a scrub time is set it wins over the playing position: playing at 10 s and dragged to
    // 75 s, the label shows 75 s.
    return model::shortClockText(m_player.scrubTime().value_or(m_player.time()));
}

QString TranscriptPlayControl::totalText() const
{
    return model::shortClockText(m_player.duration());
}

void TranscriptPlayControl::refresh()
{
    m_elapsed->setText(elapsedText());
    m_total->setText(totalText());
    transcript_play_control_detail::setTextColor(m_elapsed, secondaryTextColor().color());
    QColor tertiary = primaryTextColor().color();
    tertiary.setAlphaF(0.3f);
    transcript_play_control_detail::setTextColor(m_total, tertiary);
    const QString label = m_player.isPlaying() ? bilingualText(u"暂停"_s, u"Pause"_s)
                                               : bilingualText(u"播放原始录音"_s, u"Play Original Audio"_s);
    m_button->setToolTip(label);
    m_button->setAccessibleName(label);
}

} // namespace pelko
