#include "ui/study/flip_card.h"

#include "core/bilingual_text.h"
#include "ui/kit/appearance.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/shadow.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/surfaces.h"
#include "ui/kit/theme_colors.h"
#include "ui/review/review_page_scroll.h"
#include "ui/review/review_text_label.h"
#include "ui/study/review_source_chip.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFrame>
#include <QKeyEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringList>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko {

namespace flip_card_detail {

// The platform's yellow, of a starred card.
AdaptiveColor starYellow()
{
    return AdaptiveColor::fromValues(0xFFCC00, 0xFFD60A);
}

// A symbol alone, in one colour, in a square frame.
class SymbolButtonStyle : public PlainBounceStyle
{
public:
    SymbolButtonStyle(AdaptiveColor color, qreal frame) : m_color(std::move(color)), m_frame(frame) {}
    std::optional<TextStyle> textStyle() const override { return TextStyle{15, FontWeight::semibold}; }
    std::optional<qreal> height() const override { return m_frame; }
    std::optional<qreal> fixedWidth() const override { return m_frame; }
    std::optional<QColor> foreground(const ButtonState &) const override { return m_color.color(); }

private:
    AdaptiveColor m_color;
    qreal m_frame;
};

// The "Missed" capsule: its text on a fill of its tint.
class MissedBadge : public QLabel
{
public:
    MissedBadge(const AdaptiveColor &text, AdaptiveColor tint, QWidget *parent) : QLabel(parent), m_tint(std::move(tint))
    {
        setTextFormat(Qt::PlainText);
        setText(bilingualText(u"错题"_s, u"Missed"_s));
        new AppFontModifier(this, 11, FontWeight::semibold);
        setAlignment(Qt::AlignCenter);
        setContentsMargins(8, 0, 8, 0);
        setFixedHeight(22);
        const auto tintText = [this, text] {
            QPalette palette = this->palette();
            palette.setColor(QPalette::WindowText, text.color());
            setPalette(palette);
        };
        tintText();
        connect(&Appearance::shared(), &Appearance::colorsChanged, this, tintText);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(m_tint.withOpacity(0.14).color());
            const QRectF shape = rect();
            painter.drawRoundedRect(shape, shape.height() / 2, shape.height() / 2);
        }
        QLabel::paintEvent(event);
    }

private:
    AdaptiveColor m_tint;
};

// The card as assistive technologies see it: one button, named by the face that is up (its side, chapter and
// text), whose press turns it as a click or Space does. Its faces' own controls (the star) stay inside it.
class CardAccessible final : public QAccessibleWidget
{
public:
    explicit CardAccessible(FlipCard *card) : QAccessibleWidget(card, QAccessible::Button) {}

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        if (name == pressAction() && widget()->isEnabled())
            Q_EMIT static_cast<FlipCard *>(widget())->tapped();
    }
};

QAccessibleInterface *cardFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String(FlipCard::staticMetaObject.className()) && object->isWidgetType())
        return new CardAccessible(static_cast<FlipCard *>(object));
    return nullptr;
}

} // namespace flip_card_detail

FlipCardFace::FlipCardFace(ReviewUI *ui, const ReviewCard &card, const QString &text, bool back, QWidget *parent)
    : QWidget(parent), m_back(back)
{
    const AdaptiveColor onBrand = themeOnBrandColor();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(14);

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    m_side = makeReviewTextLabel(back ? bilingualText(u"答案"_s, u"Answer"_s) : bilingualText(u"问题"_s, u"Question"_s),
                                 12, FontWeight::semibold, back ? onBrand.withOpacity(0.85) : themeBrandColor(), this);
    header->addWidget(m_side);
    if (card.chapter && !card.chapter->isEmpty()) {
        // On the brand colour even plain white is only about 3.4:1, so the small text takes it unfaded.
        m_chapter = makeReviewTextLabel(u"· "_s + *card.chapter, 12, FontWeight::regular,
                                        back ? onBrand : secondaryTextColor(), this);
        m_chapter->setWordWrap(false);
        m_chapter->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        header->addWidget(m_chapter, 1);
    } else {
        header->addStretch(1);
    }
    m_star = new StyledButton(std::make_unique<flip_card_detail::SymbolButtonStyle>(secondaryTextColor(), 32),
                              QString(), this);
    header->addWidget(m_star);
    connect(m_star, &QAbstractButton::clicked, this, &FlipCardFace::starClicked);
    column->addLayout(header);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto *inner = new QWidget(m_scroll);
    inner->setAutoFillBackground(false);
    auto *innerColumn = new QVBoxLayout(inner);
    innerColumn->setContentsMargins(0, 0, 0, 0);
    m_text = makeReviewTextLabel(text, back ? 18 : 22, back ? FontWeight::regular : FontWeight::semibold,
                                 back ? onBrand : primaryTextColor(), inner);
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignCenter);
    // Clicks on the text turn the card.
    m_text->setAttribute(Qt::WA_TransparentForMouseEvents);
    innerColumn->addStretch(1);
    innerColumn->addWidget(m_text);
    innerColumn->addStretch(1);
    m_scroll->setWidget(inner);
    // The scroll area fills what it is given; the face's own fill shows through.
    inner->setAutoFillBackground(false);
    column->addWidget(m_scroll, 1);

    auto *footer = new QHBoxLayout;
    footer->setSpacing(8);
    if (card.source) {
        m_chip = new ReviewSourceChip(ui, *card.source, card.chapter, back, this);
        footer->addWidget(m_chip);
    }
    if (card.fromQuiz.value_or(false)) {
        m_missed = back ? new flip_card_detail::MissedBadge(onBrand, AdaptiveColor::fixed(Qt::white), this)
                        : new flip_card_detail::MissedBadge(dangerColor(), dangerColor(), this);
        footer->addWidget(m_missed);
    }
    footer->addStretch(1);
    column->addLayout(footer);
    setStarred(false);
}

