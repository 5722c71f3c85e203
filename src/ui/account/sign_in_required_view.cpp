#include "ui/account/sign_in_required_view.h"

#include "account/account_store.h"
#include "account/sign_in_prompt.h"
#include "core/bilingual_text.h"
#include "ui/account/account_sheet.h"
#include "ui/account/account_text.h"
#include "ui/kit/appearance.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/theme_store.h"
#include "ui/shell/symbol_glyph.h"

#include <QEvent>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {

SignInRequiredView::SignInRequiredView(const QString &message, AccountStore *account, QWidget *parent)
    : QWidget(parent)
    , m_account(account)
    , m_message(new AccountText(message, {14, FontWeight::regular}, &accountSecondaryColor, this))
    , m_button(new StyledButton(std::make_unique<PrimaryButtonStyle>(),
                                bilingualText(u"登录 / 注册"_s, u"Sign In / Sign Up"_s), this))
{
    setObjectName(u"SignInRequiredView"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 24, 0, 24);
    column->setSpacing(12);
    column->addStretch(1);

    auto *symbol = new SymbolGlyph(u"person.crop.circle.badge.exclamationmark"_s, 38, themeBrandColor(), this);
    connect(&ThemeStore::shared(), &ThemeStore::currentChanged, symbol,
            [symbol] { symbol->setColor(themeBrandColor()); });
    symbol->setFixedSize(symbol->sizeHint());
    column->addWidget(symbol, 0, Qt::AlignHCenter);
    auto *title = new AccountText(bilingualText(u"请先登录"_s, u"Please sign in first"_s), {19, FontWeight::bold},
                                  [] { return primaryTextColor(); }, this);
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title, 0, Qt::AlignHCenter);
    m_message->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_message->setTextFormat(Qt::PlainText);
    // Centred, and as wide as the column allows up to its limit (see fitMessage): left to the layout, a wrapping
    // text under an alignment shrinks to its preferred width.
    m_message->installEventFilter(this);
    fitMessage();
    column->addWidget(m_message, 0, Qt::AlignHCenter);
    column->addSpacing(4);
    m_button->setMinimumWidth(kButtonMinWidth);
    column->addWidget(m_button, 0, Qt::AlignHCenter);
    column->addStretch(1);
    connect(m_button, &QAbstractButton::clicked, this, [this] { setShowSignIn(true); });
}

SignInRequiredView::~SignInRequiredView()
{
    if (m_sheet)
        m_sheet->deleteLater();
}

void SignInRequiredView::resizeEvent(QResizeEvent *event)
{
    fitMessage();
    QWidget::resizeEvent(event);
}

bool SignInRequiredView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_message && event->type() == QEvent::FontChange)
        fitMessage();
    return QWidget::eventFilter(watched, event);
}

// A box layout asks a wrapping text for its height at the layout's whole width, not at the text's own narrower
// one, and would cut the lines below; the text's height is therefore set here for the width it really has.
void SignInRequiredView::fitMessage()
{
    const int width = std::min(kMessageWidth, this->width());
    m_message->setFixedWidth(width);
    m_message->setMinimumHeight(m_message->heightForWidth(width));
}

AccountSheet *SignInRequiredView::sheet() const
{
    return m_sheet;
}

QString SignInRequiredView::message() const
{
    return m_message->text();
}

void SignInRequiredView::setShowSignIn(bool shown)
{
    if (!m_account) {
        if (shown)
            SignInPrompt::shared().setShown(true);
        return;
    }
    if (shown == m_showSignIn)
        return;
    m_showSignIn = shown;
    if (!shown) {
        if (m_sheet) {
            m_sheet->disconnect(this);
            m_sheet->hide();
            m_sheet->deleteLater();
        }
        m_sheet.clear();
        return;
    }
    auto *sheet = new AccountSheet(*m_account, AccountSheetPage::account, [this] { setShowSignIn(false); }, window());
    // However the sheet goes away, the flag follows.
    connect(sheet, &QDialog::finished, this, [this] { setShowSignIn(false); });
    m_sheet = sheet;
    sheet->show();
}

} // namespace pelko
