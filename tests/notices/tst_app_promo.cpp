// The promotions store against the fake server: reading the items and the period, the cache across launches, the
// throttle on the manual clock and the active window; and the two readers the popup notices share.
#include "account/account_fixture.h"
#include "notices/app_promo.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tst_app_promo_detail {

// Takes the id as a raw JSON value so that a caller can pass text, a number or an empty string.
// The default title is not blank, since a blank one would make the item unreadable.
QJsonObject item(const QJsonValue &id, const QString &title = u"Try cards"_s)
{
    return QJsonObject{{u"id"_s, id}, {u"title"_s, title}};
}

// The ids run from p0 to p(count - 1), so an id tells the position an item had in the reply:
// items(12) ends with p11.
QJsonArray items(int count)
{
    QJsonArray list;
    for (int i = 0; i < count; ++i)
        list.append(item(u"p%1"_s.arg(i)));
    return list;
}

} // namespace tst_app_promo_detail

class AppPromoTest : public QObject
{
    Q_OBJECT
    AccountFixture f;

    // A new store stands for a new launch of the app: it shares the settings, and so the cache,
    // with the stores before it, but not their throttle.
    std::unique_ptr<AppPromoStore> makeStore(bool skip = false)
    {
        AppPromoStore::Environment environment;
        environment.skipRequested = skip;
        return std::make_unique<AppPromoStore>(environment);
    }
    void serve(const QJsonObject &reply) { f.server->route("GET", u"/v1/app/promos"_s, FakeResponse::json(200, reply)); }
    qsizetype requests() const { return f.server->requests("GET", u"/v1/app/promos"_s).size(); }
    // Tells whether a refresh really went out and came back. A throttled call leaves fetching()
    // false and returns at once, without waiting five seconds for a signal that will not come.
    bool refreshed(AppPromoStore &store)
    {
        const qsizetype before = requests();
        // Attached before refresh(), so the signal cannot be missed.
        QSignalSpy finished(&store, &AppPromoStore::refreshFinished);
        store.refresh();
        if (!store.fetching())
            return false;
        // The signal is awaited after failed replies too: the 500 case below passes through here
        // and must return true.
        return finished.wait(5000) && requests() > before;
    }

private Q_SLOTS:
    void init() { f.setUp(); }
    void cleanup() { f.tearDown(); }

