/*
 * Builds the account button and keeps it in step with the account, the unread count and the
 * colours: each change signal runs refresh, which sets texts, colours and visibility and then the
 * corner. Hover, keyboard focus and the open menu all feed chevronTakesClicks, and refreshCorner
 * turns its answer into click routing and a cross-fade. Opening the menu creates a fresh card in
 * the window, and closing hands that card to an animation that deletes it at the end. Rows of the
 * card close the menu first and then call showSheet, which keeps at most one dialog for each kind
 * of sheet in m_sheets.
 */
#include "ui/sidebar/account/account_area.h"

#include "account/account_store.h"
#include "account/account_user.h"
#include "core/bilingual_text.h"
#include "core/notification_hub.h"
#include "core/settings.h"
#include "notices/inbox_store.h"
#include "ui/account/avatar/account_avatar.h"
#include "ui/account/avatar/open_source_licenses_view.h"
#include "ui/inbox/inbox_view.h"
#include "ui/kit/app_font.h"
#include "ui/kit/app_icon_store.h"
#include "ui/kit/appearance.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/dynamic_color.h"
#include "ui/kit/shape_effect.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/sheet_dialog.h"
#include "ui/kit/spring.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/text_label.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/theme_store.h"
#include "ui/recording/recording_fades.h"
#include "ui/settings/appearance_page.h"
#include "ui/settings/help_center_view.h"
#include "ui/settings/privacy_policy_view.h"
#include "ui/settings/terms_of_use_view.h"
#include "ui/sidebar/account/account_menu_card.h"
#include "ui/sidebar/account/language_picker_sheet.h"
#include "ui/sidebar/account/sync_status_button.h"
#include "ui/sidebar/support/sidebar_glass.h"

#include <QPointer>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

using namespace Qt::StringLiterals;

namespace pelko {

namespace account_area_detail {

// The hover swap's spring.
const Spring &hoverSpring()
{
    static const Spring spring = Spring::fromResponse(0.34, 0.52);
    return spring;
}

// The opening spring of the card.
const Spring &revealSpring()
{
    static const Spring spring = Spring::fromResponse(0.46, 0.74);
    return spring;
}

// A widget drawn by a function; it takes no clicks.
class Painted : public QWidget
{
public:
    // The function runs at each paint, so it can read current state, but whoever changes that
    // state must call update.
    Painted(std::function<void(QPainter &, const QRectF &)> paint, QWidget *parent = nullptr)
        : QWidget(parent), m_paint(std::move(paint))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        m_paint(painter, QRectF(rect()));
    }

private:
    std::function<void(QPainter &, const QRectF &)> m_paint;
};

// The "Sign In" capsule: white text on the brand colour, ten points either side of it.
class SignInPill : public TextLabel
{
public:
    explicit SignInPill(const QString &text) : TextLabel(text)
    {
        setAlignment(Qt::AlignCenter);
        setContentsMargins(10, 0, 10, 0);
        setFixedHeight(24);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        {
            // This painter lives in its own block because QLabel opens another on the same widget,
            // and Qt allows one active painter per device. The fill must come first or it would
            // cover the text.
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(themeBrandColor().color());
            painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        }
        QLabel::paintEvent(event);
    }
};

// Text in a colour of its own, set through the palette. Inside the button a label would draw in the button's text
// role; it is told to draw in its own.
void setTextColor(QLabel *label, const QColor &color)
{
    label->setForegroundRole(QPalette::WindowText);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

} // namespace account_area_detail

// The button's surface: the neutral pair tinted after the theme, with a 7 % edge; the whole shape is the hit area.
class AccountArea::ButtonStyle : public PlainBounceStyle
{
public:
    // Both fill and edge look up their colours at paint time, so nothing is cached here when the
    // theme changes.
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &) const override
    {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        const QPainterPath shape = continuousRoundedRect(rect, AccountArea::kRadius);
        painter.fillPath(shape, dynamicColor(ThemeStore::shared().current().tinted(0xF7F7F9, 0x252629)).color());
        painter.setPen(QPen(primaryTextColor().withOpacity(0.07).color(), 1));
        // The 1-wide pen is centred on its path, so the path is inset by half of that to keep the
        // stroke inside the rect; the radius drops from 18 to 17.5 to stay parallel to the fill's
        // outline.
        painter.drawPath(continuousRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), AccountArea::kRadius - 0.5));
        painter.restore();
    }
    QPainterPath contentShape(const QRectF &rect) const override
    {
        return continuousRoundedRect(rect, AccountArea::kRadius);
    }
};

