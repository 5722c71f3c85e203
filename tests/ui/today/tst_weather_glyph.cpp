// The weather symbol's colours and drawings, the glyph beside the greeting with its detail card, and pictures of
// the Today page's header with the weather, over a store fed by a scripted position and a scripted forecast.
#include "core/clock.h"
#include "platform/location_provider.h"
#include "platform/reduce_motion.h"
#include "support/animation_stepper.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/theme_colors.h"
#include "ui/today/today_view.h"
#include "ui/today/weather_glyph.h"
#include "ui/today/weather_store.h"

#include <QCoroTask>
#include <QLabel>
#include <QScopeGuard>
#include <QSvgRenderer>
#include <QTest>
#include <memory>
#include <unicode/locid.h>

using namespace Qt::StringLiterals;

namespace pelko {
namespace weather_glyph_test {

// A location source that answers at once with one fixed position. Its permission can be changed by
// a test, which then has to emit authorizationChanged() itself, as nothing here does so.
class AllowedLocation : public LocationProvider
{
public:
    Authorization authorization() const override { return allowed; }
    Authorization allowed = Authorization::authorized;
    void requestWhenInUse() override {}
    // The signal goes out inside the call, so a directly connected store gets its position before
    // requestPosition() returns.
    void requestPosition() override { Q_EMIT positionUpdated(59.91, 10.75); }
};

// The weather is taken by value, so the coroutine keeps its own copy in its frame and does not
// depend on the caller's variable. It awaits nothing, so the result is there as soon as the task
// has run.
QCoro::Task<std::optional<CurrentWeather>> forecast(std::optional<CurrentWeather> weather)
{
    co_return weather;
}

// A store that shows `weather` once refreshed.
struct Fixture {
    // Time moves only when a test advances this clock, so whether a refresh is due does not depend
    // on how fast the test runs.
    ManualClock clock{Date::fromReferenceSeconds(800'000'000)};
    AllowedLocation location;
    std::optional<CurrentWeather> weather;
    QUrl legal = QUrl(u"https://api.met.no/doc/License"_s);
    // Declared last and so destroyed first, while the clock and the location it points to, and the
    // members its callbacks read, still exist.
    std::unique_ptr<WeatherStore> store;

