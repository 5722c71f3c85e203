// The three steps of the sign-in page: the methods with the consent, the address, the code. Each is built afresh
// when its step comes on screen; what its controls show is set by AccountSignInView::refresh().
#include "ui/account/account_sign_in_view.h"

#include "core/bilingual_text.h"
#include "ui/account/account_text.h"
#include "ui/account/marketing_opt_in_row.h"
#include "ui/account/widgets/account_button_styles.h"
#include "ui/account/widgets/apple_sign_in_button.h"
#include "ui/account/widgets/auth_labels.h"
#include "ui/account/widgets/code_field.h"
#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/theme_colors.h"
#include "ui/onboarding/pelko_loader.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {

namespace account_sign_in_steps_detail {

// The consent tick: "checkmark.circle.fill" in the brand colour when ticked, else "circle" in the secondary colour.
class ConsentBox final : public QAbstractButton
{
public:
    // The widget's size, the painted square and the statement's left margin in buildChooseStep()
    // all derive from this value, so changing it moves them together.
    static constexpr qreal kSize = 20;

    explicit ConsentBox(QWidget *parent = nullptr) : QAbstractButton(parent)
    {
        // A QAbstractButton is not checkable by default. Without this, setChecked() would have no
        // effect and toggled, the signal that carries the consent to setAgreed(), would not fire.
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(int(kSize), int(kSize));
        setAccessibleName(bilingualText(u"同意条款"_s, u"Agree to the terms"_s));
        repaintOnColorChange(this);
    }

protected:
    // The symbol and its colour are picked at each paint from isChecked() and the current theme,
    // so the box keeps no drawing state of its own. QAbstractButton requests the repaint when the
    // check state changes.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box(0, 0, kSize, kSize);
        if (isChecked())
            paintSymbol(painter, box, u"checkmark.circle.fill"_s, themeBrandColor().color());
        else
            paintSymbol(painter, box, u"circle"_s, secondaryTextColor().color());
    }
};

} // namespace account_sign_in_steps_detail