// Order matters here: the environment's defaults are filled before anything uses them, and the
// first refresh comes last because it touches nearly every widget made above it. A null account is
// kept as it is and treated as signed out throughout.
AccountArea::AccountArea(AccountAreaEnvironment environment, QWidget *parent)
    : QWidget(parent)
    , m_env(std::move(environment))
    , m_cornerAnimation(new SpringAnimation(this))
    , m_cardAnimation(new SpringAnimation(this))
{
    namespace d = account_area_detail;
    if (!m_env.inbox)
        m_env.inbox = &InboxStore::shared();
    if (!m_env.settings)
        m_env.settings = &Settings::standard();
    if (!m_env.clock)
        m_env.clock = &Clock::shared();
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    m_button = new StyledButton(std::make_unique<ButtonStyle>(), {}, this);
    m_button->setObjectName(u"accountButton"_s);
    // The content is one row holding both states: avatar and name, or prompt and pill. refresh
    // shows one pair and hides the other, so the layout is never rebuilt.
    m_label = new QWidget;
    auto *row = new QHBoxLayout(m_label);
    row->setContentsMargins(14, 16, 14, 16);
    row->setSpacing(10);
    m_avatar = new AccountAvatar(QString(), kAvatarSize);
    m_avatar->setFixedSize(int(kAvatarSize), int(kAvatarSize));
    // The dot lies outside the layout, so the filter moves it whenever the layout moves or resizes
    // the avatar.
    m_avatar->installEventFilter(this);
    row->addWidget(m_avatar);
    m_name = new TextLabel;
    // With its width ignored, a long name cannot widen the sidebar; it takes what is left and is
    // elided to fit.
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_name->installEventFilter(this);
    applyAppFont(m_name, 15, FontWeight::semibold);
    row->addWidget(m_name, 1);
    m_signedOut = new TextLabel(bilingualText(u"未登录"_s, u"Not signed in"_s));
    applyAppFont(m_signedOut, 13.5, FontWeight::semibold);
    row->addWidget(m_signedOut);
    m_pill = new d::SignInPill(bilingualText(u"去登录"_s, u"Sign In"_s));
    applyAppFont(m_pill, 12, FontWeight::semibold);
    row->addWidget(m_pill);
    // Takes the room the name leaves (signed out); the name, stretched, takes it all when shown.
    row->addStretch(0);
    // Keeps the text clear of the corner control: with the right margin this reserves 26 + 14 =
    // 40, while the control covers the last 12 + 26 = 38.
    row->addSpacing(int(kCornerSize));
    m_button->setContent(m_label);
    // A white disc of 10 lies under a red one inset by 1.5 on each side, which leaves a red dot of
    // 7 with a white ring.
    m_dot = new d::Painted(
        [](QPainter &painter, const QRectF &rect) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::white);
            painter.drawEllipse(rect);
            painter.setBrush(AdaptiveColor::fromValues(0xFF3B30, 0xFF453A).color());
            painter.drawEllipse(rect.adjusted(1.5, 1.5, -1.5, -1.5));
        },
        m_label);
    m_dot->resize(10, 10);
    m_dot->hide();
    // The dot grows from a point about its centre as it fades in, and shrinks back as it goes.
    m_dotFade = new FadeTransition(m_dot, kDotHiddenScale);
    // The account is asked at click time, so a sign-in or sign-out after construction needs no
    // reconnecting. Without an account store the click does nothing, since showSheet returns early
    // for the account sheet.
    connect(m_button, &QAbstractButton::clicked, this, [this] {
        if (m_env.account && m_env.account->isSignedIn())
            toggleMenu();
        else
            showSheet(Sheet::account);
    });

    // The swap fades and scales this holder: the button's own press bounce and state keep its own effect.
    m_syncSurface = new QWidget(this);
    m_syncSurface->setFixedSize(int(kCornerSize), int(kCornerSize));
    m_sync = new SyncStatusButton(m_env.sync, m_syncSurface);
    m_sync->setGeometry(0, 0, int(kCornerSize), int(kCornerSize));
    m_chevronSurface = new GlassCircle(this);
    m_chevronSurface->setFixedSize(int(kCornerSize), int(kCornerSize));
    m_chevron = new StyledButton(std::make_unique<PlainBounceStyle>(), {}, m_chevronSurface);
    m_chevron->setObjectName(u"accountMenuChevron"_s);
    m_chevron->setGeometry(0, 0, int(kCornerSize), int(kCornerSize));
    // The corner shows the one of the two the keyboard is on; a click gives neither the focus, so the pointer's
    // swap goes on after a click.
    m_sync->setFocusPolicy(Qt::TabFocus);
    m_chevron->setFocusPolicy(Qt::TabFocus);
    // The angle is read while painting, so turning the arrow takes a repaint; refreshCorner asks
    // for it.
    m_chevron->setContent(new d::Painted([this](QPainter &painter, const QRectF &rect) {
        const qreal side = 10;
        painter.translate(rect.center());
        painter.rotate(chevronRotation());
        paintSymbol(painter, QRectF(-side / 2, -side / 2, side, side), u"chevron.up"_s,
                    secondaryTextColor().color());
    }));
    m_chevron->setToolTip(bilingualText(u"语言、回收站和设置"_s, u"Language, Bin and Settings"_s));
    m_chevron->setAccessibleName(m_chevron->toolTip());
    connect(m_chevron, &QAbstractButton::clicked, this, &AccountArea::toggleMenu);
    // Focus changes on these two buttons reach the area through the filter, which swaps the corner
    // for keyboard users.
    m_chevron->installEventFilter(this);
    m_sync->installEventFilter(this);

    m_cornerAnimation->setSpring(d::hoverSpring());
    // This connection lasts for the area's life, unlike that of the card animation, which
    // setCardShown renews for every run.
    connect(m_cornerAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { applyCorner(value.toReal()); });
    m_cardAnimation->setSpring(standardSpring());

    if (m_env.account)
        connect(m_env.account, &AccountStore::userChanged, this, &AccountArea::refresh);
    connect(m_env.inbox, &InboxStore::unreadChanged, this, &AccountArea::refresh);
    connect(&Appearance::shared(), &Appearance::colorsChanged, this, &AccountArea::refresh);
    refresh();
}

