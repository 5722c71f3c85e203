/*
 * Lays out the terms notice and keeps two things in step with their widgets: the marketing choice
 * with its optional row, and the two legal page flags with the single sheet they share. Link
 * clicks go through setShowTerms() or setShowPrivacy(), which record the flag and let
 * showLegalSheet() open or dismiss the sheet. The setters return when nothing changes, and this is
 * what ends the loops between widget signals, close callbacks and state.
 */
#include "ui/account/terms_update_body.h"

#include "core/bilingual_text.h"
#include "ui/account/account_text.h"
#include "ui/account/legal_sheet.h"
#include "ui/account/marketing_opt_in_row.h"
#include "ui/kit/appearance.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/theme_store.h"
#include "ui/shell/symbol_glyph.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPalette>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {

namespace terms_update_body_detail {

// The two legal links: plain text buttons in the brand colour.
class LinkStyle final : public PlainBounceStyle
{
public:
    std::optional<TextStyle> textStyle() const override { return TextStyle{13.5, FontWeight::semibold}; }
    // Looks the brand colour up on each call and keeps no copy, so after a theme change a repaint
    // is enough; the constructor connects colorsChanged to update() for that.
    std::optional<QColor> foreground(const ButtonState &) const override { return themeBrandColor().color(); }
};

} // namespace terms_update_body_detail

TermsUpdateBody::TermsUpdateBody(bool marketing, bool askMarketing, QWidget *parent)
    : QWidget(parent)
    , m_marketing(marketing)
    , m_askMarketing(askMarketing)
    , m_termsButton(new StyledButton(std::make_unique<terms_update_body_detail::LinkStyle>(),
                                     bilingualText(u"使用条款"_s, u"Terms of Use"_s)))
    , m_privacyButton(new StyledButton(std::make_unique<terms_update_body_detail::LinkStyle>(),
                                       bilingualText(u"隐私政策"_s, u"Privacy Policy"_s)))
{
    setObjectName(u"TermsUpdateBody"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpacing);
    auto *symbol = new SymbolGlyph(u"doc.text.magnifyingglass"_s, 30, themeBrandColor());
    // The symbol holds the colour it was given, unlike the links, so a theme change must set it
    // again. With the symbol as context object, the connection ends when the symbol is destroyed.
    connect(&ThemeStore::shared(), &ThemeStore::currentChanged, symbol,
            [symbol] { symbol->setColor(themeBrandColor()); });
    layout->addWidget(symbol, 0, Qt::AlignLeft);
    layout->addWidget(new AccountText(title(), {21, FontWeight::bold}, [] { return primaryTextColor(); }));
    layout->addWidget(new AccountText(bilingualText(u"继续使用 Pelko 即表示你同意更新后的条款。"_s,
                                                    u"By continuing to use Pelko, you agree to the updated terms."_s),
                                      {13.5, FontWeight::regular}, &accountSecondaryColor));
    auto *links = new QHBoxLayout;
    links->setSpacing(kSpacing);
    links->addWidget(m_termsButton, 0, Qt::AlignVCenter);
    links->addWidget(m_privacyButton, 0, Qt::AlignVCenter);
    links->addStretch(1);
    // The link buttons were created without a parent. Adding their row to this widget's layout
    // makes them its children, which also settles who deletes them.
    layout->addLayout(links);
    connect(m_termsButton, &QAbstractButton::clicked, this, [this] { setShowTerms(true); });
    connect(m_privacyButton, &QAbstractButton::clicked, this, [this] { setShowPrivacy(true); });
    // Links repaint in the brand colour of a new theme.
    connect(&Appearance::shared(), &Appearance::colorsChanged, m_termsButton, qOverload<>(&QWidget::update));
    connect(&Appearance::shared(), &Appearance::colorsChanged, m_privacyButton, qOverload<>(&QWidget::update));

    // Without the question m_optIn stays null, and the marketing value can change only through
    // setMarketing().
    if (askMarketing) {
        m_optIn = new MarketingOptInRow(marketing);
        layout->addSpacing(2);
        layout->addWidget(m_optIn);
        connect(m_optIn, &QAbstractButton::toggled, this, &TermsUpdateBody::setMarketing);
    }
}

QString TermsUpdateBody::title()
{
    return bilingualText(u"使用条款和隐私政策已更新"_s, u"We’ve updated our Terms and Privacy Policy"_s);
}

// Serves both the row's toggled signal and callers in code. For a call with true while the value
// is false, m_marketing becomes true first, then setChecked() emits toggled(true) and re-enters
// here, where the equal value returns at once. marketingChanged is therefore emitted once, after
// value and row agree.
void TermsUpdateBody::setMarketing(bool marketing)
{
    if (marketing == m_marketing)
        return;
    m_marketing = marketing;
    if (m_optIn)
        m_optIn->setChecked(marketing);
    Q_EMIT marketingChanged(marketing);
}

void TermsUpdateBody::setShowTerms(bool shown)
{
    if (shown == m_showTerms)
        return;
    // The flag changes before the sheet does, so a close callback arriving during the dismissal
    // finds it already lowered and stops at the check above.
    m_showTerms = shown;
    showLegalSheet(true, shown);
}

void TermsUpdateBody::setShowPrivacy(bool shown)
{
    if (shown == m_showPrivacy)
        return;
    m_showPrivacy = shown;
    showLegalSheet(false, shown);
}

// Expects the caller to have updated the flag for this page already. m_legalSheet is shared by
// both pages, so at most one sheet is tracked.
void TermsUpdateBody::showLegalSheet(bool terms, bool shown)
{
    if (!shown) {
        dismissLegalSheet(m_legalSheet, this);
        return;
    }
    // One legal page at a time: the other one's sheet closes first.
    if (m_legalSheet && terms)
        setShowPrivacy(false);
    else if (m_legalSheet)
        setShowTerms(false);
    // Captures which page it belongs to, so closing the sheet lowers that page's flag and leaves
    // the other alone. Without it the flag would stay true and the link could not open the page
    // again.
    const auto close = [this, terms] {
        if (terms)
            setShowTerms(false);
        else
            setShowPrivacy(false);
    };
    m_legalSheet = presentLegalSheet(terms, close, window(), this);
}

} // namespace pelko
