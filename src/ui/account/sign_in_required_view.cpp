#include "ui/account/sign_in_required_view.h"

#include "account/sign_in_prompt.h"
#include "core/bilingual_text.h"
#include "ui/kit/app_font.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/theme_colors.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {

SignInRequiredView::SignInRequiredView(const QString &message, QWidget *parent)
    : QWidget(parent)
    , m_message(new QLabel(message, this))
    , m_button(new StyledButton(std::make_unique<PrimaryButtonStyle>(), bilingualText(u"登录"_s, u"Sign In"), this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setTextFormat(Qt::PlainText);
    applyAppFont(m_message, 13, FontWeight::regular);
    QPalette palette = m_message->palette();
    palette.setColor(QPalette::WindowText, secondaryTextColor().color());
    m_message->setPalette(palette);
    column->addWidget(m_message);
    column->addWidget(m_button, 0, Qt::AlignHCenter);
    connect(m_button, &QAbstractButton::clicked, this, [this] {
        m_showSignIn = true;
        SignInPrompt::shared().setShown(true);
    });
}

QString SignInRequiredView::message() const
{
    return m_message->text();
}

} // namespace pelko