// The cards are parented to the window, so destroying the area would not remove them; they are
// deleted at once because their actions call back into it. The animations are children of the area
// and go with it.
AccountArea::~AccountArea()
{
    if (m_card)
        delete m_card.data();
    if (m_closingCard)
        delete m_closingCard.data();
    for (const QPointer<QDialog> &sheet : std::as_const(m_sheets))
        if (sheet)
            sheet->deleteLater();
}

// The height follows the row shown: signed in, the avatar of 40 with margins of 16 above and below
// gives at least 72.
QSize AccountArea::sizeHint() const
{
    return QSize(240, m_label->sizeHint().height());
}

// Safe to call repeatedly: it derives everything from the current account and inbox and keeps no
// state between calls. It ends without animation, so a data change during a hover swap makes the
// corner jump to its final look.
void AccountArea::refresh()
{
    const bool signedIn = m_env.account && m_env.account->isSignedIn();
    m_avatar->setVisible(signedIn);
    m_name->setVisible(signedIn);
    m_signedOut->setVisible(!signedIn);
    m_pill->setVisible(!signedIn);
    const int unread = m_env.inbox ? m_env.inbox->unread() : 0;
    m_dotFade->setShown(signedIn && unread >= 1);
    // A palette stores a finished colour, not a dynamic one, so these have to be set again after
    // each colour change.
    account_area_detail::setTextColor(m_name, primaryTextColor().color());
    account_area_detail::setTextColor(m_signedOut, primaryTextColor().color());
    // The theme's text colour for its brand fill: white reads 2:1 on a light brand (Aurora Night's dark lavender).
    account_area_detail::setTextColor(m_pill, themeOnBrandColor().color());
    m_pill->update();
    if (signedIn) {
        // The user is dereferenced only under the signed-in check above.
        const AccountUser &user = *m_env.account->user();
        m_avatar->setUserID(user.id);
        const QString name = user.shownName();
        // The label itself holds only the shortened text, so the whole name is kept in a property
        // for eliding again at another width.
        m_name->setProperty("fullText", name);
        m_name->setText(QFontMetricsF(m_name->font()).elidedText(name, Qt::ElideRight, m_name->width()));
        setToolTip(bilingualText(u"账户、语言和设置"_s, u"Account, language and settings"_s));
        setAccessibleName(bilingualText(u"账户菜单："_s + name, LocalizedText(u"Account menu: %@"_s, {name})));
    } else {
        setToolTip(bilingualText(u"登录 Pelko"_s, u"Sign in to Pelko"_s));
        setAccessibleName(bilingualText(u"未登录，去登录"_s, u"Not signed in. Sign in"_s));
    }
    m_button->setToolTip(toolTip());
    m_button->setAccessibleName(accessibleName());
    // The label keeps the button's full width (the button places it); only the area's height follows.
    updateGeometry();
    // The chevron's top differs between signed in (18) and signed out (14), so its place is set
    // again along with the state.
    placeCorner();
    refreshCorner(false);
}

