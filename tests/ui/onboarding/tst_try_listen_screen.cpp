// The try-out's listening screen on the manual clock: the language table, the five seconds of listening, what the
// text area says in each case (new words dissolving into the heard ones), the translation through a scripted
// session host, leaving while listening, and the pictures of each state.
#include "audio/audio_capture_sink.h"
#include "core/app_language.h"
#include "core/clock.h"
#include "core/settings.h"
#include "platform/reduce_motion.h"
#include "platform/translation_pack_provider.h"
#include "processing/system_translation_bridge.h"
#include "support/accessible_tree.h"
#include "support/animation_stepper.h"
#include "support/fake_audio_input.h"
#include "support/scripted_engine.h"
#include "support/scripted_speech_packs.h"
#include "support/scripted_translation.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/kit/shape_effect.h"
#include "ui/kit/spring.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/text_label.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/kit_looks.h"
#include "ui/onboarding/try_listen_screen.h"

#include <QAbstractAnimation>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QPointer>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace pelko {

namespace tst_try_listen_screen_detail {

// The engine arrives by value, so the coroutine holds its own share of it until the result is
// made. The result shares ownership with m_engine, which lets a test go on sending words to the
// very engine the screen is listening to.
QCoro::Task<LiveEngineResult> scriptedEngine(std::shared_ptr<test::ScriptedEngine> engine)
{
    co_return LiveEngineResult{std::shared_ptr<LiveTranscriber>(engine)};
}

QCoro::Task<LiveEngineResult> unavailableEngine()
{
    co_return LiveEngineResult{std::unexpected(LiveEngineError{LiveEngineError::Kind::recognizerUnavailable, {}})};
}

} // namespace tst_try_listen_screen_detail

// Listening time moves when a test advances m_clock, but the results of the engine and the
// translation arrive through the event loop. Hence the pattern in the tests: advance the clock,
// wait for the result with a QTRY macro, and call processEvents() before checking that something
// did not happen.
class TryListenScreenTest : public QObject
{
    Q_OBJECT
    std::shared_ptr<ManualClock> m_clock;
    // Read by the makeEngine function when the screen asks for an engine, not when services()
    // runs. A test that runs the screen a second time puts a new engine here before making that
    // screen, so words and finishCalls() start afresh.
    std::shared_ptr<test::ScriptedEngine> m_engine;
    // A borrowed pointer: the input belongs to the sink that makeSink returned. It dangles once
    // that sink is gone, so look at m_inputLife before using it, as capturing() does. Null means
    // that no sink was made since init().
    test::FakeAudioInput *m_input = nullptr;
    std::weak_ptr<const void> m_inputLife;
    std::shared_ptr<test::ScriptedTranslationPacks> m_packs;
    QPointer<test::ScriptedTranslationHost> m_host;
    QList<SpeechLanguage> m_asked;
    // One entry for each time the screen called back to go on. An entry that is an empty string
    // means going on with nothing heard, which is different from an empty list.
    QStringList m_done;

    // With engineWorks false the engine is refused; with translation false neither packs nor
    // hostBridge is set, so the screen has nothing to translate with. The functions capture this
    // fixture, so a screen built from them must not outlive it.
    TryListenServices services(bool engineWorks = true, bool translation = true)
    {
        TryListenServices made;
        made.clock = m_clock.get();
        made.makeEngine = [this, engineWorks](SpeechLanguage language) {
            m_asked.append(language);
            return engineWorks ? tst_try_listen_screen_detail::scriptedEngine(m_engine)
                               : tst_try_listen_screen_detail::unavailableEngine();
        };
        made.makeSink = [this] {
            auto input = std::make_unique<test::FakeAudioInput>();
            // Taken before the move below, after which the local pointer is empty.
            m_input = input.get();
            m_inputLife = input->lifetime();
            return std::make_unique<AudioCaptureSink>(std::move(input));
        };
        if (translation) {
            made.packs = m_packs;
            made.hostBridge = [this](SystemTranslationBridge &bridge) -> std::unique_ptr<QObject> {
                auto host = std::make_unique<test::ScriptedTranslationHost>(bridge);
                m_host = host.get();
                return host;
            };
        }
        return made;
    }

