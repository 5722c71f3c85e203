/*
 * Draws the two purpose cards, presents them to assistive technologies as radio buttons and keeps
 * one value in step with both. A click on a card runs select(), which passes the new value to each
 * card through setPurpose() and then emits purposeChanged; setPurpose() alone stays silent. A
 * card's selected flag drives its check mark, the border its face paints and its accessible state,
 * so they change together in setSelected(). The picker has no layout: place() sets the geometry by
 * the same arithmetic that heightForWidth() reports, and the two must be changed together.
 */
#include "ui/onboarding/purpose_picker.h"

#include "core/bilingual_text.h"
#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/plain_text_label.h"
#include "ui/kit/spring.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/tinted_symbol.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace purpose_picker_detail {

constexpr qreal kSymbolSize = 16;
constexpr qreal kCheckSize = 18;

QString symbolFor(SummaryPurpose purpose)
{
    return purpose == SummaryPurpose::work ? u"briefcase.fill"_s : u"graduationcap.fill"_s;
}

QString nameFor(SummaryPurpose purpose)
{
    return purpose == SummaryPurpose::work ? bilingualText(u"工作"_s, u"Work"_s) : bilingualText(u"学习"_s, u"Study"_s);
}

// The card's surface: the primary colour at 5 % in the rounded rectangle, and the border inside it when selected.
class CardFace : public QWidget
{
public:
    // The face keeps no selection of its own but asks the card for the border at each paint, so
    // the card has to call update() on it after a change.
    CardFace(const PurposeOptionCard *card, QWidget *parent) : QWidget(parent), m_card(card)
    {
        repaintOnColorChange(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ColorScheme scheme = Appearance::currentColorScheme();
        QColor fill = primaryTextColor().resolved(scheme);
        fill.setAlphaF(0.05f);
        const qreal radius = PurposeOptionCard::kCornerRadius;
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
        const qreal border = m_card->borderWidth();
        if (border <= 0)
            return;
        // A pen is centred on its path, so half of it would fall outside the widget and be
        // clipped. With a border of 2 the rectangle moves in by 1 and the radius drops from 14 to
        // 13, which puts the border's outer edge on the edge of the fill.
        const qreal inset = border / 2;
        painter.setPen(QPen(themeBrandColor().resolved(scheme), border));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), radius - inset, radius - inset);
    }

private:
    const PurposeOptionCard *m_card;
};

// The card as assistive technologies see it: one of two radio buttons, checked (and selected) while its purpose is
// the chosen one. A push button's selected state is not read out, so the choice would go unsaid.
class CardAccessible : public QAccessibleWidget
{
public:
    explicit CardAccessible(PurposeOptionCard *card) : QAccessibleWidget(card, QAccessible::RadioButton) {}

    // The button is created with an empty text of its own, so its name has to come from the
    // purpose.
    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name)
            return nameFor(card()->purpose());
        if (kind == QAccessible::Description)
            return card()->purpose().detail();
        return QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override
    {
        // Starts from the base state to keep what Qt fills in, such as focus and disabled.
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        state.selected = card()->isSelected();
        state.checkable = true;
        state.checked = card()->isSelected();
        return state;
    }
    // Hides the labels inside the card, whose words are already given as name and description and
    // would otherwise be read twice.
    int childCount() const override { return 0; }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        // Goes through click(), so a press from a screen reader reaches select() just as a mouse
        // click does.
        if (name == pressAction())
            card()->click();
    }

private:
    PurposeOptionCard *card() const { return static_cast<PurposeOptionCard *>(widget()); }
};

// Qt offers each factory the object's class name; returning null leaves other classes to the
// remaining factories. The cast relies on the name check before it.
QAccessibleInterface *cardFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String(PurposeOptionCard::staticMetaObject.className()) && object->isWidgetType())
        return new CardAccessible(static_cast<PurposeOptionCard *>(object));
    return nullptr;
}

} // namespace purpose_picker_detail

PurposeOptionCard::PurposeOptionCard(SummaryPurpose purpose, QWidget *parent)
    : StyledButton(std::make_unique<PlainBounceStyle>(), {}, parent)
    , m_purpose(purpose)
{
    using namespace purpose_picker_detail;
    // A static initializer runs once, so the factory is installed with the first card and not
    // again for later ones.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(cardFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setObjectName(purpose.toRaw());

    m_face = new CardFace(this, nullptr);
    auto *column = new QVBoxLayout(m_face);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(4);
    auto *header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(new TintedSymbol(symbolFor(purpose), primaryTextColor(), kSymbolSize, m_face), 0,
                      Qt::AlignVCenter);
    QLabel *name = makePlainTextLabel(nameFor(purpose), 16, FontWeight::semibold, primaryTextColor(), m_face);
    name->setObjectName(u"name"_s);
    header->addWidget(name, 0, Qt::AlignVCenter);
    // The check mark is appended after this stretch, which pushes it to the far end of the row.
    header->addStretch(1);
    column->addLayout(header);
    m_detail = makePlainTextLabel(purpose.detail(), 12, FontWeight::regular, secondaryTextColor(), m_face);
    m_detail->setObjectName(u"detail"_s);
    m_detail->setWordWrap(true);
    m_detail->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    column->addWidget(m_detail);
    // Takes up the spare height when the other card needs more, so the content stays at the top.
    column->addStretch(1);
    setContent(m_face);
    // Creates the first check mark: m_selected is already false, but the missing mark counts as a
    // change. The header row must be in place by now, because setSelected() looks it up as the
    // first item of the face's layout.
    setSelected(false);
}

