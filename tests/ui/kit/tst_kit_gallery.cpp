/*
 * Builds one window with the kit's buttons, switches and surfaces in several states, and saves a
 * picture of it for each combination of look, theme and language in the data rows. A row sets the
 * look and the shared theme first, because the gallery reads colours while it is being built. The
 * constructor lays out the widgets, shows the window and only then sends press and hover events,
 * so the gallery is ready for its picture when construction ends.
 */
#include "core/settings.h"
#include "model/appearance_mode.h"
#include "support/animation_stepper.h"
#include "kit_looks.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/kit/app_font.h"
#include "ui/kit/app_palette.h"
#include "ui/kit/appearance.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/dynamic_color.h"
#include "ui/kit/elastic_switch.h"
#include "ui/kit/island_frame.h"
#include "ui/kit/surfaces.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/theme_store.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {
namespace kit_gallery_test {

// texts() fills this by position. All fields have the same type, so a reordered field would still
// compile and show the wrong label.
struct Texts {
    QString save, cancel, remove, disabled, share, filter, newNote, more, wide, sync, notifications, captions;
    QString cardTitle, cardBody, glass, capsule, floating, island, panel;
};

// Both lists hold 19 strings in field order, 12 for the first declaration line and 7 for the
// second. A new string has to go in at the same place in both; a shorter list compiles and leaves
// the last fields empty.
Texts texts(bool chinese)
{
    if (chinese) {
        return {u"保存"_s,       u"取消"_s,     u"删除"_s,       u"不可用"_s,     u"分享"_s,
                u"筛选"_s,       u"新建笔记"_s, u"更多"_s,       u"转写 12"_s,    u"同步"_s,
                u"通知"_s,       u"实时字幕"_s, u"卡片"_s,       u"静置的表面，带细边和阴影。"_s,
                u"玻璃背景"_s,   u"胶囊"_s,     u"浮起的表面"_s, u"页面"_s,       u"侧栏"_s};
    }
    return {u"Save"_s,    u"Cancel"_s,        u"Delete"_s,          u"Unavailable"_s,
            u"Share"_s,   u"Filter"_s,        u"New Note"_s,        u"More"_s,
            u"Transcribe 12"_s, u"Sync"_s,    u"Notifications"_s,   u"Live Captions"_s,
            u"Card"_s,    u"A resting surface with a hairline edge and shadow."_s,
            u"Glass background"_s, u"Capsule"_s, u"Floating surface"_s, u"Page"_s, u"Panel"_s};
}

// The result has no parent yet; adding it to a row's layout gives it one, and the gallery then
// deletes it.
StyledButton *button(std::unique_ptr<ButtonStyle> style, const QString &text, const QString &symbol = {})
{
    auto *b = new StyledButton(std::move(style), text);
    b->setSymbolName(symbol);
    return b;
}

// Sends the enter event by hand, so the real pointer plays no part, then steps the animations so
// that the hover look has advanced before the picture. sendEvent() delivers before it returns,
// which is why the event can live on the stack.
void hover(QWidget *widget)
{
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(widget, &enter);
    test::stepAnimations(widget, 200);
}

// Straight to the button, past the window's mouse grab, so several buttons can be held down at once.
void press(StyledButton *widget)
{
    // QRectF gives the exact middle: a 100 by 32 button yields (50, 16), where QRect::center()
    // would round down to (49, 15).
    const QPointF centre = QRectF(widget->rect()).center();
    // No release follows, so the button is still down when the picture is taken.
    QMouseEvent event(QEvent::MouseButtonPress, centre, widget->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
    test::stepAnimations(widget, 200);
}

QLabel *text(const QString &content, TextStyle style, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto *label = new QLabel(content);
    applyAppFont(label, style.size, style.weight);
    label->setAlignment(alignment);
    return label;
}

// The colour is read once and stored in the label's palette, so a label made before a change of
// look keeps the old colour. Starting from a copy of the label's palette keeps its other roles.
QLabel *caption(const QString &content)
{
    QLabel *label = text(content, {12, FontWeight::medium});
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, secondaryTextColor().color());
    label->setPalette(palette);
    return label;
}

// The new layout is nested in the column before it is returned, so widgets added to it later get
// the column's widget as their parent. The caller ends the row with a stretch.
QHBoxLayout *row(QVBoxLayout *column, const QString &title)
{
    column->addWidget(caption(title));
    auto *layout = new QHBoxLayout;
    layout->setSpacing(12);
    column->addLayout(layout);
    return layout;
}

// Every button style, the switch and the surfaces on the window background, in their rest, hover, pressed and
// disabled states.
class Gallery : public QWidget
{
public:
    explicit Gallery(const Texts &t)
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(28, 24, 28, 28);
        column->setSpacing(10);