    // The fixed size makes widths and pictures repeatable, and the view's own reduce-motion switch
    // starts off. The shared ReduceMotion switch is left alone, so a test that needs it sets it
    // before calling this. When engine and input work, the engine has been asked for and the
    // capture runs by the time this returns.
    std::unique_ptr<TryListenScreen> screen(AppLanguage language, TryListenServices with)
    {
        auto made = std::make_unique<TryListenScreen>(
            false, language, [this](const QString &heard) { m_done.append(heard); }, std::move(with));
        made->resize(560, 560);
        made->setReduceMotion(false);
        made->show();
        return made;
    }

    // The capture is open: its input exists and runs.
    bool capturing() const { return !m_inputLife.expired() && m_input->isRunning(); }

    // Sent straight to the widget and handled before the call returns, so the test needs neither
    // focus nor an active window.
    static void pressReturn(QWidget *widget)
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &press);
    }

private Q_SLOTS:
    void init()
    {
        Settings::setStandard(std::make_shared<Settings>());
        AppLanguage::applyLive(AppLanguage::en);
        m_clock = std::make_shared<ManualClock>();
        m_engine = std::make_shared<test::ScriptedEngine>();
        m_packs = std::make_shared<test::ScriptedTranslationPacks>();
        // Keys are source>target. The two pairs differ in status: Chinese is installed, Vietnamese
        // is only supported, and otherLanguages() expects a translation for that one as well.
        m_packs->pairs.insert(u"en-US>zh-Hans"_s, TranslationPackProvider::Status::installed);
        m_packs->pairs.insert(u"en-US>vi"_s, TranslationPackProvider::Status::supported);
        m_input = nullptr;
        m_asked.clear();
        m_done.clear();
    }
    // Also runs after a row that failed halfway or that, like the Chinese rows of renders(),
    // leaves its language live.
    void cleanup()
    {
                AppLanguage::applyLive(AppLanguage::en);
    }

    // For zh-Hans, ja and ru the app language is the spoken one and English the target, while
    // English itself goes to Simplified Chinese. For vi and ur the screen listens to English and
    // the app language becomes the target. Spoken and source agree in each row.
    void languageTable_data()
    {
        QTest::addColumn<QString>("app");
        QTest::addColumn<QString>("spoken");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::newRow("en") << u"en"_s << u"en-US"_s << u"en-US"_s << u"zh-Hans"_s;
        QTest::newRow("zhHans") << u"zh-Hans"_s << u"zh-CN"_s << u"zh-CN"_s << u"en"_s;
        QTest::newRow("ja") << u"ja"_s << u"ja-JP"_s << u"ja-JP"_s << u"en"_s;
        QTest::newRow("ru") << u"ru"_s << u"ru-RU"_s << u"ru-RU"_s << u"en"_s;
        QTest::newRow("vi") << u"vi"_s << u"en-US"_s << u"en-US"_s << u"vi"_s;
        QTest::newRow("ur") << u"ur"_s << u"en-US"_s << u"en-US"_s << u"ur"_s;
    }
    void languageTable()
    {
        QFETCH(QString, app);
        QFETCH(QString, spoken);
        QFETCH(QString, source);
        QFETCH(QString, target);
        const TryListenLanguages languages = tryListenLanguages(*AppLanguage::fromRaw(app));
        QCOMPARE(languages.spoken.toRaw(), spoken);
        QCOMPARE(languages.source, source);
        QCOMPARE(languages.target, target);
    }

    // The values fit 204.8 times the level, held between 5 and 64: 0.1 gives 20.48, 0.3125 gives
    // exactly 64, and 0.5 would give 102.4 but stays at 64. The second check needs its tolerance
    // because 0.1f is not exactly 0.1, while 0.3125 has an exact binary form.
    void barHeights()
    {
        QCOMPARE(TryListenScreen::barHeight(0), 5.0);
        QVERIFY(qAbs(TryListenScreen::barHeight(0.1f) - 20.48) < 1e-4);
        QCOMPARE(TryListenScreen::barHeight(0.3125f), 64.0);
        QCOMPARE(TryListenScreen::barHeight(0.5f), 64.0);
    }

    void listensThenTranslates()
    {
        auto view = screen(AppLanguage::en, services());
        QCOMPARE(m_asked, QList<SpeechLanguage>{SpeechLanguage::enUS});
        QVERIFY(capturing());
        QVERIFY(!view->isFinished());
        QVERIFY(!view->continueButton()->isEnabled());
        QCOMPARE(view->shownText(), u"Say anything, like what today\u2019s class was about."_s);
        // The progress ring is a picture of what the status text says: assistive technologies skip it.
        QWidget *ring = view->findChild<QWidget *>(u"TryListenRing"_s);
        QVERIFY(ring);
        QVERIFY(pelko::test::hiddenFromAccessibility(view.get(), ring));

        m_engine->sendFinal(u"Hello"_s);
        m_engine->sendVolatile(u"world"_s);
        QTRY_COMPARE(view->shownText(), u"Hello world"_s);
        m_clock->advance(2500ms);
        QCOMPARE(view->progress(), 0.5);
        // Return does nothing while listening.
        pressReturn(view.get());
        QVERIFY(m_done.isEmpty());

        m_clock->advance(2500ms);
        QTRY_VERIFY(view->isFinished());
        QVERIFY(!capturing());
        QVERIFY(view->continueButton()->isEnabled());
        // The words still being recognised when listening ended count.
        QCOMPARE(view->model().text(), u"Hello world"_s);

        QTRY_VERIFY(view->translated().has_value());
        // The scripted host answers with the target code, a colon and the text, so this one
        // comparison shows both that the right language was asked for and that the volatile word
        // went along.
        QCOMPARE(*view->translated(), u"zh-Hans:Hello world"_s);
        QCOMPARE(m_host->sessions.size(), 1);
        QCOMPARE(m_host->sessions.first()->pair, (TranslationPair{u"en-US"_s, u"zh-Hans"_s}));

        pressReturn(view.get());
        // What is passed on is the heard text, not its translation.
        QCOMPARE(m_done, QStringList{u"Hello world"_s});
        // The button spans the column, up to 360 points.
        QCOMPARE(view->continueButton()->width(), 360);
    }

    void otherLanguages()
    {
        // Vietnamese listens to English and translates into Vietnamese.
        {
            auto view = screen(AppLanguage::vi, services());
            QCOMPARE(m_asked, QList<SpeechLanguage>{SpeechLanguage::enUS});
            m_engine->sendFinal(u"Hi"_s);
            m_clock->advance(5s);
            QTRY_VERIFY(view->translated().has_value());
            QCOMPARE(m_host->sessions.first()->pair.target, u"vi"_s);
        }
        // This system's own providers: no translation is asked and no message shows.
        {
            m_engine = std::make_shared<test::ScriptedEngine>();
                        auto view = screen(AppLanguage::en, services(true, false));
            m_engine->sendFinal(u"Hi there"_s);
            m_clock->advance(5s);
            QTRY_VERIFY(view->isFinished());
            // A translation begun late would begin from the event loop. Letting the loop run first
            // gives the checks below something to prove.
            QCoreApplication::processEvents();
            QVERIFY(!view->bridge());
            QVERIFY(!view->translated());
            QCOMPARE(view->shownText(), u"Hi there"_s);
        }
    }

    // The clock is not advanced here, so a screen that finishes can only have done so because of
    // the refusal, and the progress stays at 0.
    void unavailableFinishesAtOnce()
    {
        // Chinese listens to Mandarin, which the on-device engine here cannot recognise.
        AppLanguage::applyLive(AppLanguage::zhHans);
        TryListenServices with = services();
        with.makeEngine = {}; // the program's own engine
        auto view = screen(AppLanguage::zhHans, with);
        QTRY_VERIFY(view->isFinished());
        QVERIFY(view->model().failed());
        QCOMPARE(view->progress(), 0.0);
        QCOMPARE(view->shownText(), u"这台设备暂时不能在本机识别语音。没关系，看看接下来会发生什么。"_s);
        // No sink was ever made: the microphone is not opened when there is no engine.
        QVERIFY(!m_input);
        AppLanguage::applyLive(AppLanguage::en);
        auto english = screen(AppLanguage::en, services(false));
        QTRY_VERIFY(english->isFinished());
        QCOMPARE(english->shownText(),
                 u"Speech recognition isn\u2019t available on this device right now. No problem, here\u2019s what "
                 u"happens next."_s);
    }

    // Hearing nothing is a normal ending, not a failure: Continue works, no translation bridge is
    // made, and an empty text is handed on.
    void silence()
    {
        auto view = screen(AppLanguage::en, services());
        m_clock->advance(5s);
        QTRY_VERIFY(view->isFinished());
        QCOMPARE(view->shownText(), u"Didn\u2019t catch that. No problem, here\u2019s what happens next."_s);
        QVERIFY(view->continueButton()->isEnabled());
        QCoreApplication::processEvents();
        QVERIFY(!view->bridge());
        pressReturn(view.get());
        QCOMPARE(m_done, QStringList{QString()});
    }

    void continueFadesInOnceListeningIsOver_data()
    {
        QTest::addColumn<bool>("reduceMotion");
        QTest::newRow("motion") << false;
        QTest::newRow("reduce motion") << true;
    }
    // Only the shared switch changes between the rows; screen() sets the view's own one to off in
    // both. The fade of the box therefore has to follow the shared switch.
    void continueFadesInOnceListeningIsOver()
    {
        QFETCH(bool, reduceMotion);
        ReduceMotion::shared().setOn(reduceMotion);
        // A failed check returns from the function early, so the switch is put back by a guard.
        const auto restore = qScopeGuard([] { ReduceMotion::shared().setOn(false); });
        auto view = screen(AppLanguage::en, services());
        QWidget *box = view->continueBox();
        QVERIFY(!box->isVisible());
        // The fade is held where it starts until the test steps it, so the time the wait below takes counts
        // for nothing.
        std::optional<qreal> opacityAtFinish;
        // Turns null if the animation is deleted, and stays null when none was running, which the
        // reduce-motion row relies on.
        QPointer<QAbstractAnimation> fade;
        connect(view.get(), &TryListenScreen::finishedChanged, this, [&] {
            opacityAtFinish = ShapeEffect::of(box)->opacity();
            for (QAbstractAnimation *animation : box->findChildren<QAbstractAnimation *>())
                if (animation->state() == QAbstractAnimation::Running) {
                    fade = animation;
                    animation->pause();
                }
        });
        m_clock->advance(5s);
        QTRY_VERIFY(view->isFinished());
        QVERIFY(box->isVisible());
        QVERIFY(view->continueButton()->isEnabled());
        QVERIFY(opacityAtFinish);
        if (reduceMotion) {
            QVERIFY(!fade);
            QCOMPARE(*opacityAtFinish, 1.0);
            return;
        }
        QCOMPARE(*opacityAtFinish, 0.0);
        QVERIFY(fade);
        fade->resume();
        const qint64 duration = settleSpring().duration().count();
        test::stepAnimations(view.get(), duration / 2);
        QCOMPARE_GT(ShapeEffect::of(box)->opacity(), 0.0);
        QCOMPARE_LT(ShapeEffect::of(box)->opacity(), 1.0);
        // Usable while it fades in.
        pressReturn(view.get());
        QCOMPARE(m_done, QStringList{QString()});
        test::stepAnimations(view.get(), duration);
        QCOMPARE(ShapeEffect::of(box)->opacity(), 1.0);
        // The press bounce still has the button's own effect to itself.
        QCOMPARE(ShapeEffect::of(view->continueButton())->opacity(), 1.0);
    }

    void newWordsDissolveIntoTheHeardOnes_data()
    {
        QTest::addColumn<bool>("reduceMotion");
        QTest::newRow("motion") << false;
        QTest::newRow("reduce motion") << true;
    }
    // The first words replace the prompt at once; words heard after them dissolve into the shown ones over the
    // ease-out of 0.2 s. With reduce motion every change shows at once.
    void newWordsDissolveIntoTheHeardOnes()
    {
        QFETCH(bool, reduceMotion);
        ReduceMotion::shared().setOn(reduceMotion);
        const auto restore = qScopeGuard([] { ReduceMotion::shared().setOn(false); });
        auto view = screen(AppLanguage::en, services());
        view->setReduceMotion(reduceMotion);
        TextLabel *heard = view->heardLabel();
        m_engine->sendFinal(u"Hello"_s);
        QTRY_COMPARE(view->shownText(), u"Hello"_s);
        QCOMPARE(heard->fadedFrom(), QString());

        // The fade is held where it starts until the test steps it, so the wait below counts for nothing.
        std::optional<QString> fadingFrom;
        QPointer<QAbstractAnimation> fade;
        // Connected only after Hello is on the screen, so the values recorded belong to the change
        // that the volatile word brings.
        connect(&view->model(), &ListenModel::volatileChanged, this, [&] {
            fadingFrom = heard->fadedFrom();
            for (QAbstractAnimation *animation : heard->findChildren<QAbstractAnimation *>())
                if (animation->state() == QAbstractAnimation::Running) {
                    fade = animation;
                    animation->pause();
                }
        });
        m_engine->sendVolatile(u"world"_s);
        QTRY_COMPARE(view->shownText(), u"Hello world"_s);
        QVERIFY(fadingFrom);
        if (reduceMotion) {
            QCOMPARE(*fadingFrom, QString());
            QVERIFY(!fade);
            return;
        }
        QCOMPARE(*fadingFrom, u"Hello"_s);
        QVERIFY(fade);
        fade->resume();
        // Half the fade must leave the progress strictly between 0 and 1. The whole length added
        // below goes past the end, where the label forgets the old text and reports 1.
        test::stepAnimations(view.get(), TryListenScreen::kHeardFadeMilliseconds / 2);
        QCOMPARE_GT(heard->fadeProgress(), 0.0);
        QCOMPARE_LT(heard->fadeProgress(), 1.0);
        test::saveWidgetPng(view.get(), u"try-listen-heard-dissolving"_s);
        test::stepAnimations(view.get(), TryListenScreen::kHeardFadeMilliseconds);
        QCOMPARE(heard->fadedFrom(), QString());
        QCOMPARE(heard->fadeProgress(), 1.0);
        QCOMPARE(heard->text(), u"Hello world"_s);
    }

    // While listening the dot swings between 0.35 and 1 with 600 ms each way: 0.35 at 0, 1 at 600
    // and 0.35 again at 1200. At 1500 it would be on its way up, but reduce motion holds it at
    // 0.35. The further 5 s lead to 6500, past the end of listening, where it rests at 0.3.
    void dotOpacity()
    {
        auto view = screen(AppLanguage::en, services());
        QCOMPARE(view->dotOpacity(), 0.35);
        m_clock->advance(600ms);
        QCOMPARE(view->dotOpacity(), 1.0);
        m_clock->advance(600ms);
        QCOMPARE(view->dotOpacity(), 0.35);
        m_clock->advance(300ms);
        view->setReduceMotion(true);
        QCOMPARE(view->dotOpacity(), 0.35);
        m_clock->advance(5s);
        QTRY_VERIFY(view->isFinished());
        QCOMPARE(view->dotOpacity(), 0.3);
    }

    // Hiding the screen ends the run without finishing it: the engine is told to finish once, the
    // input is released, and neither the finished state nor a translation follows.
    void leavingWhileListening()
    {
        auto view = screen(AppLanguage::en, services());
        m_engine->sendFinal(u"Hello"_s);
        QTRY_COMPARE(view->shownText(), u"Hello"_s);
        m_clock->advance(2s);
        view->hide();
        QTRY_COMPARE(m_engine->finishCalls(), 1);
        QVERIFY(!capturing());
        m_clock->advance(10s);
        QCoreApplication::processEvents();
        QVERIFY(!view->isFinished());
        QVERIFY(!view->bridge());
        // Destroying a screen in the middle of a run releases the microphone too.
        m_engine = std::make_shared<test::ScriptedEngine>();
        auto second = screen(AppLanguage::en, services());
        QVERIFY(capturing());
        second.reset();
        QTRY_COMPARE(m_engine->finishCalls(), 1);
    }

    void renders_data()
    {
        QTest::addColumn<QString>("look");
        QTest::addColumn<bool>("chinese");
        for (const QString &look : {u"light"_s, u"dark"_s})
            for (const bool chinese : {false, true})
                QTest::newRow(qPrintable(look + (chinese ? u"-zh"_s : u"-en"_s))) << look << chinese;
    }
    // Saves five pictures for each row (listening, translated, heard, nothing, failed) and
    // compares none of them; the waits check only that each state is reached.
    void renders()
    {
        QFETCH(QString, look);
        QFETCH(bool, chinese);
        kit_test::useLook(look);
        AppLanguage::applyLive(chinese ? AppLanguage::zhHans : AppLanguage::en);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        const AppLanguage language = chinese ? AppLanguage::zhHans : AppLanguage::en;
        // init() lists pairs from en-US only, and the Chinese rows translate from zh-CN into
        // English.
        if (chinese)
            m_packs->pairs.insert(u"zh-CN>en"_s, TranslationPackProvider::Status::installed);
        // The window colour is set by hand so that the saved picture has the background of the
        // look. Animations are stepped on by 1500 ms and pending layout requests delivered before
        // the picture is taken, or it could catch a half-moved layout.
        const auto paint = [](TryListenScreen &view, const QString &name) {
            view.setAutoFillBackground(true);
            QPalette palette = view.palette();
            palette.setColor(QPalette::Window, themeWindowBackground().color());
            view.setPalette(palette);
            test::stepAnimations(&view, 1500);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            test::saveWidgetPng(&view, u"try-listen-"_s + name);
        };

        {
            auto view = screen(language, services());
            m_engine->sendFinal(chinese ? u"今天我们讲了细胞分裂"_s : u"Today we talked about cell division"_s);
            m_clock->advance(2000ms);
            // Levels of at most 0.3 stay below 0.3125, where barHeight() reaches its limit: 0.3
            // gives about 61.4 of 64, so the peaks are not cut flat.
            for (int i = 0; i < 28; ++i)
                view->model().addLevel(float(std::abs(std::sin(i * 0.7))) * 0.3f);
            m_clock->advance(200ms);
            QTRY_VERIFY(!view->model().finals().isEmpty());
            paint(*view, u"listening-"_s + tag);
            m_clock->advance(3s);
            QTRY_VERIFY(view->translated().has_value());
            paint(*view, u"translated-"_s + tag);
        }
        {
            m_engine = std::make_shared<test::ScriptedEngine>();
            auto view = screen(language, services(true, false));
            m_engine->sendFinal(chinese ? u"今天我们讲了细胞分裂"_s : u"Today we talked about cell division"_s);
            m_clock->advance(5s);
            QTRY_VERIFY(view->isFinished());
            paint(*view, u"heard-"_s + tag);
        }
        {
            m_engine = std::make_shared<test::ScriptedEngine>();
            auto view = screen(language, services());
            m_clock->advance(5s);
            QTRY_VERIFY(view->isFinished());
            paint(*view, u"nothing-"_s + tag);
        }
        {
            auto view = screen(language, services(false));
            QTRY_VERIFY(view->isFinished());
            paint(*view, u"failed-"_s + tag);
        }
        // cleanup() resets only the language, so the look is put back here.
        kit_test::useLook(u"light"_s);
    }
};

PELKO_TEST(TryListenScreenTest)

} // namespace pelko

#include "tst_try_listen_screen.moc"