// Decides which control owns the corner; the first rule that applies wins. Focus on the chevron
// beats everything, and focus on the sync button beats hovering but not an open menu. With no
// focus there, the chevron shows on hover, while open, or when signed out. For example, signed in
// with the menu closed and the pointer over the area, tabbing to the sync button still shows the
// sync button.
bool AccountArea::chevronTakesClicks() const
{
    // The two share a corner: the keyboard on one of them shows that one, whatever the pointer does.
    if (m_chevron->hasFocus())
        return true;
    if (m_sync->hasFocus() && !m_open)
        return false;
    return m_hovering || m_open || !(m_env.account && m_env.account->isSignedIn());
}

bool AccountArea::syncTakesClicks() const
{
    // isVisible is also false while the holder or the window is hidden, so a signed-out area
    // reports false here.
    return m_sync->isVisible() && !chevronTakesClicks();
}

// Call this after any change to hover, focus, open state or sign-in. Click routing switches at
// once, while the look may follow over the animation, so a click during the swap goes to the
// incoming control.
void AccountArea::refreshCorner(bool animated)
{
    const bool signedIn = m_env.account && m_env.account->isSignedIn();
    m_syncSurface->setVisible(signedIn);
    const bool chevron = chevronTakesClicks();
    // The hidden control lets clicks through to what lies under it.
    m_chevronSurface->setAttribute(Qt::WA_TransparentForMouseEvents, !chevron);
    m_chevron->setAttribute(Qt::WA_TransparentForMouseEvents, !chevron);
    m_syncSurface->setAttribute(Qt::WA_TransparentForMouseEvents, chevron);
    m_sync->setAttribute(Qt::WA_TransparentForMouseEvents, chevron);
    const qreal target = chevron ? 1 : 0;
    // A swap still running would keep writing its own values over the new target.
    m_cornerAnimation->stop();
    // Starts from the current value, so a reversal halfway does not jump: leaving at 0.4 runs from
    // 0.4 to 0. While hidden there is nothing to animate and the end state is applied directly.
    if (animated && isVisible())
        m_cornerAnimation->animate(m_chevronShown, target);
    else
        applyCorner(target);
    m_chevron->content()->update();
}

// One number drives both controls in opposite directions: at 0.5 each is half opaque and scaled to
// 0.85. The spring may pass its target, so opacity is clamped to 0 to 1, while scale is left free
// to show the bounce: at 1.1 the chevron is scaled to 1.03.
void AccountArea::applyCorner(qreal chevronShown)
{
    m_chevronShown = chevronShown;
    ShapeEffect *chevron = ShapeEffect::of(m_chevronSurface);
    chevron->setOpacity(std::clamp<qreal>(chevronShown, 0, 1));
    chevron->setScale(0.7 + 0.3 * chevronShown);
    ShapeEffect *sync = ShapeEffect::of(m_syncSurface);
    sync->setOpacity(std::clamp<qreal>(1 - chevronShown, 0, 1));
    sync->setScale(1 - 0.3 * chevronShown);
}

