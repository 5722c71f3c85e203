#include "ui/kit/dialog_host.h"

#include "core/dialog_center.h"
#include "ui/kit/accessible_dialog.h"
#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/key_alone.h"
#include "ui/kit/shape_effect.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/spring.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/surfaces.h"
#include "ui/kit/text_label.h"
#include "ui/kit/theme_colors.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko {
namespace dialog_host_detail {

// The action Return takes and the focus starts on: the first ordinary one. A destructive one is never the default
// (Return on "Don't Save" would throw a recording away); without an ordinary one, the cancel one, else the first.
const DialogAction *defaultAction(const QList<DialogAction> &ordered)
{
    for (const DialogAction::Kind kind : {DialogAction::Kind::normal, DialogAction::Kind::cancel}) {
        if (const auto found = std::ranges::find(ordered, kind, &DialogAction::kind); found != ordered.end())
            return &*found;
    }
    return ordered.isEmpty() ? nullptr : &ordered.first();
}


constexpr qreal kScrimOpacity = 0.28;
constexpr qreal kCardRadius = 20;
constexpr qreal kEnterScale = 0.96;
constexpr int kSideMargin = 16;
constexpr const char *kWidthProperty = "pelkoDialogWidth";
constexpr int kCardPadding = 22;
constexpr int kButtonSpacing = 10;

// The buttons side by side after a stretch when their whole labels fit across the card's inside; otherwise one
// under another at its full width, in the same order, so no label is cut (a dialog of four or five choices, such
// as the photo options, does not fit a row in a 400-point card).
void fitButtonRow(QBoxLayout &row, int width)
{
    int needed = 0;
    int buttons = 0;
    for (int index = 0; index < row.count(); ++index) {
        if (QWidget *button = row.itemAt(index)->widget()) {
            needed += button->sizeHint().width();
            ++buttons;
        }
    }
    needed += kButtonSpacing * std::max(0, buttons - 1);
    row.setDirection(needed <= width - 2 * kCardPadding ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

// The overlay's card: title, message, buttons. It hands the keys its buttons do not use to its host; Escape never
// goes further, so it neither closes the sheet beneath nor reaches the window. Tab and Shift+Tab go round its
// buttons and never on to the window behind.
class DialogCard : public QWidget
{
public:
    DialogCard(QWidget *parent, std::function<bool(int)> key)
        : QWidget(parent)
        , m_key(std::move(key))
    {
        setFocusPolicy(Qt::StrongFocus);
        repaintOnColorChange(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(continuousRoundedRect(rect(), kCardRadius), themeSurfaceColor().color());
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        const bool plain = pressedAlone(event);
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        auto *focused = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
        if (plain && enter && focused && isAncestorOf(focused)) {
            event->accept();
            focused->click();
            return;
        }
        if ((plain && m_key(event->key())) || event->key() == Qt::Key_Escape) {
            event->accept();
            return;
        }
        QWidget::keyPressEvent(event);
    }
    bool focusNextPrevChild(bool next) override
    {
        QList<QWidget *> stops;
        for (QAbstractButton *button : findChildren<QAbstractButton *>()) {
            if (button->isVisibleTo(this) && button->isEnabled() && button->focusPolicy() & Qt::TabFocus)
                stops.append(button);
        }
        if (stops.isEmpty())
            return true;
        const qsizetype at = stops.indexOf(QApplication::focusWidget());
        const qsizetype count = stops.size();
        const qsizetype to = at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : count - 1)) % count;
        stops.at(to)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }

private:
    std::function<bool(int)> m_key;
};

// Focus moved for the keyboard's sake (into a dialog that opened, back to the control that opened it): ringed as a
// Tab would ring it, when the keyboard is what the user last worked with.
void keyboardFocus(QWidget *widget)
{
    widget->setFocus(Qt::TabFocusReason);
}

QLabel *makeLabel(const QString &text, qreal size, FontWeight weight, QWidget *parent)
{
    auto *label = new TextLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    applyAppFont(label, size, weight);
    return label;
}

// The message with three points between its lines, shown as the plain text it is.
QLabel *makeMessageLabel(const QString &message, QWidget *parent)
{
    auto *label = new TextLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(message);
    label->setWordWrap(true);
    label->setExtraLineSpacing(3);
    applyAppFont(label, 13, FontWeight::regular);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, secondaryTextColor().color());
    label->setPalette(palette);
    return label;
}

void animateCard(QWidget *card, bool entering, std::function<void()> finished = {})
{
    animateCardTransition(card, entering, standardSpring(), kEnterScale, std::move(finished));
}

} // namespace dialog_host_detail