    // A number is held between 3 and 60, so 1 becomes 3 and 100 becomes 60, while 4.5 passes with
    // its fraction. Text, even numeric text, counts as no period and gives the default of 6.
    void period_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<double>("seconds");
        QTest::newRow("below") << QJsonValue(1) << 3.0;
        QTest::newRow("above") << QJsonValue(100) << 60.0;
        QTest::newRow("fraction") << QJsonValue(4.5) << 4.5;
        QTest::newRow("text") << QJsonValue(u"8"_s) << 6.0;
        // Undefined is no JSON value; period() takes it as the sign to leave the key out.
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << 6.0;
    }
    void period()
    {
        QFETCH(QJsonValue, value);
        QFETCH(double, seconds);
        auto store = makeStore();
        QJsonObject reply;
        if (!value.isUndefined())
            reply.insert(u"rotate_seconds"_s, value);
        store->apply(reply);
        QCOMPARE(store->rotateSeconds(), seconds);
    }

    void items()
    {
        using namespace tst_app_promo_detail;
        auto store = makeStore();
        // The name must be qualified: inside the class, items means this test method, which hides
        // the helper in spite of the using directive.
        store->apply(QJsonObject{{u"items"_s, tst_app_promo_detail::items(12)}});
        QCOMPARE(store->all().size(), 10);
        QCOMPARE(store->all().last().id, u"p9"_s);
        // A bad third element leaves a gap that the eleventh does not fill.
        QJsonArray gap = tst_app_promo_detail::items(11);
        // The limit of ten is applied to the raw elements before the bad ones are dropped.
        // Positions 0 to 9 are looked at, position 2 has a blank title, nine remain, and p10 at
        // position 10 is never reached.
        gap[2] = item(u"p2"_s, u"   "_s);
        store->apply(QJsonObject{{u"items"_s, gap}});
        QCOMPARE(store->all().size(), 9);
        QVERIFY(std::none_of(store->all().begin(), store->all().end(), [](const AppPromo &p) { return p.id == u"p10"_s; }));

        // A numeric id is accepted and kept as text; an empty or missing id rejects the item.
        QCOMPARE(AppPromo::parse(item(42))->id, u"42"_s);
        QVERIFY(!AppPromo::parse(item(u""_s)));
        QVERIFY(!AppPromo::parse(QJsonObject{{u"title"_s, u"x"_s}}));
        QCOMPARE(AppPromo::parse(item(u"a"_s, QString(100, u'x')))->title.size(), 80);
        QJsonObject spaces = item(u"a"_s);
        // Unusable optional fields do not reject the item, they only read as absent: a blank
        // subtitle, a number for the address, a date without a time.
        spaces.insert(u"subtitle"_s, u"   "_s);
        spaces.insert(u"url"_s, 5);
        spaces.insert(u"starts_at"_s, u"2025-03-01"_s);
        const AppPromo read = *AppPromo::parse(spaces);
        QVERIFY(!read.subtitle && !read.url && !read.startsAt);
    }

    void datesAndLinks()
    {
        const Date eight = Date::fromUnixSeconds(1740816000); // 2025-03-01 08:00:00 UTC
        // A server date without a zone is taken as UTC, so it equals the same time with Z. With
        // +08:00, 16:00 is the same moment again.
        QCOMPARE(parseServerDate(u"2025-03-01T08:00:00"_s), eight);
        QCOMPARE(parseServerDate(u"2025-03-01T08:00:00Z"_s), eight);
        QCOMPARE(parseServerDate(u"2025-03-01T16:00:00+08:00"_s), eight);
        QCOMPARE(parseServerDate(u"2025-03-01T08:00:00.250Z"_s), eight.addingTimeInterval(0.25));
        QVERIFY(!parseServerDate(u"2025-03-01"_s));
        QVERIFY(!parseServerDate(u"2025-3-1T8:00:00"_s));
        QVERIFY(!parseServerDate(1740816000));

        QJsonObject windowed = tst_app_promo_detail::item(u"w"_s);
        windowed.insert(u"starts_at"_s, u"2025-03-01T08:00:00Z"_s);
        windowed.insert(u"ends_at"_s, u"2025-03-02T08:00:00Z"_s);
        const AppPromo promo = *AppPromo::parse(windowed);
        // The window includes its start and excludes its end: 86400 seconds after the start is
        // exactly ends_at and no longer active, one second less still is.
        QVERIFY(promo.isActive(eight));
        QVERIFY(!promo.isActive(eight.addingTimeInterval(-1)));
        QVERIFY(!promo.isActive(eight.addingTimeInterval(86400)));
        QVERIFY(promo.isActive(eight.addingTimeInterval(86399)));

        // Spaces around the address and capitals in the scheme are tolerated. Only the https and
        // pelko schemes pass here; http, mailto, blank and absent are refused.
        QVERIFY(validatedLinkURL(u" https://x.example/a "_s));
        QVERIFY(validatedLinkURL(u"HTTPS://x.example"_s));
        QVERIFY(validatedLinkURL(u"pelko://events"_s));
        QVERIFY(!validatedLinkURL(u"http://x.example"_s));
        QVERIFY(!validatedLinkURL(u"mailto:a@x.example"_s));
        QVERIFY(!validatedLinkURL(u"  "_s));
        QVERIFY(!validatedLinkURL(std::nullopt));
    }

    void fetchCacheAndThrottle()
    {
        serve(QJsonObject{{u"items"_s, tst_app_promo_detail::items(2)}, {u"extra"_s, true}});
        // Set before the refresh, because the language goes into the query checked below as
        // lang=zh-Hans.
        AppLanguage::applyLive(AppLanguage::zhHans);
        auto store = makeStore();
        store->refresh();
        // A second call while the first is under way must not send another request, hence the
        // count of 1 below.
        store->refresh();
        QSignalSpy finished(store.get(), &AppPromoStore::refreshFinished);
        QVERIFY(finished.wait(5000));
        QCOMPARE(requests(), 1);
        QCOMPARE(f.server->requests().last().target, QByteArray("/v1/app/promos?platform=linux&lang=zh-Hans"));
        AppLanguage::applyLive(AppLanguage::en);
        QCOMPARE(store->all().size(), 2);
        // The throttle lasts 600 seconds from the successful fetch: at 599 the call is refused,
        // and one second later it goes through.
        f.clock->advance(599s);
        QVERIFY(!refreshed(*store));
        f.clock->advance(1s);
        // A reply without items empties the list and still replaces the cache.
        serve(QJsonObject{{u"rotate_seconds"_s, 9}});
        QVERIFY(refreshed(*store));
        QVERIFY(store->all().isEmpty());
        QCOMPARE(QJsonDocument::fromJson(*Settings::standard().bytesValue(u"appPromos.cache.v1"_s)).object(),
                 (QJsonObject{{u"rotate_seconds"_s, 9}}));

        // Failures start no throttle; a skipped onboarding never fetches, but shows the cache.
        serve(QJsonObject{{u"items"_s, tst_app_promo_detail::items(3)}});
        f.clock->advance(600s);
        QVERIFY(refreshed(*store));
        // The throttle belongs to one store: this one fetches although the clock has not moved
        // since the last success. Its two failures leave the three cached items in place.
        auto next = makeStore();
        f.server->route("GET", u"/v1/app/promos"_s, FakeResponse::json(500, QJsonObject{}));
        QVERIFY(refreshed(*next));
        QVERIFY(refreshed(*next));
        QCOMPARE(next->all().size(), 3);
        auto skipping = makeStore(true);
        const qsizetype before = requests();
        skipping->refresh();
        QVERIFY(!skipping->fetching());
        QCOMPARE(requests(), before);
        QCOMPARE(skipping->all().size(), 3);

        // Valid JSON that is not an object is no usable cache, and the store starts empty.
        Settings::standard().setBytes(u"appPromos.cache.v1"_s, "[1,2]");
        QVERIFY(makeStore()->all().isEmpty());
    }

    void active()
    {
        f.clock->setWallTime(Date::fromUnixSeconds(1740816000));
        auto store = makeStore();
        QJsonObject later = tst_app_promo_detail::item(u"later"_s);
        later.insert(u"starts_at"_s, u"2025-03-01T08:00:01Z"_s);
        QJsonObject over = tst_app_promo_detail::item(u"over"_s);
        over.insert(u"ends_at"_s, u"2025-03-01T08:00:00Z"_s);
        // At the set time only the first item, which has no dates, is active: one starts a second
        // later and one ends at this very moment.
        store->apply(QJsonObject{{u"items"_s, QJsonArray{tst_app_promo_detail::item(u"now"_s), later, over}}});
        QCOMPARE(store->active().size(), 1);
        // active() follows the clock without a new apply(): after one second the later item joins,
        // still in the order of the reply.
        f.clock->advance(1s);
        QCOMPARE(store->active().size(), 2);
        QCOMPARE(store->active().last().id, u"later"_s);
    }
};

PELKO_TEST(AppPromoTest)
#include "tst_app_promo.moc"