void AccountArea::placeCorner()
{
    const bool signedIn = m_env.account && m_env.account->isSignedIn();
    // In an area 240 wide this gives 240 - 38 = 202.
    const int x = width() - int(kCornerTrailing + kCornerSize);
    m_syncSurface->move(x, int(kCornerTopSignedIn));
    m_chevronSurface->move(x, int(signedIn ? kCornerTopSignedIn : kCornerTopSignedOut));
    // The chevron is raised last and lies on top, so the sync button gets clicks only while the
    // chevron lets them through.
    m_syncSurface->raise();
    m_chevronSurface->raise();
}

void AccountArea::setHovering(bool hovering)
{
    if (hovering == m_hovering)
        return;
    m_hovering = hovering;
    refreshCorner(true);
}

// Qt sends no leave event to a parent when the pointer moves onto its child, so hovering holds
// across the button and both corner controls.
void AccountArea::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    setHovering(true);
}

void AccountArea::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    setHovering(false);
}

void AccountArea::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_button->setGeometry(rect());
    // Must be set before placeCard, which subtracts it from the area's height.
    m_cardHeight = height();
    placeCorner();
    placeCard();
}

bool AccountArea::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_chevron || watched == m_sync)
        && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        refreshCorner(true);
    if (watched == m_avatar && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        // 2 right and 2 up from the avatar's top-trailing corner.
        const QRect avatar = m_avatar->geometry();
        // QRect::right is left + width - 1, hence the + 1. An avatar at x 14 and 40 wide ends at
        // 54, so the dot starts at 54 - 10 + 2 = 46 and reaches 56.
        m_dot->move(avatar.right() + 1 - m_dot->width() + 2, avatar.top() - 2);
        m_dot->raise();
    } else if (watched == m_name && event->type() == QEvent::Resize) {
        // Elides from the stored full name; starting from the shown text would never bring letters
        // back when the area widens.
        m_name->setText(QFontMetricsF(m_name->font())
                            .elidedText(m_name->property("fullText").toString(), Qt::ElideRight, m_name->width()));
    }
    // The filter only observes: the events still reach their widgets.
    return QWidget::eventFilter(watched, event);
}

void AccountArea::toggleMenu()
{
    setOpen(!m_open);
}

void AccountArea::closeMenu()
{
    setOpen(false);
}

AccountMenuCard *AccountArea::makeCard()
{
    AccountMenuActions actions;
    actions.close = [this] { closeMenu(); };
    // Makes a row's action. The menu closes first, so focus is back on the opener before the sheet
    // takes it.
    const auto open = [this](Sheet sheet) {
        return [this, sheet] {
            closeMenu();
            showSheet(sheet);
        };
    };
    actions.openAccount = open(Sheet::account);
    actions.openFeedback = open(Sheet::feedback);
    actions.openInbox = open(Sheet::inbox);
    actions.openPrivacy = open(Sheet::privacy);
    actions.openTerms = open(Sheet::terms);
    actions.openHelp = open(Sheet::help);
    actions.openLanguage = open(Sheet::language);
    actions.openAppearance = open(Sheet::appearance);
    actions.openLicenses = open(Sheet::licenses);
    actions.showAbout = m_env.showAbout;
    AccountMenuContext context{m_env.account, m_env.inbox, m_env.library, m_env.router, m_env.settings, m_env.tips};
    return new AccountMenuCard(std::move(context), std::move(actions), window());
}

