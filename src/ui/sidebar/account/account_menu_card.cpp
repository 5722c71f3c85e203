/*
 * Builds the pop-up account menu as one vertical column of rows and dividers, and paints the card
 * behind them. The constructor creates all the rows once. After that, refresh() only shows, hides
 * or relabels them from the stores in the context, and it runs once at construction and again when
 * a store or the language setting signals a change. A click either runs an action handed in by the
 * owner or closes the card first and then navigates or opens the about dialog. The "Learn More"
 * group is driven by a single number from 0 to 1, which sets its height, visibility and opacity
 * together. Changes that can alter the height end in contentHeightChanged, after which sizeHint()
 * gives the new size.
 */
#include "ui/sidebar/account/account_menu_card.h"

#include "account/account_store.h"
#include "account/account_user.h"
#include "core/app_language.h"
#include "core/bilingual_text.h"
#include "core/dialog_center.h"
#include "core/settings.h"
#include "library/library_store.h"
#include "model/meeting_project.h"
#include "notices/app_config.h"
#include "notices/inbox_store.h"
#include "onboarding/first_visit_tips.h"
#include "platform/reduce_motion.h"
#include "ui/kit/accessible_dialog.h"
#include "ui/kit/painted_text.h"
#include "ui/kit/app_font.h"
#include "ui/kit/dynamic_color.h"
#include "ui/kit/key_alone.h"
#include "ui/kit/shape_effect.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/spring.h"
#include "ui/kit/surfaces.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/theme_store.h"
#include "ui/onboarding/first_visit_tip.h"
#include "ui/sidebar/account/menu_row.h"
#include "ui/sidebar/sidebar_router.h"

#include <QFontMetricsF>
#include <algorithm>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {

namespace account_menu_card_detail {

// The domain of the addresses that forward to a hidden one; they are never shown.
constexpr auto kRelayDomain = "@privaterelay.appleid.com";

// Reads the current theme at each call, so a repaint after a theme change picks up the new tint.
AdaptiveColor cardFill()
{
    return dynamicColor(ThemeStore::shared().current().tinted(0xF7F7F9, 0x252629));
}

} // namespace account_menu_card_detail

// The account entry of a signed-in user: "Account" over the address, then a chevron.
class AccountMenuCard::Header : public QWidget
{
public:
    using QWidget::QWidget;

    // Set by refresh(), which must also call update(), since writing a plain field repaints
    // nothing.
    QString subtitle;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // In a header 200 wide and 48 high this leaves 180 by 34 for the text and the chevron.
        const QRectF area = QRectF(rect()).adjusted(10, 7, -10, -7);
        const qreal chevron = 10;
        paintSymbol(painter, QRectF(area.right() - chevron, area.center().y() - chevron / 2, chevron, chevron),
                    u"chevron.forward"_s, primaryTextColor().withOpacity(0.3).color());
        // The chevron and a gap of 4 come off the width: 180 leaves 166 for the text. The floor of
        // 0 keeps a very narrow header from giving a negative width.
        const qreal textWidth = std::max<qreal>(0, area.width() - chevron - 4);
        const QFont titleFont = appFont(13.5, FontWeight::medium);
        QFont subFont = appFont(11.5, FontWeight::regular);
        const QFontMetricsF titleMetrics(titleFont);
        // The address shrinks to 80 % before it is cut.
        const qreal natural = QFontMetricsF(subFont).horizontalAdvance(subtitle);
        // With 166 available, an address 200 wide is scaled by 0.83 and fits. One 300 wide would
        // need 0.55, stops at 0.8 and is still 240 wide, so drawLine gets more text than the line
        // holds.
        if (natural > textWidth && natural > 0)
            subFont.setPointSizeF(subFont.pointSizeF() * std::max(0.8, textWidth / natural));
        // Measured after the shrinking, so the two lines are centred as a block by the height they
        // really take.
        const QFontMetricsF subMetrics(subFont);
        const qreal total = titleMetrics.height() + 2 + subMetrics.height();
        const qreal top = area.center().y() - total / 2;
        painter.setFont(titleFont);
        painter.setPen(primaryTextColor().color());
        painter.drawText(QRectF(area.left(), top, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         bilingualText(u"账户"_s, u"Account"_s));
        painter.setFont(subFont);
        painter.setPen(secondaryTextColor().color());
        PaintedText::drawLine(painter, QRectF(area.left(), top + titleMetrics.height() + 2, textWidth, subMetrics.height()),
                              Qt::AlignLeft | Qt::AlignVCenter, subtitle);
    }
};

