/*
 * Builds the card that stands in for a failed answer. The constructor sets up the whole layout
 * once, and the message decides there whether a settings button is made. The title is set again
 * through retranslateOn, while the message stays as it was passed in.
 */
#include "ui/chat/reply_error_card.h"

#include "core/bilingual_text.h"
#include "ui/chat/chat_fill.h"
#include "ui/chat/chat_language.h"
#include "ui/chat/chat_symbol.h"
#include "ui/chat/chat_text_view.h"
#include "ui/chat/error_capsule_button.h"
#include "ui/kit/app_font.h"
#include "ui/kit/dynamic_color.h"
#include "ui/kit/text_label.h"
#include "ui/kit/theme_colors.h"

#include <QBoxLayout>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace pelko {

ReplyErrorCard::ReplyErrorCard(const QString &message, std::function<void()> onRetry,
                               std::function<void()> onOpenSettings, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"ReplyErrorCard"_s);
    auto *card = new ChatFill(&themePanelFill, 16, this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);

    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(10);
    auto *symbol =
        new ChatSymbol(u"exclamationmark.bubble"_s, 14, QSizeF(18, 18), dynamicColor(0xFF9500, 0xFF9F0A));
    auto *symbolColumn = new QVBoxLayout;
    symbolColumn->setContentsMargins(0, 1, 0, 0);
    symbolColumn->addWidget(symbol);
    // The stretch takes the height left over, so the symbol stays beside the title when the
    // message wraps.
    symbolColumn->addStretch();
    // The column has no parent widget until now; adding it to the row makes the card the symbol's
    // parent.
    row->addLayout(symbolColumn);

    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    auto *title = new TextLabel;
    title->setObjectName(u"errorTitle"_s);
    applyAppFont(title, 13.5, FontWeight::semibold);
    column->addWidget(title);
    m_message = new ChatTextView(message, TextStyle{12.5, FontWeight::regular}, secondaryTextColor(), 2, false);
    m_message->setObjectName(u"errorMessage"_s);
    column->addWidget(m_message);

    auto *capsules = new QHBoxLayout;
    // These 6 add to the column's spacing of 4, which puts the capsules 10 below the message.
    capsules->setContentsMargins(0, 6, 0, 0);
    capsules->setSpacing(8);
    m_retry = new ErrorCapsuleButton(u"重试"_s, u"arrow.clockwise"_s, true, std::move(onRetry));
    capsules->addWidget(m_retry);
    // Without a match m_settings stays null, so callers of settingsButton must check it.
    if (offersSettings(message)) {
        m_settings = new ErrorCapsuleButton(u"去设置"_s, u"gearshape"_s, false, std::move(onOpenSettings));
        capsules->addWidget(m_settings);
    }
    capsules->addStretch();
    column->addLayout(capsules);
    // The text column takes the row, so the card spans it whatever the message's length.
    row->addLayout(column, 1);

    retranslateOn(this, [title] { title->setText(appLocalized(u"这次没有回答成功"_s)); });
}

// The match is case-sensitive: "Invalid API key" offers the settings, "invalid api key" does not.
bool ReplyErrorCard::offersSettings(const QString &message)
{
    return message.contains(u"API Key"_s) || message.contains(u"API key"_s);
}

} // namespace pelko
