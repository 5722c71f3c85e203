// The what's-new pages as the user meets them: a tutorial clip playing on the manual clock (pausing, reduced
// motion, an inactive application, replay), the picture's choice and framing as preloads finish or fail, and the
// flow's pages, buttons, dots and what its last press stores, against the real state and an account store signed in
// on the fake server. Pictures of every page kind, compact and wide, in both looks and languages.
#include "account/account_store_fixture.h"
#include "account/terms_acknowledgement.h"
#include "core/grapheme_text.h"
#include "platform/reduce_motion.h"
#include "support/animation_stepper.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/account/marketing_opt_in_row.h"
#include "ui/account/terms_update_body.h"
#include "ui/kit/accessibility_hidden.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/theme_store.h"
#include "model/color_theme.h"
#include "ui/notices/tutorial_clip_player.h"
#include "ui/notices/whats_new_flow.h"
#include "ui/notices/whats_new_picture.h"
#include "ui/onboarding/onboarding_back_button.h"
#include "ui/onboarding/pelko_loader.h"
#include "ui/onboarding/purpose_picker.h"
#include "ui/onboarding/tutorial_stage.h"

#include <QAccessible>
#include <QDir>
#include <QGraphicsView>
#include <QImage>
#include <QLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tst_whats_new_pages_detail {

// The format has no alpha channel, so the picture is opaque. The tests need its proportions and,
// at most, a plain colour.
QImage solid(int width, int height, QColor color = QColor(0x3b82f6))
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// The topic is derived from the text, as for a note that names none. Clip, web picture and shipped
// picture stay unset, and a test adds what it needs.
WhatsNewState::Item note(int id, const QString &text)
{
    WhatsNewState::Item item;
    item.id = id;
    item.text = text;
    item.shot = WhatsNewState::defaultShot(text);
    return item;
}

// The ids count from 0 and match the page index of the note in the flow.
QList<WhatsNewState::Item> notes(int count)
{
    QList<WhatsNewState::Item> items;
    for (int i = 0; i < count; ++i)
        items << note(i, u"Note %1"_s.arg(i));
    return items;
}

} // namespace tst_whats_new_pages_detail

// A test first makes the state, then a flow or a picture over it; both are given the state by
// reference and must be gone before it is. They are locals of the tests, so they end before
// cleanup(). Clips need no state, just the fixture's clock.
class WhatsNewPagesTest : public QObject
{
    Q_OBJECT
    AccountStoreFixture f;
    std::unique_ptr<OnboardingState> m_onboarding;
    std::unique_ptr<WhatsNewState> m_state;

