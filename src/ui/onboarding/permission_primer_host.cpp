#include "ui/onboarding/permission_primer_host.h"

#include "onboarding/permission_primer.h"
#include "ui/kit/dialog_host.h"
#include "ui/kit/spring.h"
#include "ui/onboarding/permission_primer_card.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace pelko {

const Spring &PermissionPrimerHost::enterSpring()
{
    static const Spring spring = Spring::fromResponse(0.46, 0.74);
    return spring;
}

const Spring &PermissionPrimerHost::leaveSpring()
{
    static const Spring spring = Spring::interpolating(1, 320, 44, 0);
    return spring;
}

PermissionPrimerHost::PermissionPrimerHost(PermissionPrimer &primer, QWidget *parent)
    : QWidget(parent)
    , m_primer(primer)
    , m_dimAnimation(new SpringAnimation(this))
{
    m_dimAnimation->setSpring(enterSpring());
    connect(m_dimAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_dim = value.toReal();
        update();
    });
    connect(m_dimAnimation, &QAbstractAnimation::finished, this, [this] {
        if (!m_primer.pending())
            hide();
    });
    if (parent) {
        parent->installEventFilter(this);
        setGeometry(parent->rect());
    }
    connect(&m_primer, &PermissionPrimer::pendingChanged, this, &PermissionPrimerHost::sync);
    connect(qApp, &QApplication::focusChanged, this, &PermissionPrimerHost::holdFocus);
    hide();
    sync();
}

PermissionPrimerHost::~PermissionPrimerHost() = default;

bool PermissionPrimerHost::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        placeCard();
    }
    return QWidget::eventFilter(watched, event);
}

void PermissionPrimerHost::sync()
{
    const std::optional<PermissionKind> kind = m_primer.pending();
    if (m_card && kind == m_card->kind())
        return;
    // The window's own focus, which it keeps while another window is in front.
    QWidget *focused = window()->focusWidget();
    const bool focusInCard = m_card && focused && (focused == m_card.data() || m_card->isAncestorOf(focused));
    if (!m_card && kind)
        m_opener = focused && !isAncestorOf(focused) ? focused : nullptr;
    if (PermissionPrimerCard *old = m_card) {
        m_card = nullptr;
        // Before the card is disabled, which would pass the focus to whatever follows it in the window.
        if (focusInCard && !kind)
            giveFocusBack();
        old->setEnabled(false);
        animateCardTransition(old, false, leaveSpring(), kEnterScale, [old] { old->deleteLater(); });
    }
    if (!kind) {
        m_dimAnimation->setSpring(leaveSpring());
        m_dimAnimation->animate(m_dim, 0.0);
        return;
    }
    auto *card = new PermissionPrimerCard(*kind, [this](bool choice) { m_primer.answer(choice); }, this);
    m_card = card;
    placeCard();
    show();
    raise();
    // A dialog already up (a library that could not be opened, say) says something the user must read first: it
    // stays in front, and the card waits behind it.
    bool behindDialog = false;
    if (QWidget *parent = parentWidget()) {
        for (DialogHost *dialogs : parent->findChildren<DialogHost *>(QString(), Qt::FindDirectChildrenOnly)) {
            // A dialog fading out after its answer lets clicks through and holds nothing back.
            if (dialogs->isVisible() && !dialogs->testAttribute(Qt::WA_TransparentForMouseEvents)) {
                dialogs->raise();
                behindDialog = true;
            }
        }
    }
    card->show();
    if (!behindDialog)
        card->setFocus(Qt::OtherFocusReason);
    animateCardTransition(card, true, enterSpring(), kEnterScale);
    m_dimAnimation->setSpring(enterSpring());
    m_dimAnimation->animate(m_dim, 1.0);
}

void PermissionPrimerHost::holdFocus(QWidget *, QWidget *now)
{
    if (!m_card || !m_card->isEnabled() || !now || now->window() != window() || now == m_card.data()
        || m_card->isAncestorOf(now))
        return;
    // A dialog in front of the card holds the keyboard itself.
    for (QWidget *widget = now; widget; widget = widget->parentWidget())
        if (qobject_cast<DialogHost *>(widget))
            return;
    m_card->setFocus(Qt::OtherFocusReason);
}

void PermissionPrimerHost::giveFocusBack()
{
    QWidget *opener = m_opener;
    m_opener = nullptr;
    // Ringed as a Tab would ring it, when the keyboard is what the user last worked with.
    if (opener && opener->isVisible() && opener->isEnabled() && opener->focusPolicy() != Qt::NoFocus)
        opener->setFocus(Qt::TabFocusReason);
}

void PermissionPrimerHost::placeCard()
{
    if (!m_card)
        return;
    // At most 380 wide, and never closer than the margin to the edges.
    const int width = std::min(qRound(PermissionPrimerCard::kWidth), std::max(0, this->width() - 2 * kCardMargin));
    m_card->setFixedWidth(width);
    const int height = m_card->layout()->hasHeightForWidth() ? m_card->layout()->totalHeightForWidth(width)
                                                             : m_card->sizeHint().height();
    m_card->setGeometry(QRect(QPoint((this->width() - width) / 2, (this->height() - height) / 2), QSize(width, height)));
}

void PermissionPrimerHost::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgbF(0, 0, 0, kDimOpacity * m_dim));
}

void PermissionPrimerHost::mousePressEvent(QMouseEvent *event)
{
    // The dimming answers nothing and lets nothing through: only the card's buttons close it.
    event->accept();
}

void PermissionPrimerHost::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

} // namespace pelko
