/*
 * Lays out one notice as a symbol, a wrapping text and an optional close button, and passes its
 * text to accessible_notice along with the current urgency. The close button only emits
 * closeRequested; the row neither hides nor deletes itself, so its owner decides what closing
 * means.
 */
#include "ui/recording/notice_row.h"

#include "core/bilingual_text.h"
#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/text_label.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/tinted_symbol.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace pelko {
NoticeRow::NoticeRow(const QString &icon, const AdaptiveColor &color, const QString &text, bool closable,
                     QWidget *parent)
    : QWidget(parent), m_icon(icon), m_color(color), m_text(new TextLabel(text, this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(20, 8, 20, 8);
    row->setSpacing(8);
    row->setAlignment(Qt::AlignTop);
    row->addWidget(new TintedSymbol(icon, color, 14, this), 0, Qt::AlignTop);
    m_text->setWordWrap(true);
    // Message text is shown literally, so angle brackets in an error are not taken for markup.
    m_text->setTextFormat(Qt::PlainText);
    applyAppFont(m_text, 12, FontWeight::regular);
    row->addWidget(m_text, 1, Qt::AlignTop);
    // Without this branch m_close stays null, which is how closeButton() reports a notice that
    // cannot be closed.
    if (closable) {
        m_close = new StyledButton(std::make_unique<PlainBounceStyle>(), QString(), this);
        m_close->setSymbolName(u"xmark"_s);
        m_close->setFixedSize(14, 14);
        m_close->setAccessibleName(bilingualText(u"关闭"_s, u"Close"));
        QPalette palette = m_close->palette();
        palette.setColor(QPalette::ButtonText, secondaryTextColor().color());
        m_close->setPalette(palette);
        connect(m_close, &QAbstractButton::clicked, this, &NoticeRow::closeRequested);
        row->addWidget(m_close, 0, Qt::AlignTop);
    }
    repaintOnColorChange(this);
    // A notice comes on its own while the user is elsewhere on the page: a screen reader says it as it shows.
    accessible_notice::tell(this, text, m_urgency);
}

QString NoticeRow::text() const
{
    return m_text->text();
}

void NoticeRow::setText(const QString &text)
{
    m_text->setText(text);
    accessible_notice::tell(this, text, m_urgency);
}

void NoticeRow::setUrgency(accessible_notice::Urgency urgency)
{
    m_urgency = urgency;
    // The constructor has already announced the text with the default urgency, so the current text
    // is told again under the new one.
    accessible_notice::tell(this, text(), m_urgency);
}

void NoticeRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The surface colour goes down first so that the 6% wash tints it and not whatever lies behind
    // the row.
    painter.fillRect(rect(), themeSurfaceColor().color());
    painter.fillRect(rect(), m_color.withOpacity(0.06).color());
}

} // namespace pelko
