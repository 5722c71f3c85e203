// The what's-new state against the fake server: the change list and its reading, the version check on the manual
// clock with onboarding, a busy recorder and yielding, the page memory across launches, the preview, and the
// pictures through their own disk-cached manager.
#include "account/account_fixture.h"
#include "notices/whats_new_state.h"
#include "onboarding/onboarding_state.h"
#include "support/test_registry.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tst_whats_new_state_detail {

// The guide key is written only when guides are given, so an entry made without them has no such
// key at all.
QJsonObject entry(const QString &version, const QJsonObject &notes, const QJsonArray &guide = {})
{
    QJsonObject object{{u"version"_s, version}, {u"notes"_s, notes}};
    if (!guide.isEmpty())
        object.insert(u"guide"_s, guide);
    return object;
}

// The array may also hold values that are not objects, as readsTheChangelog does with a bare 5.
QJsonObject changelog(const QJsonArray &entries)
{
    return QJsonObject{{u"entries"_s, entries}};
}

// Counts from 0, so notes(2) gives "Note 0" and "Note 1". No text is blank, so none is skipped by
// the reader.
QJsonArray notes(int count)
{
    QJsonArray list;
    for (int i = 0; i < count; ++i)
        list.append(u"Note %1"_s.arg(i));
    return list;
}

// A real encoded picture, so it passes through decoding. The default sides differ, which lets a
// size check notice swapped width and height.
QByteArray png(int width = 4, int height = 3)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    // The buffer writes into bytes without owning it, so bytes is declared first and outlives it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace tst_whats_new_state_detail

// The states made within one test share the standard settings. A second makeState() therefore
// plays the next launch: what the first one stored is there, what it kept in memory is gone.
class WhatsNewStateTest : public QObject
{
    Q_OBJECT
    AccountFixture f;
    std::unique_ptr<QTemporaryDir> m_cacheHome;
    std::unique_ptr<OnboardingState> m_onboarding;
    std::unique_ptr<QNetworkAccessManager> m_pictures;
    // Read through a callback at the moment a state asks, so a test can change it between two
    // checks of the same state.
    bool m_busy = false;