        QHBoxLayout *buttons = row(column, u"PrimaryButtonStyle · SecondaryButtonStyle"_s);
        buttons->addWidget(button(std::make_unique<PrimaryButtonStyle>(), t.save));
        buttons->addWidget(button(std::make_unique<PrimaryButtonStyle>(dangerColor()), t.remove));
        // Kept in a variable so that it can be pressed after show(), like the other pressed and
        // hovered buttons below. Disabled buttons need no event and are finished on the spot.
        auto *pressedPrimary = button(std::make_unique<PrimaryButtonStyle>(), t.save);
        buttons->addWidget(pressedPrimary);
        auto *disabledPrimary = button(std::make_unique<PrimaryButtonStyle>(), t.disabled);
        disabledPrimary->setEnabled(false);
        buttons->addWidget(disabledPrimary);
        buttons->addWidget(button(std::make_unique<SecondaryButtonStyle>(), t.cancel));
        auto *pressedSecondary = button(std::make_unique<SecondaryButtonStyle>(), t.cancel);
        buttons->addWidget(pressedSecondary);
        auto *disabledSecondary = button(std::make_unique<SecondaryButtonStyle>(), t.disabled);
        disabledSecondary->setEnabled(false);
        buttons->addWidget(disabledSecondary);
        buttons->addStretch();

        QHBoxLayout *icons = row(column, u"IconButtonStyle · PlainBounceStyle"_s);
        icons->addWidget(button(std::make_unique<IconButtonStyle>(32), {}, u"mic"_s));
        auto *hoveredIcon = button(std::make_unique<IconButtonStyle>(32), {}, u"arrow.uturn.backward"_s);
        icons->addWidget(hoveredIcon);
        auto *pressedIcon = button(std::make_unique<IconButtonStyle>(32), {}, u"checkmark"_s);
        icons->addWidget(pressedIcon);
        icons->addWidget(button(std::make_unique<IconButtonStyle>(28), {}, u"doc.on.clipboard"_s));
        icons->addSpacing(24);
        icons->addWidget(button(std::make_unique<PlainBounceStyle>(), t.more, u"chevron.up.chevron.down"_s));
        icons->addStretch();

        using Kind = ToolbarPillStyle::Kind;
        QHBoxLayout *pills = row(column, u"ToolbarPillStyle · PressDownToolbarPillStyle"_s);
        pills->addWidget(button(std::make_unique<ToolbarPillStyle>(Kind::secondary), t.share));
        auto *hoveredPill = button(std::make_unique<ToolbarPillStyle>(Kind::secondary), t.filter);
        pills->addWidget(hoveredPill);
        pills->addWidget(button(std::make_unique<ToolbarPillStyle>(Kind::neutral), t.sync));
        pills->addWidget(button(std::make_unique<ToolbarPillStyle>(Kind::primary), t.newNote, u"mic"_s));
        auto *hoveredPrimaryPill = button(std::make_unique<ToolbarPillStyle>(Kind::primary), t.wide);
        pills->addWidget(hoveredPrimaryPill);
        pills->addWidget(
            button(std::make_unique<ToolbarPillStyle>(Kind::primary, false, dynamicColor(0x34A853, 0x5BC777)), t.save));
        pills->addWidget(button(std::make_unique<ToolbarPillStyle>(Kind::secondary, true), {}, u"checkmark"_s));
        pills->addWidget(button(std::make_unique<PressDownToolbarPillStyle>(Kind::secondary, true), u"12"_s));
        auto *disabledPill = button(std::make_unique<ToolbarPillStyle>(Kind::primary), t.disabled);
        disabledPill->setEnabled(false);
        pills->addWidget(disabledPill);
        pills->addStretch();

        QHBoxLayout *switches = row(column, u"ElasticSwitch"_s);
        auto *on = new ElasticSwitch(t.notifications);
        on->setChecked(true);
        switches->addWidget(on);
        switches->addSpacing(16);
        switches->addWidget(new ElasticSwitch(t.captions));
        switches->addSpacing(16);
        auto *disabledOn = new ElasticSwitch;
        disabledOn->setChecked(true);
        disabledOn->setEnabled(false);
        switches->addWidget(disabledOn);
        auto *disabledOff = new ElasticSwitch;
        disabledOff->setEnabled(false);
        switches->addWidget(disabledOff);
        switches->addStretch();

        QHBoxLayout *surfaces =
            row(column, u"cardBackground · themedGlassBackground · GlassCapsule · elevationShadow(2)"_s);
        surfaces->setSpacing(24);
        auto *card = new CardBackground;
        card->setFixedSize(220, 96);
        auto *cardLayout = new QVBoxLayout(card);
        cardLayout->setContentsMargins(16, 14, 16, 14);
        cardLayout->addWidget(text(t.cardTitle, {15, FontWeight::semibold}));
        QLabel *cardBody = text(t.cardBody, {13, FontWeight::regular});
        // The margins take 16 on each side of the card's 220, which leaves 188 for the text; a
        // longer sentence has to wrap.
        cardBody->setWordWrap(true);
        cardLayout->addWidget(cardBody);
        surfaces->addWidget(card);

        auto *glass = new ThemedGlassBackground(22);
        glass->setFixedSize(170, 96);
        (new QVBoxLayout(glass))->addWidget(text(t.glass, {14, FontWeight::medium}, Qt::AlignCenter));
        surfaces->addWidget(glass);

