#include "ui/kit/dialog_host.h"

#include "core/dialog_center.h"
#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/shape_effect.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/spring.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/surfaces.h"
#include "ui/kit/theme_colors.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {
namespace dialog_host_detail {

constexpr qreal kScrimOpacity = 0.28;
constexpr qreal kCardRadius = 20;
constexpr qreal kEnterScale = 0.96;

// The overlay's card: title, message, buttons. It takes focus when shown and keeps Escape to itself, so Escape
// neither closes the dialog nor reaches the window.
class DialogCard : public QWidget
{
public:
    explicit DialogCard(QWidget *parent)
        : QWidget(parent)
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
        if (event->key() == Qt::Key_Escape) {
            event->accept();
            return;
        }
        QWidget::keyPressEvent(event);
    }
};

QLabel *makeLabel(const QString &text, qreal size, FontWeight weight, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    applyAppFont(label, size, weight);
    return label;
}

// The message with three points between its lines: rich text, so the caller's text is escaped first.
QLabel *makeMessageLabel(const QString &message, QWidget *parent)
{
    auto *label = makeLabel({}, 13, FontWeight::regular, parent);
    const qreal lineHeight = QFontMetricsF(label->font()).lineSpacing() + 3;
    QString body = message.toHtmlEscaped();
    body.replace(u'\n', u"<br>"_s);
    label->setTextFormat(Qt::RichText);
    label->setText(u"<div style=\"line-height:%1px\">%2</div>"_s.arg(qRound(lineHeight)).arg(body));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, secondaryTextColor().color());
    label->setPalette(palette);
    return label;
}

void animateCard(QWidget *card, bool entering, std::function<void()> finished = {})
{
    animateCardTransition(card, entering, standardSpring(), kEnterScale, std::move(finished));
}

// Keeps Escape from an alert without a cancel button, which would otherwise pick its only button.
class SwallowEscape : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        return event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape;
    }
};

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

QMessageBox *showAlertSheet(const DialogModel &model, QWidget *window)
{
    auto *box = new QMessageBox(window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setText(model.title);
    box->setInformativeText(model.message);
    box->setIcon(DialogCenter::alertIsWarning(model.actions) ? QMessageBox::Warning : QMessageBox::Information);
    const QList<DialogAction> ordered = DialogCenter::alertOrder(model.actions);
    QList<QAbstractButton *> buttons;
    // One role for all, so the box keeps our order; the first button is the default one, as on the system alert,
    // and sits at the trailing end of the row, where the desktop's default buttons sit.
    for (qsizetype i = ordered.size() - 1; i >= 0; --i)
        buttons.prepend(box->addButton(ordered[i].title, QMessageBox::ActionRole));
    for (qsizetype i = 0; i < ordered.size(); ++i) {
        if (ordered[i].kind == DialogAction::Kind::cancel && !box->escapeButton())
            box->setEscapeButton(buttons[i]);
    }
    if (!box->escapeButton())
        box->installEventFilter(new dialog_host_detail::SwallowEscape(box));
    if (!buttons.isEmpty())
        box->setDefaultButton(qobject_cast<QPushButton *>(buttons.first()));
    QObject::connect(box, &QMessageBox::finished, box, [box, buttons, ordered] {
        const qsizetype index = buttons.indexOf(box->clickedButton());
        if (index >= 0 && ordered[index].action)
            ordered[index].action();
    });
    box->open();
    return box;
}

void installDialogAlerts()
{
    DialogCenter::shared().setAlertPresenter([](const DialogModel &model) {
        QWidget *target = dialogAlertTarget(QApplication::activeWindow());
        if (!target)
            return false;
        showAlertSheet(model, target);
        return true;
    });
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
    : QWidget(parent)
    , m_scrimAnimation(new SpringAnimation(this))
{
    static const bool routed = [] {
        installDialogAlerts();
        return true;
    }();
    Q_UNUSED(routed);
    m_scrimAnimation->setSpring(standardSpring());
    connect(m_scrimAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_scrim = value.toReal();
        update();
    });
    connect(m_scrimAnimation, &QAbstractAnimation::finished, this, [this] {
        if (!DialogCenter::shared().current())
            hide();
    });
    if (parent) {
        parent->installEventFilter(this);
        setGeometry(parent->rect());
    }
    connect(&DialogCenter::shared(), &DialogCenter::currentDialogChanged, this, &DialogHost::sync);
    hide();
    DialogCenter::shared().registerHostWindow(window());
    sync();
}

DialogHost::~DialogHost() = default;

bool DialogHost::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        if (m_card)
            placeCard(m_card);
    }
    return QWidget::eventFilter(watched, event);
}

bool DialogHost::event(QEvent *event)
{
    // The window it sits in may change after construction; it registers whichever one holds it now.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        DialogCenter::shared().registerHostWindow(window());
    return QWidget::event(event);
}

void DialogHost::sync()
{
    const std::optional<DialogModel> &model = DialogCenter::shared().current();
    if (model && model->id == m_shownId)
        return;
    // The old card leaves with its transition while the new one enters.
    if (QWidget *old = m_card) {
        old->setEnabled(false);
        dialog_host_detail::animateCard(old, false, [old] { old->deleteLater(); });
        m_card = nullptr;
    }
    m_shownId = model ? model->id : QUuid();
    if (!model) {
        m_scrimAnimation->animate(m_scrim, 0.0);
        return;
    }
    auto *card = new dialog_host_detail::DialogCard(this);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(10);
    column->addWidget(dialog_host_detail::makeLabel(model->title, 17, FontWeight::semibold, card));
    column->addWidget(dialog_host_detail::makeMessageLabel(model->message, card));
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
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
    card->setFixedWidth(qRound(model->width));
    elevationShadow(card, 2, dialog_host_detail::kCardRadius);
    m_card = card;
    placeCard(card);
    show();
    raise();
    card->show();
    card->setFocus(Qt::OtherFocusReason);
    dialog_host_detail::animateCard(card, true);
    m_scrimAnimation->animate(m_scrim, 1.0);
}

void DialogHost::placeCard(QWidget *card)
{
    const int height = card->layout()->hasHeightForWidth() ? card->layout()->totalHeightForWidth(card->width())
                                                           : card->sizeHint().height();
    const QSize size(card->width(), height);
    card->setGeometry(QRect(QPoint((width() - size.width()) / 2, (this->height() - size.height()) / 2), size));
}

void DialogHost::choose(const QUuid &dialogId, const QUuid &actionId)
{
    DialogCenter::shared().choose(dialogId, actionId);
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
