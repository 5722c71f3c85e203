// The rotating promotion line over a real promotions store and the manual clock: the order of slots, restarts when
// the active list or the pause changes, links and accents, and pictures of the line and of the change between slots.
#include "core/clock.h"
#include "core/settings.h"
#include "notices/app_promo.h"
#include "support/opened_urls.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/theme_colors.h"
#include "ui/notices/app_promo_rotator.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <QVariantAnimation>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tst_app_promo_rotator_detail {

// The extra fields go in last, and inserting a key that exists replaces its value, so an extra
// "id" or "title" would win over the argument.
QJsonObject promo(const QString &id, const QString &title, const QJsonObject &extra = {})
{
    QJsonObject item{{u"id"_s, id}, {u"title"_s, title}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        item.insert(it.key(), it.value());
    return item;
}

// The id a gives the title "Promotion a" and, in the rotator, the slot promo-a. No rotate_seconds
// is set, so tests built on this reply see a period of 6 s.
QJsonObject reply(const QStringList &ids)
{
    QJsonArray items;
    for (const QString &id : ids)
        items.append(promo(id, u"Promotion "_s + id));
    return QJsonObject{{u"items"_s, items}};
}

} // namespace tst_app_promo_rotator_detail

// Each test applies its promotions to m_store, builds the rotator over them and then moves time by
// hand with step(). The rotator is not made in init(), because the tests differ in whether the
// store is filled before it.
class AppPromoRotatorTest : public QObject
{
    Q_OBJECT
    std::shared_ptr<ManualClock> m_clock;
    std::unique_ptr<AppPromoStore> m_store;
    std::unique_ptr<AppPromoRotator> m_rotator;