    // The notes are set directly instead of being fetched, and isShowing is set last, when notes
    // and version are in place. The version is the one that later appears in the stored page and
    // seen version.
    void makeState(const QList<WhatsNewState::Item> &items, bool showing = true)
    {
        WhatsNewState::Environment environment;
        environment.version = u"2.4.0"_s;
        environment.onboarding = m_onboarding.get();
        environment.busy = [] { return false; };
        m_state = std::make_unique<WhatsNewState>(environment);
        m_state->setItems(items);
        m_state->setVersion(u"2.4.0"_s);
        m_state->isShowing.set(showing);
    }
    // Without signedIn the flow gets no account store, which the flow treats as nobody being
    // signed in. The width decides between the compact and the wide layout.
    std::unique_ptr<WhatsNewFlow> makeFlow(int width = 900, int height = 700, bool signedIn = false)
    {
        auto flow = std::make_unique<WhatsNewFlow>(*m_state, signedIn ? f.store.get() : nullptr);
        flow->resize(width, height);
        flow->show();
        return flow;
    }
    // Motion and activity are set by hand, so neither the system's setting nor the focus of the
    // test application decides whether the clip plays.
    std::unique_ptr<TutorialClipPlayer> makePlayer(TutorialClip clip)
    {
        auto player = std::make_unique<TutorialClipPlayer>(clip);
        player->setReduceMotion(false);
        player->setSceneActive(true);
        player->resize(720, 560);
        return player;
    }
    void advance(int ms) { f.clock->advance(Milliseconds(ms)); }
    // Signing in alone does not ask for the terms here; the two flags on the shared prompt do. The
    // account starts as asked and not opted in.
    void signInWithNewTerms(bool askMarketing)
    {
        f.signIn(u"tok-1"_s, u"U1"_s,
                 QJsonObject{{u"marketing"_s, QJsonObject{{u"opted_in"_s, false}, {u"asked"_s, true}}}});
        TermsUpdatePrompt::shared().setNeeded(true);
        TermsUpdatePrompt::shared().setAskMarketing(askMarketing);
    }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        // The last press on a terms page can send to the server, so both requests have an answer
        // ready.
        f.reply("POST", u"/v1/me/terms"_s, 200, QJsonObject());
        f.reply("POST", u"/v1/marketing/preferences"_s, 200, QJsonObject());
        m_onboarding = std::make_unique<OnboardingState>(QStringList{u"pelko"_s});
        ReduceMotion::shared().setOn(false);
    }
    void cleanup()
    {
        // The state holds a bare pointer to the onboarding state, so it goes first.
        m_state.reset();
        m_onboarding.reset();
        // The prompt and the search paths belong to the whole process. Left as they are, they
        // would give the next test a terms page or point it at a deleted folder.
        TermsUpdatePrompt::shared().dismiss();
        QDir::setSearchPaths(u"guides"_s, {});
        f.tearDown();
    }

    // MARK: clips

    void clipPlaysToItsLastFrameAndReplays()
    {
        auto player = makePlayer(TutorialClip::cards);
        // The clip does not begin at step 0: index 0 of its frame list is step 6 of the scene.
        QCOMPARE(player->currentStep(), 6);
        QCOMPARE(player->controlSymbol(), u"pause.fill"_s);
        // The first three frames last 1100, 1500 and 1600 ms, 4200 in all, so at 4199 the third is
        // still shown and one more millisecond brings the last.
        advance(4199);
        QCOMPARE(player->index(), 2);
        advance(1);
        QCOMPARE(player->index(), 3);
        QVERIFY(player->atEnd());
        // The last frame starts no further wait, so the minute that follows cannot wrap the clip
        // round.
        QVERIFY(!player->isClockPending());
        QCOMPARE(player->controlSymbol(), u"arrow.counterclockwise"_s);
        QCOMPARE(player->control()->accessibleName(), u"Replay"_s);
        advance(60000);
        QCOMPARE(player->index(), 3);
        // Replay starts over and plays again.
        player->control()->click();
        QCOMPARE(player->index(), 0);
        QCOMPARE(player->controlSymbol(), u"pause.fill"_s);
        // The first frame gets its full 1100 ms again after a replay.
        advance(1100);
        QCOMPARE(player->index(), 1);
    }

    void pausedClipMovesOnlyByTheStageTarget()
    {
        auto player = makePlayer(TutorialClip::cards);
        player->show();
        QVERIFY(QTest::qWaitForWindowExposed(player.get()));
        // 1100 and 1500 ms lead to index 2, the second-last frame, whose scene has a target to
        // click.
        advance(2600);
        QCOMPARE(player->index(), 2);
        player->control()->click();
        QVERIFY(player->isPaused());
        QCOMPARE(player->controlSymbol(), u"play.fill"_s);
        QCOMPARE(player->control()->accessibleName(), u"Play"_s);
        // Pausing drops the wait instead of letting it run out unused, so ten seconds change
        // nothing.
        QVERIFY(!player->isClockPending());
        advance(10000);
        QCOMPARE(player->index(), 2);

        // The real scene's highlighted target at the second-last frame takes the click.
        TutorialStage *stage = player->stage();
        // The targets are read once the scene has settled; while it still moves, their places
        // could differ from those at the click.
        stage->finishAnimation();
        const QList<QRectF> targets = stage->targetRects();
        QVERIFY(!targets.isEmpty());
        // A graphics view takes its mouse events on the viewport, so the click has to be sent
        // there and not to the view.
        auto *viewport = stage->findChild<QGraphicsView *>()->viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, {}, stage->mapFromCanvas(targets.first().center()).toPoint());
        QTRY_COMPARE(player->index(), 3);
        QVERIFY(player->atEnd());
        // Reaching the end by the target did not end the pause. Replay therefore goes back to the
        // first frame but leaves the clip paused, with the play symbol and no progress over 5 s.
        player->controlTapped();
        QCOMPARE(player->index(), 0);
        QVERIFY(player->isPaused());
        QCOMPARE(player->controlSymbol(), u"play.fill"_s);
        advance(5000);
        QCOMPARE(player->index(), 0);
    }

    void reducedMotionStepsThroughKeyFrames()
    {
        auto player = makePlayer(TutorialClip::cards);
        player->setReduceMotion(true);
        // Four frames shrink to two key frames. With no clock running, the control becomes a Next
        // button and is what moves the clip.
        QCOMPARE(player->frameList(), (QList<int>{6, 8}));
        QVERIFY(!player->isClockPending());
        QCOMPARE(player->controlSymbol(), u"forward.fill"_s);
        QCOMPARE(player->control()->accessibleName(), u"Next"_s);
        advance(20000);
        QCOMPARE(player->index(), 0);
        player->controlTapped();
        QCOMPARE(player->index(), 1);
        QCOMPARE(player->currentStep(), 8);
        QCOMPARE(player->controlSymbol(), u"arrow.counterclockwise"_s);

        // Switched on mid-clip, the index stays and reads the shorter list; past its end the last frame shows.
        auto review = makePlayer(TutorialClip::review);
        // Five waits, 9100 ms together, lead to index 5.
        advance(1500 + 1300 + 1100 + 1200 + 4000);
        QCOMPARE(review->index(), 5);
        review->setReduceMotion(true);
        QCOMPARE(review->index(), 5);
        // The index is kept but now counts in the key frame list, so the step on screen can change
        // although the index does not.
        QCOMPARE(review->currentStep(), TutorialClips::keyFrames(TutorialClip::review).at(5));
        auto captions = makePlayer(TutorialClip::captions);
        // Two waits, 3700 ms, lead to index 2. That is no longer before the end of the shorter
        // list, so the clip counts as ended and shows the last key frame.
        advance(1300 + 2400);
        QCOMPARE(captions->index(), 2);
        captions->setReduceMotion(true);
        QVERIFY(captions->atEnd());
        QCOMPARE(captions->currentStep(), TutorialClips::keyFrames(TutorialClip::captions).last());
    }

    void inactiveApplicationHoldsTheFrame()
    {
        auto player = makePlayer(TutorialClip::cards);
        advance(1100);
        QCOMPARE(player->index(), 1);
        // 1000 of the 1500 ms of this frame have passed when the application goes inactive. They
        // are forgotten: after the return it takes 1499 and 1 ms more, not 500.
        advance(1000);
        player->setSceneActive(false);
        QVERIFY(!player->isClockPending());
        advance(5000);
        QCOMPARE(player->index(), 1);
        // The frame gets its full 1.5 s again.
        player->setSceneActive(true);
        advance(1499);
        QCOMPARE(player->index(), 1);
        advance(1);
        QCOMPARE(player->index(), 2);
    }

    // MARK: picture

    void framing_data()
    {
        QTest::addColumn<qreal>("aspect");
        QTest::addColumn<qreal>("maxWidth");
        QTest::addColumn<qreal>("maxHeight");
        QTest::addColumn<QSizeF>("image");
        QTest::addColumn<bool>("bezel");
        QTest::addColumn<qreal>("radius");
        QTest::addColumn<qreal>("padding");
        QTest::addColumn<qreal>("bezelRadius");
        // 0.46 of the height 400 is 184, well inside the width 500. Radius, padding and bezel
        // radius in this row are 0.13, 0.028 and 0.155 of those 184.
        QTest::newRow("phone screenshot") << 0.46 << 500.0 << 400.0 << QSizeF(184, 400) << true << 23.92 << 5.152
                                          << 28.52;
        // The bezel is for proportions below 0.7, so 0.7 itself gets the plain frame with its
        // fixed radius of 12.
        QTest::newRow("exactly 0.7") << 0.7 << 500.0 << 400.0 << QSizeF(280, 400) << false << 12.0 << 0.0 << 0.0;
        // At full height this would be 600 wide, so the width of 500 is the limit and the height
        // follows as 250.
        QTest::newRow("wide") << 2.0 << 500.0 << 300.0 << QSizeF(500, 250) << false << 12.0 << 0.0 << 0.0;
    }
    void framing()
    {
        QFETCH(qreal, aspect);
        QFETCH(qreal, maxWidth);
        QFETCH(qreal, maxHeight);
        QFETCH(QSizeF, image);
        QFETCH(bool, bezel);
        QFETCH(qreal, radius);
        QFETCH(qreal, padding);
        QFETCH(qreal, bezelRadius);
        const WhatsNewPicture::Framing framing = WhatsNewPicture::framing(aspect, maxWidth, maxHeight);
        QCOMPARE(framing.image, image);
        QCOMPARE(framing.bezel, bezel);
        QCOMPARE(framing.cornerRadius, radius);
        QCOMPARE(framing.padding, padding);
        QCOMPARE(framing.bezelRadius, bezelRadius);
    }

    void pictureFollowsThePreloads()
    {
        using namespace tst_whats_new_pages_detail;
        const QTemporaryDir pictures;
        // The file is written under the name the note's guideShot gives, and the search path below
        // makes it findable.
        QVERIFY(solid(132, 287).save(pictures.filePath(u"guide-theme-mac.png"_s)));
        QDir::setSearchPaths(u"guides"_s, {pictures.path()});
        makeState({});
        WhatsNewState::Item item = note(0, u"Faster start"_s);
        item.shot = u"theme"_s;
        item.imageURL = QUrl(u"https://example.com/a.png"_s);
        item.guideShot = u"guide-theme-mac"_s;

        // The limits are the height and then the width, the other way round from framing().
        WhatsNewPicture picture(item, 500, 600, *m_state);
        QCOMPARE(picture.display(), WhatsNewPicture::Display::loading);
        QVERIFY(picture.loader());
        QCOMPARE(picture.loader()->loaderSize(), 56.0);
        QCOMPARE(picture.contentSize(), QSizeF(340, 380));
        WhatsNewPicture low(item, 200, 600, *m_state);
        // A height limit of 200 shrinks the loading tile from 340 by 380 to 270 by 200.
        QCOMPARE(low.contentSize(), QSizeF(270, 200));

        // A failed web picture gives way to the shipped one, then (without it) to the topic's symbol.
        m_state->storePicture(*item.imageURL, std::nullopt);
        QCOMPARE(picture.display(), WhatsNewPicture::Display::guidePicture);
        QVERIFY(!picture.loader());
        QCOMPARE(picture.shownImage().size(), QSize(132, 287));
        item.guideShot.reset();
        // The address is already known to have failed, so a new picture goes straight to the
        // symbol without a loading state.
        QCOMPARE(WhatsNewPicture(item, 500, 600, *m_state).display(), WhatsNewPicture::Display::symbol);

        // A new address is needed, because the first one is stored as failed.
        const QUrl wide(u"https://example.com/wide.png"_s);
        item.imageURL = wide;
        WhatsNewPicture loaded(item, 300, 500, *m_state);
        // Stored after the picture was made, so the change arrives while it is loading. 400 by 200
        // within 500 wide and 300 high gives 500 by 250.
        m_state->storePicture(wide, solid(400, 200));
        QCOMPARE(loaded.display(), WhatsNewPicture::Display::remotePicture);
        QCOMPARE(loaded.contentSize(), QSizeF(500, 250));
        // Decoration only.
        QAccessibleInterface *element = QAccessible::queryAccessibleInterface(&loaded);
        QVERIFY(element && element->state().invisible);
        // Its parts are not offered to screen readers either.
        QCOMPARE(element->childCount(), 0);
    }

    void symbolTileFollowsTheTheme()
    {
        makeState({});
        WhatsNewPicture tile(tst_whats_new_pages_detail::note(0, u"Themes"_s), 300, 300, *m_state);
        tile.resize(200, 200);
        tile.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tile));
        // A point of the tile's ground, beside the symbol.
        const QPoint ground(tile.width() / 2 - 44, tile.height() / 2);
        const QColor before = tile.grab().toImage().pixelColor(ground);
        ThemeStore::shared().restoreChosen(ColorTheme::theme(u"Sage"));
        // Lets the repaint and other events that the theme change has queued run before the second
        // picture is taken.
        QCoreApplication::processEvents();
        const QColor after = tile.grab().toImage().pixelColor(ground);
        // The default theme is put back before the comparison, so a failure there does not leave
        // Sage behind for other tests.
        ThemeStore::shared().restoreChosen(ColorTheme::theme(std::nullopt));
        QVERIFY2(before != after, qPrintable(before.name() + u' ' + after.name()));
    }

    // Names are matched as written, with case. An empty topic and EVENTS both end at the sparkles.
    void symbolForTopic_data()
    {
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("events") << u"events"_s << u"calendar"_s;
        QTest::newRow("relay-paused") << u"relay-paused"_s << u"laptopcomputer.and.iphone"_s;
        QTest::newRow("notes-lock") << u"notes-lock"_s << u"lock.fill"_s;
        QTest::newRow("home") << u"home"_s << u"sparkles"_s;
        QTest::newRow("empty") << QString() << u"sparkles"_s;
        QTest::newRow("capitals") << u"EVENTS"_s << u"sparkles"_s;
    }
    void symbolForTopic()
    {
        QFETCH(QString, topic);
        QFETCH(QString, symbol);
        QCOMPARE(WhatsNewPicture::symbolName(topic), symbol);
    }

    // MARK: flow

    void emptyChangeListOpensOnThePurposePage()
    {
        makeState({});
        auto flow = makeFlow();
        QCOMPARE(flow->pages(), (QList<WhatsNewFlow::Page>{{WhatsNewFlow::PageKind::purpose, 0}}));
        QVERIFY(flow->purposePicker());
        // isVisibleTo asks about the button's own state within the flow, whether or not the window
        // is on screen yet.
        QVERIFY(!flow->backButton()->isVisibleTo(flow.get()));
        QCOMPARE(flow->dots()->count(), 1);
        QCOMPARE(flow->primaryTitle(), u"Go to Pelko"_s);
    }

    void lastPressStoresThePurposeAndCloses()
    {
        makeState(tst_whats_new_pages_detail::notes(3));
        // An older version is stored as seen, so the test can tell that the last press replaces
        // it.
        Settings::standard().setString(u"whatsNew.seenVersion"_s, u"2.3.0"_s);
        auto flow = makeFlow();
        QCOMPARE(flow->pages().size(), 4);
        // Three notes come first and the purpose page last. The back button is missing on page 0
        // alone.
        for (int page = 0; page < 3; ++page) {
            QCOMPARE(flow->currentPage(), (WhatsNewFlow::Page{WhatsNewFlow::PageKind::item, page}));
            QCOMPARE(flow->mainButton()->text(), u"Continue"_s);
            QCOMPARE(flow->backButton()->isVisibleTo(flow.get()), page > 0);
            flow->mainButton()->click();
        }
        QCOMPARE(flow->currentPage().kind, WhatsNewFlow::PageKind::purpose);
        QCOMPARE(flow->mainButton()->text(), u"Go to Pelko"_s);
        // The page is stored together with the version, and the index 3 is the purpose page.
        QCOMPARE(Settings::standard().stringValue(u"whatsNew.page"_s), u"2.4.0|3"_s);
        // Choosing alone stores nothing.
        flow->purposePicker()->select(SummaryPurpose::work);
        QVERIFY(!Settings::standard().contains(u"summary.purpose"_s));
        flow->mainButton()->click();
        QCOMPARE(Settings::standard().stringValue(u"summary.purpose"_s), u"work"_s);
        QVERIFY(!m_state->isShowing.value());
        QCOMPARE(Settings::standard().stringValue(u"whatsNew.seenVersion"_s), u"2.4.0"_s);
        // Closing marks the version as seen and removes the page, as there is nothing left to
        // resume.
        QVERIFY(!Settings::standard().contains(u"whatsNew.page"_s));
    }

    // An empty choice means that nothing is stored for the user, which differs from a stored no.
    void termsPageCarriesTheChoiceOnlyWhenAsked_data()
    {
        QTest::addColumn<bool>("askMarketing");
        QTest::addColumn<bool>("tick");
        QTest::addColumn<std::optional<bool>>("choice");
        QTest::newRow("asked, ticked") << true << true << std::optional(true);
        QTest::newRow("asked, unticked") << true << false << std::optional(false);
        QTest::newRow("not asked") << false << false << std::optional<bool>();
    }
    void termsPageCarriesTheChoiceOnlyWhenAsked()
    {
        QFETCH(bool, askMarketing);
        QFETCH(bool, tick);
        QFETCH(std::optional<bool>, choice);
        signInWithNewTerms(askMarketing);
        makeState(tst_whats_new_pages_detail::notes(1));
        // One note, then purpose, then terms: index 2 is the last page. It is set before the flow
        // is made, so the flow opens there.
        m_state->setPage(2);
        auto flow = makeFlow(900, 700, true);
        QCOMPARE(flow->pages().size(), 3);
        QCOMPARE(flow->currentPage().kind, WhatsNewFlow::PageKind::terms);
        QCOMPARE(flow->mainButton()->text(), u"Got It"_s);
        QCOMPARE(flow->termsBody()->optInRow() != nullptr, askMarketing);
        // Without the question there is no row to click, so a row of this table may tick only when
        // askMarketing is true.
        if (tick)
            flow->termsBody()->optInRow()->click();
        // This single press stores the choice, settles the terms and closes the flow.
        flow->mainButton()->click();
        QCOMPARE(storedMarketingChoice(u"U1"_s), choice);
        QVERIFY(!TermsUpdatePrompt::shared().needed());
        QVERIFY(!m_state->isShowing.value());
    }

    void termsNeedASignedInUser()
    {
        // The flag alone is not enough: the flow has no account store, so its pages end with the
        // purpose.
        TermsUpdatePrompt::shared().setNeeded(true);
        makeState(tst_whats_new_pages_detail::notes(2));
        auto flow = makeFlow();
        QCOMPARE(flow->pages().size(), 3);
        QCOMPARE(flow->pages().last().kind, WhatsNewFlow::PageKind::purpose);
        // Signing in while the flow is open adds the page.
        signInWithNewTerms(false);
        // A second flow over the same state, this time with the account store.
        auto signedIn = makeFlow(900, 700, true);
        QCOMPARE(signedIn->pages().last().kind, WhatsNewFlow::PageKind::terms);
        // The open flow drops its terms page as soon as the user is gone, without being built
        // again.
        f.store->signOut();
        QCOMPARE(signedIn->pages().last().kind, WhatsNewFlow::PageKind::purpose);
    }

    void resumedPagePastTheEndShowsTheLast()
    {
        makeState(tst_whats_new_pages_detail::notes(4));
        // Four notes and the purpose page give indexes 0 to 4. Page 9 is shown as 4, while the
        // state keeps the 9 until the user moves.
        m_state->setPage(9);
        auto flow = makeFlow();
        QCOMPARE(flow->pages().size(), 5);
        QCOMPARE(flow->currentIndex(), 4);
        QCOMPARE(m_state->page(), 9);
        QCOMPARE(flow->currentPage().kind, WhatsNewFlow::PageKind::purpose);
        flow->backButton()->click();
        // Back counts from the page on screen, 4 to 3, and not from the stored 9, which would give
        // 8 and appear to do nothing.
        QCOMPARE(m_state->page(), 3);
        QCOMPARE(flow->currentPage(), (WhatsNewFlow::Page{WhatsNewFlow::PageKind::item, 3}));
    }

    void noteSizeFollowsItsLength_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("width");
        QTest::addColumn<qreal>("size");
        QTest::addColumn<bool>("bold");
        // Up to 60 graphemes the note is large and bold, 26 points wide and 22 compact; from 61 it
        // is 17 points and not bold.
        QTest::newRow("60, wide") << 60 << 900 << 26.0 << true;
        QTest::newRow("60, compact") << 60 << 599 << 22.0 << true;
        QTest::newRow("61, wide") << 61 << 900 << 17.0 << false;
        // Graphemes, not code units: an accented letter and a flag count once.
        QTest::newRow("60 graphemes of 120 units") << -60 << 900 << 26.0 << true;
    }
    void noteSizeFollowsItsLength()
    {
        QFETCH(int, length);
        QFETCH(int, width);
        QFETCH(qreal, size);
        QFETCH(bool, bold);
        // A negative length asks for that many graphemes with accents: -60 gives 30 plain letters
        // and 30 times e with a combining accent, 60 graphemes in 90 code units. Counted in units
        // it would be past the limit of 60 and get the small size.
        const QString text = length > 0 ? QString(length, u'a') : QString(-length / 2, u'a').append(
                                                                        QString(-length / 2, u'e').replace(u"e"_s, u"e\u0301"_s));
        // Checks the text built above, so a wrong size below is not the fault of the test's own
        // string.
        QCOMPARE(graphemeCount(text), qsizetype(std::abs(length)));
        makeState({tst_whats_new_pages_detail::note(0, text)});
        auto flow = makeFlow(width, 700);
        QCOMPARE(flow->noteFontSize(text), size);
        QCOMPARE(flow->noteIsBold(text), bold);
        // A note that is not bold is still set in demi-bold, not in the regular weight.
        QCOMPARE(flow->noteLabel()->font().weight(), bold ? QFont::Bold : QFont::DemiBold);
    }

    void dotsReadThePosition()
    {
        makeState(tst_whats_new_pages_detail::notes(4));
        m_state->setPage(1);
        auto flow = makeFlow();
        // The index counts from 0 and the spoken page from 1; four notes and the purpose page make
        // five.
        QCOMPARE(flow->dots()->accessibleName(), u"Page 2 of 5"_s);
        QCOMPARE(flow->dots()->widths(), (QList<qreal>{6, 16, 6, 6, 6}));
        QVERIFY(flow->dots()->testAttribute(Qt::WA_TransparentForMouseEvents));
        // The name must follow a language change in the open flow, with no new one made.
        AppLanguage::applyLive(AppLanguage::zhHans);
        QCOMPARE(flow->dots()->accessibleName(), u"第 2 页，共 5 页"_s);
        AppLanguage::applyLive(AppLanguage::en);
    }

    // The wide dot springs past its width on the way: its colour stays between the resting and the brand colour
    // (an alpha past 1 was a Qt warning at every frame of the glide, and the colour it asked for was not drawn).
    void dotsKeepTheirColoursWhileGliding()
    {
        makeState(tst_whats_new_pages_detail::notes(4));
        auto flow = makeFlow();
        QVERIFY(QTest::qWaitForWindowExposed(flow.get()));
        // From here a Qt message that mentions QColor fails the test, so the painting in the loop
        // is itself the check.
        QTest::failOnWarning(QRegularExpression(u"QColor"_s));
        QTest::mouseClick(flow->mainButton(), Qt::LeftButton, {}, flow->mainButton()->rect().center());
        qreal widest = 0;
        // The glide is stepped 8 ms at a time and painted after each step. The limit of 200 steps,
        // 1.6 s, ends the loop if the glide should not come to rest.
        for (int frame = 0; frame < 200 && endingAnimationRunning(flow->dots()); ++frame) {
            stepAnimations(flow->dots(), 8);
            // Dot 1 is the one that becomes wide, so the overshoot shows in its width.
            widest = std::max(widest, flow->dots()->widths().at(1));
            (void)flow->dots()->grab();
        }
        // Without an overshoot the loop would not have reached the case the test is about, so that
        // is demanded too.
        QVERIFY2(widest > WhatsNewPageDots::kCurrentWidth, "the glide was expected to spring past its width");
        QCOMPARE(flow->dots()->widths(), (QList<qreal>{6, 16, 6, 6, 6}));
    }

    void returnPressesTheMainButton()
    {
        makeState(tst_whats_new_pages_detail::notes(2));
        auto flow = makeFlow();
        // Qt has two keys for this, Return and Enter on the number pad, and both have to press the
        // button.
        QTest::keyClick(flow.get(), Qt::Key_Return);
        QCOMPARE(m_state->page(), 1);
        QTest::keyClick(flow.get(), Qt::Key_Enter);
        QCOMPARE(flow->currentPage().kind, WhatsNewFlow::PageKind::purpose);
    }

    void clipNoteShowsThePlayer()
    {
        WhatsNewState::Item item = tst_whats_new_pages_detail::note(0, u"Cards"_s);
        item.clip = TutorialClip::cards;
        // The note has a web picture as well, which shows that the clip wins when both are set.
        item.imageURL = QUrl(u"https://example.com/a.png"_s);
        makeState({item, tst_whats_new_pages_detail::note(1, u"Plain"_s)});
        auto flow = makeFlow();
        QVERIFY(flow->clipPlayer() && !flow->picture());
        QCOMPARE(flow->clipPlayer()->clip(), TutorialClip::cards);
        flow->mainButton()->click();
        // The player goes with its page, so a clip does not play on behind a later note.
        QVERIFY(!flow->clipPlayer() && flow->picture());
    }

    void layoutFollowsTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("bottom");
        QTest::addColumn<int>("button");
        // The layout changes at 600: a width of 599 is compact and 600 already wide.
        QTest::newRow("compact") << 599 << 22 << 14 << 52;
        QTest::newRow("wide") << 600 << 40 << 28 << 46;
    }
    void layoutFollowsTheWidth()
    {
        QFETCH(int, width);
        QFETCH(int, side);
        QFETCH(int, bottom);
        QFETCH(int, button);
        makeState(tst_whats_new_pages_detail::notes(2));
        auto flow = makeFlow(width, 700);
        const QRect main = flow->mainButton()->geometry();
        QCOMPARE(main.height(), button);
        // QRect::bottom() is the last row inside the rectangle, one less than its lower edge,
        // hence the extra 1.
        QCOMPARE(flow->height() - main.bottom() - 1, bottom);
        // 599 less two sides of 22 is 555 and 600 less two of 40 is 520. Both exceed 420, so the
        // button is 420 wide in both rows, while the note column takes the 555 or the 520.
        QCOMPARE(main.width(), std::min(420, width - 2 * side));
        QCOMPARE(flow->noteLabel()->parentWidget()->width(), std::min(620, width - 2 * side));
        // Page 2 is the purpose page, which keeps the side distance as margins of its own layout.
        m_state->setPage(2);
        QCOMPARE(flow->pageWidget()->layout()->contentsMargins().left(), side);
    }

    void previewStoresNothing()
    {
        makeState({});
        // The preview brings its own notes and a terms page with the marketing row, although no
        // notes were set and nobody is signed in.
        m_state->showPreview();
        auto flow = makeFlow();
        QCOMPARE(flow->pages().size(), 9);
        QCOMPARE(flow->pages().last().kind, WhatsNewFlow::PageKind::terms);
        // The page before the terms, so two presses go through the end of the flow.
        m_state->setPage(7);
        flow->mainButton()->click();
        QCOMPARE(flow->currentPage().kind, WhatsNewFlow::PageKind::terms);
        QVERIFY(flow->termsBody()->optInRow());
        flow->mainButton()->click();
        QVERIFY(!m_state->isShowing.value());
        // The same presses outside a preview store the purpose and the seen version; here the flow
        // just closes.
        QVERIFY(!Settings::standard().contains(u"summary.purpose"_s));
        QVERIFY(!Settings::standard().contains(u"whatsNew.seenVersion"_s));
    }

    // MARK: pictures

    void pictures_data() { kit_test::addLookAndLanguageRows(); }
    void pictures()
    {
        using namespace tst_whats_new_pages_detail;
        const kit_test::RowLook look;
        // With terms and the marketing question set, four notes, the purpose and the terms give
        // the six pages of the loop below.
        signInWithNewTerms(true);
        // One page of each kind: a phone picture, a wide picture with a longer text, a topic
        // symbol and a clip.
        QList<WhatsNewState::Item> items{
            note(0, AppLanguage::current() == AppLanguage::zhHans ? u"在手机上也能看到实时字幕"_s
                                                                   : u"Live captions now follow you to your phone"_s),
            note(1, AppLanguage::current() == AppLanguage::zhHans
                        ? u"复习卡片现在会按你的课程自动分组，并在考试前提醒你重点内容，帮你把时间花在最需要的地方。"_s
                        : u"Review cards are now grouped by your courses and remind you of the key points before "
                          u"an exam, so your time goes where it matters most."_s),
            note(2, u"Themes"_s),
            note(3, AppLanguage::current() == AppLanguage::zhHans ? u"卡片和小测验"_s : u"Cards & Quiz"_s),
        };
        items[0].imageURL = QUrl(u"https://example.com/phone.png"_s);
        items[1].imageURL = QUrl(u"https://example.com/wide.png"_s);
        items[2].shot = u"theme"_s;
        items[3].clip = TutorialClip::cards;
        makeState(items);
        // Both pictures are stored before a flow exists, so the loading state does not get into
        // the images. 590 by 1280 is about 0.46 and gets the bezel; 1200 by 640 is above 0.7 and
        // does not.
        m_state->storePicture(*items[0].imageURL, solid(590, 1280, QColor(0x9ec5fe)));
        m_state->storePicture(*items[1].imageURL, solid(1200, 640, QColor(0xfde68a)));
        for (const QSize size : {QSize(960, 720), QSize(520, 720)}) {
            const QString layout = size.width() < 600 ? u"compact"_s : u"wide"_s;
            for (int page = 0; page < 6; ++page) {
                m_state->setPage(page);
                // A new flow for each page opens directly on it, so no change between pages is
                // caught in the image.
                auto flow = makeFlow(size.width(), size.height(), true);
                QVERIFY(QTest::qWaitForWindowExposed(flow.get()));
                // Moves the animations 800 ms on, so the page is drawn past its entrance.
                stepAnimations(flow.get(), 800);
                const QString name = u"whats-new-%1-page%2-%3"_s.arg(layout).arg(page).arg(look.suffix());
                // The saved file is read back: one that was not written would load as an empty
                // image and fail on its size.
                QCOMPARE(QImage(saveWidgetPng(flow.get(), name)).size(), size);
            }
        }
    }
};

PELKO_TEST(WhatsNewPagesTest)
#include "tst_whats_new_pages.moc"