    explicit Fixture(std::optional<CurrentWeather> shown) : weather(std::move(shown))
    {
        WeatherStore::Environment env;
        env.location = &location;
        env.clock = &clock;
        // Both callbacks capture the fixture and read its members when they are called. A test can
        // therefore change the weather or the legal link after construction, and the next fetch or
        // card uses the new value. The fixture must stay where it was built.
        env.fetch = [this](double, double) { return forecast(weather); };
        env.attribution = [this] { return WeatherAttribution{std::nullopt, std::nullopt, legal}; };
        store = std::make_unique<WeatherStore>(std::move(env));
    }
    // Asks for a refresh and then runs the event loop once, so that queued results reach the
    // widgets. If the store does not consider a refresh due, the call changes nothing; tests
    // advance the clock first.
    void refresh()
    {
        store->refreshIfNeeded();
        QCoreApplication::processEvents();
    }
};

CurrentWeather cloudy()
{
    // The fraction in 21.4 matters: it makes the card's rounding visible in both units.
    return CurrentWeather{u"cloud.sun.fill"_s, u"Partly cloudy"_s, false, 21.4, u"celsius"_s};
}

} // namespace weather_glyph_test

class WeatherGlyphTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void paletteBySymbolAndLook_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("twoColours");
        QTest::addColumn<QColor>("accent");
        QTest::newRow("cloud and sun: amber") << u"cloud.sun.fill"_s << false << true << QColor::fromRgbF(1.0f, 0.72f, 0.1f);
        QTest::newRow("cloud and rain: blue") << u"cloud.rain.fill"_s << false << true << QColor::fromRgbF(0.35f, 0.72f, 1.0f);
        QTest::newRow("cloud and snow: ice") << u"cloud.snow.fill"_s << false << true << QColor::fromRgbF(0.6f, 0.82f, 1.0f);
        // The same symbol as in the first row, so the dark scheme alone is what takes the palette
        // away.
        QTest::newRow("dark: own colours") << u"cloud.sun.fill"_s << true << false << QColor();
        QTest::newRow("no cloud: own colours") << u"sun.max.fill"_s << false << false << QColor();
    }
    void paletteBySymbolAndLook()
    {
        QFETCH(QString, name);
        QFETCH(bool, dark);
        QFETCH(bool, twoColours);
        QFETCH(QColor, accent);
        const std::optional<WeatherPalette> palette =
            weatherPalette(name, dark ? ColorScheme::dark : ColorScheme::light);
        QCOMPARE(palette.has_value(), twoColours);
        // Rows without a palette end here. Their accent column holds an invalid colour that must
        // not be compared.
        if (!palette)
            return;
        QCOMPARE(palette->accent, accent);
        QColor brand = themeBrandColor().light();
        // The base is the light brand colour at 45 percent of its own opacity. rgb() leaves the
        // alpha out, so colour and opacity are checked apart.
        QCOMPARE(palette->base.rgb(), brand.rgb());
        // A small tolerance is needed because QColor stores the alpha as an integer, so the
        // product does not come back exactly.
        QVERIFY(qAbs(palette->base.alphaF() - 0.45 * brand.alphaF()) < 0.01);
        // The recoloured drawing carries the two colours and none of its own.
        const QString svg = QString::fromUtf8(weatherSymbolSvg(name, palette));
        // name() gives the #rrggbb form without alpha, so these checks cover the colours written
        // into the drawing but not their opacity.
        QVERIFY(svg.contains(accent.name()));
        QVERIFY(svg.contains(brand.name()));
        QVERIFY(!svg.contains(u"#e3e7ee"_s));
    }

    // Every symbol the forecast maps to has a drawing; names outside the table have none.
    void drawings()
    {
        const QStringList names = {u"sun.max.fill"_s, u"sun.min.fill"_s, u"moon.fill"_s, u"moon.stars.fill"_s,
                                   u"cloud.fill"_s, u"cloud.sun.fill"_s, u"cloud.moon.fill"_s, u"cloud.rain.fill"_s,
                                   u"cloud.heavyrain.fill"_s, u"cloud.drizzle.fill"_s, u"cloud.snow.fill"_s,
                                   u"cloud.sleet.fill"_s, u"cloud.bolt.fill"_s, u"cloud.bolt.rain.fill"_s,
                                   u"cloud.fog.fill"_s, u"cloud.sun.rain.fill"_s, u"cloud.moon.rain.fill"_s};
        for (const QString &name : names) {
            for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
                // Drawn with the palette that belongs to the scheme, so both the recoloured and
                // the original form have to parse as SVG. The 17 names in two schemes make 34
                // drawings, and a failure prints the name.
                QSvgRenderer renderer(weatherSymbolSvg(name, weatherPalette(name, scheme)));
                QVERIFY2(renderer.isValid(), qPrintable(name));
            }
        }
        QVERIFY(weatherSymbolSvg(u"tornado"_s, std::nullopt).isEmpty());
        // A name shaped like a relative path gets the same empty result as an unknown word.
        QVERIFY(weatherSymbolSvg(u"../icons/icloud"_s, std::nullopt).isEmpty());
    }

    // Without a symbol nothing shows; with one the button shows, named by the condition, and opens the card with
    // the temperature in the system locale's unit and the data source link; an http link is not shown.
    void glyphAndCard_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("legal");
        QTest::addColumn<QString>("temperature");
        QTest::addColumn<bool>("sourceShown");
        QTest::newRow("de_DE") << u"de_DE"_s << u"https://api.met.no/doc/License"_s << u"21°C"_s << true;
        // 21.4 °C is 21.4 × 9 / 5 + 32 = 70.52 °F, shown as 71°F, while the German row rounds the
        // same reading to 21°C. This row also carries the http link, so its source entry must be
        // missing.
        QTest::newRow("en_US, plain http") << u"en_US"_s << u"http://api.met.no/doc/License"_s << u"71°F"_s
                                           << false;
    }
    void glyphAndCard()
    {
        QFETCH(QString, locale);
        QFETCH(QString, legal);
        QFETCH(QString, temperature);
        QFETCH(bool, sourceShown);
        // ICU's default locale belongs to the whole process, so the old one is kept to be put back
        // at the end of the test.
        const icu::Locale before = icu::Locale::getDefault();
        // ICU calls do nothing when they are handed a status that already holds an error, so it
        // has to start out as U_ZERO_ERROR.
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale(locale.toLatin1().constData()), status);
        weather_glyph_test::Fixture f(weather_glyph_test::cloudy());
        // Replaced before the glyph exists, so the card is built with this row's link.
        f.legal = QUrl(legal);
        WeatherGlyph glyph(24, f.store.get());
        QVERIFY(glyph.button()->isHidden());
        // With no symbol loaded yet, a request to open the card is refused and the flag stays
        // false.
        glyph.setShowDetail(true);
        QVERIFY(!glyph.showDetail());
        // Shown, the glyph offers the store its refresh.
        glyph.show();
        // The fixture's own refresh() is not called here: showing the glyph has to be enough to
        // fetch the weather, and the event loop delivers it.
        QCoreApplication::processEvents();
        QVERIFY(!glyph.button()->isHidden());
        QCOMPARE(glyph.button()->accessibleName(), u"Partly cloudy"_s);
        glyph.button()->click();
        QVERIFY(glyph.showDetail());
        QWidget *card = glyph.detailCard();
        QCOMPARE(card->findChild<QLabel *>(u"WeatherTemperature"_s)->text(), temperature);
        QCOMPARE(card->findChild<QLabel *>(u"WeatherCondition"_s)->text(), u"Partly cloudy"_s);
        // findChild() gives null when there is no such child, so the source entry has to be absent
        // from the card, not merely hidden.
        QCOMPARE(card->findChild<QWidget *>(u"WeatherDataSources"_s) != nullptr, sourceShown);
        // A second press opens no second card.
        glyph.button()->click();
        QCOMPARE(glyph.findChildren<QWidget *>(u"WeatherDetailCard"_s).size(), 1);
        glyph.setShowDetail(false);
        // The card may outlive the call that closes it, so this polls while events run instead of
        // checking once.
        QTRY_VERIFY(glyph.findChildren<QWidget *>(u"WeatherDetailCard"_s).isEmpty());
        icu::Locale::setDefault(before, status);
    }

    void symbolComesChangesAndGoes_data()
    {
        QTest::addColumn<bool>("reduceMotion");
        QTest::newRow("motion") << false;
        QTest::newRow("reduce motion") << true;
    }

    // On screen the symbol comes in with a fade and a scale from 0.6, a new symbol grows in over the old one as it
    // shrinks away, and a symbol that goes fades out before the button hides; with reduce motion each change shows
    // its end at once.
    void symbolComesChangesAndGoes()
    {
        QFETCH(bool, reduceMotion);
        // The setting is shared by the process. It is set before the glyph is built, and the scope
        // guard switches it off again even when a failed check leaves the function early.
        ReduceMotion::shared().setOn(reduceMotion);
        const auto restore = qScopeGuard([] { ReduceMotion::shared().setOn(false); });
        weather_glyph_test::Fixture f(weather_glyph_test::cloudy());
        WeatherGlyph glyph(24, f.store.get());
        glyph.show();
        QVERIFY(QTest::qWaitForWindowExposed(&glyph));
        // The same symbol widget is used to the end of the test: changes of weather alter its
        // state and do not replace it.
        WeatherSymbol *symbol = glyph.symbol();
        QVERIFY(!glyph.button()->isHidden());
        if (!reduceMotion) {
            // The short step has to stop inside the fade, strictly between 0 and 1, and the long
            // one runs past its end. The reduce-motion row skips both and must already stand at 1.
            test::stepAnimations(&glyph, 40);
            QVERIFY2(symbol->presence() > 0 && symbol->presence() < 1, qPrintable(QString::number(symbol->presence())));
            test::stepAnimations(&glyph, 3000);
        }
        QCOMPARE(symbol->presence(), 1.0);

        f.weather = CurrentWeather{u"cloud.rain.fill"_s, u"Rain"_s, false, 12, u"celsius"_s};
        // One second past the refresh interval for a shown glyph, converted to milliseconds, so
        // the next refresh is due and fetches the rain set above.
        f.clock.advance(Milliseconds(qint64(WeatherStore::kShownRefreshSeconds + 1) * 1000));
        f.refresh();
        QCOMPARE(symbol->symbolName(), u"cloud.rain.fill"_s);
        if (!reduceMotion) {
            // While the change runs, the symbol holds both names: the new one is current at once,
            // and the old one stays as the replaced name until the animation ends and clears it.
            QCOMPARE(symbol->replacedName(), u"cloud.sun.fill"_s);
            test::stepAnimations(&glyph, 40);
            QVERIFY2(symbol->replaceProgress() > 0 && symbol->replaceProgress() < 1,
                     qPrintable(QString::number(symbol->replaceProgress())));
            // Saved between the two steps, while both symbols are partly drawn. Only the motion
            // row gets this far.
            test::saveWidgetPng(&glyph, u"today-weather-mid-replace"_s);
            test::stepAnimations(&glyph, 3000);
        }
        QVERIFY(symbol->replacedName().isEmpty());
        QCOMPARE(symbol->replaceProgress(), 1.0);

        // Permission is taken away and the signal sent by hand. No clock step or refresh follows,
        // so the signal alone has to make the symbol go.
        f.location.allowed = LocationProvider::Authorization::denied;
        Q_EMIT f.location.authorizationChanged();
        if (!reduceMotion) {
            test::stepAnimations(&glyph, 40);
            QVERIFY(!glyph.button()->isHidden());
            // During the fade the button is still visible but lets mouse events through, so a
            // click cannot open the card for weather that is going away.
            QVERIFY(glyph.button()->testAttribute(Qt::WA_TransparentForMouseEvents));
            QVERIFY(symbol->presence() > 0 && symbol->presence() < 1);
            test::stepAnimations(&glyph, 3000);
            QCOMPARE(symbol->presence(), 0.0);
        }
        // Holds for both rows: after the fade with motion, and straight after the signal with
        // reduce motion.
        QVERIFY(glyph.button()->isHidden());
    }

    void pictures_data() { kit_test::addLookAndLanguageRows(); }
    void pictures()
    {
        const kit_test::RowLook look;
        const icu::Locale before = icu::Locale::getDefault();
        UErrorCode status = U_ZERO_ERROR;
        // A fixed locale keeps the temperature in the pictures from following the machine's
        // settings.
        icu::Locale::setDefault(icu::Locale("en_GB"), status);
        weather_glyph_test::Fixture f(weather_glyph_test::cloudy());
        TodayView::Sources sources;
        // The page gets the weather and an empty timetable and no library, account or events, so
        // it has to show its header without them. It is declared after the fixture and so is
        // destroyed before the store it points to.
        sources.weather = f.store.get();
        sources.timetableLines = [] { return QStringList(); };
        TodayView page(std::move(sources));
        page.resize(1040, 640);
        page.show();
        QCoreApplication::processEvents();
        QVERIFY(!page.weatherGlyph()->button()->isHidden());
        test::saveWidgetPng(&page, u"today-weather-page-"_s + look.suffix());
        // The card is opened first, because the picture below is taken from the card widget
        // itself.
        page.weatherGlyph()->setShowDetail(true);
        QCoreApplication::processEvents();
        test::saveWidgetPng(page.weatherGlyph()->detailCard(), u"today-weather-card-"_s + look.suffix());
        page.weatherGlyph()->setShowDetail(false);
        // Every drawing, in a row.
        QWidget strip;
        // The strip paints the theme's surface colour behind the symbols, so they are seen against
        // the background of the row's look.
        strip.setAutoFillBackground(true);
        QPalette palette = strip.palette();
        palette.setColor(QPalette::Window, themeSurfaceColor().color());
        strip.setPalette(palette);
        const QStringList names = {u"sun.max.fill"_s, u"sun.min.fill"_s, u"moon.fill"_s, u"moon.stars.fill"_s,
                                   u"cloud.fill"_s, u"cloud.sun.fill"_s, u"cloud.moon.fill"_s, u"cloud.rain.fill"_s,
                                   u"cloud.heavyrain.fill"_s, u"cloud.drizzle.fill"_s, u"cloud.snow.fill"_s,
                                   u"cloud.sleet.fill"_s, u"cloud.bolt.fill"_s, u"cloud.bolt.rain.fill"_s,
                                   u"cloud.fog.fill"_s, u"cloud.sun.rain.fill"_s, u"cloud.moon.rain.fill"_s};
        // Each symbol is 48 wide with a gap of 8 after it. Starting at 8, the 17 symbols end with
        // x at 8 + 17 × 56 = 960, which becomes the strip's width; the height of 64 is 48 with 8
        // above and below.
        int x = 8;
        for (const QString &name : names) {
            // The strip is the parent and deletes the symbols when it goes out of scope.
            auto *symbol = new WeatherSymbol(name, 48, &strip);
            symbol->move(x, 8);
            x += 56;
        }
        strip.resize(x, 64);
        test::saveWidgetPng(&strip, u"today-weather-symbols-"_s + look.suffix());
        icu::Locale::setDefault(before, status);
    }
};

PELKO_TEST(WeatherGlyphTest)

} // namespace pelko

#include "tst_weather_glyph.moc"