    void makeRotator()
    {
        // The rotator gets bare pointers to the store and the clock, so both have to outlive it;
        // cleanup() resets it first for that reason.
        m_rotator = std::make_unique<AppPromoRotator>(12.5, FontWeight::medium, m_store.get(), m_clock.get());
        m_rotator->setBase(new QLabel(u"2 deadlines this week"_s));
        m_rotator->resize(360, 20);
        // A hidden rotator does not wait, as the end of restartsOnChanges checks, so without this
        // the clock would move nothing.
        m_rotator->show();
    }
    // The default is one full period, so a plain step() crosses exactly one slot.
    void step(std::chrono::milliseconds by = 6s) { m_clock->advance(by); }

private Q_SLOTS:
    void init()
    {
        Settings::setStandard(std::make_shared<Settings>());
        m_clock = std::make_shared<ManualClock>(Date::fromUnixSeconds(1'750'000'000));
        // The clock handed over by pointer and the shared one are the same object, so one advance
        // moves both kinds of reader.
        Clock::setShared(m_clock);
        AppPromoStore::Environment environment;
        environment.skipRequested = true;
        environment.clock = m_clock.get();
        m_store = std::make_unique<AppPromoStore>(environment);
    }
    void cleanup()
    {
        m_rotator.reset();
        m_store.reset();
        Clock::setShared(nullptr);
        Settings::setStandard(nullptr);
    }

    void nothingActiveKeepsTheBase()
    {
        // With the base as the single slot there is nothing to change to, so no wait is started
        // and ten periods of 6 s leave the index at 0.
        makeRotator();
        QCOMPARE(m_rotator->slotID(), u"base"_s);
        QVERIFY(!m_rotator->isWaiting());
        step(60s);
        QCOMPARE(m_rotator->index(), 0);
    }

    void rotatesThroughTheActiveOnes()
    {
        m_store->apply(tst_app_promo_rotator_detail::reply({u"a"_s, u"b"_s}));
        makeRotator();
        QStringList seen{m_rotator->slotID()};
        // Two promotions and the base make three slots, so four changes pass the end once and show
        // the wrap back to the base.
        for (int i = 0; i < 4; ++i) {
            // Stopping 1 ms short of the period catches a change that comes too early; the next
            // millisecond completes the 6 s.
            step(5999ms);
            QCOMPARE(m_rotator->slotID(), seen.last());
            step(1ms);
            seen << m_rotator->slotID();
        }
        QCOMPARE(seen, (QStringList{u"base"_s, u"promo-a"_s, u"promo-b"_s, u"base"_s, u"promo-a"_s}));
        // The period is read before every wait.
        m_store->apply(QJsonObject{{u"items"_s, tst_app_promo_rotator_detail::reply({u"a"_s, u"b"_s})[u"items"_s]},
                                   {u"rotate_seconds"_s, 10}});
        // The ids are the same as before, so the rotation is not restarted. The wait already
        // running keeps its 6 s and ends on promo-b; the new 10 s apply from the next wait,
        // checked as 9999 ms and 1 ms.
        step(6s);
        QCOMPARE(m_rotator->slotID(), u"promo-b"_s);
        step(9999ms);
        QCOMPARE(m_rotator->slotID(), u"promo-b"_s);
        step(1ms);
        QCOMPARE(m_rotator->slotID(), u"base"_s);
    }

    void restartsOnChanges()
    {
        m_store->apply(tst_app_promo_rotator_detail::reply({u"a"_s, u"b"_s, u"c"_s}));
        makeRotator();
        // Three periods in one advance: base to a, a to b, b to c, which is index 3.
        step(18s);
        QCOMPARE(m_rotator->index(), 3);
        // One promotion leaves two slots, so index 3 would point past the end; the rotator goes
        // back to the base.
        m_store->apply(tst_app_promo_rotator_detail::reply({u"a"_s}));
        QCOMPARE(m_rotator->slotID(), u"base"_s);

        step(6s);
        QCOMPARE(m_rotator->slotID(), u"promo-a"_s);
        // Pausing keeps the slot and drops the wait. Resuming starts a full 6 s again on the same
        // slot, whatever had passed before the pause.
        m_rotator->setPaused(true);
        step(30s);
        QCOMPARE(m_rotator->slotID(), u"promo-a"_s);
        QVERIFY(!m_rotator->isWaiting());
        m_rotator->setPaused(false);
        step(5999ms);
        QCOMPARE(m_rotator->slotID(), u"promo-a"_s);
        step(1ms);
        QCOMPARE(m_rotator->slotID(), u"base"_s);

        // Hidden, nothing waits; shown again, it goes on.
        m_rotator->hide();
        QVERIFY(!m_rotator->isWaiting());
        m_rotator->show();
        QVERIFY(m_rotator->isWaiting());
    }

    // Valid means exactly six hex digits in either case, with at most one hash before them and
    // spaces around them ignored.
    void accents_data()
    {
        QTest::addColumn<QString>("accent");
        QTest::addColumn<bool>("valid");
        QTest::newRow("hash") << u"#1FB5D8"_s << true;
        QTest::newRow("lower") << u"1fb5d8"_s << true;
        QTest::newRow("spaces") << u" #1FB5D8 "_s << true;
        QTest::newRow("five") << u"#1FB5D"_s << false;
        QTest::newRow("seven") << u"#1FB5D8A"_s << false;
        QTest::newRow("not hex") << u"GG0000"_s << false;
        QTest::newRow("two hashes") << u"##1FB5D8"_s << false;
    }
    void accents()
    {
        QFETCH(QString, accent);
        QFETCH(bool, valid);
        const std::optional<QColor> colour = promoAccentColor(accent);
        QCOMPARE(colour.has_value(), valid);
        if (valid)
            QCOMPARE(*colour, QColor(0x1F, 0xB5, 0xD8));
        // The fields are filled by position: the accent is the fifth, and the link, used in
        // links(), the fourth.
        AppPromo promo{u"x"_s, u"t"_s, {}, {}, accent, {}, {}};
        // An accent that cannot be read falls back to the brand colour of the theme instead of
        // leaving the line without one.
        QCOMPARE(AppPromoLine(promo, 12.5, FontWeight::medium).accent(),
                 valid ? QColor(0x1F, 0xB5, 0xD8) : themeBrandColor().color());
    }

    void links()
    {
        OpenedURLs opened;
        // An http address gives no link, so the click below must open nothing. The title holds
        // markup characters.
        AppPromo plain{u"x"_s, u"<b>x</b>"_s, {}, u"http://x.example"_s, {}, {}, {}};
        AppPromoLine http(plain, 12.5, FontWeight::medium);
        QVERIFY(!http.link());
        // The click lands in the middle of the widget, so the line first takes its natural size.
        http.resize(http.sizeHint());
        http.show();
        QTest::mouseClick(&http, Qt::LeftButton);
        QVERIFY(opened.urls.isEmpty());

        AppPromo linked = plain;
        // The spaces around the address are dropped: the opened URL is compared without them.
        linked.url = u" https://x.example/a "_s;
        AppPromoLine https(linked, 12.5, FontWeight::medium);
        // The chevron adds to the width.
        QVERIFY(https.sizeHint().width() > http.sizeHint().width());
        https.resize(https.sizeHint());
        https.show();
        QTest::mouseClick(&https, Qt::LeftButton);
        QCOMPARE(opened.urls, QList<QUrl>{QUrl(u"https://x.example/a"_s)});
        QCOMPARE(https.accessibleDescription(), u"Opens the link"_s);
    }

    void looks_data() { kit_test::addLookAndLanguageRows(); }
    void looks()
    {
        const kit_test::RowLook look;
        using tst_app_promo_rotator_detail::promo;
        QWidget page;
        page.setAutoFillBackground(true);
        auto *column = new QVBoxLayout(&page);
        // A bare title, a title with subtitle and link, markup with Chinese text and an own
        // accent, and a 92-character title that has to share a page 340 wide with its subtitle.
        const QList<QJsonObject> items{
            promo(u"1"_s, u"Flashcards are here"_s),
            promo(u"2"_s, u"Flashcards are here"_s,
                  {{u"subtitle"_s, u"Turn any lecture into a review set"_s}, {u"url"_s, u"https://x.example"_s}}),
            promo(u"3"_s, u"<b>x</b> 限时活动"_s, {{u"accent"_s, u"#E5484D"_s}, {u"url"_s, u"pelko://review"_s}}),
            promo(u"4"_s, QString(u"A very long promotion title that will not fit "_s).repeated(2),
                  {{u"subtitle"_s, u"and a subtitle"_s}, {u"url"_s, u"https://x.example"_s}})};
        // parse() is dereferenced unchecked, so an item added here must be one it accepts.
        for (const QJsonObject &item : items)
            column->addWidget(new AppPromoLine(*AppPromo::parse(item), 12.5, FontWeight::medium));
        page.resize(340, 120);
        page.show();
        test::saveWidgetPng(&page, u"app_promo_lines-"_s + look.suffix());
    }

    // Frames of the change from the base to a promotion, with and without reduce motion.
    void transitionFrames_data()
    {
        QTest::addColumn<bool>("reduceMotion");
        QTest::newRow("motion") << false;
        QTest::newRow("reduce-motion") << true;
    }
    void transitionFrames()
    {
        QFETCH(bool, reduceMotion);
        m_store->apply(tst_app_promo_rotator_detail::reply({u"a"_s}));
        makeRotator();
        m_rotator->setReduceMotion(reduceMotion);
        // The wait on the base ends here and the change to promo-a begins.
        step(6s);
        auto *motion = m_rotator->findChild<QVariantAnimation *>();
        QVERIFY(motion && motion->state() == QAbstractAnimation::Running);
        QVERIFY(m_rotator->transitionProgress() < 1);
        // 350 ms is the duration under reduce motion, and the ordinary change must have a
        // different one.
        QCOMPARE(motion->duration() == 350, reduceMotion);
        // The animation runs on Qt's own timer, not on the manual clock. Paused, it stays at the
        // time set below while the picture is taken; 0.4 of 350 ms, for example, is 140 ms.
        motion->pause();
        for (const double fraction : {0.15, 0.4, 0.7}) {
            motion->setCurrentTime(int(motion->duration() * fraction));
            test::saveWidgetPng(m_rotator.get(), u"app_promo_transition-%1-%2"_s.arg(reduceMotion ? u"reduce"_s : u"motion"_s)
                                                     .arg(int(fraction * 100)));
        }
        // The rest runs in real time, so the end is polled for rather than stepped to.
        motion->resume();
        QTRY_COMPARE(m_rotator->transitionProgress(), 1.0);
        QVERIFY(m_rotator->content()->isVisible());
    }
};

PELKO_TEST(AppPromoRotatorTest)
#include "tst_app_promo_rotator.moc"