AccountMenuCard::AccountMenuCard(AccountMenuContext context, AccountMenuActions actions, QWidget *parent)
    : QWidget(parent)
    , m_context(std::move(context))
    , m_actions(std::move(actions))
{
    // From here on the settings pointer is never null; the connection below and refresh() use it
    // without a check.
    if (!m_context.settings)
        m_context.settings = &Settings::standard();
    setFocusPolicy(Qt::StrongFocus);
    // The card holds the keys as the menu it is (the arrows go from row to row, Escape closes it): a screen reader
    // reads it as a menu named by what it is for.
    exposeWithRole(this, QAccessible::PopupMenu, bilingualText(u"账户"_s, u"Account"_s));
    // The card fills only a rounded shape, so the corners outside it have to stay transparent.
    setAttribute(Qt::WA_TranslucentBackground);
    // Wraps an action that may have been left empty: calling an empty std::function throws, so
    // such a row does nothing when clicked.
    auto run = [this](const std::function<void()> &action) {
        return [this, action] {
            if (action)
                action();
        };
    };
    auto closeThen = [this](std::function<void()> next) {
        return [this, next = std::move(next)] {
            // The card may be gone once it has closed; keep what the next step needs.
            const auto close = m_actions.close;
            if (close)
                close();
            next();
        };
    };
    // The step runs after the card has closed, so it captures the router and not the card. The
    // QPointer turns null if the router is deleted, and then, as with no router at all, nothing
    // happens.
    auto navigate = [this](Route route) {
        return [router = QPointer<SidebarRouter>(m_context.router), route] {
            if (router)
                router->navigate(route);
        };
    };

    // The order in which widgets are added is the order on screen and the order of shownItems().
    // The layout must exist before the first divider() call, which appends to it.
    m_rows = new QVBoxLayout(this);
    m_rows->setContentsMargins(int(kPadding), int(kPadding), int(kPadding), int(kPadding));
    m_rows->setSpacing(1);

    // The sign-in row and the account header are both built and both run openAccount; refresh()
    // shows exactly one of them.
    m_signIn = new MenuRow(u"person.crop.circle.badge.plus"_s, bilingualText(u"登录 / 注册"_s, u"Sign In / Sign Up"_s),
                           run(m_actions.openAccount));
    m_signIn->setTint(themeBrandColor());
    m_rows->addWidget(m_signIn);

    m_header = new StyledButton(std::make_unique<MenuRowStyle>());
    m_headerLabel = new Header;
    m_header->setContent(m_headerLabel);
    m_header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_header->setFixedHeight(48);
    connect(m_header, &QAbstractButton::clicked, this, run(m_actions.openAccount));
    m_rows->addWidget(m_header);

    // Stays visible in both states. Signed out, it is the one line between the sign-in row and the
    // language row.
    m_firstDivider = divider();
    m_messages = new MenuRow(u"bell"_s, bilingualText(u"消息"_s, u"Messages"_s), run(m_actions.openInbox));
    m_rows->addWidget(m_messages);
    // Hidden together with the messages row; otherwise two dividers would stand next to each other
    // when signed out.
    m_messagesDivider = divider();

    m_language = new MenuRow(u"globe"_s, bilingualText(u"语言"_s, u"Language"_s), run(m_actions.openLanguage));
    m_rows->addWidget(m_language);
    m_bin = new MenuRow(u"trash"_s, bilingualText(u"回收站"_s, u"Bin"_s), closeThen(navigate(Route::trash())));
    m_rows->addWidget(m_bin);
    m_appearance = new MenuRow(u"circle.lefthalf.filled"_s, bilingualText(u"外观"_s, u"Appearance"_s),
                               run(m_actions.openAppearance));
    m_rows->addWidget(m_appearance);
    auto *tip = new FirstVisitTipModifier(
        m_appearance, FirstVisitTipID::appearance,
        bilingualText(u"换配色和 App 图标在这里。"_s, u"Change colors and the app icon here."_s), false,
        Qt::AlignLeading, m_context.tips);
    // Above the row the bubble would hide the rows over it; beside the card it leaves every entry in sight.
    tip->setBeside(this);
    tip->setActive(true);
    m_settings = new MenuRow(u"gearshape"_s, bilingualText(u"设置"_s, u"Settings"_s),
                             closeThen(navigate(Route::settings())));
    m_settings->setTrailing(QString::fromLatin1(kSettingsShortcut));
    m_rows->addWidget(m_settings);
    divider();
    m_help = new MenuRow(u"questionmark.circle"_s, bilingualText(u"获取帮助"_s, u"Get Help"_s), run(m_actions.openHelp));
    m_rows->addWidget(m_help);

    // Copied out of m_actions so that the about step does not read the card after closing it.
    const auto showAbout = m_actions.showAbout;
    auto about = [showAbout] {
        if (showAbout)
            showAbout();
        else
            showAboutDialog();
    };
    // About goes through closeThen because neither showAbout nor the dialog of its own closes the
    // card. The other three run actions that are expected to close it themselves.
    m_subRows = {
        new SubRow(bilingualText(u"关于 Pelko"_s, u"About Pelko"_s), closeThen(about)),
        new SubRow(bilingualText(u"隐私政策"_s, u"Privacy Policy"_s), run(m_actions.openPrivacy)),
        new SubRow(bilingualText(u"使用条款"_s, u"Terms of Use"_s), run(m_actions.openTerms)),
        new SubRow(bilingualText(u"开源许可"_s, u"Open Source Licenses"_s), run(m_actions.openLicenses)),
    };
    // The sub-rows sit in a widget of their own so that one fixed height can cut them off while
    // the group opens.
    m_group = new QWidget;
    m_group->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_groupRows = new QVBoxLayout(m_group);
    m_groupRows->setContentsMargins(0, 0, 0, 0);
    // The same gap as between the main rows, so the opened group continues their rhythm.
    m_groupRows->setSpacing(m_rows->spacing());
    for (SubRow *row : m_subRows)
        m_groupRows->addWidget(row);
    // Added before the "Learn More" row, so the sub-rows open above the row that toggles them.
    m_rows->addWidget(m_group);
    m_groupReveal = new SpringAnimation(this);
    m_groupReveal->setSpring(standardSpring());
    connect(m_groupReveal, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { applyGroupShown(value.toReal()); });
    m_more = new MenuRow(u"info.circle"_s, bilingualText(u"了解更多"_s, u"Learn More"_s),
                         [this] { toggleExpandedGroup(QString::fromLatin1(kMoreKey)); });
    m_more->setDisclosure(false);
    m_rows->addWidget(m_more);

    if (m_context.account)
        connect(m_context.account, &AccountStore::userChanged, this, &AccountMenuCard::refresh);
    if (m_context.inbox)
        connect(m_context.inbox, &InboxStore::unreadChanged, this, &AccountMenuCard::refresh);
    if (m_context.library) {
        connect(m_context.library, &LibraryStore::contentsChanged, this, &AccountMenuCard::scheduleRefresh);
        // The bin count depends only on whether deletedAt is present, so edits to other properties
        // are ignored.
        connect(m_context.library, &LibraryStore::recordEdited, this, [this](StoredRecord *, int property) {
            if (property == int(MeetingProject::Property::deletedAt))
                scheduleRefresh();
        });
    }
    connect(m_context.settings, &Settings::valueChanged, this, [this](const QString &key) {
        if (key == u"app.language"_s)
            refresh();
    });
    elevationShadow(this, 2, kRadius);
    // Collapses the group without animation. It has to come after the sub-rows are in their
    // layout, whose size hint it reads.
    applyGroupShown(0);
    refresh();
}

