#include "ui/account/error_line.h"

#include "platform/reduce_motion.h"
#include "ui/account/account_text.h"
#include "ui/kit/spring.h"
#include "ui/kit/theme_colors.h"
#include "ui/shell/symbol_glyph.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {

ErrorLine::ErrorLine(QWidget *parent)
    : QWidget(parent)
    , m_label(new AccountText(QString(), {kTextSize, FontWeight::regular}, [] { return dangerColor(); }))
    , m_opacity(new QGraphicsOpacityEffect(this))
    , m_fade(new SpringAnimation(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // As tall as the text's first line, so the symbol stands beside it.
    auto *symbol = new SymbolGlyph(u"exclamationmark.circle"_s, kTextSize, dangerColor());
    symbol->setFixedSize(symbol->sizeHint().width(), m_label->fontMetrics().height());
    layout->addWidget(symbol, 0, Qt::AlignTop);
    // A wrapped text can be given more height than its lines need; it starts beside the symbol all the same.
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(m_label, 1);
    setGraphicsEffect(m_opacity);
    m_fade->setSpring(settleSpring());
    connect(m_fade, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { m_opacity->setOpacity(value.toReal()); });
    // A line faded out takes its space away only once it can no longer be seen.
    connect(m_fade, &QAbstractAnimation::finished, this, [this] {
        if (!m_text)
            hide();
    });
    hide();
}

void ErrorLine::setText(const std::optional<QString> &text)
{
    const bool appearing = text && !m_text;
    const bool leaving = !text && m_text;
    m_text = text;
    const bool moves = !ReduceMotion::shared().isOn() && isVisible();
    if (!text) {
        if (leaving && moves) {
            m_fade->animate(m_opacity->opacity(), 0.0);
            return;
        }
        m_fade->stop();
        hide();
        return;
    }
    m_label->setText(*text);
    if (!appearing)
        return;
    const bool wasShown = isVisible();
    show();
    // A line still fading out turns back from where it is; one seen for the first time starts from nothing.
    if (!ReduceMotion::shared().isOn() && isVisible()) {
        m_fade->animate(wasShown ? m_opacity->opacity() : 0.0, 1.0);
    } else {
        m_fade->stop();
        m_opacity->setOpacity(1.0);
    }
}

} // namespace pelko
