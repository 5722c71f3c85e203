// The events page's cards: a drop shadow and the theme's glow, both gone under the default theme, and the fill
// painted over them.
#include "support/test_registry.h"
#include "ui/events/events_card_background.h"
#include "ui/kit/theme_store.h"

#include <QImage>
#include <QPainter>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace pelko;

// Checks eventsCardShadows() and eventsCardBackground() under two themes adopted into the shared
// ThemeStore. The first test reads the shadow list as data, with Sage and then with the default
// theme; the second paints one card into a transparent image and samples pixels inside, above and
// below it. The store outlives a test, so cleanup() puts the default theme back after each one,
// even after a failure.
class EventsCardBackgroundTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { ThemeStore::shared().adopt(ColorTheme::theme(ColorTheme::kDefaultId), Date::now()); }

    void shadowsFollowTheTheme()
    {
        ThemeStore::shared().adopt(ColorTheme::theme(u"Sage"), Date::now());
        QList<Shadow> shadows = eventsCardShadows();
        QCOMPARE(shadows.size(), 2);
        QCOMPARE(qRound(shadows[0].color.light().alphaF() * 100), 7);
        QCOMPARE(shadows[0].color.light().rgb(), QColor(Qt::black).rgb());
        QCOMPARE(shadows[0].radius, 12.0);
        QCOMPARE(shadows[0].offset, QPointF(0, 4));
        QCOMPARE(shadows[1].color, ThemeStore::shared().cardGlowColor());
        QCOMPARE(shadows[1].radius, 7.0);
        QCOMPARE(shadows[1].offset, QPointF());

        ThemeStore::shared().adopt(ColorTheme::theme(ColorTheme::kDefaultId), Date::now());
        shadows = eventsCardShadows();
        QCOMPARE(shadows.size(), 2);
        // The list keeps its two entries, drawn with no colour, blur or offset, so its length does
        // not depend on the theme.
        for (const Shadow &shadow : shadows) {
            QCOMPARE(shadow.color.light().alpha(), 0);
            QCOMPARE(shadow.color.dark().alpha(), 0);
            QCOMPARE(shadow.radius, 0.0);
            QCOMPARE(shadow.offset, QPointF());
        }
    }

    void fillCoversTheShadowAndTheShadowFallsBelow()
    {
        ThemeStore::shared().adopt(ColorTheme::theme(u"Sage"), Date::now());
        QImage image(200, 120, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        eventsCardBackground(painter, QRectF(20, 20, 160, 60), 14, QColor(0xF4, 0xF5, 0xF7), ColorScheme::light);
        painter.end();
        QCOMPARE(image.pixelColor(100, 50).rgba(), QColor(0xF4, 0xF5, 0xF7).rgba());
        // The card spans y 20 to 80, so both samples lie 8 outside it: 88 below, 12 above. The
        // drop shadow's offset of 4 downwards makes the lower one denser.
        QVERIFY(image.pixelColor(100, 88).alpha() > image.pixelColor(100, 12).alpha());
    }
};

PELKO_TEST(EventsCardBackgroundTest)
#include "tst_events_card_background.moc"