        auto *capsule = new GlassCapsule;
        auto *capsuleLayout = new QHBoxLayout(capsule);
        capsuleLayout->setContentsMargins(14, 6, 14, 6);
        capsuleLayout->addWidget(text(t.capsule, {13, FontWeight::medium}));
        // The alignment keeps the capsule at its size hint. Without it the layout would offer it
        // the full row height, which is at least the card's 96.
        surfaces->addWidget(capsule, 0, Qt::AlignVCenter);

        auto *floating = new ThemedGlassBackground(17);
        floating->setFixedSize(170, 60);
        elevationShadow(floating, 2, 17);
        (new QVBoxLayout(floating))->addWidget(text(t.floating, {14, FontWeight::medium}, Qt::AlignCenter));
        surfaces->addWidget(floating, 0, Qt::AlignTop);
        surfaces->addStretch();
        column->addSpacing(44);

        QHBoxLayout *islands = row(column, u"IslandFrame"_s);
        auto *frame = new IslandFrame;
        frame->setFixedSize(520, 170);
        frame->setPanel(170);
        frame->setFill(new HeroReveal(QUuid()));
        auto *content = new QWidget;
        auto *contentLayout = new QHBoxLayout(content);
        contentLayout->setContentsMargins(18, 14, 18, 14);
        contentLayout->addWidget(text(t.island, {15, FontWeight::semibold}, Qt::AlignTop | Qt::AlignLeft));
        QLabel *panel = text(t.panel, {15, FontWeight::semibold}, Qt::AlignTop | Qt::AlignLeft);
        // 140 plus the right margin of 18 puts the label's left edge 158 from the content's right
        // edge, inside the 170 given to setPanel().
        panel->setFixedWidth(140);
        contentLayout->addWidget(panel);
        frame->setContent(content);
        islands->addWidget(frame);
        islands->addStretch();

        setAutoFillBackground(false);
        // At least 1040 wide, with the height the layout asks for: a hint of 900 by 800 becomes
        // 1040 by 800, and one of 1100 by 800 stays as it is.
        resize(sizeHint().expandedTo(QSize(1040, 0)));
        show();
        // On failure the macro records it and returns, here from the constructor, so the events
        // below are not sent.
        QVERIFY2(QTest::qWaitForWindowExposed(this), "gallery not shown");
        // These come after show() because press() maps the button's centre to the screen, which
        // takes a window that is laid out and in place.
        press(pressedPrimary);
        press(pressedSecondary);
        press(pressedIcon);
        hover(hoveredIcon);
        hover(hoveredPill);
        hover(hoveredPrimaryPill);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), themeWindowBackground().color());
    }
};

} // namespace kit_gallery_test

class KitGalleryTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs after each data row, also after a failed one. Look and theme are shared state, so
    // without this the last row's dark look and Sage theme would carry over into later tests.
    void cleanup()
    {
        kit_test::useLook(u"light"_s);
        ThemeStore::shared().adopt(ColorTheme::theme(ColorTheme::kDefaultId), Date::now());
    }

    // PelkoBlue covers each pairing of look and language; Sage adds one light and one dark row.
    // The row name becomes part of the picture's name, \"light-en\" giving
    // \"kit-gallery-light-en\", so it has to stay unique.
    void rendersEveryStyleInBothLooks_data()
    {
        QTest::addColumn<QString>("look");
        QTest::addColumn<QString>("theme");
        QTest::addColumn<bool>("chinese");
        QTest::newRow("light-en") << u"light"_s << u"PelkoBlue"_s << false;
        QTest::newRow("dark-en") << u"dark"_s << u"PelkoBlue"_s << false;
        QTest::newRow("light-zh") << u"light"_s << u"PelkoBlue"_s << true;
        QTest::newRow("dark-zh") << u"dark"_s << u"PelkoBlue"_s << true;
        QTest::newRow("sage-light-en") << u"light"_s << u"Sage"_s << false;
        QTest::newRow("sage-dark-zh") << u"dark"_s << u"Sage"_s << true;
    }
    void rendersEveryStyleInBothLooks()
    {
        QFETCH(QString, look);
        QFETCH(QString, theme);
        QFETCH(bool, chinese);
        kit_test::useLook(look);
        ThemeStore::shared().adopt(ColorTheme::theme(theme), Date::now());
        // Confirms that the look has taken effect before the gallery reads its colours. Any look
        // other than \"dark\" is expected to be light.
        QCOMPARE(Appearance::currentColorScheme(), look == u"dark" ? ColorScheme::dark : ColorScheme::light);
        kit_gallery_test::Gallery gallery(kit_gallery_test::texts(chinese));
        const QString name = u"kit-gallery-"_s + QString::fromLatin1(QTest::currentDataTag());
        const QString path = test::saveWidgetPng(&gallery, name);
        // Reads the file back: a missing or unreadable file loads as a null image of size 0 by 0,
        // which cannot match the gallery.
        QVERIFY(QImage(path).size() == gallery.size());
    }
};

PELKO_TEST(KitGalleryTest)

} // namespace pelko

#include "tst_kit_gallery.moc"