void FlipCardFace::setStarred(bool starred)
{
    const AdaptiveColor rest = m_back ? themeOnBrandColor().withOpacity(0.7) : secondaryTextColor();
    m_star->setButtonStyle(
        std::make_unique<flip_card_detail::SymbolButtonStyle>(starred ? flip_card_detail::starYellow() : rest, 32));
    // A change of the mark, not the first one nor a repeat, bounces the symbol.
    const QString symbol = starred ? u"star.fill"_s : u"star"_s;
    const bool changed = !m_star->symbolName().isEmpty() && m_star->symbolName() != symbol;
    m_star->setSymbolName(symbol);
    if (changed)
        m_star->bounceSymbol();
    m_star->setAccessibleName(starred ? bilingualText(u"取消标星"_s, u"Unstar"_s) : bilingualText(u"标星"_s, u"Star"_s));
}

void FlipCardFace::setPageTextHeight(std::optional<int> minimum)
{
    m_pageTextHeight = minimum;
    m_scroll->setVerticalScrollBarPolicy(minimum ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    fitText();
}

void FlipCardFace::fitText()
{
    // The text's width is the area's less its scroll bar, a width the face's layout gives before the area has it.
    const QMargins margins = layout()->contentsMargins();
    const int width = std::max(1, this->width() - margins.left() - margins.right()
                                      - m_scroll->verticalScrollBar()->sizeHint().width());
    const int needed = m_text->heightForWidth(width);
    if (!m_pageTextHeight) {
        m_scroll->setMinimumHeight(0);
        // A text that fits shows no scroll bar at all, also in a picture of the face taken before it was shown.
        m_scroll->setVerticalScrollBarPolicy(needed > m_scroll->height() ? Qt::ScrollBarAsNeeded
                                                                         : Qt::ScrollBarAlwaysOff);
        return;
    }
    // The whole text shows: the card grows and the page scrolls.
    m_scroll->setMinimumHeight(std::max(*m_pageTextHeight, needed));
}

void FlipCardFace::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitText();
}

void FlipCardFace::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = QRectF(rect());
    const QPainterPath outline = continuousRoundedRect(shape, FlipCard::kCornerRadius);
    if (m_back) {
        const QColor brand = themeBrandColor().color();
        QLinearGradient gradient(shape.topLeft(), shape.bottomRight());
        gradient.setColorAt(0, brand);
        gradient.setColorAt(1, themeBrandColor().withOpacity(0.78).color());
        painter.fillPath(outline, gradient);
    } else {
        painter.fillPath(outline, themePanelFill().color());
    }
    // The border lies inside the edge.
    const qreal width = m_back ? 1 : 1.5;
    painter.setPen(QPen(m_back ? AdaptiveColor::fixed(Qt::white).withOpacity(0.28).color()
                               : themeBrandColor().withOpacity(0.42).color(),
                        width));
    painter.setBrush(Qt::NoBrush);
    const qreal inset = width / 2;
    painter.drawPath(continuousRoundedRect(shape.adjusted(inset, inset, -inset, -inset), FlipCard::kCornerRadius - inset));
}

FlipCard::FlipCard(ReviewUI *ui, const ReviewCard &card, const QString &frontText, const QString &backText,
                   bool flipped, bool starred, QWidget *parent)
    : QWidget(parent), m_card(card), m_flipped(flipped), m_turn(flipped ? 1 : 0),
      m_turning(new SpringAnimation(this))
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(flip_card_detail::cardFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    // Room for the faces' shadows, which are painted here so that the faces' own clip does not cut them.
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(14, 8, 14, 34);
    for (int side = 0; side < 2; ++side) {
        m_faces[side] = new FlipCardFace(ui, card, side ? backText : frontText, side == 1, this);
        m_faces[side]->setStarred(starred);
        connect(m_faces[side], &FlipCardFace::starClicked, this, &FlipCard::starClicked);
        grid->addWidget(m_faces[side], 0, 0);
    }
    m_turning->setSpring(Spring::fromResponse(0.5, 0.78));
    connect(m_turning, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_turn = value.toReal();
        update();
    });
    connect(m_turning, &QVariantAnimation::finished, this, &FlipCard::showFaces);
    setAccessibleDescription(bilingualText(u"点一下翻面"_s, u"Tap to flip"_s));
    // One Tab stop for the card: a keyboard turns it where a pointer clicks it.
    setFocusPolicy(Qt::StrongFocus);
    showFaces();
}

