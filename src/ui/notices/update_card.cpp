#include "ui/notices/update_card.h"

#include "core/bilingual_text.h"
#include "notices/app_config.h"
#include "ui/kit/appearance.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/fitted_text.h"
#include "ui/kit/shape_effect.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/spring.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/surfaces.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/theme_colors.h"
#include "ui/notices/popup_glass_background.h"

#include <QAccessible>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace update_card_detail {

inline constexpr qreal kButtonHeight = 46;
inline constexpr qreal kButtonMinimumScale = 0.75;

// The card's two buttons: a capsule over the whole label, 15-point semibold text.
class CardButtonStyle final : public PlainBounceStyle
{
public:
    explicit CardButtonStyle(bool primary) : m_primary(primary) {}

    std::optional<TextStyle> textStyle() const override { return TextStyle{15, FontWeight::semibold}; }
    std::optional<qreal> height() const override { return kButtonHeight; }
    std::optional<QColor> foreground(const ButtonState &) const override
    {
        return m_primary ? QColor(Qt::white) : primaryTextColor().color();
    }
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &) const override
    {
        QColor fill = m_primary ? themeBrandColor().color() : primaryTextColor().color();
        if (!m_primary)
            fill.setAlphaF(float(fill.alphaF() * 0.08));
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(capsulePath(rect), fill);
    }
    QPainterPath contentShape(const QRectF &rect) const override { return capsulePath(rect); }

private:
    bool m_primary;
};

// The header's tile: the symbol at 19 points in the brand colour on the brand colour at 14 %.
class IconTile final : public QWidget
{
public:
    IconTile(QString symbol, QWidget *parent = nullptr) : QWidget(parent), m_symbol(std::move(symbol))
    {
        setFixedSize(42, 42);
        repaintOnColorChange(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor brand = themeBrandColor().color();
        QColor tint = brand;
        tint.setAlphaF(float(brand.alphaF() * 0.14));
        painter.fillPath(continuousRoundedRect(rect(), 13), tint);
        const qreal glyph = 22;
        paintSymbol(painter, QRectF((width() - glyph) / 2, (height() - glyph) / 2, glyph, glyph), m_symbol, brand);
    }

private:
    QString m_symbol;
};

// The notes' box: the primary colour at 5 % in a rounded rectangle.
class NotesBox final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = primaryTextColor().color();
        fill.setAlphaF(float(fill.alphaF() * 0.05));
        painter.fillPath(continuousRoundedRect(rect(), 16), fill);
    }
};

// The 5-point brand dot before a note, on the line's first baseline and 2 points higher.
class NoteDot final : public QWidget
{
public:
    explicit NoteDot(qreal lineHeight, QWidget *parent = nullptr) : QWidget(parent)
    {
        setFixedSize(5, int(std::ceil(lineHeight)));
        repaintOnColorChange(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(themeBrandColor().color());
        painter.drawEllipse(QRectF(0, height() / 2.0 - 2.5 - 2, 5, 5));
    }
};

} // namespace update_card_detail

UpdateCard::UpdateCard(UpdateCardModel model, QWidget *parent)
    : QWidget(parent)
    , m_model(std::move(model))
    , m_title(new FittedText(TextStyle{18, FontWeight::bold}, primaryTextColor(), 2, 0.8))
    , m_message(new FittedText(TextStyle{13, FontWeight::regular}, secondaryTextColor(), m_model.required ? 4 : 1,
                               0.85))
    , m_update(new StyledButton(std::make_unique<update_card_detail::CardButtonStyle>(true)))
{
    using namespace update_card_detail;
    setAttribute(Qt::WA_TranslucentBackground);
    setMaximumWidth(int(kMaximumWidth));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);

    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    auto *tile = new IconTile(m_model.required ? u"arrow.down.app.fill"_s : u"sparkles"_s);
    header->addWidget(tile, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    m_title->setText(title(m_model));
    m_message->setText(message(m_model));
    texts->addWidget(m_title);
    texts->addWidget(m_message);
    header->addLayout(texts, 1);
    column->addLayout(header);

    if (!m_model.notes.isEmpty()) {
        m_notesBox = new NotesBox;
        auto *notes = new QVBoxLayout(m_notesBox);
        notes->setContentsMargins(14, 12, 14, 12);
        notes->setSpacing(7);
        for (const QString &note : m_model.notes.mid(0, kShownNotes)) {
            auto *row = new QHBoxLayout;
            row->setSpacing(9);
            auto *line = new FittedText(TextStyle{14, FontWeight::regular}, primaryTextColor(), 3);
            line->setText(note);
            const qreal lineHeight = line->fit(1000).lineHeight;
            row->addWidget(new NoteDot(lineHeight), 0, Qt::AlignTop);
            row->addWidget(line, 1);
            notes->addLayout(row);
            m_noteLines << line;
        }
        column->addWidget(m_notesBox);
    }

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->setContentsMargins(0, 2, 0, 0);
    if (!m_model.required) {
        m_later = new StyledButton(std::make_unique<CardButtonStyle>(false));
        m_later->setText(bilingualText(u"以后再说"_s, u"Not Now"_s));
        m_later->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_later->setMinimumWidth(1);
        buttons->addWidget(m_later, 1);
        connect(m_later, &QAbstractButton::clicked, this, &UpdateCard::laterClicked);
    }
    m_update->setText(bilingualText(u"更新"_s, u"Update"_s));
    m_update->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_update->setMinimumWidth(1);
    buttons->addWidget(m_update, 1);
    connect(m_update, &QAbstractButton::clicked, this, &UpdateCard::updateClicked);
    column->addLayout(buttons);

    // One element for assistive technology, announced as a dialog.
    setAccessibleName(m_title->text());
    setAccessibleDescription(m_message->text());
    repaintOnColorChange(this);
}

