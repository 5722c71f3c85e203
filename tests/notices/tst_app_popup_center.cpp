// Popup notices: reading a notice from the server's item (ids, limits, version and date windows, images, buttons and
// their defaults, enumerations), the accent arithmetic, and the centre against the fake server on the manual clock:
// which notice is due, what is remembered in the settings file across launches, waiting while a recording runs,
// and launches that skip onboarding.
#include "account/account_fixture.h"
#include "notices/app_popup_center.h"
#include "notices/whats_new_state.h"
#include "onboarding/onboarding_state.h"
#include "recording/recording_fixture.h"
#include "support/test_registry.h"
#include "support/time_zone_override.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tst_app_popup_center_detail {

// 2025-03-07 10:00:00 UTC: 18:00 in Shanghai.
constexpr double kMorning = 1741341600;

// The id is a JSON value so that tests can pass numbers as well as text. Keys in extra replace
// those set here, which is how a test swaps the title.
QJsonObject notice(const QJsonValue &id, const QJsonObject &extra = {})
{
    QJsonObject item{{u"id"_s, id}, {u"title"_s, u"Flashcards are here"_s}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        item.insert(it.key(), it.value());
    return item;
}

QJsonObject reply(const QJsonArray &items)
{
    return QJsonObject{{u"items"_s, items}};
}

// Makes setPhase public, so a test can put the controller into a phase without recording anything.
// The centre is not handed this object, yet its isBlocked follows the phase set here.
class Recorder : public RecordingUnderTest
{
public:
    using RecordingUnderTest::RecordingUnderTest;
    using RecordingController::setPhase;
};

} // namespace tst_app_popup_center_detail

// Each centre stands for one launch. Its state starts anew, while the settings file, the server
// and the manual clock belong to the fixture and last for the whole test. Notices are read either
// directly through read, or through a centre that fetches, chooses, presents and remembers them.
class AppPopupCenterTest : public QObject
{
    Q_OBJECT
    AccountFixture f;
    // The what's-new state holds a plain pointer to this object, so it is declared first and, with
    // members destroyed in reverse order, goes last.
    std::unique_ptr<OnboardingState> m_onboarding;
    std::unique_ptr<WhatsNewState> m_whatsNew;