// Returns the content without placing it: showStep() inserts it into the page and then calls
// refresh(). The controls start from the page's fields (m_agreed, m_marketingOptIn), which is how
// a choice survives going to another step and coming back.
QWidget *AccountSignInView::buildChooseStep()
{
    using namespace account_sign_in_steps_detail;
    auto *content = new QWidget(this);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    m_emailButton = makeAuthButton({}, true, content);
    // The text is set even though a label widget is what gets drawn, because the label takes its
    // wording from text(). The Google button below relies on the same arrangement.
    m_emailButton->setText(bilingualText(u"用邮箱登录"_s, u"Sign in with Email"_s));
    m_emailButton->setContent(new AuthLabel(u"envelope.fill"_s, m_emailButton->text(), std::nullopt,
                                            [] { return AdaptiveColor::fixed(Qt::white); }));
    connect(m_emailButton, &QAbstractButton::clicked, this, &AccountSignInView::chooseEmail);
    column->addWidget(m_emailButton);

    // No content is set here. The first refresh() finds content() null and installs the label, and
    // later ones swap it for a loader while a Google sign-in runs.
    m_googleButton = makeAuthButton({}, false, content);
    m_googleButton->setText(bilingualText(u"用 Google 登录"_s, u"Sign in with Google"_s));
    connect(m_googleButton, &QAbstractButton::clicked, this, &AccountSignInView::startGoogleSignIn);
    column->addWidget(m_googleButton);

    m_appleButton = new AppleSignInFillButton(16, [this] { startBrowserAppleSignIn(); }, content);
    m_appleButton->setFixedHeight(44);
    column->addWidget(m_appleButton);

    // The row comes back without a parent and is adopted when the column takes it. m_appleCancel
    // is passed by reference, so this call also fills in that member.
    m_appleWaiting = buildWaitingRow(
        bilingualText(u"请在浏览器里完成 Apple 登录…"_s, u"Finish signing in with Apple in your browser…"_s),
        m_appleCancel, [this] { cancelBrowserAppleSignIn(); });
    column->addWidget(m_appleWaiting);
    m_googleWaiting = buildWaitingRow(
        bilingualText(u"请在浏览器里完成 Google 登录…"_s, u"Finish signing in with Google in your browser…"_s),
        m_googleCancel, [this] { cancelGoogleSignIn(); });
    column->addWidget(m_googleWaiting);

    column->addSpacing(4);
    // The tick sits beside the statement, outside the column's layout: a wrapping text in a row of a box layout
    // gets less height than it needs, so the statement has a column of its own with room for the tick.
    auto *consent = new QWidget(content);
    auto *statement = new QVBoxLayout(consent);
    // The left margin keeps the text and links clear of the tick: 20 for the box plus a gap of 10
    // gives 30.
    statement->setContentsMargins(int(ConsentBox::kSize) + 10, 0, 0, 0);
    statement->setSpacing(6);
    auto *box = new ConsentBox(consent);
    // No layout manages the box, so it has to be placed by hand. The corner matches the
    // statement's zero top margin, which lines the tick up with the first line of text.
    box->move(0, 0);
    // Set before toggled is connected, so showing a stored consent is not taken for the user
    // giving it.
    box->setChecked(m_agreed);
    // The check state is the consent, however it changes: an accessibility toggle changes it without a click.
    connect(box, &QAbstractButton::toggled, this, &AccountSignInView::setAgreed);
    m_consentBox = box;
    // The box's name says what ticking it does; the terms it agrees to are its description, read after the name.
    const QString terms = bilingualText(u"我已年满 14 周岁（或已取得监护人同意），已阅读并同意《使用条款》和《隐私政策》，同意录音的文字加密"
                                        u"同步到我的账户，并由提供转写、AI 和存储服务的服务商处理（可能在我所在国家或地区以外）。"_s,
                                        u"I’m at least 14 (or have a parent’s or guardian’s consent), I have read and agree to the Terms "
                                        u"of Use and Privacy Policy, and I agree that my recording text is encrypted and synced to my "
                                        u"account and processed by providers of transcription, AI and hosting services (which may be "
                                        u"outside my country or region)."_s);
    box->setAccessibleDescription(terms);
    statement->addWidget(new AccountText(terms, {12, FontWeight::regular}, &accountSecondaryColor, consent));
    auto *links = new QHBoxLayout;
    links->setSpacing(14);
    // The link buttons are made without a parent. They get one when their row joins the
    // statement's layout, which is already installed on the consent widget.
    m_termsButton = makeTextLinkButton(bilingualText(u"使用条款"_s, u"Terms of Use"_s), 12.5, FontWeight::semibold);
    m_privacyButton = makeTextLinkButton(bilingualText(u"隐私政策"_s, u"Privacy Policy"_s), 12.5, FontWeight::semibold);
    connect(m_termsButton, &QAbstractButton::clicked, this, [this] { setShowTerms(true); });
    connect(m_privacyButton, &QAbstractButton::clicked, this, [this] { setShowPrivacy(true); });
    links->addWidget(m_termsButton);
    links->addWidget(m_privacyButton);
    links->addStretch(1);
    statement->addLayout(links);
    column->addWidget(consent);

    // The row starts from the page's current choice, so rebuilding this step does not reset it.
    // Later changes go through setMarketingOptIn(), which also tells the store.
    m_marketingRow = new MarketingOptInRow(m_marketingOptIn, content);
    connect(m_marketingRow, &QAbstractButton::toggled, this, &AccountSignInView::setMarketingOptIn);
    column->addWidget(m_marketingRow);
    return content;
}