// Appends an empty spacer at the current end of the column, so where it is called decides where
// the line appears. The object name is how paintEvent() finds it.
QWidget *AccountMenuCard::divider()
{
    auto *line = new QWidget;
    line->setFixedHeight(9);
    line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    line->setObjectName(u"menuDivider"_s);
    // Painted by the card: 1 point of the primary colour at 7 %, inset 10 at the sides, 4 above and below.
    line->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_rows->addWidget(line);
    return line;
}

QString AccountMenuCard::accountSubtitle(const AccountUser &user)
{
    // The missing and empty cases are tested first, as the suffix test dereferences the optional.
    // The suffix is compared without regard to case.
    if (!user.email || user.email->isEmpty()
        || user.email->endsWith(QLatin1StringView(account_menu_card_detail::kRelayDomain), Qt::CaseInsensitive))
        return user.shownName();
    return *user.email;
}

QString AccountMenuCard::languageName(const Settings &settings)
{
    // Two fallbacks: the first covers a setting with no text stored, the second a code that
    // AppLanguage does not know.
    const QString code = settings.stringValue(u"app.language"_s).value_or(u"en"_s);
    return AppLanguage::fromRaw(code).value_or(AppLanguage::en).nativeName();
}

std::optional<QString> AccountMenuCard::countText(qint64 count)
{
    if (count <= 0)
        return std::nullopt;
    return QString::number(count);
}