std::unique_ptr<ButtonStyle> dialogButtonStyle(DialogAction::Kind kind)
{
    switch (kind) {
    case DialogAction::Kind::cancel:
        return std::make_unique<SecondaryButtonStyle>();
    case DialogAction::Kind::normal:
        return std::make_unique<PrimaryButtonStyle>(themeBrandColor());
    case DialogAction::Kind::destructive:
        return std::make_unique<PrimaryButtonStyle>(dangerColor());
    }
    return std::make_unique<SecondaryButtonStyle>();
}

QWidget *attachedSheet(QWidget *window)
{
    if (!window)
        return nullptr;
    QWidget *sheet = nullptr;
    for (QWidget *child : window->findChildren<QWidget *>()) {
        if (child->isWindow() && child->isVisible() && child->windowModality() == Qt::WindowModal)
            sheet = child;
    }
    return sheet;
}

QWidget *dialogAlertTarget(QWidget *keyWindow)
{
    if (!keyWindow)
        return nullptr;
    QWidget *sheet = attachedSheet(keyWindow);
    if (DialogCenter::shared().isHostWindow(keyWindow))
        return sheet;
    return sheet ? sheet : keyWindow;
}

void installDialogAlerts()
{
    DialogCenter::shared().setAlertPresenter([](const DialogModel &model) {
        QWidget *target = dialogAlertTarget(QApplication::activeWindow());
        if (!target)
            return false;
        DialogHost::showCenterAlert(model, target);
        return true;
    }, &DialogHost::closeAlert);
}

void animateCardTransition(QWidget *card, bool entering, const Spring &spring, qreal enterScale,
                           std::function<void()> finished)
{
    ShapeEffect *effect = ShapeEffect::of(card);
    auto *animation = new SpringAnimation(card);
    animation->setSpring(spring);
    QObject::connect(animation, &QVariantAnimation::valueChanged, card, [effect, enterScale](const QVariant &value) {
        const qreal t = value.toReal();
        effect->setOpacity(std::clamp(t, 0.0, 1.0));
        effect->setScale(enterScale + (1 - enterScale) * t);
    });
    if (finished)
        QObject::connect(animation, &QAbstractAnimation::finished, card, std::move(finished));
    effect->setOpacity(entering ? 0 : 1);
    effect->setScale(entering ? enterScale : 1);
    animation->animate(entering ? 0.0 : 1.0, entering ? 1.0 : 0.0);
}

DialogHost::DialogHost(QWidget *parent)
    : DialogHost(parent, Source::center)
{
    static const bool routed = [] {
        installDialogAlerts();
        return true;
    }();
    Q_UNUSED(routed);
    connect(&DialogCenter::shared(), &DialogCenter::currentDialogChanged, this, &DialogHost::sync);
    DialogCenter::shared().registerHostWindow(window());
    sync();
}

DialogHost::DialogHost(QWidget *parent, Source source)
    : QWidget(parent)
    , m_source(source)
    , m_scrimAnimation(new SpringAnimation(this))
{
    m_scrimAnimation->setSpring(standardSpring());
    connect(m_scrimAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_scrim = value.toReal();
        update();
    });
    connect(m_scrimAnimation, &QAbstractAnimation::finished, this, [this] {
        if (m_shownId.isNull())
            hide();
    });
    connect(qApp, &QApplication::focusChanged, this, &DialogHost::holdFocus);
    if (parent) {
        parent->installEventFilter(this);
        setGeometry(parent->rect());
    }
    hide();
}

DialogHost::~DialogHost()
{
    // The window it showed an alert on has gone, and the alert with it.
    if (m_ownIsCenterAlert && m_own)
        DialogCenter::shared().alertClosed(m_own->id);
}

DialogHost *DialogHost::ownHost(QWidget *window, bool make)
{
    DialogHost *host = nullptr;
    for (DialogHost *candidate : window->findChildren<DialogHost *>(Qt::FindDirectChildrenOnly)) {
        if (candidate->m_source == Source::own)
            host = candidate;
    }
    if (!host && make)
        host = new DialogHost(window, Source::own);
    return host;
}

