/*
 * Lays out a message label, with or without a symbol before it, and keeps the label's colour in
 * step with the appearance. The constructor builds the row once, so only the tint changes
 * afterwards, through applyTint.
 */
#include "ui/review/review_error_text.h"

#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/text_label.h"
#include "ui/shell/symbol_glyph.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>

namespace pelko {

ReviewErrorText::ReviewErrorText(const QString &message, const AdaptiveColor &tint, const std::optional<QString> &icon,
                                 QWidget *parent)
    : QWidget(parent)
    , m_tint(tint)
    , m_icon(icon)
    , m_label(new TextLabel(message))
{
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    m_label->setTextInteractionFlags(Qt::NoTextInteraction);
    new AppFontModifier(m_label, kTextSize, FontWeight::regular);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    if (icon) {
        // The symbol and its text read as one label: close together, the symbol beside the first line.
        auto *labelRow = new QHBoxLayout;
        labelRow->setSpacing(6);
        m_symbol = new SymbolGlyph(*icon, kTextSize, tint);
        // One text line tall and aligned to the top, the symbol stays beside the first line when
        // the message wraps.
        m_symbol->setFixedSize(m_symbol->sizeHint().width(), m_label->fontMetrics().height());
        labelRow->addWidget(m_symbol, 0, Qt::AlignTop);
        labelRow->addWidget(m_label, 1);
        row->addLayout(labelRow, 1);
    } else {
        row->addWidget(m_label, 1, Qt::AlignVCenter);
    }
    // The signal reports only later changes, so the first colour is set here.
    applyTint();
    connect(&Appearance::shared(), &Appearance::colorsChanged, this, &ReviewErrorText::applyTint);
}

QString ReviewErrorText::message() const
{
    return m_label->text();
}

void ReviewErrorText::applyTint()
{
    // Starts from the label's own palette so that the other roles keep their colours. The palette
    // stores a resolved colour, not the light and dark pair, hence the new call at each appearance
    // change.
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, m_tint.color());
    m_label->setPalette(palette);
}

} // namespace pelko