    // The version given here is the one the state takes as running. The tests compare it with the
    // seen version in the settings.
    std::unique_ptr<WhatsNewState> makeState(const QString &version = u"2.4.0"_s)
    {
        WhatsNewState::Environment environment;
        environment.version = version;
        environment.onboarding = m_onboarding.get();
        environment.pictures = m_pictures.get();
        environment.busy = [this] { return m_busy; };
        return std::make_unique<WhatsNewState>(environment);
    }
    // A later call replaces the answer for the requests that follow, which versionCheck and
    // waitsAndResumes use to move on to another change list.
    void serve(const QJsonObject &answer)
    {
        f.server->route("GET", u"/v1/app/changelog"_s, FakeResponse::json(200, answer));
    }
    // Counts by path alone, so the query after the question mark makes no difference.
    qsizetype changelogRequests() const { return f.server->requests("GET", u"/v1/app/changelog"_s).size(); }
    // Runs a started check to its end on the manual clock.
    void finishCheck(WhatsNewState &state)
    {
        // The spy sees only what is emitted from here on, so call this while a check is running. A
        // check that ended inside checkForNewVersion() would use up the loop and fail.
        QSignalSpy finished(&state, &WhatsNewState::checkFinished);
        // At most 100 rounds of 100 ms, which is 10 s on the manual clock. The short real wait in
        // each round lets network replies arrive, since advancing the manual clock does not bring
        // them in.
        for (int i = 0; i < 100 && finished.isEmpty(); ++i) {
            f.clock->advance(100ms);
            QTest::qWait(5);
        }
        // A failure here leaves only this helper. The calling test is marked as failed but carries
        // on with its next line.
        QVERIFY(!finished.isEmpty());
    }
    Settings &settings() { return Settings::standard(); }
    // The placeholder keeps a missing setting apart from a stored empty string.
    QString seen() { return settings().stringValue(u"whatsNew.seenVersion"_s).value_or(u"(none)"_s); }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        m_cacheHome = std::make_unique<QTemporaryDir>();
        // Qt takes its cache location on Linux from this variable, so it has to be set before the
        // picture manager is made below. A new directory for each test keeps cached pictures from
        // answering another test's requests.
        qputenv("XDG_CACHE_HOME", m_cacheHome->path().toUtf8());
        m_onboarding = std::make_unique<OnboardingState>(QStringList{u"pelko"_s});
        // Pending onboarding would hold back the checks. The tests about that turn it on
        // themselves.
        settings().setBool(u"onboarding.pending"_s, false);
        m_pictures = WhatsNewState::makeImageSession();
        m_busy = false;
    }
    void cleanup()
    {
        // The objects made in init() go before the fixture is torn down. The cache directory stays
        // on disk until the next init() replaces it.
        m_pictures.reset();
        m_onboarding.reset();
        f.tearDown();
        qunsetenv("XDG_CACHE_HOME");
    }

    void readsTheChangelog()
    {
        using namespace tst_whats_new_state_detail;
        // The image of g2 is a number on purpose: a mistyped field reads as absent, and the link
        // beside it is kept.
        const QJsonObject g0{{u"shot"_s, u"a"_s}}, g1{{u"shot"_s, u"b"_s}}, g2{{u"link"_s, u"c"_s}, {u"image"_s, 3}};
        const auto read = [](const QJsonObject &reply, const QString &language = u"en"_s) {
            return WhatsNewState::readChangelog(reply, u"1.2"_s, language);
        };
        // Blank notes are skipped; guides stay matched by the note's original position.
        auto list = read(changelog({entry(u"1.2"_s, {{u"en"_s, QJsonArray{u" A "_s, u"  "_s, u"C"_s}}},
                                          QJsonArray{g0, g1, g2})}));
        QCOMPARE(list->texts, (QStringList{u"A"_s, u"C"_s}));
        using Guide = WhatsNewState::Guide;
        // The notes stand at positions 0, 1 and 2, and the blank one at 1 is dropped together with
        // g1. "C" moves up to index 1 of the result but keeps g2, the guide of its old position.
        QCOMPARE(list->guides, (QList<std::optional<Guide>>{Guide{u"a"_s, {}, {}}, Guide{{}, u"c"_s, {}}}));
        // Language fallbacks: the full code, then before "-", then English; a value counts only as a string list.
        const QJsonObject byLanguage{{u"zh"_s, QJsonArray{u"中"_s}}, {u"en"_s, QJsonArray{u"en"_s}}};
        // The list has no "zh-Hans" key, so the part before the dash is tried and found before
        // English.
        QCOMPARE(read(changelog({entry(u"1.2"_s, byLanguage)}), u"zh-Hans"_s)->texts, QStringList{u"中"_s});
        // The full code holds a number and "zh" holds a list with a number in it. Neither is a
        // list of strings, so both are passed over for English.
        QJsonObject mistyped{{u"zh-Hans"_s, 3}, {u"zh"_s, QJsonArray{1}}, {u"en"_s, QJsonArray{u"en"_s}}};
        QCOMPARE(read(changelog({entry(u"1.2"_s, mistyped)}), u"zh-Hans"_s)->texts, QStringList{u"en"_s});
        // The first entry of the version; a non-object entry empties everything.
        const QJsonObject one{{u"en"_s, QJsonArray{u"one"_s}}}, two{{u"en"_s, QJsonArray{u"two"_s}}};
        QCOMPARE(read(changelog({entry(u"1.1"_s, two), entry(u"1.2"_s, one), entry(u"1.2"_s, two)}))->texts,
                 QStringList{u"one"_s});
        // The 5 stands after a matching entry and still empties the result. That result is a
        // present but empty list, not a missing one, and the difference matters: versionCheck
        // marks the version seen for an empty list but not for a failed request.
        QCOMPARE(read(changelog({entry(u"1.2"_s, one), 5})), WhatsNewState::Changelog{});
        QCOMPARE(read(changelog({entry(u"1.2"_s, QJsonObject{{u"en"_s, u"x"_s}})})), WhatsNewState::Changelog{});
        QCOMPARE(read(QJsonObject{{u"entries"_s, 1}}), WhatsNewState::Changelog{});

        // Over the wire: the query's order, and nothing for an answer that is no object or not a 200.
        serve(changelog({entry(u"1.2"_s, one)}));
        QCOMPARE(QCoro::waitFor(WhatsNewState::fetchChangelog(u"1.2"_s))->texts, QStringList{u"one"_s});
        // The version is not sent. It is looked up in the answer afterwards.
        QCOMPARE(f.server->requests().last().target, QByteArray("/v1/app/changelog?platform=linux&lang=en"));
        // The 500 carries a body that would read well, so it is the status alone that refuses it.
        for (const FakeResponse &bad : {FakeResponse::json(200, QJsonArray{}), FakeResponse::json(304, QJsonObject{}),
                                        FakeResponse::json(500, changelog({entry(u"1.2"_s, one)}))}) {
            f.server->route("GET", u"/v1/app/changelog"_s, bad);
            QVERIFY(!QCoro::waitFor(WhatsNewState::fetchChangelog(u"1.2"_s)));
        }
    }

    void rules()
    {
        QCOMPARE(WhatsNewState::defaultShot(u"Review your tasks"_s), u"ask"_s);
        QCOMPARE(WhatsNewState::defaultShot(u"新的课表导入"_s), u"events"_s);
        QCOMPARE(WhatsNewState::defaultShot(u"Faster start"_s), u"home"_s);

        // Refused while no such file can be found and accepted further down once it can, so the
        // name depends on the picture being there.
        QVERIFY(!WhatsNewState::guideShotName(u"Anim-Review"_s));
        const QTemporaryDir pictures;
        QFile file(pictures.filePath(u"guide-anim-review-mac.png"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(tst_whats_new_state_detail::png());
        file.close();
        QDir::addSearchPath(u"guides"_s, pictures.path());
        // The name is put in lower case and set between "guide-" and "-mac", which gives the
        // file's name without its ending.
        QCOMPARE(WhatsNewState::guideShotName(u"Anim-Review"_s), u"guide-anim-review-mac"_s);
        QVERIFY(!WhatsNewState::guideShotName(u"anim review"_s));
        QVERIFY(!WhatsNewState::guideShotName(QString(41, u'a')));
        // Search paths hold for the whole process, and the directory is deleted when this test
        // returns, so the path is taken out again.
        QDir::setSearchPaths(u"guides"_s, {});

        // A null pointer stands for a setting that was never stored. The 5 is the number of pages,
        // which makes 4 the last valid page.
        const auto page = [](const char *stored, const QString &version = u"1.2"_s) {
            return WhatsNewState::restoredPage(stored ? std::optional(QString::fromUtf8(stored)) : std::nullopt,
                                               version, 5);
        };
        // A number outside 0 to 4 is moved to the nearest end: 7 becomes 4 and, below, -3 becomes
        // 0.
        QCOMPARE(page("1.2|7"), 4);
        QCOMPARE(page("1.2|-3"), 0);
        QCOMPARE(page("1.2|+2"), 2);
        QCOMPARE(page("1.3|2"), 0);
        // Version and page would both fit here; the extra third part alone makes the value count
        // as unreadable.
        QCOMPARE(page("1.2|2|x"), 0);
        QCOMPARE(page("1.2|abc"), 0);
        QCOMPARE(page(nullptr), 0);

        QVERIFY(WhatsNewState::linkURL(u" pelko://settings/appearance "_s));
        QVERIFY(!WhatsNewState::linkURL(u"pelko://nowhere"_s));
        QVERIFY(!WhatsNewState::linkURL(u"http://example.com/x"_s));
        QVERIFY(!WhatsNewState::linkURL(u"https:///x"_s));
        QVERIFY(WhatsNewState::linkURL(u"HTTPS://example.com/x"_s));
        QVERIFY(WhatsNewState::pictureURL(u"https://example.com/a.png"_s));
        // Plain http is accepted for the loopback address, port included, and refused for another
        // host on the next line.
        QVERIFY(WhatsNewState::pictureURL(u"http://127.0.0.1:9/a.png"_s));
        QVERIFY(!WhatsNewState::pictureURL(u"http://example.com/a.png"_s));
        QVERIFY(!WhatsNewState::pictureURL(u"ftp://example.com/a.png"_s));
        QVERIFY(!WhatsNewState::pictureURL(u"file:///etc/passwd"_s));
    }

    // The steps build on each other through the seen version, which goes from none to 2.3.0, 2.4.0
    // and 2.3.5. Moving a step changes what the later ones test.
    void versionCheck()
    {
        using namespace tst_whats_new_state_detail;
        serve(changelog({entry(u"2.4.0"_s, {{u"en"_s, notes(10)}})}));
        // A first start only remembers the version.
        auto state = makeState();
        state->checkForNewVersion();
        QCOMPARE(seen(), u"2.4.0"_s);
        QVERIFY(!state->checking.value());
        QCOMPARE(changelogRequests(), 0);

        settings().setString(u"whatsNew.seenVersion"_s, u"2.3.0"_s);
        state->checkForNewVersion();
        QVERIFY(state->checking.value());
        // The request waits for a delay that has not run out after 1400 ms; the pictures test gets
        // its list after 1500 ms. The real wait below gives a request sent too early time to reach
        // the server before the count.
        f.clock->advance(1400ms);
        QTest::qWait(20);
        QCOMPARE(changelogRequests(), 0);
        finishCheck(*state);
        // Ten notes are served and eight are kept.
        QCOMPARE(state->items().size(), 8);
        QVERIFY(state->isShowing.value());
        QCOMPARE(state->version(), u"2.4.0"_s);
        // Opening the sheet does not mark the version seen; close() below does. A program that
        // ends with the sheet open shows it again at the next launch.
        QCOMPARE(seen(), u"2.3.0"_s);
        state->setPage(3);
        // The page counts from 0 and is stored behind its version, the form that restoredPage()
        // reads.
        QCOMPARE(settings().stringValue(u"whatsNew.page"_s), u"2.4.0|3"_s);
        state->close();
        QCOMPARE(seen(), u"2.4.0"_s);
        QVERIFY(!settings().contains(u"whatsNew.page"_s));

        // An older running version counts as new too; an empty change list is seen at once.
        serve(changelog({}));
        auto older = makeState(u"2.3.5"_s);
        older->checkForNewVersion();
        finishCheck(*older);
        QCOMPARE(seen(), u"2.3.5"_s);
        QVERIFY(!older->isShowing.value());

        // A failed request stores nothing, and the next check asks again.
        f.server->route("GET", u"/v1/app/changelog"_s, FakeResponse::json(500, QJsonObject{}));
        auto failing = makeState(u"2.6.0"_s);
        failing->checkForNewVersion();
        finishCheck(*failing);
        QCOMPARE(seen(), u"2.3.5"_s);
        // Counted after the first failure, so the comparison below is about the second check
        // alone. It also shows that a failed check does not block the same state from asking
        // again.
        const qsizetype asked = changelogRequests();
        failing->checkForNewVersion();
        finishCheck(*failing);
        QCOMPARE(changelogRequests(), asked + 1);
    }

    // A recording, a yield and onboarding keep the sheet away without marking the version seen; the next launch
    // shows it on the page it was left at.
    void waitsAndResumes()
    {
        using namespace tst_whats_new_state_detail;
        serve(changelog({entry(u"2.4.0"_s, {{u"en"_s, notes(5)}})}));
        settings().setString(u"whatsNew.seenVersion"_s, u"2.3.0"_s);
        m_busy = true;
        auto state = makeState();
        state->checkForNewVersion();
        finishCheck(*state);
        QVERIFY(!state->isShowing.value() && !state->checking.value());
        QCOMPARE(seen(), u"2.3.0"_s);

        // With the recorder idle again, the yield is what holds this state back. It is kept in the
        // object and not in the settings, so the state made next is free to show the sheet.
        m_busy = false;
        state->yield();
        state->checkForNewVersion();
        finishCheck(*state);
        QVERIFY(!state->isShowing.value());

        auto next = makeState();
        next->checkForNewVersion();
        finishCheck(*next);
        QVERIFY(next->isShowing.value());
        next->setPage(3);
        // Unlike close(), a yield hides an open sheet but keeps the stored page and leaves the
        // version unseen.
        next->yield();
        QVERIFY(!next->isShowing.value());
        QCOMPARE(settings().stringValue(u"whatsNew.page"_s), u"2.4.0|3"_s);
        auto third = makeState();
        third->checkForNewVersion();
        finishCheck(*third);
        QCOMPARE(third->page(), 3);

        // Another version starts at the first page; onboarding pending holds the check back.
        serve(changelog({entry(u"2.5.0"_s, {{u"en"_s, notes(5)}})}));
        settings().setBool(u"onboarding.pending"_s, true);
        auto upgraded = makeState(u"2.5.0"_s);
        upgraded->checkForNewVersion();
        finishCheck(*upgraded);
        QVERIFY(!upgraded->isShowing.value());
        settings().setBool(u"onboarding.pending"_s, false);
        // The same state may try again after onboarding, which a yield did not allow.
        upgraded->checkForNewVersion();
        finishCheck(*upgraded);
        QVERIFY(upgraded->isShowing.value());
        // The stored value is still "2.4.0|3", and its version does not match 2.5.0, so the page
        // falls back to 0.
        QCOMPARE(upgraded->page(), 0);
    }

    // The first picture is waited for at most 3 s; a clip's picture is neither loaded nor awaited.
    void pictures()
    {
        using namespace tst_whats_new_state_detail;
        const QString base = f.server->baseUrl().toString();
        // The server holds this reply until release(), so the test alone decides when the picture
        // arrives.
        auto held = HeldReply::make();
        f.server->route("GET", u"/slow.png"_s, FakeResponse::heldBy(held));
        f.server->route("GET", u"/clip.png"_s, FakeResponse::text(200, png(), "image/png"));
        const QString clip = base + u"/clip.png"_s, slow = base + u"/slow.png"_s;
        // The first shot has spaces around it and capitals, and still names the review clip. Its
        // image is ignored, which makes slow.png the picture to wait for.
        const QJsonArray guides{QJsonObject{{u"shot"_s, u" Anim-Review "_s}, {u"image"_s, clip}},
                                QJsonObject{{u"image"_s, slow}}};
        serve(changelog({entry(u"2.4.0"_s, {{u"en"_s, notes(2)}}, guides)}));
        settings().setString(u"whatsNew.seenVersion"_s, u"2.3.0"_s);
        auto state = makeState();
        QSignalSpy finished(state.get(), &WhatsNewState::checkFinished);
        state->checkForNewVersion();
        f.clock->advance(1500ms);
        // The list arrives in real time and has to be in before the clock moves on, or the time
        // below would not count towards the wait for the picture.
        QTRY_COMPARE(state->items().size(), 2);
        QCOMPARE(state->items().first().clip, TutorialClip::review);
        f.clock->advance(2900ms);
        QTest::qWait(20);
        QVERIFY(!state->isShowing.value());
        // 2900 ms and 200 ms make 3100 ms, just past the limit, so the sheet opens without its
        // picture.
        f.clock->advance(200ms);
        QTRY_VERIFY(state->isShowing.value());
        QCOMPARE(f.server->requests("GET", u"/clip.png"_s).size(), 0);
        held->release(FakeResponse::text(200, png(), "image/png"));
        // Giving up the wait does not cancel the load. The late picture still reaches the open
        // sheet.
        QTRY_VERIFY(state->remoteImages().contains(QUrl(base + u"/slow.png"_s)));
    }

    void loadsPictures()
    {
        using namespace tst_whats_new_state_detail;
        const QString base = f.server->baseUrl().toString();
        // Reads m_pictures at each call, so loads after the manager is replaced go through the new
        // one.
        const auto load = [this](const QString &address) {
            return QCoro::waitFor(WhatsNewState::loadImage(QUrl(address), m_pictures.get()));
        };
        QVERIFY(!load(u"http://example.com/a.png"_s));
        QByteArray limit = png();
        // PNG decoding ends at the picture's own end mark, so the zero bytes behind it do no harm
        // and only the length counts. A body of exactly the limit is refused, and one byte less is
        // accepted.
        limit.append(QByteArray(WhatsNewState::kPictureByteLimit - limit.size(), '\0'));
        QByteArray under = limit.chopped(1);
        f.server->route("GET", u"/limit.png"_s, FakeResponse::text(200, limit, "image/png"));
        f.server->route("GET", u"/under.png"_s, FakeResponse::text(200, under, "image/png"));
        f.server->route("GET", u"/text.png"_s, FakeResponse::text(200, "not an image"));
        f.server->route("GET", u"/error.png"_s, FakeResponse::text(500, png(), "image/png"));
        QVERIFY(!load(base + u"/limit.png"_s));
        QCOMPARE(load(base + u"/under.png"_s)->size(), QSize(4, 3));
        QVERIFY(!load(base + u"/text.png"_s));
        QVERIFY(!load(base + u"/error.png"_s));

        // The next launch's manager finds the picture in the disk cache.
        f.server->route("GET", u"/cached.png"_s,
                        FakeResponse::text(200, png(5, 5), "image/png").withHeader("Cache-Control", "max-age=86400"));
        QVERIFY(load(base + u"/cached.png"_s));
        // The cache location is unchanged, so the new manager opens the files the old one left.
        // The answer may be kept for 86400 s, one day, and is used without asking the server
        // again.
        m_pictures = WhatsNewState::makeImageSession();
        QCOMPARE(load(base + u"/cached.png"_s)->size(), QSize(5, 5));
        QCOMPARE(f.server->requests("GET", u"/cached.png"_s).size(), 1);
        const QString requests = QString::number(f.server->requests().size());
        QVERIFY2(f.server->requests("GET", u"/a.png"_s).isEmpty(), qPrintable(requests));
    }

    void preview()
    {
        settings().setBool(u"whatsNew.preview"_s, true);
        settings().setBool(u"onboarding.pending"_s, true);
        auto state = makeState();
        state->checkForNewVersion();
        // Onboarding holds the preview back without using it up: the same state shows it at the
        // next check.
        QVERIFY(!state->isShowing.value());
        settings().setBool(u"onboarding.pending"_s, false);
        // The language is switched only around the check. The items keep their Chinese text after
        // the switch back, so the texts are chosen when the check runs.
        AppLanguage::applyLive(AppLanguage::zhHans);
        state->checkForNewVersion();
        AppLanguage::applyLive(AppLanguage::en);
        // The preview opens within the call itself, with no delay on the clock and no request.
        QVERIFY(state->isShowing.value() && state->previewing());
        QCOMPARE(state->items().size(), 7);
        QCOMPARE(state->items().first().text, u"把课变成复习"_s);
        QCOMPARE(state->items().last().clip, TutorialClip::summary);
        state->setPage(2);
        state->close();
        state->checkForNewVersion();
        // The preview setting is still on, but a state shows its preview once.
        QVERIFY(!state->isShowing.value());
        // Neither setPage() nor close() writes anything for a preview, so the real sheet is not
        // affected by it.
        QVERIFY(!settings().contains(u"whatsNew.page"_s) && !settings().contains(u"whatsNew.seenVersion"_s));

        // Launched to skip onboarding: no preview and no request.
        m_onboarding = std::make_unique<OnboardingState>(QStringList{u"pelko"_s, u"-PelkoSkipOnboarding"_s});
        auto skipping = makeState();
        skipping->checkForNewVersion();
        settings().setBool(u"whatsNew.preview"_s, false);
        settings().setString(u"whatsNew.seenVersion"_s, u"1.0"_s);
        skipping->checkForNewVersion();
        // The clock is not advanced in this test, so a request could still be waiting for its
        // delay. That checking is false rules this out.
        QVERIFY(!skipping->isShowing.value() && !skipping->checking.value());
        QCOMPARE(changelogRequests(), 0);
    }
};

// The .moc file is included below because a class with Q_OBJECT in a .cpp file needs its generated
// code in the same unit.
PELKO_TEST(WhatsNewStateTest)
#include "tst_whats_new_state.moc"