void FlipCard::nameShownFace()
{
    const FlipCardFace *shown = face(m_flipped);
    QStringList parts{shown->sideLabel()->text()};
    if (shown->chapterLabel())
        parts.append(*m_card.chapter);
    parts.append(shown->textLabel()->text());
    setAccessibleName(parts.join(u", "_s));
}

bool FlipCard::isTurning() const
{
    return m_turning->state() == QAbstractAnimation::Running;
}

QSize FlipCard::sizeHint() const
{
    return QWidget::sizeHint().expandedTo(QSize(480, 360));
}

int FlipCard::pageTextHeight(int viewportHeight)
{
    return std::max(120, std::min(380, viewportHeight - 225));
}

QTransform FlipCard::turnTransform(const QRectF &rect, qreal degrees)
{
    // The eye stands farther away the weaker the perspective: 0.45 of the card's larger side.
    const qreal distance = std::max(rect.width(), rect.height()) / 0.45;
    const qreal radians = qDegreesToRadians(degrees);
    const QTransform turn(std::cos(radians), 0, std::sin(radians) / distance, 0, 1, 0, 0, 0, 1);
    const QPointF centre = rect.center();
    return QTransform::fromTranslate(-centre.x(), -centre.y()) * turn * QTransform::fromTranslate(centre.x(), centre.y());
}

void FlipCard::setFlipped(bool flipped, bool animate)
{
    if (flipped == m_flipped && !isTurning())
        return;
    m_flipped = flipped;
    nameShownFace();
    if (!animate || !isVisible()) {
        m_turning->stop();
        m_turn = flipped ? 1 : 0;
        showFaces();
        return;
    }
    // The faces turn as pictures; the real one takes over when the card comes to rest.
    takePictures();
    m_turning->animate(m_turn, flipped ? 1.0 : 0.0);
}

void FlipCard::takePictures()
{
    if (!m_pictures[0].isNull())
        return;
    for (int side = 0; side < 2; ++side) {
        m_faces[side]->show();
        m_pictures[side] = m_faces[side]->grab();
    }
    for (FlipCardFace *face : m_faces)
        face->hide();
}

void FlipCard::showTurn(qreal turn)
{
    m_turning->stop();
    takePictures();
    m_turn = turn;
    update();
}

void FlipCard::setStarred(bool starred)
{
    for (FlipCardFace *face : m_faces)
        face->setStarred(starred);
}

void FlipCard::showFaces()
{
    m_pictures = {};
    m_faces[0]->setVisible(!m_flipped);
    m_faces[1]->setVisible(m_flipped);
    nameShownFace();
    update();
}

QRect FlipCard::faceRect() const
{
    // Both faces share the layout's one cell, inside the room left for the shadows.
    return m_faces[0]->geometry();
}

void FlipCard::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    const std::optional<ReviewPageScroll> page = ReviewPageScrollKey::find(this);
    for (FlipCardFace *face : m_faces)
        face->setPageTextHeight(page ? std::optional(pageTextHeight(page->viewportHeight)) : std::nullopt);
}

void FlipCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_pictures[0].isNull()) {
        // The kit's radius is the blur's deviation; the card's shadows are meant as blur radii, half as soft.
        QList<Shadow> shadows = elevationShadow(2);
        for (Shadow &shadow : shadows)
            shadow.radius /= 2;
        paintShadows(painter, QRectF(faceRect()), kCornerRadius, shadows, Appearance::currentColorScheme());
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF face = faceRect();
    const qreal degrees = 180 * m_turn;
    const qreal shown = std::clamp(m_turn, 0.0, 1.0);
    // The answer face is turned half round already, so it reads the right way once the card has turned.
    const std::array<std::pair<qreal, qreal>, 2> sides{{{degrees, 1 - shown}, {degrees - 180, shown}}};
    for (int side = 0; side < 2; ++side) {
        if (m_pictures[side].isNull() || sides[side].second <= 0)
            continue;
        painter.setOpacity(sides[side].second);
        painter.setTransform(turnTransform(face, sides[side].first));
        painter.drawPixmap(face.topLeft(), m_pictures[side]);
    }
}

void FlipCard::keyPressEvent(QKeyEvent *event)
{
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        if (!event->isAutoRepeat())
            Q_EMIT tapped();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FlipCard::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_pressAt = event->position();
    m_dragging = false;
}

void FlipCard::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressAt && (event->position() - *m_pressAt).manhattanLength() >= kDragStart)
        m_dragging = true;
}

void FlipCard::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressAt)
        return QWidget::mouseReleaseEvent(event);
    const QPointF translation = event->position() - *m_pressAt;
    const bool dragged = m_dragging || translation.manhattanLength() >= kDragStart;
    m_pressAt.reset();
    m_dragging = false;
    if (dragged)
        Q_EMIT dragEnded(translation);
    else if (continuousRoundedRect(QRectF(faceRect()), kCornerRadius).contains(event->position()))
        Q_EMIT tapped();
}

} // namespace pelko