void PurposeOptionCard::setSelected(bool selected)
{
    // Setting the same value again ends here, with no rebuilt mark and no announcement.
    const bool changed = selected != m_selected || !m_check;
    m_selected = selected;
    if (!changed)
        return;
    // The check mark is rebuilt in its new colour; the header row keeps its place.
    auto *header = static_cast<QHBoxLayout *>(m_face->layout()->itemAt(0)->layout());
    if (m_check) {
        header->removeWidget(m_check);
        // Hidden at once: until its deferred deletion the old mark would still paint at its last place.
        m_check->hide();
        m_check->deleteLater();
    }
    // The chosen card lies on a pale tint of the brand: its check takes the brand a shade deeper to stand out.
    m_check = new TintedSymbol(checkSymbolName(), m_selected ? themeBrandOnItsTint() : secondaryTextColor(),
                               purpose_picker_detail::kCheckSize, m_face);
    m_check->setObjectName(u"check"_s);
    header->addWidget(m_check, 0, Qt::AlignVCenter);
    m_face->update();
    if (QAccessible::isActive()) {
        QAccessible::State state;
        // In a state change event these flags say which states changed, not their new values, so
        // they are true for a deselected card too. The new value is read from the accessible
        // state, which is why m_selected is set first.
        state.selected = true;
        state.checked = true;
        QAccessibleStateChangeEvent event(this, state);
        QAccessible::updateAccessibility(&event);
    }
}

QString PurposeOptionCard::checkSymbolName() const
{
    return m_selected ? u"checkmark.circle.fill"_s : u"circle"_s;
}

// A content height of 70 gives 84, one of 97 stays 97. The minimum also covers the -1 Qt returns
// when a widget has no height for width.
int PurposeOptionCard::neededHeight(int width) const
{
    return std::max(int(std::ceil(kMinimumHeight)), m_face->heightForWidth(width));
}

PurposePicker::PurposePicker(SummaryPurpose purpose, QWidget *parent)
    : QWidget(parent)
    , m_purpose(purpose)
{
    for (std::size_t i = 0; i < m_cards.size(); ++i) {
        const SummaryPurpose cardPurpose = SummaryPurpose::allCases()[i];
        m_cards[i] = new PurposeOptionCard(cardPurpose, this);
        // The purpose is captured by value, since the loop's variable is gone by the time of a
        // click.
        connect(m_cards[i], &StyledButton::clicked, this, [this, cardPurpose] { select(cardPurpose); });
    }
    m_note = makePlainTextLabel(bilingualText(u"你随时可以在设置里更改。"_s, u"You can change this anytime in Settings."_s),
                                12, FontWeight::regular, secondaryTextColor(), this);
    m_note->setObjectName(u"note"_s);
    m_note->setWordWrap(true);
    m_note->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Comes last because it marks the cards, which must all exist.
    setPurpose(purpose);
}

PurposeOptionCard *PurposePicker::card(SummaryPurpose purpose) const
{
    // Relies on value() being the purpose's position in allCases(), the order in which the
    // constructor filled the array.
    return m_cards[std::size_t(purpose.value())];
}

void PurposePicker::setPurpose(SummaryPurpose purpose)
{
    m_purpose = purpose;
    for (PurposeOptionCard *card : m_cards)
        card->setSelected(card->purpose() == purpose);
}

// The value is set before the signal, so a slot that reads purpose() sees the new one. A click on
// the card already chosen is reported as well, so receivers must accept a repeated value.
void PurposePicker::select(SummaryPurpose purpose)
{
    withAnimation(settleSpring(), [&] { setPurpose(purpose); });
    Q_EMIT purposeChanged(purpose);
}

int PurposePicker::cardHeight(int width) const
{
    // At 360 wide each card gets (360 - 10) / 2 = 175. Below the spacing the result would be
    // negative, hence the floor of 0.
    const int cardWidth = std::max(0, (width - kSpacing) / 2);
    int height = 0;
    for (PurposeOptionCard *card : m_cards)
        height = std::max(height, card->neededHeight(cardWidth));
    return height;
}

int PurposePicker::heightForWidth(int width) const
{
    return cardHeight(width) + kSpacing + m_note->heightForWidth(width);
}

QSize PurposePicker::sizeHint() const
{
    const int width = 360;
    return {width, heightForWidth(width)};
}

QSize PurposePicker::minimumSizeHint() const
{
    return {200, heightForWidth(200)};
}

void PurposePicker::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

// A child whose size hint changes posts a LayoutRequest to its parent. With no layout here,
// place() has to answer it.
bool PurposePicker::event(QEvent *event)
{
    // A change of language or font changes the texts' heights.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::FontChange)
        place();
    return QWidget::event(event);
}

void PurposePicker::place()
{
    const int cardWidth = std::max(0, (width() - kSpacing) / 2);
    const int height = cardHeight(width());
    m_cards[0]->setGeometry(0, 0, cardWidth, height);
    // Measured from the right edge so that an odd width still ends flush: at 361 the cards are 175
    // wide, the second starts at 186 and the gap takes the extra point.
    m_cards[1]->setGeometry(width() - cardWidth, 0, cardWidth, height);
    m_note->setGeometry(0, height + kSpacing, width(), m_note->heightForWidth(width()));
}

} // namespace pelko