DialogModel AccountMenuCard::aboutDialog()
{
    const QString version = appVersion();
    const QString build = QString::number(appBuild());
    DialogModel model;
    model.id = QUuid::createUuid();
    model.title = bilingualText(u"关于 Pelko"_s, u"About Pelko"_s);
    // With version 1.2 and build 34 the English text reads "Version 1.2 (build 34)"; the
    // placeholders are filled in list order.
    model.message = bilingualText(u"版本 "_s + version + u"（构建 "_s + build + u"）"_s,
                                  LocalizedText(u"Version %@ (build %@)"_s, {version, build}));
    model.actions = {DialogAction{QUuid::createUuid(), bilingualText(u"好"_s, u"OK"_s), DialogAction::Kind::normal, {}}};
    return model;
}

void AccountMenuCard::showAboutDialog()
{
    DialogCenter::shared().present(aboutDialog());
}

qint64 AccountMenuCard::binCount() const
{
    if (!m_context.library)
        return 0;
    // A project is in the bin when its deletedAt is present. A failed fetch counts as 0, so the
    // row then shows no number.
    const auto binned = m_context.library->fetchProjects(
        RecordQuery{RecordFilter::where(MeetingProject::Property::deletedAt, RecordFilter::Op::isPresent), {}});
    return binned ? binned->size() : 0;
}

void AccountMenuCard::toggleExpandedGroup(const QString &key)
{
    // An empty optional equals no key, so the first call always opens. A key other than kMoreKey
    // replaces the open one and thereby closes the "Learn More" group.
    if (m_expanded == key)
        m_expanded.reset();
    else
        m_expanded = key;
    const bool open = m_expanded == QString::fromLatin1(kMoreKey);
    m_more->setDisclosure(open);
    const qreal target = open ? 1 : 0;
    // Stopped first, so a running animation cannot write further values over the new target. The
    // next one starts from m_groupShown: a group reversed at 0.4 goes from 0.4 back to 0 without a
    // jump.
    m_groupReveal->stop();
    // A card not on screen, or asked for less motion, takes its new shape at once.
    if (isVisible() && !ReduceMotion::shared().isOn())
        m_groupReveal->animate(m_groupShown, target);
    else
        applyGroupShown(target);
}

void AccountMenuCard::applyGroupShown(qreal shown)
{
    // A spring can swing past its target, so a value such as 1.05 is held at 1.
    m_groupShown = std::clamp<qreal>(shown, 0, 1);
    // Taken from the inner layout, not from the group, whose own height is the fixed one set here.
    // With a full height of 120, a share of 0.25 gives 30.
    const int full = m_groupRows->sizeHint().height();
    m_group->setFixedHeight(qRound(full * m_groupShown));
    // At 0 the group is hidden and not merely 0 high, so the column spends no spacing on it and
    // shownItems() leaves it out.
    m_group->setVisible(m_groupShown > 0);
    for (SubRow *row : std::as_const(m_subRows))
        ShapeEffect::of(row)->setOpacity(m_groupShown);
    Q_EMIT contentHeightChanged();
}