    // The centre receives plain pointers, so the states must outlive it. Calling this again in one
    // test gives a new launch over the same settings.
    std::unique_ptr<AppPopupCenter> makeCenter(OnboardingState *onboarding = nullptr)
    {
        AppPopupCenter::Environment environment;
        environment.onboarding = onboarding ? onboarding : m_onboarding.get();
        environment.whatsNew = m_whatsNew.get();
        environment.version = u"1.9"_s;
        return std::make_unique<AppPopupCenter>(environment);
    }
    // An empty result means either an unusable item or one outside its version or date window. The
    // version is the same 1.9 that makeCenter gives the centre.
    static std::optional<AppPopupNotice> read(const QJsonObject &item, double now = tst_app_popup_center_detail::kMorning)
    {
        return AppPopupNotice::fromJson(item, u"1.9"_s, Date::fromUnixSeconds(now));
    }
    void serve(const QJsonObject &body) { f.server->route("GET", u"/v1/app/popup"_s, FakeResponse::json(200, body)); }
    qsizetype requests() const { return f.server->requests("GET", u"/v1/app/popup"_s).size(); }
    // A whole check of one launch: its 2.5 s, the request, and whatever it presents without being held back.
    std::optional<AppPopupNotice> launch(AppPopupCenter &center)
    {
        // Two kinds of time are at work. The check first waits on the manual clock, which advance
        // moves, and then on a real request, which needs the event loop to run.
        center.checkIfNeeded();
        f.clock->advance(2500ms);
        // The comparison relies on the phases being declared in order of progress: waiting,
        // presented and ended all stop the wait. A notice that is held back therefore returns with
        // current still empty.
        if (!QTest::qWaitFor([&] { return center.checkPhase() >= AppPopupCenter::CheckPhase::waitingForQuiet; }, 5000))
            return std::nullopt;
        return center.current();
    }
    // Reads the settings file and not the centre, so tests see what the next launch would find. A
    // missing key, or one that holds no list, gives an empty list.
    QStringList storedIDs() const
    {
        return Settings::standard().stringListValue(QString::fromLatin1(AppPopupCenter::kShownIDsKey)).value_or(QStringList());
    }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        // Must follow setUp, which provides the clock. Date windows and day keys depend on this
        // moment.
        f.clock->setWallTime(Date::fromUnixSeconds(tst_app_popup_center_detail::kMorning));
        // Only the program name is passed, so no switch turns onboarding off.
        m_onboarding = std::make_unique<OnboardingState>(QStringList{u"pelko"_s});
        WhatsNewState::Environment environment;
        environment.onboarding = m_onboarding.get();
        m_whatsNew = std::make_unique<WhatsNewState>(environment);
    }
    void cleanup()
    {
        // Goes before the onboarding state it points to, and both go before the fixture they were
        // built on.
        m_whatsNew.reset();
        m_onboarding.reset();
        f.tearDown();
    }

    void readsTheItem()
    {
        using tst_app_popup_center_detail::notice;
        // A numeric id becomes text, so 42 and "42" would be remembered as the same notice.
        QCOMPARE(read(notice(42))->id, u"42"_s);
        // Ids keep their spaces, unlike titles, which count as empty when there is nothing else in
        // them.
        QCOMPARE(read(notice(u" a "_s))->id, u" a "_s);
        QVERIFY(!read(notice(u""_s)));
        QVERIFY(!read(QJsonObject{{u"title"_s, u"x"_s}}));
        QVERIFY(!read(notice(u"a"_s, {{u"title"_s, u"   "_s}})));
        const AppPopupNotice longOne = *read(notice(u"a"_s, {{u"title"_s, QString(130, u'标')}, {u"body"_s, QString(1300, u'x')}}));
        // Overlong texts are cut, not refused. Sizes are in UTF-16 units, and each character used
        // here takes one.
        QCOMPARE(longOne.title.size(), 120);
        QCOMPARE(longOne.body.size(), 1200);

        // Unknown enumeration values read as the first case; an app-scheme picture is no picture.
        const AppPopupNotice odd = *read(notice(u"a"_s, {{u"show"_s, u"weekly"_s},
                                                         {u"layout"_s, u"sidebar"_s},
                                                         {u"image_position"_s, u"bottom"_s},
                                                         {u"image_url"_s, u"pelko://events"_s},
                                                         {u"dismissible"_s, u"no"_s},
                                                         {u"accent"_s, u" #12345 "_s}}));
        QCOMPARE(odd.show, AppPopupNotice::Show::once);
        QCOMPARE(odd.layout, AppPopupNotice::Layout::card);
        QCOMPARE(odd.imagePosition, AppPopupNotice::ImagePosition::top);
        QVERIFY(!odd.imageURL);
        // The text "no" is not a JSON boolean, so the default of true stands and the notice can
        // still be closed.
        QVERIFY(odd.dismissible);
        // The accent is kept as it came, and is parsed only when a colour is asked for.
        QCOMPARE(odd.accent, u" #12345 "_s);
        const AppPopupNotice full = *read(notice(u"a"_s, {{u"show"_s, u"daily"_s},
                                                          {u"layout"_s, u"banner_top"_s},
                                                          {u"image_position"_s, u"background"_s},
                                                          {u"image_url"_s, u" https://x.example/a.png "_s},
                                                          {u"dismissible"_s, false}}));
        QCOMPARE(full.show, AppPopupNotice::Show::daily);
        QCOMPARE(full.layout, AppPopupNotice::Layout::bannerTop);
        QCOMPARE(full.imagePosition, AppPopupNotice::ImagePosition::background);
        QCOMPARE(full.imageURL, QUrl(u"https://x.example/a.png"_s));
        QVERIFY(!full.dismissible);
        // A plain http picture is dropped while the notice itself is still read.
        QVERIFY(!read(notice(u"a"_s, {{u"image_url"_s, u"http://x.example/a.png"_s}}))->imageURL);
    }

    void versionAndDateWindows_data()
    {
        QTest::addColumn<QJsonObject>("extra");
        QTest::addColumn<bool>("due");
        // The same moment as kMorning, the default time in read, so the rows below sit exactly on
        // the edges of the window.
        const QString now = u"2025-03-07T10:00:00Z"_s;
        // Parts compare as numbers: 10 is above 9, so app 1.9 is too old. As plain text the order
        // would be the other way round.
        QTest::newRow("min above") << QJsonObject{{u"min_version"_s, u"1.10"_s}} << false;
        QTest::newRow("min equal") << QJsonObject{{u"min_version"_s, u"1.9"_s}} << true;
        QTest::newRow("min empty") << QJsonObject{{u"min_version"_s, u""_s}} << true;
        QTest::newRow("min below") << QJsonObject{{u"min_version"_s, u"1.8.9"_s}} << true;
        QTest::newRow("max below") << QJsonObject{{u"max_version"_s, u"1.8"_s}} << false;
        QTest::newRow("max equal") << QJsonObject{{u"max_version"_s, u"1.9"_s}} << true;
        QTest::newRow("max above") << QJsonObject{{u"max_version"_s, u"1.10"_s}} << true;
        // The end is exclusive and the start inclusive, so of two notices that meet at one moment
        // just one is due.
        QTest::newRow("ends now") << QJsonObject{{u"ends_at"_s, now}} << false;
        QTest::newRow("starts now") << QJsonObject{{u"starts_at"_s, now}} << true;
        QTest::newRow("starts later") << QJsonObject{{u"starts_at"_s, u"2025-03-07T10:00:01Z"_s}} << false;
        // A date without a time cannot be read, and an unreadable limit counts as no limit.
        QTest::newRow("unreadable end") << QJsonObject{{u"ends_at"_s, u"2025-03-07"_s}} << true;
    }
    void versionAndDateWindows()
    {
        QFETCH(QJsonObject, extra);
        QFETCH(bool, due);
        QCOMPARE(read(tst_app_popup_center_detail::notice(u"a"_s, extra)).has_value(), due);
    }

    void versionTexts()
    {
        QVERIFY(compareVersionText(u"1.10", u"1.9") > 0);
        QVERIFY(compareVersionText(u"2.0", u"1.12") > 0);
        QVERIFY(compareVersionText(u"1.9", u"1.9") == 0);
        // Leading zeros in a part do not count.
        QVERIFY(compareVersionText(u"1.09", u"1.9") == 0);
        // When one text is the beginning of the other, the shorter one is lower.
        QVERIFY(compareVersionText(u"1.9", u"1.9.1") < 0);
        QVERIFY(compareVersionText(u"1.9b", u"1.9a") > 0);
        // Both numbers are too large for 64 bits, so the digits have to be compared without
        // converting them. Going by the first digit would put the 9s on top, although the other
        // number has one digit more.
        QVERIFY(compareVersionText(u"100000000000000000000", u"99999999999999999999") > 0);
    }

    void buttons()
    {
        using tst_app_popup_center_detail::notice;
        const QJsonObject valid{{u"text"_s, u"Open"_s}, {u"url"_s, u"https://x.example"_s}};
        const QJsonArray three{valid, QJsonObject{{u"text"_s, u"Later"_s}}, QJsonObject{{u"text"_s, u"Third"_s}}};
        const AppPopupNotice two = *read(notice(u"a"_s, {{u"buttons"_s, three}}));
        // Two buttons at most; the third entry is ignored.
        QCOMPARE(two.buttons.size(), 2);
        // Without a style the position decides: the first entry is primary and the second is not.
        QCOMPARE(two.buttons[0], (AppPopupNotice::ButtonItem{u"Open"_s, QUrl(u"https://x.example"_s), true}));
        QCOMPARE(two.buttons[1], (AppPopupNotice::ButtonItem{u"Later"_s, std::nullopt, false}));

        // A bad first entry is not replaced; the second keeps its place and is not primary without a style.
        const QJsonArray gap{QJsonObject{{u"text"_s, u"  "_s}}, QJsonObject{{u"text"_s, u"Later"_s}}, valid};
        const AppPopupNotice one = *read(notice(u"a"_s, {{u"buttons"_s, gap}}));
        // The limit of two is applied before bad entries are dropped. The blank first entry uses
        // up a place, so the valid third one does not move up, and Later is still judged as the
        // second.
        QCOMPARE(one.buttons, (QList<AppPopupNotice::ButtonItem>{{u"Later"_s, std::nullopt, false}}));

        // Styles: only exactly "secondary" is secondary; a bad link leaves the button without one.
        const QJsonArray styled{QJsonObject{{u"text"_s, u"A"_s}, {u"style"_s, u"secondary"_s}, {u"url"_s, u"http://x.example"_s}},
                                QJsonObject{{u"text"_s, u"B"_s}, {u"style"_s, u"Secondary"_s}}};
        const AppPopupNotice styledNotice = *read(notice(u"a"_s, {{u"buttons"_s, styled}}));
        // A's http link is refused but its text stays. B is second and would not be primary by
        // position, but a style is present and is not exactly "secondary", so it is.
        QCOMPARE(styledNotice.buttons, (QList<AppPopupNotice::ButtonItem>{{u"A"_s, std::nullopt, false},
                                                                           {u"B"_s, std::nullopt, true}}));
        // The primary button comes first here, while the buttons list keeps the server's order.
        QCOMPARE(styledNotice.orderedButtons(), (QList<AppPopupNotice::ButtonItem>{{u"B"_s, std::nullopt, true},
                                                                                    {u"A"_s, std::nullopt, false}}));

        // The defaults, in the language of the moment of reading.
        QCOMPARE(read(notice(u"a"_s))->buttons, (QList<AppPopupNotice::ButtonItem>{{u"Got It"_s, std::nullopt, true}}));
        const QUrl link(u"https://x.example/new"_s);
        // A usable top-level link gives a button that opens it and another that closes the notice.
        // The spaces around the link are trimmed.
        QCOMPARE(read(notice(u"a"_s, {{u"url"_s, u" https://x.example/new "_s}}))->buttons,
                 (QList<AppPopupNotice::ButtonItem>{{u"View"_s, link, true}, {u"Close"_s, std::nullopt, false}}));
        // A mailto address is not an accepted link, so no second button appears, and the given
        // text, trimmed, labels the one that closes.
        QCOMPARE(read(notice(u"a"_s, {{u"button_text"_s, u"  Try it  "_s}, {u"url"_s, u"mailto:a@x.example"_s}}))->buttons,
                 (QList<AppPopupNotice::ButtonItem>{{u"Try it"_s, std::nullopt, true}}));
        AppLanguage::applyLive(AppLanguage::zhHans);
        // The app's own scheme is accepted for a button, although it is refused for a picture.
        QCOMPARE(read(notice(u"a"_s, {{u"url"_s, u"pelko://events"_s}}))->buttons,
                 (QList<AppPopupNotice::ButtonItem>{{u"查看"_s, QUrl(u"pelko://events"_s), true},
                                                    {u"关闭"_s, std::nullopt, false}}));
        QCOMPARE(read(notice(u"a"_s))->buttons.first().text, u"知道了"_s);
        // The language is shared by the process, so later tests would get Chinese labels without
        // this.
        AppLanguage::applyLive(AppLanguage::en);
    }

    void accents_data()
    {
        QTest::addColumn<QString>("accent");
        QTest::addColumn<quint32>("light");
        QTest::addColumn<quint32>("dark");
        QTest::addColumn<quint32>("textLight");
        QTest::addColumn<quint32>("textDark");
        const ColorTheme &theme = ColorTheme::theme(std::nullopt);
        // For dark mode each channel moves a fifth of the way to white: 0x34 is 52, and 52 + 0.2 ×
        // 203 is about 93, or 0x5D. The lifted green is light enough for dark text, while the
        // plain one still takes white.
        QTest::newRow("green") << u"#34C759"_s << 0x34C759u << 0x5DD27Au << 0xFFFFFFu << 0x111111u;
        // The lifted blue stays below the brightness at which the text turns dark, so both modes
        // use white.
        QTest::newRow("blue") << u"1E90FF"_s << 0x1E90FFu << 0x4BA6FFu << 0xFFFFFFu << 0xFFFFFFu;
        // An unreadable accent falls back to the theme for all four colours. Mixing the theme's
        // fill with a computed text colour could spoil the contrast.
        QTest::newRow("five digits") << u"#1E90F"_s << theme.brandL << theme.brandD << theme.onL << theme.onD;
        QTest::newRow("not hex") << u"#GG0000"_s << theme.brandL << theme.brandD << theme.onL << theme.onD;
    }
    void accents()
    {
        QFETCH(QString, accent);
        QFETCH(quint32, light);
        QFETCH(quint32, dark);
        QFETCH(quint32, textLight);
        QFETCH(quint32, textDark);
        const ColorTheme &theme = ColorTheme::theme(std::nullopt);
        AppPopupNotice notice;
        notice.accent = accent;
        QCOMPARE(notice.accentColor(theme), (ColorPair{light, dark}));
        QCOMPARE(notice.textOnAccent(false, theme), textLight);
        QCOMPARE(notice.textOnAccent(true, theme), textDark);
    }

    void colourArithmetic()
    {
        const RGB green = *hexRGB(u"#34C759"_s);
        // These two luminances lie on either side of the point where text on the accent turns from
        // white to dark, which explains the green row in the accent table.
        QVERIFY(qAbs(relativeLuminance(green) - 0.423) < 0.001);
        QVERIFY(qAbs(relativeLuminance(liftedTowardWhite(green)) - 0.499) < 0.001);
        // 0.5 × 255 is 127.5, which rounds up to 128, or 0x80.
        QCOMPARE(rgbHex(RGB{0.5, 0.5, 0.5}), 0x808080u);
        QCOMPARE(rgbHex(RGB{1, 0, 0}), 0xFF0000u);
        QVERIFY(!hexRGB(std::nullopt));
        QVERIFY(!hexRGB(u"  "_s));
        // One leading hash is allowed, not two.
        QVERIFY(!hexRGB(u"##34C759"_s));
        // Surrounding white space, lower case and a missing hash are all accepted.
        QCOMPARE(rgbHex(*hexRGB(u"\n34c759\t"_s)), 0x34C759u);
    }

    // Which notice is due, and what a presented one leaves in the settings file for the next launch.
    void dueAndRemembered()
    {
        using tst_app_popup_center_detail::notice;
        using tst_app_popup_center_detail::reply;
        const QJsonObject once = notice(u"once"_s);
        const QJsonObject every = notice(7, {{u"show"_s, u"every_launch"_s}});
        // The bare number and the notice with an empty id are passed over without spoiling the
        // reply, so the first usable item is chosen.
        serve(reply({QJsonValue(3), notice(u""_s), once, every}));
        auto first = makeCenter();
        QCOMPARE(launch(*first)->id, u"once"_s);
        QCOMPARE(first->checkPhase(), AppPopupCenter::CheckPhase::presented);
        QCOMPARE(f.server->requests().last().target, QByteArray("/v1/app/popup?platform=linux&lang=en&version=1.9"));
        // Once per process.
        first->dismiss();
        first->checkIfNeeded();
        // Well past the 2.5 s delay, so a second check would have sent its request by now.
        f.clock->advance(5s);
        QCOMPARE(requests(), 1);
        QVERIFY(!first->current());

        // The next launches skip the remembered one; the every-launch notice shows each time, remembered once.
        QCOMPARE(launch(*makeCenter())->id, u"7"_s);
        QCOMPARE(launch(*makeCenter())->id, u"7"_s);
        // The id 7 was shown twice and is stored once, in its first place.
        QCOMPARE(storedIDs(), (QStringList{u"once"_s, u"7"_s}));

        // The 201st id drops the oldest, which is due again.
        auto center = makeCenter();
        QVERIFY(!center->firstDue(reply({once})));
        // Two ids are stored already, so 199 more make 201, one over the limit of 200. The oldest,
        // "once", drops out and leaves "7" at the front.
        for (int i = 0; i < 199; ++i)
            center->markShown(*read(notice(u"n%1"_s.arg(i))));
        QCOMPARE(storedIDs().size(), 200);
        QCOMPARE(storedIDs().first(), u"7"_s);
        QCOMPARE(storedIDs().last(), u"n198"_s);
        QCOMPARE(center->firstDue(reply({once}))->id, u"once"_s);
    }

    // Daily notices by the local calendar of a fixed zone: 18:00 in Shanghai, six hours before its midnight.
    void daily()
    {
        using tst_app_popup_center_detail::notice;
        using tst_app_popup_center_detail::reply;
        // Lasts until the end of the test. Without it the day keys would depend on the zone of the
        // machine running the test.
        const TimeZoneOverride zone(u"Asia/Shanghai"_s);
        QCOMPARE(popupDayKey(f.clock->now()), u"2025-03-07"_s);
        // Notice d was last shown the day before, so it is due today.
        Settings::standard().setDict(QString::fromLatin1(AppPopupCenter::kShownDaysKey),
                                     {{u"old"_s, u"2025-03-06"_s}, {u"d"_s, u"2025-03-06"_s}});
        // Remembered ids do not matter to a daily notice.
        Settings::standard().setStringList(QString::fromLatin1(AppPopupCenter::kShownIDsKey), {u"d"_s});
        const QJsonObject daily = notice(u"d"_s, {{u"show"_s, u"daily"_s}});
        serve(reply({daily, notice(u"other"_s)}));
        QCOMPARE(launch(*makeCenter())->id, u"d"_s);
        // Only today's entries stay.
        QCOMPARE(Settings::standard().dictValue(QString::fromLatin1(AppPopupCenter::kShownDaysKey)),
                 (QVariantMap{{u"d"_s, u"2025-03-07"_s}}));
        // Was in the list before the launch; showing the notice again does not add it twice.
        QCOMPARE(storedIDs(), QStringList{u"d"_s});

        // From 18:00 this reaches 23:59, plus the 2.5 s that launch moved the clock, so it is
        // still the same day in Shanghai.
        f.clock->advance(5h + 59min);
        auto sameDay = makeCenter();
        // The daily notice has had its turn today, so the choice moves on to the next item.
        QCOMPARE(sameDay->firstDue(reply({daily, notice(u"other"_s)}))->id, u"other"_s);
        f.clock->advance(1min);
        QCOMPARE(popupDayKey(f.clock->now()), u"2025-03-08"_s);
        QCOMPARE(sameDay->firstDue(reply({daily}))->id, u"d"_s);
    }

    // Values of another type under the two keys read as empty and are replaced by the next write.
    void unexpectedStoredTypes()
    {
        using tst_app_popup_center_detail::notice;
        Settings &settings = Settings::standard();
        settings.setString(QString::fromLatin1(AppPopupCenter::kShownIDsKey), u"once"_s);
        // One value that is not text makes the whole dictionary read as empty, even though the
        // entry for e is well formed.
        settings.setDict(QString::fromLatin1(AppPopupCenter::kShownDaysKey), {{u"d"_s, 5}, {u"e"_s, u"2025-03-07"_s}});
        auto center = makeCenter();
        QVERIFY(center->shownIDs().isEmpty());
        QVERIFY(center->shownDays().isEmpty());
        QVERIFY(center->firstDue(tst_app_popup_center_detail::reply({notice(u"once"_s)})));
        // Showing a daily notice writes both keys, the id list and the day table, so both broken
        // values are replaced here.
        center->markShown(*read(notice(u"x"_s, {{u"show"_s, u"daily"_s}})));
        QCOMPARE(storedIDs(), QStringList{u"x"_s});
        // The entry for e is gone too: the new table starts from what was read, which was empty.
        QCOMPARE(center->shownDays().keys(), QStringList{u"x"_s});
    }

    // A notice chosen during a recording comes within a second of its end; one still held back after 600 looks
    // is dropped unremembered.
    void waitsForAQuietMoment()
    {
        using tst_app_popup_center_detail::notice;
        serve(tst_app_popup_center_detail::reply({notice(u"a"_s)}));
        // Must exist in the recording phase before the check runs, or the notice would be
        // presented straight away.
        tst_app_popup_center_detail::Recorder recorder;
        recorder.setPhase(RecordingController::Phase::recording);
        auto center = makeCenter();
        QVERIFY(center->isBlocked());
        QVERIFY(!launch(*center));
        QCOMPARE(center->checkPhase(), AppPopupCenter::CheckPhase::waitingForQuiet);
        // At one look a second this uses 300 of the 600 looks, so the notice is still waiting when
        // the recording ends.
        f.clock->advance(5min);
        QVERIFY(!center->current());
        recorder.setPhase(RecordingController::Phase::idle);
        f.clock->advance(1s);
        QCOMPARE(center->current()->id, u"a"_s);
        // The id is stored when the notice is presented, not when it is chosen.
        QCOMPARE(storedIDs(), QStringList{u"a"_s});

        // The same notice was just remembered, so its id has to go before it can be chosen again.
        Settings::standard().remove(QString::fromLatin1(AppPopupCenter::kShownIDsKey));
        // A paused recording holds notices back just as a running one does.
        recorder.setPhase(RecordingController::Phase::paused);
        auto held = makeCenter();
        QVERIFY(!launch(*held));
        // One second short of the limit; the next step makes the 600th look, which ends the wait.
        f.clock->advance(599s);
        QCOMPARE(held->checkPhase(), AppPopupCenter::CheckPhase::waitingForQuiet);
        f.clock->advance(1s);
        QCOMPARE(held->checkPhase(), AppPopupCenter::CheckPhase::ended);
        QVERIFY(!held->current());
        // Since nothing was stored, a later launch can still show the notice.
        QVERIFY(storedIDs().isEmpty());
    }

    void blockers()
    {
        auto center = makeCenter();
        // The starting point must be unblocked, and each condition is cleared before the next is
        // set, so every blocked result has a single cause.
        QVERIFY(!center->isBlocked());
        // The setting is changed after the centre was built, so isBlocked has to read it at the
        // time of the call.
        Settings::standard().setBool(QString::fromLatin1(kOnboardingPendingKey), true);
        QVERIFY(center->isBlocked());
        Settings::standard().setBool(QString::fromLatin1(kOnboardingPendingKey), false);
        m_whatsNew->checking.set(true);
        QVERIFY(center->isBlocked());
        m_whatsNew->checking.set(false);
        m_whatsNew->isShowing.set(true);
        QVERIFY(center->isBlocked());
        m_whatsNew->isShowing.set(false);
        bool offer = true;
        // The callback is asked on each call, so changing the local variable is enough to lift the
        // block.
        center->setOfferShowing([&offer] { return offer; });
        QVERIFY(center->isBlocked());
        offer = false;
        QVERIFY(!center->isBlocked());
    }

    void skippedOnboardingAsksNothing()
    {
        serve(tst_app_popup_center_detail::reply({tst_app_popup_center_detail::notice(u"a"_s)}));
        // Replaces the shared onboarding state for this centre only, since the switch is read from
        // the argument list.
        OnboardingState skipping(QStringList{u"pelko"_s, u"-PelkoSkipOnboarding"_s});
        auto center = makeCenter(&skipping);
        center->checkIfNeeded();
        // A skipped launch is not even marked as checked, so nothing has been scheduled.
        QVERIFY(!center->checked());
        f.clock->advance(10s);
        // The manual clock does not run the event loop. This short real wait gives a request, had
        // one been started, time to reach the server.
        QTest::qWait(50);
        QCOMPARE(requests(), 0);
        QCOMPARE(center->checkPhase(), AppPopupCenter::CheckPhase::idle);
    }

    void failedRequestEndsTheCheck()
    {
        // The body holds a notice that would be due, so only the status can keep it from being
        // shown.
        f.server->route("GET", u"/v1/app/popup"_s, FakeResponse::json(500, tst_app_popup_center_detail::reply({tst_app_popup_center_detail::notice(u"a"_s)})));
        auto center = makeCenter();
        center->checkIfNeeded();
        f.clock->advance(2500ms);
        // The reply arrives through the event loop, which this macro keeps running until the phase
        // changes or its time is up.
        QTRY_COMPARE(center->checkPhase(), AppPopupCenter::CheckPhase::ended);
        QVERIFY(!center->current());
    }
};

PELKO_TEST(AppPopupCenterTest)
#include "tst_app_popup_center.moc"