// Builds the row shown while a browser sign-in runs: loader, text and Cancel. The new button is
// handed back through cancelButton so that each caller can keep it in its own member. The caller
// must put the returned row into a layout, since it has no parent here.
QWidget *AccountSignInView::buildWaitingRow(const QString &text, StyledButton *&cancelButton,
                                            std::function<void()> cancel)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(10);
    layout->addWidget(new PelkoLoader(20, row));
    // The stretch of 1 gives the text the spare width, which lets it wrap and pushes Cancel to the
    // right edge.
    layout->addWidget(new AccountText(text, {12.5, FontWeight::regular}, &accountSecondaryColor, row), 1);
    layout->addSpacing(8);
    cancelButton = makePillButton(bilingualText(u"取消"_s, u"Cancel"_s), row);
    connect(cancelButton, &QAbstractButton::clicked, this, std::move(cancel));
    layout->addWidget(cancelButton);
    // Hidden explicitly, so that showing the step does not show the row with it. refresh() reveals
    // it once the matching busy flag is set.
    row->setVisible(false);
    return row;
}

QWidget *AccountSignInView::buildEmailStep()
{
    auto *content = new QWidget(this);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    // The field is filled from m_email before textChanged is connected, so coming back from the
    // code step restores the address without running setEmail().
    m_emailField = new QLineEdit(m_email, content);
    m_emailField->setPlaceholderText(bilingualText(u"邮箱地址"_s, u"Email address"_s));
    // The placeholder goes as soon as something is typed, and a screen reader does not read it as the field's name.
    m_emailField->setAccessibleName(m_emailField->placeholderText());
    m_emailField->setFixedHeight(44);
    m_emailField->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoPredictiveText);
    applyAppFont(m_emailField, 17, FontWeight::regular);
    styleAccountField(m_emailField, 17);
    connect(m_emailField, &QLineEdit::textChanged, this, &AccountSignInView::setEmail);
    connect(m_emailField, &QLineEdit::returnPressed, this, &AccountSignInView::sendCode);
    column->addWidget(m_emailField);

    // The title is left empty because it depends on the wait: refresh() writes either the plain
    // send text or the remaining seconds.
    m_sendButton = makeAuthButton({}, true, content);
    connect(m_sendButton, &QAbstractButton::clicked, this, &AccountSignInView::sendCode);
    column->addWidget(m_sendButton);

    // Leads to the code step without a new request. refresh() shows it only while a wait is
    // running for the typed address, that is, while m_resendIn is above 0.
    m_haveCodeButton = makeTextLinkButton(
        bilingualText(u"我已经收到验证码"_s, u"I already have a code"_s), 13, FontWeight::medium);
    m_haveCodeButton->setParent(content);
    m_haveCodeButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_haveCodeButton, &QAbstractButton::clicked, this, &AccountSignInView::useExistingCode);
    column->addWidget(m_haveCodeButton);
    return content;
}

QWidget *AccountSignInView::buildCodeStep()
{
    auto *content = new QWidget(this);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    // The field gets verifyCode() as its callback, the same method the button below uses.
    // verifyCode() checks the length and the busy state itself, so it does not matter which of the
    // two calls it.
    m_codeField = new CodeField(44, [this] { verifyCode(); }, content);
    m_codeField->setCode(m_code);
    // The text comes from the field, so it is stored directly instead of being written back
    // through setCode(). The refresh() then re-evaluates the sign-in button: with 5 characters it
    // stays disabled, with 6 it is enabled unless a request is running.
    connect(m_codeField, &CodeField::codeChanged, this, [this](const QString &code) { m_code = code; refresh(); });
    column->addWidget(m_codeField);

    m_signInButton = makeAuthButton({}, true, content);
    connect(m_signInButton, &QAbstractButton::clicked, this, &AccountSignInView::verifyCode);
    column->addWidget(m_signInButton);

    auto *row = new QHBoxLayout;
    // The leading stretch pushes the resend link to the right edge. Its text is empty until
    // refresh() fills it from m_resendIn.
    row->addStretch(1);
    m_resendButton = makeTextLinkButton({}, 12.5, FontWeight::medium);
    m_resendButton->setParent(content);
    connect(m_resendButton, &QAbstractButton::clicked, this, &AccountSignInView::sendCode);
    row->addWidget(m_resendButton);
    column->addLayout(row);
    return content;
}

} // namespace pelko