// The only place that changes m_open. The early return makes repeated closes harmless, such as an
// outside click followed by a row's own close. The flag is set before the corner is refreshed,
// because the corner rules and the arrow's angle read it.
void AccountArea::setOpen(bool open)
{
    if (open == m_open)
        return;
    m_open = open;
    if (open) {
        // One animation serves both cards, so a card still fading out is removed at once when the
        // menu reopens.
        if (m_closingCard)
            delete m_closingCard.data();
        // Read before the card takes the focus below; afterwards it would name the card itself.
        m_menuOpener = window()->focusWidget();
        m_card = makeCard();
        connect(m_card, &AccountMenuCard::contentHeightChanged, this, &AccountArea::placeCard);
        // The card gets its geometry before it is shown, so it does not appear elsewhere first.
        placeCard();
        m_card->show();
        m_card->raise();
        m_card->setFocus();
        delete m_dismiss;
        // The area counts as inside along with the card: a click on the button or chevron is left
        // to toggleMenu, instead of closing the menu here and opening it again there.
        m_dismiss = new DismissOnOutsideClick(m_card, {ClickRegion(this), ClickRegion(m_card)}, [this] { closeMenu(); });
        m_dismiss->setActive(true);
        m_cardAnimation->setSpring(account_area_detail::revealSpring());
        setCardShown(0, true);
    } else if (m_card) {
        QWidget *focused = window()->focusWidget();
        // Focus goes back only if it is still inside the card; if the user has moved it elsewhere,
        // it stays there. An opener that has since been hidden or disabled is passed over.
        if ((focused == m_card || m_card->isAncestorOf(focused)) && m_menuOpener && m_menuOpener->isVisible()
            && m_menuOpener->isEnabled())
            m_menuOpener->setFocus(Qt::TabFocusReason);
        m_menuOpener = nullptr;
        if (m_dismiss)
            m_dismiss->setActive(false);
        m_dismiss = nullptr; // owned by the card, which goes with it
        // The card stays on screen while it fades, so its rows must stop taking clicks.
        m_card->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_cardAnimation->setSpring(standardSpring());
        setCardShown(1, false);
    }
    refreshCorner(true);
}

// Runs one opening (0 to 1) or closing (1 to 0) of the current card. The first argument is the
// starting value; the end follows from the direction.
void AccountArea::setCardShown(qreal from, bool opening)
{
    QPointer<AccountMenuCard> card = m_card;
    m_cardAnimation->stop();
    // Drops the previous run's value handler, which would otherwise go on being called beside the
    // new one.
    m_cardAnimation->disconnect(this);
    const auto apply = [card, opening](qreal t) {
        if (!card)
            return;
        ShapeEffect *effect = ShapeEffect::of(card);
        // Opening grows from 0.9 to 1, while closing shrinks only to 0.96, so the exit is quieter
        // than the entrance.
        const qreal scale = opening ? 0.9 + 0.1 * t : 1 - 0.04 * (1 - t);
        effect->setOpacity(std::clamp<qreal>(t, 0, 1));
        effect->setScale(scale);
        // Anchored at the bottom edge.
        effect->setOffset(QPointF(0, card->height() * (1 - scale) / 2));
    };
    connect(m_cardAnimation, &QVariantAnimation::valueChanged, this,
            [apply](const QVariant &value) { apply(value.toReal()); });
    if (!opening) {
        // From here card() is null and placeCard leaves the fading card alone, so a new card can
        // be opened before this one is gone.
        m_card.clear();
        m_closingCard = card;
        connect(m_cardAnimation, &QAbstractAnimation::finished, card, [card] {
            if (card)
                card->deleteLater();
        });
    }
    // Sets the first frame by hand, so a new card does not flash at full size before the
    // animation's first tick.
    apply(from);
    m_cardAnimation->animate(from, opening ? 1.0 : 0.0);
}

AccountMenuCard *AccountArea::card() const
{
    return m_card.data();
}

QRect AccountArea::cardGeometry() const
{
    if (!m_card)
        return {};
    return m_card->geometry();
}

// Runs on opening, on a resize of the area and when the card's content height changes. The card
// grows upwards, since its bottom is fixed by the button.
void AccountArea::placeCard()
{
    if (!m_card || !m_card->parentWidget())
        return;
    const QPoint origin = mapTo(m_card->parentWidget(), QPoint(0, 0));
    const int height = m_card->sizeHint().height();
    // The card's bottom stands 8 above the button's top, from the measured height of the button.
    const int bottom = origin.y() + this->height() - int(m_cardHeight) - int(kCardGap);
    m_card->setGeometry(origin.x(), bottom - height, width(), height);
}

