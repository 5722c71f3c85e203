#include "ui/account/error_line.h"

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
    hide();
}

void ErrorLine::setText(const std::optional<QString> &text)
{
    const bool appearing = text && !m_text;
    m_text = text;
    if (!text) {
        m_fade->stop();
        hide();
        return;
    }
    m_label->setText(*text);
    show();
    if (appearing)
        m_fade->animate(0.0, 1.0);
}

} // namespace pelko
