/*
 * Builds a page with a fixed-height header over a scroll area and puts a newly made sign-in form
 * inside it. The flow object is created once with the step and handed to each form, so the page
 * reached survives when a layout change throws the form away; the typed address is copied across
 * by hand. The back button and Escape move that flow or call the leave callback, and the form's
 * close callback ends in a check of the account. Resizes of the viewport feed into the content's
 * minimum height and side margins.
 */
#include "ui/onboarding/sign_in_step.h"

#include "account/account_store.h"
#include "ui/account/account_sign_in_view.h"
#include "ui/account/sign_in_flow.h"
#include "ui/kit/appearance.h"
#include "ui/kit/spring.h"
#include "ui/kit/surfaces.h"
#include "ui/kit/theme_colors.h"
#include "ui/onboarding/onboarding_back_button.h"

#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko {

namespace sign_in_step_detail {

// The wide layout's card: the control background in a rounded rectangle; the shadow comes from its effect.
class SignInCard : public QWidget
{
public:
    explicit SignInCard(QWidget *parent) : QWidget(parent)
    {
        setObjectName(u"signInCard"_s);
        repaintOnColorChange(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // Resolved at each paint, so the repaint asked for in the constructor is enough to follow
        // a change of colour scheme.
        painter.setBrush(themeControlBackground().resolved(Appearance::currentColorScheme()));
        painter.drawRoundedRect(QRectF(rect()), SignInStep::kCardCornerRadius, SignInStep::kCardCornerRadius);
    }
};

} // namespace sign_in_step_detail

SignInStep::SignInStep(AccountStore &account, bool compact, std::function<void()> onBack,
                       std::function<void()> onSignedIn, QWidget *parent)
    : QWidget(parent)
    , m_account(account)
    , m_compact(compact)
    , m_onBack(std::move(onBack))
    , m_onSignedIn(std::move(onSignedIn))
    , m_flow(new SignInFlow(this))
{
    setObjectName(u"signInStep"_s);
    // No stop of its own: a ring round the whole page names nothing, and a screen reader meets a nameless filler.
    // The focus the step is given goes to its first control (the host hands it there), whose keys come up here.
    setFocusPolicy(Qt::NoFocus);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new QWidget(this);
    header->setObjectName(u"header"_s);
    header->setFixedHeight(kHeaderHeight);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    m_back = new OnboardingBackButton(header);
    connect(m_back, &QAbstractButton::clicked, this, &SignInStep::back);
    headerRow->addWidget(m_back, 0, Qt::AlignLeading | Qt::AlignVCenter);
    headerRow->addStretch(1);
    column->addWidget(header);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(u"signInScroll"_s);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setStyleSheet(u"QScrollArea { background: transparent; }"_s);
    // The content is fitted to the viewport, whose resizes reach this object only through a
    // filter.
    m_scroll->viewport()->installEventFilter(this);
    column->addWidget(m_scroll, 1);
    buildForm();
}

void SignInStep::buildForm()
{
    using namespace sign_in_step_detail;
    // Read before m_form is overwritten; on the first build there is no form and nothing to carry
    // over.
    const QString email = m_form ? m_form->email() : QString();
    // The guarded pointer turns a close call that arrives after the step is destroyed into a
    // no-op.
    QPointer<SignInStep> self(this);
    auto onClose = [self] {
        if (self)
            self->formClosed();
    };
    // The old form goes with its content holder.
    if (m_content)
        m_content->deleteLater();
    m_content = new QWidget;
    m_content->setObjectName(u"signInContent"_s);
    m_content->setAutoFillBackground(false);
    auto *layout = new QVBoxLayout(m_content);
    layout->setSpacing(0);
    // This stretch and its twin at the end share the spare height, which centres the form.
    layout->addStretch(1);
    if (m_compact) {
        layout->setContentsMargins(0, 12, 0, 14);
        // Cleared so that fitContent leaves the side margins alone and card() does not return the
        // old card.
        m_card = nullptr;
        m_form = new AccountSignInView(m_account, AccountSignInView::Layout::page, m_flow, onClose, m_content);
        layout->addWidget(m_form);
    } else {
        layout->setContentsMargins(0, 12, 0, 28);
        m_card = new SignInCard(m_content);
        m_card->setMaximumWidth(kCardMaxWidth);
        m_card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        elevationShadow(m_card, 2, kCardCornerRadius);
        auto *cardLayout = new QVBoxLayout(m_card);
        cardLayout->setContentsMargins(0, 0, 0, 0);
        m_form = new AccountSignInView(m_account, AccountSignInView::Layout::card, m_flow, onClose, m_card);
        cardLayout->addWidget(m_form);
        // Centred by the side margins (see fitContent), so the card's height follows its width.
        layout->addWidget(m_card);
    }
    layout->addStretch(1);
    if (!email.isEmpty())
        m_form->setEmail(email);
    // The scroll area takes ownership and deletes its previous widget here, so no pointer to the
    // old form or card may be used past this line.
    m_scroll->setWidget(m_content);
    // The scroll area paints its content's background; the backdrop shows through instead.
    m_content->setAutoFillBackground(false);
    // New content need not bring a viewport resize, so it is fitted once by hand.
    fitContent();
}

void SignInStep::fitContent()
{
    // The event filter is installed before the first build, so a resize may come while there is no
    // content.
    if (!m_content)
        return;
    const QSize area = m_scroll->viewport()->size();
    m_content->setMinimumHeight(area.height());
    if (m_card) {
        // A viewport 800 wide gives (800 - 460) / 2 = 170 on each side and a card of 460; one 400
        // wide would give -30, which is held at 0, and the card narrows to 400.
        const int side = std::max(0, (area.width() - kCardMaxWidth) / 2);
        QMargins margins = m_content->layout()->contentsMargins();
        margins.setLeft(side);
        margins.setRight(side);
        m_content->layout()->setContentsMargins(margins);
    }
}

void SignInStep::setCompact(bool compact)
{
    // A rebuild loses whatever the form holds beyond the address and the flow, so an unchanged
    // value must not cause one.
    if (m_compact == compact)
        return;
    m_compact = compact;
    buildForm();
}

bool SignInStep::eventFilter(QObject *watched, QEvent *event)
{
    // At least as tall as the area, so a short form stays centred and a long one scrolls.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        fitContent();
    // The filter only watches: the resize still goes on to the viewport.
    return QWidget::eventFilter(watched, event);
}

void SignInStep::back()
{
    // The page is read from the flow on each call, so no second copy of it has to be kept in step.
    switch (m_flow->step()) {
    case SignInFlow::Step::code:
        withAnimation(settleSpring(), [this] { m_flow->goBack(SignInFlow::Step::email); });
        return;
    case SignInFlow::Step::email:
        withAnimation(settleSpring(), [this] { m_flow->goBack(SignInFlow::Step::choose); });
        return;
    case SignInFlow::Step::choose:
        if (m_onBack)
            m_onBack();
        return;
    }
}

void SignInStep::formClosed()
{
    // The close callback carries no result, so the account itself is asked whether the sign-in
    // succeeded.
    if (m_account.isSignedIn() && m_onSignedIn)
        m_onSignedIn();
}

void SignInStep::keyPressEvent(QKeyEvent *event)
{
    // Returning without the base call leaves the event accepted, so Escape does not travel on to
    // the parent.
    if (event->key() == Qt::Key_Escape) {
        back();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace pelko