void AccountMenuCard::scheduleRefresh()
{
    m_refresh.schedule();
}

void AccountMenuCard::refresh()
{
    // Without an account store the card counts as signed out.
    const bool signedIn = m_context.account && m_context.account->isSignedIn();
    m_signIn->setVisible(!signedIn);
    m_header->setVisible(signedIn);
    if (signedIn) {
        // Relies on user() holding a value whenever isSignedIn() is true.
        m_headerLabel->subtitle = accountSubtitle(*m_context.account->user());
        m_headerLabel->update();
        m_header->setAccessibleName(bilingualText(u"账户"_s, u"Account"_s) + u", "_s + m_headerLabel->subtitle);
    }
    m_messages->setVisible(signedIn);
    m_messagesDivider->setVisible(signedIn);
    const int unread = m_context.inbox ? m_context.inbox->unread() : 0;
    m_messages->setTrailing(countText(unread));
    // The number and the dot agree: countText() also gives nothing at 0, and both appear from 1
    // on.
    m_messages->setDot(unread > 0);
    m_language->setTrailing(languageName(*m_context.settings));
    m_bin->setTrailing(countText(binCount()));
    Q_EMIT contentHeightChanged();
}

QList<QWidget *> AccountMenuCard::shownItems() const
{
    QList<QWidget *> items;
    for (int i = 0; i < m_rows->count(); ++i) {
        QWidget *widget = m_rows->itemAt(i)->widget();
        // isHidden() and not !isVisible(): rows of a card that is not yet on screen would all
        // count as invisible.
        if (!widget || widget->isHidden())
            continue;
        // The group is replaced by its sub-rows as soon as any part of it is revealed, so they are
        // listed during the animation too.
        if (widget == m_group) {
            for (SubRow *row : m_subRows)
                items.append(row);
        } else {
            items.append(widget);
        }
    }
    return items;
}

QSize AccountMenuCard::sizeHint() const
{
    return m_rows->sizeHint();
}

void AccountMenuCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = QRectF(rect());
    painter.fillPath(continuousRoundedRect(shape, kRadius), account_menu_card_detail::cardFill().color());
    for (QWidget *item : shownItems()) {
        if (item->objectName() != u"menuDivider"_s)
            continue;
        // The divider is 9 high, so taking 4 off above and below leaves a line of 1. Dividers are
        // direct children, which makes their geometry valid in the card's own coordinates.
        const QRectF line = QRectF(item->geometry()).adjusted(10, 4, -10, -4);
        painter.fillRect(line, primaryTextColor().withOpacity(0.07).color());
    }
    painter.setPen(QPen(primaryTextColor().withOpacity(0.08).color(), 1));
    painter.setBrush(Qt::NoBrush);
    // A pen of width 1 is centred on its path; the inset of 0.5 keeps the whole outline inside the
    // widget, and the radius shrinks by as much to stay parallel to the edge.
    painter.drawPath(continuousRoundedRect(shape.adjusted(0.5, 0.5, -0.5, -0.5), kRadius - 0.5));
}

void AccountMenuCard::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        if (m_actions.close)
            m_actions.close();
        event->accept();
        return;
    }
    // A menu: the up and down arrows go from row to row, as Shift+Tab and Tab do.
    if ((event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) && pressedAlone(event)) {
        // Down passes true for the next widget in the focus chain, Up false for the previous one;
        // hidden rows are passed over. The key is accepted even if the focus does not move.
        focusNextPrevChild(event->key() == Qt::Key_Down);
        event->accept();
        return;
    }
    // Everything else, including arrows with a modifier, gets the default handling, which ignores
    // unused keys so that they go on to the parent.
    QWidget::keyPressEvent(event);
}

} // namespace pelko