QDialog *AccountArea::sheet(Sheet sheet) const
{
    return m_sheets.value(int(sheet)).data();
}

void AccountArea::dismissSheet(Sheet sheet)
{
    // The entry is taken out before the dialog closes, so a second close request for the same
    // sheet finds nothing and returns.
    const QPointer<QDialog> dialog = m_sheets.take(int(sheet));
    if (!dialog)
        return;
    // Removes the finished handler set in showSheet, whose work has just been done here.
    dialog->disconnect(this);
    if (auto *sheetDialog = qobject_cast<SheetDialog *>(dialog.data())) {
        sheetDialog->dismiss();
        return;
    }
    dialog->hide();
    dialog->deleteLater();
}

// Asking for a sheet already on record changes nothing. Each view gets the same close callback as
// its dialog, so a button inside the page and the dialog's own closing both end in dismissSheet.
void AccountArea::showSheet(Sheet sheet)
{
    if (this->sheet(sheet))
        return;
    const auto close = [this, sheet] { dismissSheet(sheet); };
    const auto background = [] { return themeWindowBackground(); };
    QDialog *dialog = nullptr;
    switch (sheet) {
    case Sheet::account:
    case Sheet::feedback:
        // These two pages need a store; without one nothing is opened and no entry is recorded.
        if (!m_env.account)
            return;
        dialog = new AccountSheet(*m_env.account,
                                  sheet == Sheet::feedback ? AccountSheetPage::feedback : AccountSheetPage::account,
                                  close, window());
        break;
    case Sheet::inbox:
        dialog = new SheetDialog(new InboxView(close, m_env.inbox), background, close, window());
        break;
    case Sheet::privacy:
        dialog = new SheetDialog(new PrivacyPolicyView(close), background, close, window());
        break;
    case Sheet::terms:
        dialog = new SheetDialog(new TermsOfUseView(close), background, close, window());
        break;
    case Sheet::help:
        dialog = new SheetDialog(new HelpCenterView([this] { openHelpFeedback(); }, close), background, close,
                                 window());
        break;
    case Sheet::language: {
        LanguagePickerEnvironment picker;
        picker.settings = m_env.settings;
        picker.recorder = m_env.recorder;
        picker.clock = m_env.clock;
        picker.requestQuit = m_env.requestQuit;
        picker.start = m_env.startProcess;
        // The guarded pointer lets the picker ask after the store is gone and get false. Without a
        // store the callback stays unset.
        if (AccountStore *account = m_env.account)
            picker.signedIn = [account = QPointer<AccountStore>(account)] { return account && account->isSignedIn(); };
        dialog = new SheetDialog(new LanguagePickerSheet(close, std::move(picker)), background, close, window());
        break;
    }
    case Sheet::appearance:
        // The page brings its own surface.
        dialog = new SheetDialog(new AppearancePage(close, AppIconStore::shared(), ThemeStore::shared(),
                                                    AppearancePage::kHostMaxTile),
                                 [] { return themeSurfaceColor(); }, close, window());
        break;
    case Sheet::licenses:
        dialog = new SheetDialog(new OpenSourceLicensesView(close), background, close, window());
        break;
    }
    m_sheets.insert(int(sheet), dialog);
    // However the sheet goes away, its flag follows.
    connect(dialog, &QDialog::finished, this, [this, sheet, dialog] {
        // The entry is removed only if it still holds this dialog, so an old dialog finishing late
        // cannot drop the record of a newer one.
        if (m_sheets.value(int(sheet)) == dialog)
            m_sheets.remove(int(sheet));
    });
    // Blocks the host window while the sheet is up; the modality has to be set before the dialog
    // is shown to take effect.
    dialog->setWindowModality(Qt::WindowModal);
    dialog->show();
}

// Feedback opens 350 ms after help is dismissed, so the two sheets follow one another. The
// scheduled call is held in a member, and a later request replaces it.
void AccountArea::openHelpFeedback()
{
    dismissSheet(Sheet::help);
    m_feedbackCall = m_env.clock->callAfter(kFeedbackDelay, this, [this] { showSheet(Sheet::feedback); });
}

} // namespace pelko
