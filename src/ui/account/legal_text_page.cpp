/*
 * Shows a legal text bundled with the application in a scrolling, selectable page with a close
 * button under it. The constructor picks the text once, through bundledText, by the kind of
 * document and the language set at that moment, so a page already open keeps its language. Closing
 * is left to the callback it is given.
 */
#include "ui/account/legal_text_page.h"

#include "core/app_language.h"
#include "core/bilingual_text.h"
#include "ui/account/account_text.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/theme_colors.h"

#include <QFile>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {

LegalTextPage::LegalTextPage(Kind kind, std::function<void()> onClose, QWidget *parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_close(new StyledButton(std::make_unique<SecondaryButtonStyle>(), bilingualText(u"关闭"_s, u"Close"_s)))
{
    setObjectName(kind == Kind::termsOfUse ? u"TermsOfUsePage"_s : u"PrivacyPolicyPage"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto *text = new AccountText(bundledText(kind), {13.5, FontWeight::regular}, [] { return primaryTextColor(); });
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    scroll->setWidget(text);
    layout->addWidget(scroll, 1);
    layout->addWidget(m_close, 0, Qt::AlignRight);
    // The callback may be empty; the button then does nothing.
    connect(m_close, &QAbstractButton::clicked, this, [onClose = std::move(onClose)] {
        if (onClose)
            onClose();
    });
}

QString LegalTextPage::bundledText(Kind kind)
{
    const QString name = kind == Kind::termsOfUse ? u"terms-of-use"_s : u"privacy-policy"_s;
    const QString language = AppLanguage::current() == AppLanguage::zhHans ? u"zh-Hans"_s : u"en"_s;
    // Terms of use in Chinese give ":/legal/terms-of-use.zh-Hans.txt"; any other language takes
    // the "en" file.
    QFile file(u":/legal/"_s + name + u'.' + language + u".txt"_s);
    // A missing resource gives an empty page, not an error.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).trimmed();
}

} // namespace pelko