DialogHost *DialogHost::showOnWindow(const DialogModel &model, QWidget *window)
{
    DialogHost *host = ownHost(window, true);
    host->setOwn(model, false);
    return host;
}

DialogHost *DialogHost::showCenterAlert(const DialogModel &model, QWidget *window)
{
    DialogHost *host = ownHost(window, true);
    host->setOwn(model, true);
    return host;
}

void DialogHost::closeAlert(const QUuid &dialogId)
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        DialogHost *host = ownHost(top, false);
        if (host && host->m_ownIsCenterAlert && host->m_own && host->m_own->id == dialogId)
            host->setOwn(std::nullopt, false);
    }
}

void DialogHost::setOwn(const std::optional<DialogModel> &model, bool centerAlert)
{
    if (m_ownIsCenterAlert && m_own)
        DialogCenter::shared().alertClosed(m_own->id);
    m_own = model;
    m_ownIsCenterAlert = centerAlert;
    showDialog(m_own);
}

bool DialogHost::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        if (m_card)
            placeCard(m_card);
    }
    // The content it covers is usually made before it is put in its window, and the host stays hidden (so gets no
    // Show of its own) until a dialog comes: the content's own move into a window, or its showing there, names the
    // window that now holds the host.
    if (watched == parentWidget() && (event->type() == QEvent::ParentChange || event->type() == QEvent::Show))
        registerWindow();
    return QWidget::eventFilter(watched, event);
}

bool DialogHost::event(QEvent *event)
{
    // The window it sits in may change after construction; it registers whichever one holds it now.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        registerWindow();
    return QWidget::event(event);
}

void DialogHost::registerWindow()
{
    if (m_source == Source::center)
        DialogCenter::shared().registerHostWindow(window());
}

void DialogHost::sync()
{
    showDialog(DialogCenter::shared().current());
}

void DialogHost::showDialog(const std::optional<DialogModel> &model)
{
    if (model && model->id == m_shownId)
        return;
    // The window's own focus, which it keeps while another window is in front.
    QWidget *focused = window()->focusWidget();
    const bool focusInCard = m_card && focused && (focused == m_card.data() || m_card->isAncestorOf(focused));
    // A dialog that replaces another gives the focus back where the first one found it.
    if (!m_card && model)
        m_opener = focused && !isAncestorOf(focused) ? focused : nullptr;
    // The old card leaves with its transition while the new one enters.
    if (QWidget *old = m_card) {
        old->setEnabled(false);
        dialog_host_detail::animateCard(old, false, [old] { old->deleteLater(); });
        m_card = nullptr;
    }
    m_shownId = model ? model->id : QUuid();
    // Once its dialog has closed, the fading dimming is only a picture: clicks go through it to the window.
    setAttribute(Qt::WA_TransparentForMouseEvents, !model);
    if (!model) {
        if (focusInCard)
            giveFocusBack();
        m_scrimAnimation->animate(m_scrim, 0.0);
        return;
    }
    auto *card = new dialog_host_detail::DialogCard(this, [this](int key) { return cardKey(key); });
    exposeAsDialog(card, model->title, model->message);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(dialog_host_detail::kCardPadding, dialog_host_detail::kCardPadding,
                               dialog_host_detail::kCardPadding, dialog_host_detail::kCardPadding);
    column->setSpacing(10);
    column->addWidget(dialog_host_detail::makeLabel(model->title, 17, FontWeight::semibold, card));
    column->addWidget(dialog_host_detail::makeMessageLabel(model->message, card));
    auto *buttons = new QBoxLayout(QBoxLayout::LeftToRight);
    buttons->setObjectName(u"dialogButtons"_s);
    buttons->setSpacing(dialog_host_detail::kButtonSpacing);
    buttons->setContentsMargins(0, 10, 0, 0);
    buttons->addStretch();
    for (const DialogAction &action : model->actions) {
        auto *button = new StyledButton(dialogButtonStyle(action.kind), action.title, card);
        button->setObjectName(action.id.toString());
        const QUuid dialogId = model->id;
        const QUuid actionId = action.id;
        connect(button, &QAbstractButton::clicked, this, [this, dialogId, actionId] { choose(dialogId, actionId); });
        buttons->addWidget(button);
    }
    column->addLayout(buttons);
    card->setProperty(dialog_host_detail::kWidthProperty, qRound(model->width));
    elevationShadow(card, 2, dialog_host_detail::kCardRadius);
    m_card = card;
    placeCard(card);
    show();
    raise();
    card->show();
    focusCard();
    dialog_host_detail::animateCard(card, true);
    m_scrimAnimation->animate(m_scrim, 1.0);
}

