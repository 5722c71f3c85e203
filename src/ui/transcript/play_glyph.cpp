/*
 * Shows one of three pictures, chosen from the player's state whenever it is asked: a loader child
 * widget while the player is downloading, otherwise a painted pause or play symbol. No copy of
 * that state is kept. Player and colour scheme signals all lead to refresh(), which updates the
 * loader and tooltip and schedules the repaint.
 */
#include "ui/transcript/play_glyph.h"

#include "audio/playback/transcript_player.h"
#include "core/bilingual_text.h"
#include "ui/kit/appearance.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/theme_colors.h"
#include "ui/onboarding/pelko_loader.h"

#include <QPainter>

using namespace Qt::StringLiterals;

namespace pelko {

PlayGlyph::PlayGlyph(qreal size, TranscriptPlayer &player, QWidget *parent)
    : QWidget(parent), m_size(size), m_player(player), m_loader(new PelkoLoader(16, this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&m_player, &TranscriptPlayer::stateChanged, this, &PlayGlyph::refresh);
    connect(&m_player, &TranscriptPlayer::isPlayingChanged, this, &PlayGlyph::refresh);
    connect(&Appearance::shared(), &Appearance::colorSchemeChanged, this, &PlayGlyph::refresh);
    // The signals report later changes only, so a player already downloading needs this first call
    // to get its loader.
    refresh();
}

bool PlayGlyph::showsLoader() const
{
    return m_player.state().is(TranscriptPlayer::State::Case::downloading);
}

QString PlayGlyph::symbolName() const
{
    return m_player.isPlaying() ? u"pause.fill"_s : u"play.fill"_s;
}

QSize PlayGlyph::sizeHint() const
{
    return QSize(16, 16);
}

void PlayGlyph::refresh()
{
    m_loader->setTint(themeOnBrandColor().color());
    m_loader->setVisible(showsLoader());
    setToolTip(showsLoader() ? bilingualText(u"正在从 iCloud 下载原始录音"_s, u"Downloading the original audio from iCloud"_s)
                             : QString());
    update();
}

void PlayGlyph::resizeEvent(QResizeEvent *)
{
    // Centres the loader's fixed 16 by 16 box: a widget 40 wide puts it at x = 12.
    m_loader->setGeometry(QRect(QPoint((width() - 16) / 2, (height() - 16) / 2), QSize(16, 16)));
}

void PlayGlyph::paintEvent(QPaintEvent *)
{
    // The loader paints itself as a child; a symbol drawn here as well would show behind it.
    if (showsLoader())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box((width() - m_size) / 2, (height() - m_size) / 2, m_size, m_size);
    paintSymbol(painter, box, symbolName(), themeOnBrandColor().color());
}

} // namespace pelko
