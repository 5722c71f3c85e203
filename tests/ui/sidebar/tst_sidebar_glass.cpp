// The sidebar's card and circle surfaces: the card's shadow colour from the theme's backdrop, and repainting
// when the theme changes.
#include "core/settings.h"
#include "model/color_theme.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/theme_store.h"
#include "ui/sidebar/support/sidebar_glass.h"

#include <QHBoxLayout>
#include <QLabel>

namespace pelko {

// Counts the paints of the widget it watches.
class GlassPaintCounter : public QObject
{
public:
    // The widget is also the parent, so the counter lives exactly as long as the widget it watches
    // and no test has to delete it.
    explicit GlassPaintCounter(QWidget *widget) : QObject(widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    // Returning false passes the paint on to the widget; true would swallow it and leave the
    // widget undrawn.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

class SidebarGlassTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { Settings::setStandard(std::make_shared<Settings>()); }
    // The theme store is shared by the whole process, so a theme chosen in one test would
    // otherwise still be set in the next one, also when a check has failed half-way.
    void cleanup() { ThemeStore::shared().resetToDefault(); }

    void cardShadowFromTheBackdrop()
    {
        ThemeStore::shared().resetToDefault();
        const ColorValue backdrop = ColorTheme::theme(std::nullopt).backdropColors().light;
        // The red channel by hand: 9 % toward 0x1A, then 75 % toward black, each rounded half away from zero.
        const int red = int(backdrop >> 16 & 0xFF);
        // The first step must be rounded before the second: a red of 241 gives 221.65, so 222,
        // then 55.5, so 56. Carrying 221.65 on unrounded would give 55.41 and end at 55.
        const int slate = int(std::round(red + (0x1A - red) * 0.09));
        const int expected = int(std::round(slate * 0.25));
        QCOMPARE(int(blendChannel(16, blendChannel(16, backdrop, 0x1A2538, 0.09), 0x000000, 0.75) >> 16), expected);

        const Shadow shadow = SidebarCardGlass::cardShadow();
        QCOMPARE(shadow.color.light().red(), expected);
        // The tolerance is narrower than one eight-bit step: 0.08 stored as 20/255 is about 0.0784
        // and would fail.
        QVERIFY(qAbs(shadow.color.light().alphaF() - 0.08) < 0.001);
        // QColor::rgb() reports an opaque colour whatever the alpha is, so this compares the black
        // alone and the alpha gets its own check.
        QCOMPARE(shadow.color.dark().rgb(), QColor(Qt::black).rgb());
        QVERIFY(qAbs(shadow.color.dark().alphaF() - 0.08) < 0.001);
        QCOMPARE(shadow.radius, 1.5);
        QCOMPARE(shadow.offset, QPointF(0, 1));
    }

    void themeChangeRepaintsBoth()
    {
        QWidget window;
        auto *card = new SidebarCardGlass(&window);
        card->setGeometry(10, 10, 200, 60);
        auto *circle = new GlassCircle(&window);
        circle->setGeometry(220, 10, 32, 32);
        window.resize(270, 80);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *cardPaints = new GlassPaintCounter(card);
        auto *circlePaints = new GlassPaintCounter(circle);
        const QImage before = card->grab().toImage();
        ThemeStore::shared().choose(ColorTheme::theme(u"ObsidianGold"), false);
        QTRY_VERIFY(cardPaints->paints > 0 && circlePaints->paints > 0);
        // A grab draws the card anew, so a difference from the picture taken before the choice
        // means the card now draws with the new theme's colours.
        QVERIFY(card->grab().toImage() != before);
    }

    void pictures_data()
    {
        QTest::addColumn<QString>("look");
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("theme");
        // Two themes by two looks make four rows, named like "ObsidianGold-dark".
        for (const QString &theme : {u"PelkoBlue"_qs, u"ObsidianGold"_qs})
            for (const QString &look : {u"light"_qs, u"dark"_qs})
                QTest::addRow("%s-%s", qPrintable(theme), qPrintable(look)) << look << false << theme;
    }
    void pictures()
    {
        QFETCH(QString, theme);
        kit_test::RowLook look;
        ThemeStore::shared().choose(ColorTheme::theme(theme), false);
        QWidget panel;
        panel.setAutoFillBackground(true);
        auto *layout = new QHBoxLayout(&panel);
        auto *card = new SidebarCardGlass;
        auto *cardLayout = new QHBoxLayout(card);
        cardLayout->addWidget(new QLabel(u"Live captions"_qs));
        card->setFixedSize(200, 56);
        auto *circle = new GlassCircle;
        circle->setFixedSize(32, 32);
        // The layout already belongs to the panel, so adding the parentless card and circle makes
        // the panel their owner.
        layout->addWidget(card);
        layout->addWidget(circle);
        panel.resize(280, 80);
        panel.show();
        QCoreApplication::processEvents();
        // Nothing is compared here; the picture is for looking at. The theme is part of the name
        // so that the same look in two themes gives two files.
        test::saveWidgetPng(&panel, u"sidebar-glass-"_qs + theme + u'-' + look.suffix());
    }
};

PELKO_TEST(SidebarGlassTest)

} // namespace pelko

#include "tst_sidebar_glass.moc"
