// The updater against the fake web site on 127.0.0.1: the daily loop on the manual clock, the feed and its strict
// reading, the decisions of a background and a menu check, the offer holder, and "Update", which opens the
// release's package with the desktop and never fetches it.
#include "account/account_fixture.h"
#include "notices/web_update_offer.h"
#include "notices/web_updater.h"
#include "support/opened_urls.h"
#include "support/task_result.h"
#include "support/test_environment.h"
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

namespace tst_web_updater_detail {

// Builds a release that decodes as it stands once the build is a whole number. The build is a
// QJsonValue so that a row can also pass text, a boolean or a fraction.
QJsonObject releaseJson(const QJsonValue &build, const QJsonObject &extra = {})
{
    QJsonObject release{{u"version"_s, u"2.4.0"_s},
                        {u"build"_s, build},
                        {u"url"_s, u"https://pelko.app/linux/pelko_2.4.0_amd64.deb"_s},
                        {u"sha256"_s, QString(64, u'a')}};
    // Inserting replaces a key that is already there, so extra can override a basic field as well
    // as add an optional one such as size.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        release.insert(it.key(), it.value());
    return release;
}

// What a check ended in, as the user would meet it.
struct Outcome {
    QSignalSpy upToDate;
    QSignalSpy failed;
    QSignalSpy offered;

    // The spies record only what is emitted from here on, so an Outcome has to be built before the
    // check is started.
    Outcome(WebUpdater &updater, WebUpdateOffer &holder)
        : upToDate(&updater, &WebUpdater::upToDate)
        , failed(&updater, &WebUpdater::checkFailed)
        , offered(&holder, &WebUpdateOffer::offerChanged)
    {
    }
    // Joins every signal seen instead of returning the first, so a check that both failed and
    // offered reads "failed, offer" and matches no expected text. The up-to-date signal adds its
    // argument, the version shown to the user.
    QString name() const
    {
        QStringList seen;
        if (!upToDate.isEmpty())
            seen << u"up to date "_s + upToDate.first().first().toString();
        if (!failed.isEmpty())
            seen << u"failed"_s;
        if (!offered.isEmpty())
            seen << u"offer"_s;
        return seen.isEmpty() ? u"silent"_s : seen.join(u", "_s);
    }
};

} // namespace tst_web_updater_detail

// Each test puts together an Environment, makes an updater from it and reads the result from the
// offer holder, the updater's signals or the list of opened addresses. The site's origin is
// overridden to point at the fake server, so the fetch itself runs over a real connection while
// the clock is moved by hand.
class WebUpdaterTest : public QObject
{
    Q_OBJECT
    AccountFixture f;
    // Updaters get a plain pointer to this holder. They are locals of the test bodies and so are
    // gone before cleanup() destroys it.
    std::unique_ptr<WebUpdateOffer> m_holder;
    OpenedURLs m_opened;
    std::unique_ptr<SiteOriginOverride> m_site;
    bool m_busy = false;

