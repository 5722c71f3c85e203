// The application configuration against the fake server: the version comparison, the strict reading and the cache,
// the throttle on the manual clock, and the two decisions (update required, optional update pending).
#include "account/account_fixture.h"
#include "notices/app_config.h"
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

using Components = std::optional<QList<qint64>>;
using MaybeBool = std::optional<bool>;

// Qt Test calls init and cleanup around each test and each data row, so every case starts from its
// own fixture. Most tests register an answer with serve, build a store and drive it through
// refreshed. The stores read the shared settings file, so a second makeStore in one test plays the
// next launch.
class AppConfigTest : public QObject
{
    Q_OBJECT
    AccountFixture f;
    // Raised by the store's environment callback and set back in init, so a test can compare it
    // with an exact 0 or 1.
    int m_backgroundChecks = 0;

    // The app is 2.3.0 build 215 throughout, which is why 216 in the answers below means one build
    // newer.
    std::unique_ptr<AppConfigStore> makeStore(qint64 build = 215)
    {
        AppConfigStore::Environment environment;
        environment.versionText = u"2.3.0"_s;
        environment.build = build;
        // The coroutine has no suspension point, so the check is over as soon as it is started.
        // The capture of this ties a store to the lifetime of the test object.
        environment.backgroundCheck = [this]() -> QCoro::Task<> {
            ++m_backgroundChecks;
            co_return;
        };
        return std::make_unique<AppConfigStore>(std::move(environment));
    }
    // A later call replaces the answer for the same path, which lets one test move from a good
    // answer to a bad one.
    void serve(const QJsonObject &answer)
    {
        f.server->route("GET", u"/v1/app/config"_s, FakeResponse::json(200, answer));
    }
    // Runs one refresh; false when nothing was sent.
    bool refreshed(AppConfigStore &store)
    {
        // Counted before the refresh, because the result is about requests sent and not about
        // success: a 500 or an undecodable answer still gives true.
        const qsizetype before = f.server->requests().size();
        // The spy has to be attached before refresh starts, or a signal sent early would be
        // missed.
        QSignalSpy finished(&store, &AppConfigStore::refreshFinished);
        store.refresh();
        // A store that goes ahead is fetching by the time refresh returns. One held back by the
        // throttle is not, so this returns at once instead of waiting 5 s for a signal that will
        // not come.
        if (!store.fetching())
            return false;
        if (!finished.wait(5000))
            return false;
        return f.server->requests().size() > before;
    }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        // The test object lives through all slots and rows, so without this a count from an
        // earlier row would carry over.
        m_backgroundChecks = 0;
    }
    void cleanup() { f.tearDown(); }

    // One to four numeric parts are readable, and zeros at the end are dropped, so 2.3.0 and 2.3
    // give the same list. Anything else gives an empty optional, not an empty list.
    void components_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Components>("expected");
        QTest::newRow("2.3.0") << u"2.3.0"_s << Components(QList<qint64>{2, 3});
        QTest::newRow("2.0") << u"2.0"_s << Components(QList<qint64>{2});
        // Dropping the zeros stops at the last part left, so a readable version has at least one
        // component.
        QTest::newRow("0.0") << u"0.0"_s << Components(QList<qint64>{0});
        QTest::newRow("four") << u"1.2.3.4"_s << Components(QList<qint64>{1, 2, 3, 4});
        QTest::newRow("five") << u"1.2.3.4.5"_s << Components();
        QTest::newRow("empty piece") << u"1..2"_s << Components();
        QTest::newRow("trailing point") << u"1.2."_s << Components();
        QTest::newRow("letter") << u"v2"_s << Components();
        QTest::newRow("beta") << u"beta"_s << Components();
        QTest::newRow("space") << u"1. 2"_s << Components();
        QTest::newRow("empty") << QString() << Components();
    }
    void components()
    {
        QFETCH(QString, text);
        QFETCH(Components, expected);
        QCOMPARE(versionComponents(text), expected);
    }

    // The result has three states: newer, not newer, and an empty optional when neither the
    // version nor the build can be compared. The version decides first, and the build counts only
    // when the versions are equal or the text is unreadable.
    void newerThanApp_data()
    {
        QTest::addColumn<std::optional<QString>>("version");
        QTest::addColumn<std::optional<qint64>>("build");
        QTest::addColumn<qint64>("appBuild");
        QTest::addColumn<MaybeBool>("expected");
        using V = std::optional<QString>;
        using B = std::optional<qint64>;
        // 2.3 and 2.3.0 both reduce to 2 and 3, so the builds decide: 216 is above 215.
        QTest::newRow("same version, newer build") << V(u"2.3"_s) << B(216) << qint64(215) << MaybeBool(true);
        QTest::newRow("same version, no build") << V(u"2.3"_s) << B() << qint64(215) << MaybeBool(false);
        // 2.2.9 is below 2.3, so build 999 has no say.
        QTest::newRow("older version") << V(u"2.2.9"_s) << B(999) << qint64(215) << MaybeBool(false);
        QTest::newRow("newer version") << V(u"2.3.1"_s) << B() << qint64(215) << MaybeBool(true);
        // The text has no components, so the build alone answers.
        QTest::newRow("unreadable, build") << V(u"beta"_s) << B(216) << qint64(215) << MaybeBool(true);
        QTest::newRow("unreadable, none") << V(u"beta"_s) << B() << qint64(215) << MaybeBool();
        // App build 0 counts as not known. With equal versions, 999 against 0 is then not taken
        // for a newer release.
        QTest::newRow("no app build") << V(u"2.3.0"_s) << B(999) << qint64(0) << MaybeBool(false);
    }
    void newerThanApp()
    {
        QFETCH(std::optional<QString>, version);
        QFETCH(std::optional<qint64>, build);
        QFETCH(qint64, appBuild);
        QFETCH(MaybeBool, expected);
        QCOMPARE(isNewerThan(version, build, u"2.3.0"_s, appBuild), expected);
    }

    // Flags never fail and write back as their bare values; a wrong type anywhere else fails the whole document.
    void strictReading()
    {
        const QByteArray flags = R"({"flags":{"a":true,"b":2,"c":"x","d":null,"e":[1]}})";
        const auto payload = AppConfigPayload::decode(flags);
        QVERIFY(payload && payload->flags);
        using Flag = AppConfigPayload::FlagValue;
        // Numbers are held as doubles, so 2 reads as 2.0. Null and the array both become
        // Unsupported, which keeps the key while losing the value.
        const QMap<QString, Flag> expected{{u"a"_s, Flag(true)},
                                           {u"b"_s, Flag(2.0)},
                                           {u"c"_s, Flag(u"x"_s)},
                                           {u"d"_s, Flag(AppConfigPayload::Unsupported{})},
                                           {u"e"_s, Flag(AppConfigPayload::Unsupported{})}};
        QCOMPARE(*payload->flags, expected);
        // Unsupported is written as null, so the array under e does not survive the round trip.
        // The comparison is on bytes, which also fixes the key order and the lack of spaces.
        QCOMPARE(*payload->encode(), QByteArray(R"({"flags":{"a":true,"b":2,"c":"x","d":null,"e":null}})"));

        const QByteArray full = R"({"update":"u","latest":{"version":"2.4.0","build":216,"url":"x",)"
                                R"("notes":{"en":["a","b"]},"soft_update":true},"min_supported":{"version":"2.0"},)"
                                R"("soft_update":false,"min_supported_build":3})";
        const auto read = AppConfigPayload::decode(full);
        QVERIFY(read);
        // Decoding the encoded form must give an equal value, since the cache depends on it: a
        // field lost in encode would be missing at the next launch.
        QCOMPARE(AppConfigPayload::decode(*read->encode()), read);

        // Each document has one wrong value, some of them deep inside latest, and each must be
        // refused as a whole. 2.5 is refused because a build is an integer.
        for (const QByteArray &bad : {QByteArray(R"({"latest":{"build":"216"}})"), QByteArray(R"({"soft_update":1})"),
                                     QByteArray(R"({"latest":{"notes":["x"]}})"),
                                     QByteArray(R"({"latest":{"notes":{"en":[1]}}})"),
                                     QByteArray(R"({"min_supported_build":2.5})"), QByteArray(R"({"flags":[]})"),
                                     QByteArray(R"({"latest":3})")})
            QVERIFY2(!AppConfigPayload::decode(bad), bad.constData());
        // 216.0 has no fraction and is accepted as the integer 216, and null for update counts as
        // a missing key.
        QCOMPARE(AppConfigPayload::decode(QByteArray(R"({"latest":{"build":216.0},"update":null})"))->latest->build,
                 216);
    }

    void releaseIdAndNotes()
    {
        AppConfigPayload::Latest latest;
        latest.version = u"2.4.0"_s;
        latest.build = 215;
        // The id joins version and build with a plus sign that stays when either half is missing.
        // The same text is what the dismissed key is compared with, so changing its form would
        // bring dismissed releases back.
        QCOMPARE(latest.id(), u"2.4.0+215"_s);
        latest.build.reset();
        QCOMPARE(latest.id(), u"2.4.0+"_s);
        latest.version.reset();
        QCOMPARE(latest.id(), u"+"_s);

        latest.notes = QMap<QString, QStringList>{{u"zh-Hans"_s, {u"中"_s}}, {u"en"_s, {u"en"_s}}};
        // With no notes for ja the English ones are used.
        QCOMPARE(latest.localizedNotes(u"ja"_s), QStringList{u"en"_s});
        QCOMPARE(latest.localizedNotes(u"zh-Hans"_s), QStringList{u"中"_s});
        latest.notes = QMap<QString, QStringList>{{u"zh"_s, {u"中"_s}}, {u"fr"_s, {u"fr"_s}}};
        // There is no exact zh-Hans entry here, so the plain language zh serves instead.
        QCOMPARE(latest.localizedNotes(u"zh-Hans"_s), QStringList{u"中"_s});
        // With neither ja nor en present, the notes come from fr, the first key in the map's
        // sorted order.
        QCOMPARE(latest.localizedNotes(u"ja"_s), QStringList{u"fr"_s});
        latest.notes.reset();
        QCOMPARE(latest.localizedNotes(u"en"_s), QStringList());
    }

    void updateRequired_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<bool>("required");
        QTest::newRow("same version")
            << QJsonObject{{u"min_supported"_s, QJsonObject{{u"version"_s, u"2.3.0"_s}}}} << false;
        // The versions are equal, so the build decides: 216 required against 215 running.
        QTest::newRow("newer build")
            << QJsonObject{{u"min_supported"_s, QJsonObject{{u"version"_s, u"2.3.0"_s}, {u"build"_s, 216}}}} << true;
        // The flat key is used when there is no min_supported object.
        QTest::newRow("only build") << QJsonObject{{u"min_supported_build"_s, 216}} << true;
        // The object wins by being present, even with nothing in it. It names no version and no
        // build, so there is nothing to fall short of, and the 999 is not looked at.
        QTest::newRow("empty object wins")
            << QJsonObject{{u"min_supported"_s, QJsonObject{}}, {u"min_supported_build"_s, 999}} << false;
        QTest::newRow("nothing") << QJsonObject{} << false;
    }
    void updateRequired()
    {
        QFETCH(QJsonObject, answer);
        QFETCH(bool, required);
        serve(answer);
        auto store = makeStore();
        // Nothing has been fetched yet, so no update may be forced whatever the server is going to
        // say.
        QVERIFY(!store->updateRequired());
        QVERIFY(refreshed(*store));
        QCOMPARE(store->updateRequired(), required);
    }

    // The request, the cache written once for an unchanged answer, the next launch reading the cache without
    // trusting it to force an update, and a bad answer leaving everything as it was.
    void fetchAndCache()
    {
        // 216 is one above the app's build, so this answer forces an update once it has been
        // fetched.
        const QJsonObject unsupported{{u"min_supported_build"_s, 216}, {u"flags"_s, QJsonObject{{u"x"_s, 1}}}};
        serve(unsupported);
        // The request carries the language current when it is sent, so this must come before the
        // refresh. The setting is shared by the process, so the test puts it back at its end.
        AppLanguage::applyLive(AppLanguage::zhHans);
        auto store = makeStore();
        QVERIFY(!store->config());
        QSignalSpy configs(store.get(), &AppConfigStore::configChanged);
        QSignalSpy fetched(store.get(), &AppConfigStore::fetchedThisLaunchChanged);
        QVERIFY(refreshed(*store));
        const RecordedRequest sent = f.server->requests().first();
        // The whole target is compared, so the order of the query items is fixed as well.
        QCOMPARE(sent.target, QByteArray("/v1/app/config?platform=linux&version=2.3.0&build=215&lang=zh-Hans"));
        QVERIFY(!sent.headerNames.contains("Authorization"));
        QVERIFY(store->updateRequired());
        QCOMPARE(configs.size(), 1);
        QCOMPARE(fetched.size(), 1);
        // Kept aside, because the next step deletes the stored copy and the relaunch after it
        // needs it again.
        const QByteArray cache = *Settings::standard().bytesValue(u"appConfig.cache"_s);
        QCOMPARE(Settings::standard().doubleValue(u"appConfig.fetchedAt"_s),
                 f.clock->now().timeIntervalSinceReferenceDate());

        // The same answer 300 s later changes nothing but the fetch time.
        f.clock->advance(300'000ms);
        // With the key gone, any write would bring it back. Its absence after the refresh shows
        // that an equal answer is not written again.
        Settings::standard().remove(u"appConfig.cache"_s);
        QVERIFY(refreshed(*store));
        QCOMPARE(configs.size(), 1);
        // The flag was already true, so a second successful fetch sends no change signal.
        QCOMPARE(fetched.size(), 1);
        QVERIFY(!Settings::standard().contains(u"appConfig.cache"_s));
        Settings::standard().setBytes(u"appConfig.cache"_s, cache);

        // The next launch: the cached answer at once, but no forced update until this launch fetched.
        Settings::standard().setString(u"appConfig.dismissedVersion"_s, u"2.4.0+216"_s);
        // The first store stays alive, but the two share only the settings file, so what this one
        // knows at once comes from there.
        auto next = makeStore();
        QCOMPARE(next->config(), store->config());
        QCOMPARE(next->dismissedKey(), u"2.4.0+216"_s);
        // The cached minimum of 216 would force an update if the cache were enough.
        QVERIFY(!next->updateRequired());

        // A wrong type anywhere keeps the previous configuration.
        serve(QJsonObject{{u"latest"_s, QJsonObject{{u"build"_s, u"216"_s}}}});
        // Another 300 s, or the throttle would stop the request and the bad answer would not be
        // read at all.
        f.clock->advance(300'000ms);
        QVERIFY(refreshed(*store));
        QCOMPARE(store->config()->minSupportedBuild, 216);

        // An undecodable cache leaves the configuration empty and the data in place.
        Settings::standard().setBytes(u"appConfig.cache"_s, "{\"soft_update\":1}");
        auto broken = makeStore();
        QVERIFY(!broken->config());
        QCOMPARE(*Settings::standard().bytesValue(u"appConfig.cache"_s), QByteArray("{\"soft_update\":1}"));
        AppLanguage::applyLive(AppLanguage::en);
    }

    void throttle()
    {
        auto store = makeStore();
        // Failures start no throttle.
        f.server->route("GET", u"/v1/app/config"_s, FakeResponse::json(500, QJsonObject{}));
        // Two refreshes with no time between them both send, which is possible only if the failed
        // one left the throttle alone.
        QVERIFY(refreshed(*store));
        QVERIFY(!store->fetchedThisLaunch());
        QVERIFY(refreshed(*store));
        serve(QJsonObject{});
        QVERIFY(refreshed(*store));
        f.clock->advance(10'000ms);
        QVERIFY(!refreshed(*store));
        f.clock->advance(290'000ms);
        // 10 s and 290 s make exactly 300 s since the last success, so the limit itself already
        // lets a refresh through.
        QVERIFY(refreshed(*store));
        // A clock that went back waits too.
        f.clock->advance(300'000ms);
        // The 300 s just added would allow a refresh. Going back 3600 s puts the clock 3300 s
        // before the last fetch, and a negative age counts as too recent.
        f.clock->setWallTime(f.clock->now().addingTimeInterval(-3600));
        QVERIFY(!refreshed(*store));

        // A refresh during a fetch is ignored.
        auto fresh = makeStore();
        QSignalSpy finished(fresh.get(), &AppConfigStore::refreshFinished);
        // This new store sends at once, although another one has just been refused, so the
        // throttle belongs to the store and not to the settings file.
        const qsizetype before = f.server->requests().size();
        fresh->refresh();
        // The event loop has not run since the first call, so that request is still under way.
        fresh->refresh();
        QVERIFY(finished.wait(5000));
        QCOMPARE(f.server->requests().size(), before + 1);
    }

    void softUpdates_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QString>("dismissed");
        QTest::addColumn<bool>("pending");
        const QJsonObject release{{u"version"_s, u"2.4.0"_s}, {u"build"_s, 216}};
        QJsonObject notSoft = release;
        notSoft.insert(u"soft_update"_s, false);
        // The release has no soft_update of its own, so the top-level flag applies.
        QTest::newRow("top-level flag") << QJsonObject{{u"latest"_s, release}, {u"soft_update"_s, true}} << QString()
                                        << true;
        // The flag inside the release goes before the top-level one.
        QTest::newRow("release says no") << QJsonObject{{u"latest"_s, notSoft}, {u"soft_update"_s, true}}
                                         << QString() << false;
        // The dismissed key equals this release's id, version and build together, so another build
        // of 2.4.0 would be offered again.
        QTest::newRow("dismissed") << QJsonObject{{u"latest"_s, release}, {u"soft_update"_s, true}}
                                   << u"2.4.0+216"_s << false;
        QTest::newRow("no flag") << QJsonObject{{u"latest"_s, release}} << QString() << false;
        // The version equals the app's and there is no build to separate them, so the flag alone
        // offers nothing.
        QTest::newRow("not newer")
            << QJsonObject{{u"latest"_s, QJsonObject{{u"version"_s, u"2.3.0"_s}}}, {u"soft_update"_s, true}}
            << QString() << false;
    }
    void softUpdates()
    {
        QFETCH(QJsonObject, answer);
        QFETCH(QString, dismissed);
        QFETCH(bool, pending);
        serve(answer);
        auto store = makeStore();
        // Set before the refresh, because the decision to run a background check is made during
        // the fetch.
        store->setDismissedKey(dismissed);
        QVERIFY(refreshed(*store));
        QCOMPARE(store->pendingSoftUpdate().has_value(), pending);
        // A pending update asks the updater for a background check before the fetch counts as over.
        QCOMPARE(m_backgroundChecks, pending ? 1 : 0);
        QVERIFY(!store->fetching());
    }
};

PELKO_TEST(AppConfigTest)
#include "tst_app_config.moc"
