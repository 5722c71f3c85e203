/*
 * Hosts the terms body in a window-modal sheet whose life is tied to the shared TermsUpdatePrompt.
 * The body's marketing signal is stored in m_marketing, and the button or the Return key passes it
 * to the account store through acknowledge(). The sheet does not close itself at that point: it
 * waits for the prompt to report that it is no longer needed and then calls done(). Other ways of
 * closing are blocked by the overrides of reject() and closeEvent().
 */
#include "ui/account/terms_update_sheet.h"

#include "account/account_store.h"
#include "account/terms_update_prompt.h"
#include "core/bilingual_text.h"
#include "ui/account/terms_update_body.h"
#include "ui/kit/appearance.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/sheet_fit.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/theme_colors.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPalette>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {

namespace terms_update_sheet_detail {

// White text on a brand-coloured capsule, which is also where a click counts.
class AcknowledgeStyle final : public PlainBounceStyle
{
public:
    std::optional<TextStyle> textStyle() const override { return TextStyle{15, FontWeight::semibold}; }
    std::optional<qreal> height() const override { return TermsUpdateSheet::kButtonHeight; }
    std::optional<QColor> foreground(const ButtonState &) const override { return QColor(Qt::white); }
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &) const override
    {
        painter.fillPath(capsulePath(rect), themeBrandColor().color());
    }
    // The same capsule as the painted background, so the corners outside it don't react to clicks.
    QPainterPath contentShape(const QRectF &rect) const override { return capsulePath(rect); }
};

// Puts the theme's surface colour into the Window role, which the sheet's automatic background
// fill paints with. The palette holds a fixed colour, so this has to run again on each colour
// change.
void applySurface(QWidget *sheet)
{
    QPalette palette = sheet->palette();
    palette.setColor(QPalette::Window, themeSurfaceColor().color());
    sheet->setPalette(palette);
}

} // namespace terms_update_sheet_detail

// The account is kept as a reference and must outlive the sheet. The body starts with marketing
// false, the same value as m_marketing, since only later changes are signalled.
TermsUpdateSheet::TermsUpdateSheet(AccountStore &account, QWidget *parent)
    : QDialog(parent, Qt::Sheet)
    , m_account(account)
    , m_body(new TermsUpdateBody(false, TermsUpdatePrompt::shared().askMarketing()))
    , m_button(new StyledButton(std::make_unique<terms_update_sheet_detail::AcknowledgeStyle>(),
                                bilingualText(u"知道了"_s, u"Got It"_s)))
{
    setObjectName(u"TermsUpdateSheet"_s);
    setWindowModality(Qt::WindowModal);
    setAutoFillBackground(true);
    terms_update_sheet_detail::applySurface(this);
    connect(&Appearance::shared(), &Appearance::colorsChanged, this,
            [this] { terms_update_sheet_detail::applySurface(this); });
    setFixedWidth(kWidth);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    layout->setSpacing(TermsUpdateBody::kSpacing);
    // The sheet always takes the layout's preferred size, so its height follows the content and
    // the user can't resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // 440 less 24 on each side leaves 392 for the body and the button. Together with the margins
    // this gives the sheet's fixed width again, so the two settings agree.
    m_body->setFixedWidth(kWidth - 2 * kPadding);
    layout->addWidget(m_body);
    layout->addSpacing(4);
    m_button->setFixedWidth(kWidth - 2 * kPadding);
    layout->addWidget(m_button);
    connect(m_body, &TermsUpdateBody::marketingChanged, this, [this](bool marketing) { m_marketing = marketing; });
    connect(m_button, &QAbstractButton::clicked, this, &TermsUpdateSheet::acknowledge);
    // The acknowledgement lowers the prompt; that is what closes the sheet.
    connect(&TermsUpdatePrompt::shared(), &ObservableFlag::changed, this, [this](bool needed) {
        // Calls done() directly because reject() is overridden to do nothing.
        if (!needed)
            done(QDialog::Accepted);
    });
    SheetFit::attachPlaced(this);
}

void TermsUpdateSheet::acknowledge()
{
    // The choice counts only where the sheet offered it, whatever the state says.
    const bool asked = TermsUpdatePrompt::shared().askMarketing();
    // An empty optional means the question was not put, while false means it was put and left
    // unticked. Passing m_marketing without the check would turn an unasked question into a
    // refusal.
    m_account.acknowledgeTermsUpdate(asked ? std::optional(m_marketing) : std::nullopt);
}

void TermsUpdateSheet::reject()
{
    // Escape: only the button closes the sheet.
}

void TermsUpdateSheet::keyPressEvent(QKeyEvent *event)
{
    // Qt reports the main key and the keypad key separately, so both are tested. click() takes the
    // same route as the mouse, and the event ends here.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        m_button->click();
        event->accept();
        return;
    }
    // Other keys get the dialog's usual handling; Escape becomes a call to reject(), which has no
    // effect here.
    QDialog::keyPressEvent(event);
}

void TermsUpdateSheet::closeEvent(QCloseEvent *event)
{
    // Asks the shared prompt at the moment of the request, so the sheet keeps no closing state of
    // its own that could go stale.
    if (TermsUpdatePrompt::shared().needed())
        event->ignore();
    else
        QDialog::closeEvent(event);
}

} // namespace pelko