const std::optional<DialogModel> &DialogHost::shownModel() const
{
    return m_source == Source::center ? DialogCenter::shared().current() : m_own;
}

void DialogHost::focusCard()
{
    if (!m_card)
        return;
    // The default button (see defaultAction).
    QWidget *target = m_card;
    if (const std::optional<DialogModel> &model = shownModel()) {
        const QList<DialogAction> ordered = DialogCenter::alertOrder(model->actions);
        if (const DialogAction *chosen = dialog_host_detail::defaultAction(ordered)) {
            if (auto *button = m_card->findChild<QAbstractButton *>(chosen->id.toString()))
                target = button;
        }
    }
    dialog_host_detail::keyboardFocus(target);
}

void DialogHost::holdFocus(QWidget *, QWidget *now)
{
    // While a dialog shows, the keyboard stays in it as in a window of its own: a control behind it that takes the
    // focus (a page that opened, a shortcut that moved it) hands it back to the card.
    if (!m_card || m_shownId.isNull() || !now || now->window() != window() || now == m_card
        || m_card->isAncestorOf(now))
        return;
    focusCard();
}

void DialogHost::giveFocusBack()
{
    QWidget *opener = m_opener;
    m_opener = nullptr;
    if (opener && opener->isVisible() && opener->isEnabled() && opener->focusPolicy() != Qt::NoFocus)
        dialog_host_detail::keyboardFocus(opener);
}

void DialogHost::placeCard(QWidget *card)
{
    // A sheet may be narrower than the dialog asks for: the card keeps a margin to its sides.
    const int wanted = card->property(dialog_host_detail::kWidthProperty).toInt();
    card->setFixedWidth(std::max(0, std::min(wanted, width() - 2 * dialog_host_detail::kSideMargin)));
    if (auto *buttons = card->findChild<QBoxLayout *>(u"dialogButtons"_s))
        dialog_host_detail::fitButtonRow(*buttons, card->width());
    const int height = card->layout()->hasHeightForWidth() ? card->layout()->totalHeightForWidth(card->width())
                                                           : card->sizeHint().height();
    const QSize size(card->width(), height);
    card->setGeometry(QRect(QPoint((width() - size.width()) / 2, (this->height() - size.height()) / 2), size));
}

void DialogHost::choose(const QUuid &dialogId, const QUuid &actionId)
{
    if (m_source == Source::center) {
        DialogCenter::shared().choose(dialogId, actionId);
        return;
    }
    if (!m_own || m_own->id != dialogId)
        return;
    const std::function<void()> action = m_own->actionFor(actionId);
    setOwn(std::nullopt, false);
    if (action)
        action();
}

bool DialogHost::cardKey(int key)
{
    const std::optional<DialogModel> &model = shownModel();
    if (!model || model->id != m_shownId)
        return false;
    const QList<DialogAction> ordered = DialogCenter::alertOrder(model->actions);
    const auto chosen = [&]() -> const DialogAction * {
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return dialog_host_detail::defaultAction(ordered);
        if (key == Qt::Key_Escape) {
            const auto cancel = std::ranges::find(ordered, DialogAction::Kind::cancel, &DialogAction::kind);
            if (cancel != ordered.end())
                return &*cancel;
            // A notice with one ordinary button ("OK") leaves nothing to decline: Escape answers it, as a
            // desktop's message box does.
            if (ordered.size() == 1 && ordered.first().kind == DialogAction::Kind::normal)
                return &ordered.first();
            return nullptr;
        }
        return nullptr;
    }();
    if (!chosen)
        return false;
    const QUuid dialogId = model->id;
    const QUuid actionId = chosen->id;
    choose(dialogId, actionId);
    return true;
}

void DialogHost::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgbF(0, 0, 0, dialog_host_detail::kScrimOpacity * m_scrim));
}

void DialogHost::mousePressEvent(QMouseEvent *event)
{
    // Clicks outside the card are swallowed: only a button closes the dialog.
    event->accept();
}

void DialogHost::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

} // namespace pelko
