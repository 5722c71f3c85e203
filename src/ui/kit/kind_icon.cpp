/*
 * Draws a source kind's symbol centred on a rounded tile. The kind is turned into a symbol and the
 * colours are looked up while painting, so a new kind or a colour change needs only a repaint.
 */
#include "ui/kit/kind_icon.h"

#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/dynamic_color.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/theme_store.h"

#include <QFontInfo>
#include <QPainter>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

QString kindSymbolName(SourceKind kind)
{
    switch (kind.value()) {
    case SourceKind::audio: return u"waveform"_s;
    case SourceKind::video: return u"film"_s;
    case SourceKind::pdf: return u"doc.richtext"_s;
    case SourceKind::docx: return u"doc.text"_s;
    case SourceKind::text: return u"text.alignleft"_s;
    case SourceKind::subtitle: return u"captions.bubble"_s;
    case SourceKind::pasted: return u"doc.on.clipboard"_s;
    case SourceKind::recording: return u"mic"_s;
    }
    // Running past the switch is undefined behaviour, so a new kind needs its case above before an
    // icon can show it.
    Q_UNREACHABLE();
    return {};
}

KindIcon::KindIcon(SourceKind kind, qreal size, QWidget *parent) : QWidget(parent), m_kind(kind), m_size(size)
{
    setFixedSize(sizeHint());
    connect(&Appearance::shared(), &Appearance::colorsChanged, this, qOverload<>(&QWidget::update));
}

QSize KindIcon::sizeHint() const
{
    // Rounded up so that a fractional tile fits: a size of 28.5 gives a 29 pixel side, and
    // paintEvent leaves 0.25 on each side.
    const int side = int(std::ceil(m_size));
    return QSize(side, side);
}

void KindIcon::setKind(SourceKind kind)
{
    // The size does not depend on the kind, so a change repaints without a new layout.
    if (m_kind == kind)
        return;
    m_kind = kind;
    update();
}

void KindIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF tile((width() - m_size) / 2, (height() - m_size) / 2, m_size, m_size);
    const AdaptiveColor fill = dynamicColor(ThemeStore::shared().current().tinted(0xEFEFEC, 0x2F2F32));
    painter.fillPath(continuousRoundedRect(tile, kCornerRadius), fill.color());
    // A symbol is as tall as the pixel size of the text style it is set in.
    const qreal side = QFontInfo(appFont(kSymbolRatio * m_size, FontWeight::regular)).pixelSize();
    const QRectF symbol(tile.center().x() - side / 2, tile.center().y() - side / 2, side, side);
    paintSymbol(painter, symbol, kindSymbolName(m_kind), secondaryTextColor().color());
}

} // namespace pelko