QString UpdateCard::title(const UpdateCardModel &model)
{
    if (model.required)
        return bilingualText(u"请更新 Pelko"_s, u"Please update Pelko"_s);
    if (!model.version.isEmpty())
        return bilingualText(u"新版本 "_s + model.version + u" 可用"_s,
                             LocalizedText(u"Pelko %@ is available"_s, {model.version}));
    return bilingualText(u"Pelko 有新版本"_s, u"A New Pelko Is Available"_s);
}

QString UpdateCard::message(const UpdateCardModel &model)
{
    const QString runningVersion = appVersion();
    if (model.required)
        return bilingualText(
            u"这个版本已经不再支持。更新到最新版本就能继续使用。你的录音、笔记都还在这台设备上，更新不会删掉它们。"_s,
            u"This version is no longer supported. Update to the latest version to keep using Pelko. Your "
            u"recordings and notes stay on this device — updating won’t remove them."_s);
    return bilingualText(u"你现在用的是 "_s + runningVersion, LocalizedText(u"You have %@"_s, {runningVersion}));
}

void UpdateCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintPopupGlassBackground(painter, rect(), kCornerRadius);
}

void UpdateCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitButtonLabels();
}

void UpdateCard::fitButtonLabels()
{
    // A label too wide for its half of the row shrinks, to 75 % at the least.
    for (StyledButton *button : {m_later, m_update}) {
        if (!button)
            continue;
        const qreal natural = button->naturalLabelSize().width();
        const qreal room = std::max<qreal>(1, button->width() - 16);
        button->setLabelScale(std::clamp(room / std::max<qreal>(1, natural), update_card_detail::kButtonMinimumScale,
                                         1.0));
    }
}

UpdateCardLayer::UpdateCardLayer(UpdateCardModel model, QWidget *parent)
    : QWidget(parent), m_motion(new SpringAnimation(this))
{
    setFocusPolicy(Qt::StrongFocus);
    // The prompt's spring: response 0.34 s, damping fraction 0.52.
    m_motion->setSpring(Spring::fromResponse(0.34, 0.52));
    connect(m_motion, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setPresence(value.toReal()); });
    connect(m_motion, &QVariantAnimation::finished, this, [this] {
        if (m_dismissing)
            hide();
    });
    if (parent) {
        parent->installEventFilter(this);
        setGeometry(parent->rect());
    }
    makeCard(model);
    setPresence(0);
}

void UpdateCardLayer::makeCard(const UpdateCardModel &model)
{
    delete m_card;
    m_card = new UpdateCard(model, this);
    elevationShadow(m_card, 2, UpdateCard::kCornerRadius);
    connect(m_card, &UpdateCard::updateClicked, this, &UpdateCardLayer::runUpdate);
    connect(m_card, &UpdateCard::laterClicked, this, &UpdateCardLayer::runLater);
    m_card->show();
    placeCard();
    setPresence(m_presence);
}

void UpdateCardLayer::setModel(const UpdateCardModel &model)
{
    if (m_card && m_card->model() == model)
        return;
    makeCard(model);
    update();
}

qreal UpdateCardLayer::backdropOpacity() const
{
    return model().required ? 0.38 : 0.22;
}

void UpdateCardLayer::present()
{
    m_dismissing = false;
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    show();
    raise();
    setFocus(Qt::OtherFocusReason);
    m_motion->animate(m_presence, 1.0);
}

void UpdateCardLayer::dismiss()
{
    if (m_dismissing)
        return;
    m_dismissing = true;
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_motion->animate(m_presence, 0.0);
}

void UpdateCardLayer::setPresence(qreal presence)
{
    m_presence = presence;
    if (m_card) {
        ShapeEffect *effect = ShapeEffect::of(m_card);
        effect->setOpacity(std::clamp(presence, 0.0, 1.0));
        effect->setScale(kEntryScale + (1 - kEntryScale) * presence);
    }
    update();
}

void UpdateCardLayer::placeCard()
{
    if (!m_card)
        return;
    const int available = std::max(0, width() - int(2 * kSideMargin));
    const int cardWidth = std::min(available, int(UpdateCard::kMaximumWidth));
    const int cardHeight = m_card->layout()->totalHeightForWidth(cardWidth);
    m_card->setGeometry((width() - cardWidth) / 2, std::max(0, (height() - cardHeight) / 2), cardWidth, cardHeight);
}

void UpdateCardLayer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, int(std::lround(255 * backdropOpacity() * std::clamp(m_presence, 0.0, 1.0)))));
}

void UpdateCardLayer::mousePressEvent(QMouseEvent *event)
{
    m_pressedOnBackdrop = !(m_card && m_card->geometry().contains(event->position().toPoint()));
    event->accept();
}

void UpdateCardLayer::mouseReleaseEvent(QMouseEvent *event)
{
    const bool onBackdrop = !(m_card && m_card->geometry().contains(event->position().toPoint()));
    if (m_pressedOnBackdrop && onBackdrop && !model().required)
        runLater();
    m_pressedOnBackdrop = false;
    event->accept();
}

void UpdateCardLayer::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        if (!model().required)
            runLater();
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        runUpdate();
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

bool UpdateCardLayer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        placeCard();
        // The parent may raise its own overlays as it lays itself out; the card stays over all of them.
        QMetaObject::invokeMethod(this, &QWidget::raise, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void UpdateCardLayer::runLater()
{
    if (m_dismissing || model().required)
        return;
    if (onLater)
        onLater();
}

void UpdateCardLayer::runUpdate()
{
    if (m_dismissing)
        return;
    if (onUpdate)
        onUpdate();
}

} // namespace pelko