    // The defaults describe a program of version 2.3.0, build 56, on system 12. The build is
    // passed as text so that a row can also hand over one that is not a whole number.
    WebUpdater::Environment environment(const QString &build = u"56"_s, const QString &system = u"12"_s,
                                         const QStringList &languages = {u"en-US"_s})
    {
        WebUpdater::Environment e;
        // Clock, settings and offer holder are borrowed pointers, so an updater must not outlive
        // the fixture's setup for its test.
        e.clock = f.clock.get();
        e.settings = &Settings::standard();
        e.offer = m_holder.get();
        e.versionText = u"2.3.0"_s;
        e.buildText = build;
        e.systemVersion = system;
        // The list is captured by value because the parameter, often a temporary, is gone by the
        // time the updater asks for it.
        e.preferredLanguages = [languages] { return languages; };
        return e;
    }
    std::unique_ptr<WebUpdater> updater(WebUpdater::Environment e)
    {
        auto made = std::make_unique<WebUpdater>(std::move(e));
        // The lambda reads m_busy whenever it is called, so a test can set the flag before or
        // after making the updater.
        made->setIsBusy([this] { return m_busy; });
        return made;
    }
    void serveFeed(FakeResponse response) { f.server->route("GET", u"/linux/latest.json"_s, std::move(response)); }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        // The server has to be set up first, since the origin is taken from its address.
        m_site = std::make_unique<SiteOriginOverride>(f.server->baseUrl().toString().toUtf8());
        m_holder = std::make_unique<WebUpdateOffer>();
        m_opened.urls.clear();
        m_busy = false;
    }
    void cleanup()
    {
        // The origin override goes before the fixture is torn down, so the site does not point at
        // a server that is already gone.
        m_site.reset();
        m_holder.reset();
        f.tearDown();
    }

    // The first check 20 s after start, the next a day after the first one ended; a second start adds no loop.
    // Each check finds a newer build, so its offer marks its end.
    void loopChecksAfterTwentySecondsThenDaily()
    {
        serveFeed(FakeResponse::json(200, tst_web_updater_detail::releaseJson(57)));
        auto made = updater(environment());
        made->start();
        made->start();
        f.clock->advance(19'999ms);
        // Lets a check that started too early send its request before the count is read.
        QCoreApplication::processEvents();
        QCOMPARE(f.server->requests().size(), 0);
        f.clock->advance(1ms);
        // The fetch needs the event loop and real time while the manual clock stands still, so the
        // offer is polled under a real-time limit.
        QTRY_VERIFY_WITH_TIMEOUT(m_holder->offer(), int(kHangLimit.count()));
        QCOMPARE(f.server->requests().size(), 1);
        // 19,999 ms and 1 ms make exactly 20,000: the whole fetch took no time on this clock,
        // which is what lets the next interval be tested to the millisecond.
        QCOMPARE(f.clock->monotonicNow(), Milliseconds(20'000));
        // A loop added by the repeated start() would make this 2.
        QCOMPARE(f.clock->pendingCalls(), 1); // one loop, sleeping
        // Without clearing it, the old offer would satisfy the next wait at once, before the
        // second check had run.
        m_holder->setOffer(std::nullopt);
        f.clock->advance(WebUpdater::kCheckInterval - 1ms);
        QCoreApplication::processEvents();
        QCOMPARE(f.server->requests().size(), 1);
        f.clock->advance(1ms);
        QTRY_VERIFY_WITH_TIMEOUT(m_holder->offer(), int(kHangLimit.count()));
        QCOMPARE(f.server->requests().size(), 2);
        const RecordedRequest first = f.server->requests().first();
        QCOMPARE(first.path, u"/linux/latest.json"_s);
        QCOMPARE(first.header("Accept"), QByteArray("application/json"));
        QVERIFY(!first.headers.contains("authorization"));
        QVERIFY(!first.headers.contains("cache-control"));
    }

    // A suspended computer counts toward the day: the next check comes soon after waking, not a day of uptime
    // later.
    void loopCountsSuspendedTime()
    {
        serveFeed(FakeResponse::json(200, tst_web_updater_detail::releaseJson(57)));
        auto made = updater(environment());
        made->start();
        f.clock->advance(20s);
        QTRY_VERIFY_WITH_TIMEOUT(m_holder->offer(), int(kHangLimit.count()));
        m_holder->setOffer(std::nullopt);
        // 25 hours of sleep are more than the daily interval, so the check is already due on
        // waking. The clock then moves by just one kContinuousRecheck, the time the sleeping loop
        // is given to notice.
        f.clock->suspend(25h);
        f.clock->advance(Clock::kContinuousRecheck);
        QTRY_VERIFY_WITH_TIMEOUT(m_holder->offer(), int(kHangLimit.count()));
        QCOMPARE(f.server->requests().size(), 2);
    }

    void releaseDecoding_data()
    {
        QTest::addColumn<QByteArray>("feed");
        QTest::addColumn<bool>("decodes");
        QTest::addColumn<qint64>("build");
        QTest::addColumn<qint64>("size"); // -1: absent
        // The default build and size serve the rows that must not decode; releaseDecoding()
        // returns before it compares them.
        const auto row = [](const char *name, const QJsonValue &json, bool decodes, qint64 build = 0,
                            qint64 size = -1) {
            // A QJsonDocument wraps an object or an array, not a bare value, so the value is
            // unpacked by its kind first.
            const QByteArray feed = json.isArray() ? QJsonDocument(json.toArray()).toJson()
                                                   : QJsonDocument(json.toObject()).toJson();
            QTest::newRow(name) << feed << decodes << build << size;
        };
        using tst_web_updater_detail::releaseJson;
        row("build as number", releaseJson(57), true, 57);
        row("build as text", releaseJson(u"57"_s), true, 57);
        row("build as signed text", releaseJson(u"+57"_s), true, 57);
        row("build text with letters", releaseJson(u"57a"_s), false);
        row("build empty text", releaseJson(u""_s), false);
        // A fraction is refused, not rounded to 57 or 58.
        row("build with a fraction", releaseJson(57.5), false);
        row("build as boolean", releaseJson(true), false);
        row("size as text", releaseJson(57, {{u"size"_s, u"2048"_s}}), true, 57, 2048);
        row("size as number", releaseJson(57, {{u"size"_s, 2048}}), true, 57, 2048);
        // An unreadable size is dropped and the release still decodes, whereas an unreadable build
        // fails the whole release.
        row("size abc counts as absent", releaseJson(57, {{u"size"_s, u"abc"_s}}), true, 57);
        row("size as array counts as absent", releaseJson(57, {{u"size"_s, QJsonArray{1}}}), true, 57);
        row("notes map of texts", releaseJson(57, {{u"notes"_s, QJsonObject{{u"en"_s, u"a"_s}}}}), true, 57);
        // Notes are optional but strict: one entry that is not text fails the release, unlike a
        // bad size.
        row("notes with a number", releaseJson(57, {{u"notes"_s, QJsonObject{{u"en"_s, 3}}}}), false);
        row("notes as text", releaseJson(57, {{u"notes"_s, u"a"_s}}), false);
        row("minimum system as number", releaseJson(57, {{u"minimumSystemVersion"_s, 14}}), false);
        // Takes away one required field at a time. Size, notes and the minimum system are not in
        // the basic release, so the first rows already show that these may be missing.
        for (const char *key : {"version", "build", "url", "sha256"}) {
            QJsonObject missing = releaseJson(57);
            missing.remove(QString::fromLatin1(key));
            row(qPrintable(u"no "_s + QString::fromLatin1(key)), missing, false);
        }
        row("top-level array", QJsonArray{releaseJson(57)}, false);
    }
    void releaseDecoding()
    {
        QFETCH(QByteArray, feed);
        QFETCH(bool, decodes);
        QFETCH(qint64, build);
        QFETCH(qint64, size);
        serveFeed(FakeResponse::text(200, feed, "application/json"));
        auto made = updater(environment());
        const WebUpdater::FetchResult fetched = await(made->fetchRelease());
        QCOMPARE(bool(fetched.value), decodes);
        // The error may be read only when there is no value, and the value only when there is one,
        // so the failing rows end here.
        if (!decodes) {
            QCOMPARE(fetched.value.error(), WebUpdater::UpdateError::decoding);
            return;
        }
        QCOMPARE(fetched.value->build, build);
        // The -1 of the table stands for a size that is missing from the decoded release, not for
        // a size of -1.
        QCOMPARE(fetched.value->size, size < 0 ? std::nullopt : std::optional<qint64>(size));
    }

    // What a check from the menu tells the user, whatever the site answers. The running build is 56 on
    // Debian 12.
    void menuCheck_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("build");
        QTest::addColumn<QString>("outcome");
        using tst_web_updater_detail::releaseJson;
        QTest::newRow("newer") << FakeResponse::json(200, releaseJson(57)) << u"56"_s << u"offer"_s;
        // The version in the message is the running program's 2.3.0, not the 2.4.0 of the feed.
        QTest::newRow("same build") << FakeResponse::json(200, releaseJson(56)) << u"56"_s << u"up to date 2.3.0"_s;
        QTest::newRow("older build") << FakeResponse::json(200, releaseJson(12)) << u"56"_s << u"up to date 2.3.0"_s;
        QTest::newRow("build 57a") << FakeResponse::json(200, releaseJson(u"57a"_s)) << u"56"_s << u"failed"_s;
        QTest::newRow("build empty") << FakeResponse::json(200, releaseJson(u""_s)) << u"56"_s << u"failed"_s;
        // This row and the next carry a readable, newer release, so the status alone makes the
        // check fail.
        QTest::newRow("status 500") << FakeResponse::json(500, releaseJson(57)) << u"56"_s << u"failed"_s;
        QTest::newRow("status 204") << FakeResponse::json(204, releaseJson(57)) << u"56"_s << u"failed"_s;
        QTest::newRow("not json") << FakeResponse::text(200, "<html>down</html>", "text/html") << u"56"_s
                                  << u"failed"_s;
        // Build 57 is newer but needs system 13 while 12 is running. The user is told the program
        // is up to date, as there is nothing this system could install.
        QTest::newRow("too new for this system")
            << FakeResponse::json(200, releaseJson(57, {{u"minimumSystemVersion"_s, u"13"_s}})) << u"56"_s
            << u"up to date 2.3.0"_s;
        // 1.2 is not a whole number, so the running build cannot be compared. Any build in the
        // feed then counts as newer, even build 1.
        QTest::newRow("running build unreadable") << FakeResponse::json(200, releaseJson(1)) << u"1.2"_s
                                                  << u"offer"_s;
        QTest::newRow("running build empty") << FakeResponse::json(200, releaseJson(1)) << u""_s << u"offer"_s;
    }
    void menuCheck()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(QString, build);
        QFETCH(QString, outcome);
        serveFeed(answer);
        auto made = updater(environment(build));
        const tst_web_updater_detail::Outcome seen(*made, *m_holder);
        await(made->checkForUpdates(true));
        QCOMPARE(seen.name(), outcome);
        // Holds for every row, failures included: a phase left on something else would mean the
        // check had not been wound up.
        QCOMPARE(made->phase(), WebUpdater::Phase::idle);
    }

    // The feed is read from its own address only: a redirect fails the check and is not followed.
    void redirectIsAFailedCheck()
    {
        serveFeed(FakeResponse::text(302, "").withHeader("Location", "/linux/elsewhere.json"));
        // Build 99 would be newer than 56, so following the redirect would end in "offer" and not
        // in "failed".
        f.server->route("GET", u"/linux/elsewhere.json"_s,
                        FakeResponse::json(200, tst_web_updater_detail::releaseJson(99)));
        auto made = updater(environment());
        const tst_web_updater_detail::Outcome seen(*made, *m_holder);
        await(made->checkForUpdates(true));
        QCOMPARE(seen.name(), u"failed"_s);
        QCOMPARE(f.server->requests("GET", u"/linux/elsewhere.json"_s).size(), 0);
    }

    // The skipped build and a busy program hold back a background offer only; the running build is 100.
    void backgroundAndMenuDecisions_data()
    {
        QTest::addColumn<bool>("userInitiated");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<qint64>("found");
        QTest::addColumn<bool>("offered");
        // Every found build is above the running 100, so being older cannot explain a missing
        // offer. Build 120 is the skipped one, and 121 shows that skipping it does not hold back
        // its successor.
        QTest::newRow("background, skipped build") << false << false << qint64(120) << false;
        QTest::newRow("background, next build") << false << false << qint64(121) << true;
        QTest::newRow("menu, skipped build") << true << false << qint64(120) << true;
        QTest::newRow("background while busy") << false << true << qint64(121) << false;
        QTest::newRow("menu while busy") << true << true << qint64(121) << true;
    }
    void backgroundAndMenuDecisions()
    {
        QFETCH(bool, userInitiated);
        QFETCH(bool, busy);
        QFETCH(qint64, found);
        QFETCH(bool, offered);
        // The same key that the offer's "Not Now" writes in offerActions().
        Settings::standard().setInt(QString::fromLatin1(WebUpdater::kSkippedBuildKey), 120);
        m_busy = busy;
        serveFeed(FakeResponse::json(200, tst_web_updater_detail::releaseJson(found)));
        auto made = updater(environment(u"100"_s));
        const tst_web_updater_detail::Outcome seen(*made, *m_holder);
        await(made->checkForUpdates(userInitiated));
        // A background check that holds back its offer says nothing at all, not even that the
        // program is up to date.
        QCOMPARE(seen.name(), offered ? u"offer"_s : u"silent"_s);
        // The signal tells that the holder changed, not what it now holds, so its content is
        // checked as well.
        QCOMPARE(m_holder->offer().has_value(), offered);
        if (offered)
            QCOMPARE(m_holder->offer()->build, found);
    }

    void systemSupports_data()
    {
        QTest::addColumn<QString>("system");
        QTest::addColumn<std::optional<QString>>("minimum");
        QTest::addColumn<bool>("supported");
        // A part that is no number is left out, so 14.x.3 is compared as 14.3. Reading the x as 0
        // would give 14.0.3 and wrongly accept the 14.2.9 of the next row.
        QTest::newRow("14.x.3 on 14.3") << u"14.3"_s << std::optional(u"14.x.3"_s) << true;
        QTest::newRow("14.x.3 on 14.2.9") << u"14.2.9"_s << std::optional(u"14.x.3"_s) << false;
        QTest::newRow("14.x.3 on Debian 12") << u"12"_s << std::optional(u"14.x.3"_s) << false;
        QTest::newRow("empty minimum") << u"12"_s << std::optional(u""_s) << true;
        QTest::newRow("no minimum") << u"12"_s << std::optional<QString>() << true;
        QTest::newRow("same version") << u"12"_s << std::optional(u"12"_s) << true;
        // Parts missing on the right count as lower: 12 does not reach 12.0.1.
        QTest::newRow("a patch above") << u"12"_s << std::optional(u"12.0.1"_s) << false;
        // A system version without any number cannot be compared, and the release is then
        // accepted, even with a minimum of 99.
        QTest::newRow("distribution without a number") << u"n/a"_s << std::optional(u"99"_s) << true;
    }
    void systemSupports()
    {
        QFETCH(QString, system);
        QFETCH(std::optional<QString>, minimum);
        QFETCH(bool, supported);
        auto made = updater(environment(u"56"_s, system));
        WebUpdater::Release release;
        release.minimumSystemVersion = minimum;
        QCOMPARE(made->systemSupports(release), supported);
    }

    void notes()
    {
        // The first preference, zh-Hans-CN, has to find the entry zh-Hans although that has no
        // region, and it wins over English although the English entry comes first in the list.
        auto made = updater(environment(u"56"_s, u"12"_s, {u"zh-Hans-CN"_s, u"en-US"_s}));
        WebUpdater::Release release;
        release.notes = QList<std::pair<QString, QString>>{
            {u"en"_s, u"English"_s},
            {u"zh-Hans"_s, u"- 更快的转写\n\n* 新的复习\r\n• 更稳的同步\u2028· 深色模式\f普通的一行"_s}};
        const QString text = made->localizedNotes(release);
        QVERIFY(text.startsWith(u"- 更快"_s));
        // The text has five non-empty lines, parted by line feeds, a CR LF pair, U+2028 and a form
        // feed. The blank line gives no entry, and the fifth line is expected to be missing from
        // the result.
        QCOMPARE(WebUpdater::noteLines(text),
                 (QStringList{u"更快的转写"_s, u"新的复习"_s, u"更稳的同步"_s, u"深色模式"_s}));

        // No preferred language matches: English; no English either: whichever entry there is.
        auto french = updater(environment(u"56"_s, u"12"_s, {u"fr-FR"_s}));
        QCOMPARE(french->localizedNotes(release), u"English"_s);
        // Removes the English entry, which leaves the Chinese one as the last resort for a French
        // reader.
        release.notes->removeFirst();
        QVERIFY(french->localizedNotes(release).startsWith(u"- "_s));
        release.notes.reset();
        // A release without notes gives an empty text, not an error.
        QCOMPARE(french->localizedNotes(release), QString());
        // Markers go from both ends only, and only list markers: other white space stays.
        QCOMPARE(WebUpdater::noteLines(u"-- a-b *\n\u3000x\u3000\n\t\u00b7 \n"_s), (QStringList{u"a-b"_s, u"\u3000x\u3000"_s}));
    }

    void offerHolder()
    {
        WebUpdateOffer holder;
        QSignalSpy changed(&holder, &WebUpdateOffer::offerChanged);
        const WebUpdateOffer::Offer offer{57, u"2.4.0"_s, {u"a"_s}};
        holder.setOffer(offer);
        // Offers are compared by value, so setting an equal one again stays silent.
        holder.setOffer(offer);
        QCOMPARE(changed.size(), 1);
        // Differs in the note lines alone, which is enough to count as a change.
        holder.setOffer(WebUpdateOffer::Offer{57, u"2.4.0"_s, {u"b"_s}});
        QCOMPARE(changed.size(), 2);
        int ran = 0;
        // The two callbacks add 1 and 10, so the total of 11 shows that each one ran; the wrong
        // one run twice would give 2 or 20.
        holder.onUpdate = [&ran] { ran += 1; };
        holder.onLater = [&ran] { ran += 10; };
        holder.setOffer(std::nullopt);
        QCOMPARE(changed.size(), 3);
        // Clearing the offer must leave both callbacks in place: offerActions() clears it first
        // and calls them afterwards.
        QVERIFY(holder.onUpdate && holder.onLater);
        holder.onUpdate();
        holder.onLater();
        QCOMPARE(ran, 11);
    }

    // The offer's actions: "Not Now" stores the build as skipped; "Update" opens the package's address.
    void offerActions()
    {
        // Covers the fake server's origin for this test, because the release's address must lie at
        // the site's own origin to be opened. As a local it is gone before cleanup() removes the
        // outer override.
        const SiteOriginOverride site("https://updates.example");
        auto made = updater(environment());
        WebUpdater::Release release;
        release.version = u"2.4.0"_s;
        release.build = 57;
        release.url = u"https://updates.example/linux/pelko_2.4.0_amd64.deb"_s;
        release.notes = QList<std::pair<QString, QString>>{{u"en"_s, u"- One\n- Two"_s}};
        made->offerRelease(release);
        // The offer carries the notes already split into lines and without their list markers.
        QCOMPARE(m_holder->offer(), std::optional(WebUpdateOffer::Offer{57, u"2.4.0"_s, {u"One"_s, u"Two"_s}}));
        // The actions must keep what they need of the release themselves, since the holder no
        // longer has an offer when they run.
        m_holder->setOffer(std::nullopt);
        m_holder->onLater();
        QCOMPARE(Settings::standard().intValue(QString::fromLatin1(WebUpdater::kSkippedBuildKey)), std::optional<qint64>(57));
        m_holder->onUpdate();
        // The exact list also shows that "Not Now" opened nothing and that "Update" opened one
        // address.
        QCOMPARE(m_opened.urls, (QList<QUrl>{QUrl(release.url)}));
    }

    // "Update" opens the package only at the site's own Linux address; anything else opens the download page.
    // Nothing is fetched by the program itself.
    void installOpensOnlyTheSitesPackage_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("opened");
        const QString page = u"https://updates.example/#download"_s;
        const QString package = u"https://updates.example/linux/pelko_2.4.0_amd64.deb"_s;
        QTest::newRow("the site's package") << package << package;
        // The text starts with the right folder, but the path resolves to /mac/Pelko.dmg, so
        // comparing the unresolved text would accept it.
        QTest::newRow("dot-dot") << u"https://updates.example/linux/../mac/Pelko.dmg"_s << page;
        // %2e and %2E both stand for a dot, so this path leaves the folder as well once it is
        // decoded.
        QTest::newRow("encoded dot-dot") << u"https://updates.example/linux/%2e%2E/x.deb"_s << page;
        QTest::newRow("another host") << u"https://evil.example/linux/pelko_2.4.0_amd64.deb"_s << page;
        // The address begins with the whole text of the site's origin, so the host must be
        // compared as a whole and not as a prefix.
        QTest::newRow("a longer host") << u"https://updates.example.evil/linux/pelko.deb"_s << page;
        QTest::newRow("plain http") << u"http://updates.example/linux/pelko_2.4.0_amd64.deb"_s << page;
        QTest::newRow("outside /linux/") << u"https://updates.example/mac/Pelko.dmg"_s << page;
        // An @ after the first slash of the path belongs to the path and not to a user part. The
        // host is still the site's, so the address is opened unchanged.
        QTest::newRow("user part") << u"https://updates.example/linux/x@evil.example/p.deb"_s
                                   << u"https://updates.example/linux/x@evil.example/p.deb"_s;
        QTest::newRow("empty") << QString() << page;
    }
    void installOpensOnlyTheSitesPackage()
    {
        QFETCH(QString, address);
        QFETCH(QString, opened);
        const SiteOriginOverride site("https://updates.example");
        auto made = updater(environment());
        WebUpdater::Release release;
        release.url = address;
        made->install(release);
        // One address is opened in every row, so a refused package still leads the user somewhere.
        QCOMPARE(m_opened.urls, (QList<QUrl>{QUrl(opened)}));
        QCOMPARE(made->phase(), WebUpdater::Phase::idle);
        // Gives a download that install() might have started the chance to reach the server before
        // the requests are counted.
        QCoreApplication::processEvents();
        QCOMPARE(f.server->requests().size(), 0);
    }
};

PELKO_TEST(WebUpdaterTest)

#include "tst_web_updater.moc"
