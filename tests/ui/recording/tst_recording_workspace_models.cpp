/*
 * Checks the pure rules behind the recording setup, the recording status and the caption window by
 * comparing returned values, with no widget created. Qt Test calls the private slots of each
 * class; a slot with a matching _data function runs once for each row of that table. The setup
 * tests read and write the process-wide Settings, the status tests depend on the live app
 * language, and the caption tests use local Settings objects or plain arguments. State set for one
 * test therefore has to be put back by the init and cleanup pair of its class.
 */
#include "core/app_language.h"
#include "core/settings.h"
#include "model/meeting_project.h"
#include "support/test_registry.h"
#include "ui/recording/caption_window_rules.h"
#include "ui/recording/recording_setup_rules.h"
#include "ui/recording/recording_status_rules.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko {

using Phase = RecordingController::Phase;

// Covers layout widths, language choice, the summary switch and the preview device. Several tests
// write to the shared Settings, so the fixture matters here.
class RecordingSetupRulesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs init before every test function and every data row, so each starts with a new
    // Settings object and sees no key written by an earlier row. cleanup then takes that object
    // away as the standard one.
    void init() { Settings::setStandard(std::make_shared<Settings>()); }
    void cleanup() { Settings::setStandard(nullptr); }

    // Column names and types must match the QFETCH calls in the function of the same name, or the
    // row fails at run time.
    void widths_data()
    {
        QTest::addColumn<double>("free");
        QTest::addColumn<double>("content");
        QTest::addColumn<double>("control");
        QTest::newRow("narrow") << 300.0 << 340.0 << 130.0;
        QTest::newRow("wide") << 800.0 << 520.0 << 250.0;
        // The between row shows the unclamped case: 500 free gives 452 of content, 48 less, and
        // (452 - 190) * 0.86 is 225.32. By the same sum 340 would give 129 and 520 would give
        // 283.8, yet the other rows expect 130 and 250, the two limits.
        QTest::newRow("between") << 500.0 << 452.0 << (452.0 - 190) * 0.86;
    }
    void widths()
    {
        QFETCH(double, free);
        QFETCH(double, content);
        QFETCH(double, control);
        QCOMPARE(recording_setup::contentWidth(free), content);
        // Fed with the expected content width and not the computed one, so the control rule is
        // checked on its own.
        QCOMPARE(recording_setup::controlAreaWidth(content), control);
    }

    // Ten targets in declared order, never the recording language's own.
    void translateToListsTenWithoutTheCounterpart()
    {
        // Eleven codes stand here; taking out the one that matches the recording language leaves
        // ten. QStringList compares element by element, so a change of order fails as well as a
        // missing code.
        const QStringList declared{u"zh-Hans"_s, u"en"_s, u"es"_s, u"ru"_s, u"fr"_s, u"de"_s,
                                   u"nl"_s,      u"ja"_s, u"ko"_s, u"vi"_s, u"id"_s};
        for (const auto &[tag, title] : recording_setup::recordingLanguageOptions()) {
            const SpeechLanguage language = recording_setup::speechLanguage(tag);
            QStringList codes;
            for (const TranslationLanguage &target : recording_setup::translationTargetOptions(language))
                codes.append(target.code());
            QStringList expected = declared;
            expected.removeOne(language.translationLanguage().code());
            QCOMPARE(codes, expected);
        }
        // The loop above would pass without a single check if the options were empty; the count
        // rules that out.
        QCOMPARE(recording_setup::recordingLanguageOptions().size(), 8);
    }

    void targetNormalisation_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("written"); // empty: nothing written
        // A target equal to the recording language's own translation language is replaced: Chinese
        // moves to en, English moves to zh-Hans.
        QTest::newRow("zh over zh-Hans") << u"zh-CN"_s << u"zh-Hans"_s << u"en"_s;
        QTest::newRow("en over en") << u"en-US"_s << u"en"_s << u"zh-Hans"_s;
        QTest::newRow("ja keeps en") << u"ja-JP"_s << u"en"_s << QString();
        QTest::newRow("unknown under zh") << u"zh-CN"_s << u"klingon"_s << u"en"_s;
        // The same unknown code is replaced under zh-CN but left alone under en-US. That fits an
        // unknown code being read as zh-Hans, which collides only with Chinese.
        QTest::newRow("unknown under en stays") << u"en-US"_s << u"klingon"_s << QString();
    }
    void targetNormalisation()
    {
        QFETCH(QString, language);
        QFETCH(QString, stored);
        QFETCH(QString, written);
        Settings &settings = Settings::standard();
        settings.setString(SpeechLanguage::kDefaultsKey, language);
        settings.setString(TranslationLanguage::kDefaultsKey, stored);
        recording_setup::normalizeOnShow(settings, std::nullopt);
        // An empty written column means the stored value must still be there unchanged, so such
        // rows compare against stored.
        QCOMPARE(*settings.stringValue(TranslationLanguage::kDefaultsKey), written.isEmpty() ? stored : written);
    }

    // A recording language of no name goes back to en-US on showing; a project's own language wins over it.
    void recordingLanguageFallbacks()
    {
        Settings &settings = Settings::standard();
        // One call has to settle both keys, language first. The unknown tag becomes en-US, and
        // only then does the stored target en collide with it and turn into zh-Hans.
        settings.setString(SpeechLanguage::kDefaultsKey, u"tlh-QO"_s);
        settings.setString(TranslationLanguage::kDefaultsKey, u"en"_s);
        recording_setup::normalizeOnShow(settings, std::nullopt);
        QCOMPARE(*settings.stringValue(SpeechLanguage::kDefaultsKey), u"en-US"_s);
        QCOMPARE(*settings.stringValue(TranslationLanguage::kDefaultsKey), u"zh-Hans"_s);

        QCOMPARE(recording_setup::currentRecordingLanguage(u"ja-JP"_s, u"en-US"_s).toRaw(), u"ja-JP"_s);
        // An unknown first argument does not fall through to the second: the result is en-US
        // although ja-JP is offered.
        QCOMPARE(recording_setup::currentRecordingLanguage(u"nonsense"_s, u"ja-JP"_s).toRaw(), u"en-US"_s);
        // A wrong type reads as absent: the defaults.
        settings.setInt(TranslationLanguage::kDefaultsKey, 3);
        QCOMPARE(recording_setup::storedChoices(settings).target, u"zh-Hans"_s);
    }

    // Off: the row reads "recording" and the stored choice survives; on: the stored choice again.
    void summaryRowFollowsTheSwitch()
    {
        QCOMPARE(recording_setup::summaryRowSelection(false, u"translation"_s), u"recording"_s);
        QCOMPARE(recording_setup::summaryRowSelection(true, u"translation"_s), u"translation"_s);
    }

    // The stored id must match a listed device exactly. An unplugged or empty id gives no device;
    // it does not fall back to the first in the list.
    void previewDevice()
    {
        const QList<AudioInputDevice> devices{{u"usb-1"_s, u"Headset"_s}, {u"builtin"_s, u"Built-in"_s}};
        QCOMPARE(recording_setup::previewDevice(devices, u"builtin"_s), std::optional<QString>(u"builtin"_s));
        QCOMPARE(recording_setup::previewDevice(devices, u"unplugged"_s), std::nullopt);
        QCOMPARE(recording_setup::previewDevice(devices, QString()), std::nullopt);
    }
};

// Covers the elapsed time, the status chip, the notices and the finished state. Expected texts are
// Chinese, so init applies zhHans before each test and cleanup resets the language for whatever
// runs next.
class RecordingStatusRulesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { AppLanguage::applyLive(AppLanguage::zhHans); }
    void cleanup() { AppLanguage::resetForTesting(); }

    // With the first argument true the two counts add up, 100 + 25 = 125, and the 40.0 is ignored.
    // With it false the optional value wins, and 25 is used only when that value is absent.
    void meterSeconds()
    {
        QCOMPARE(recording_status::meterSeconds(true, 100, 25, 40.0), 125.0);
        QCOMPARE(recording_status::meterSeconds(false, 100, 25, 40.0), 40.0);
        QCOMPARE(recording_status::meterSeconds(false, 100, 25, std::nullopt), 25.0);
    }

    void chipGlyphs()
    {
        const auto paused = recording_status::chipGlyph(Phase::paused);
        QCOMPARE(paused.symbol, u"pause.fill"_s);
        QCOMPARE(paused.tint, recording_status::ChipGlyph::Tint::orange);
        QCOMPARE(paused.help, u"已暂停"_s);
        QCOMPARE(recording_status::chipGlyph(Phase::finished).tint, recording_status::ChipGlyph::Tint::grey);
        QCOMPARE(recording_status::chipGlyph(Phase::stopping).tint, recording_status::ChipGlyph::Tint::brand);
        QCOMPARE(recording_status::chipGlyph(Phase::recording).kind, recording_status::ChipGlyph::Kind::pulsingDot);
        QCOMPARE(recording_status::chipAccessibleLabel(Phase::recording, u"00:05"_s), u"录音中 00:05"_s);
        // Only the recording label is shown to carry a state word before the time; paused gives
        // the bare time.
        QCOMPARE(recording_status::chipAccessibleLabel(Phase::paused, u"00:05"_s), u"00:05"_s);
    }

    // One input object is changed step by step, so each check also depends on fields set earlier.
    // The error message stays set throughout.
    void noticeOrder()
    {
        using recording_status::Notice;
        recording_status::NoticeInputs in;
        in.phase = Phase::paused;
        in.autoPauseReason = u"quiet"_s;
        in.errorMessage = u"boom"_s;
        // The parentheses around the list are needed: the preprocessor would otherwise split the
        // macro arguments at the comma inside the braces.
        QCOMPARE(recording_status::noticeStack(in), (QList<Notice>{Notice::error, Notice::automaticPause}));
        in.transcriptionWarning = u"slow"_s;
        QCOMPARE(recording_status::noticeStack(in),
                 (QList<Notice>{Notice::error, Notice::transcriptionWarning, Notice::automaticPause}));

        // The engine's warning belongs to the recording under way and goes when it ends.
        in.phase = Phase::finished;
        // The pause reason and the transcription warning are still set at this point, yet both
        // must drop out of the stack because the phase is now finished.
        in.hasProject = true;
        in.translationOn = true;
        in.translationError = u"down"_s;
        QCOMPARE(recording_status::noticeStack(in),
                 (QList<Notice>{Notice::error, Notice::translationFailure, Notice::result}));
        in.phase = Phase::stopping;
        QVERIFY(!recording_status::noticeStack(in).contains(Notice::transcriptionWarning));
        in.dismissedTranslationError = true;
        QVERIFY(!recording_status::noticeStack(in).contains(Notice::translationFailure));
        // Cleared again so that the next check rests on translation being off and not on the
        // dismissal.
        in.dismissedTranslationError = false;
        in.translationOn = false;
        QVERIFY(!recording_status::noticeStack(in).contains(Notice::translationFailure));
    }

    void finishedStates_data()
    {
        using recording_status::FinishedState;
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("hasSummary");
        QTest::addColumn<QString>("skip");
        QTest::addColumn<FinishedState>("state");
        QTest::newRow("failed") << u"failed"_s << false << QString() << FinishedState::failed;
        QTest::newRow("skipped") << u"completed"_s << false << u"Too short"_s << FinishedState::skipped;
        // An existing summary outranks a skip reason: with both present the state is summarized.
        QTest::newRow("made") << u"completed"_s << true << u"Too short"_s << FinishedState::summarized;
        QTest::newRow("completed bare") << u"completed"_s << false << QString() << FinishedState::summarized;
        QTest::newRow("analyzing") << u"analyzing"_s << false << QString() << FinishedState::summarizing;
        // A status of no known name counts as still in progress, not as a failure.
        QTest::newRow("unknown") << u"zzz"_s << false << QString() << FinishedState::summarizing;
    }
    void finishedStates()
    {
        QFETCH(QString, status);
        QFETCH(bool, hasSummary);
        QFETCH(QString, skip);
        QFETCH(recording_status::FinishedState, state);
        // The table holds a plain QString, so an empty one stands for no skip reason. The explicit
        // optional gives both branches of the conditional a common type.
        QCOMPARE(recording_status::finishedState(status, hasSummary,
                                                 skip.isEmpty() ? std::nullopt : std::optional<QString>(skip)),
                 state);
    }

    // The reason is set into a sentence that brings its own full stop, so a trailing one must go,
    // whether Chinese or Latin. " Timed out. " also loses its outer spaces and becomes "Timed
    // out". With no reason the text for an unknown error is used.
    void failureTextHasOneFullStop()
    {
        QCOMPARE(recording_status::summaryFailureText(u"网络断开。"_s), u"总结没有生成：网络断开。录音和转录已保存。"_s);
        QCOMPARE(recording_status::summaryFailureText(u" Timed out. "_s),
                 u"总结没有生成：Timed out。录音和转录已保存。"_s);
        QCOMPARE(recording_status::summaryFailureText(std::nullopt), u"总结没有生成：未知错误。录音和转录已保存。"_s);
    }
};

// Covers the stored look, sizes, top bar, frame and dragging of the caption window. No fixture is
// needed, as the tests that store something use their own Settings.
class CaptionWindowRulesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void storedSettings()
    {
        Settings settings;
        QCOMPARE(caption_window::storedPinned(settings), true);
        QCOMPARE(caption_window::storedOpacity(settings), 0.88);
        // Values of the wrong type are not parsed: the strings "no" and "0.5" both leave the
        // defaults true and 0.88 in force.
        settings.setString(QLatin1StringView(caption_window::kPinnedKey), u"no"_s);
        settings.setString(QLatin1StringView(caption_window::kOpacityKey), u"0.5"_s);
        QCOMPARE(caption_window::storedPinned(settings), true);
        QCOMPARE(caption_window::storedOpacity(settings), 0.88);
        // A number of the right type but out of range is pulled to the nearest limit on reading:
        // 0.1 gives 0.4 and 3.0 gives 1.0.
        settings.setDouble(QLatin1StringView(caption_window::kOpacityKey), 0.1);
        QCOMPARE(caption_window::storedOpacity(settings), 0.4);
        settings.setDouble(QLatin1StringView(caption_window::kOpacityKey), 3.0);
        QCOMPARE(caption_window::storedOpacity(settings), 1.0);
    }

    void sizesAndAlphas()
    {
        QCOMPARE(caption_window::captionSize(300), 14.0);
        QCOMPARE(caption_window::captionSize(1000), 34.0);
        QCOMPARE(caption_window::captionSize(520), 20.0);
        QCOMPARE(caption_window::backgroundAlpha(0.4), 0.70);
        QCOMPARE(caption_window::backgroundAlpha(1.0), 0.96);
        // The value lies on the straight line between the two ends: (0.88 - 0.4) / 0.6 is 0.8, and
        // 0.70 + 0.8 * 0.26 is 0.908. The tolerance absorbs floating-point rounding.
        QVERIFY(qAbs(caption_window::backgroundAlpha(0.88) - 0.908) < 0.001);
        QCOMPARE(caption_window::backgroundAlpha(0.2), 0.70);
        QCOMPARE(caption_window::opacityTitle(0.88), u"88%"_s);
    }

    void topBarBreakpoints_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("recording");
        QTest::addColumn<bool>("full");
        QTest::addColumn<bool>("pause");
        QTest::newRow("wide") << 560.0 << true << true << true;
        QTest::newRow("229") << 229.0 << true << false << true;
        // 198 and 197 sit on either side of the width at which the pause button goes. The last row
        // shows that outside a recording no width brings it back.
        QTest::newRow("198") << 198.0 << true << false << true;
        QTest::newRow("197") << 197.0 << true << false << false;
        QTest::newRow("not recording") << 560.0 << false << true << false;
    }
    void topBarBreakpoints()
    {
        QFETCH(double, width);
        QFETCH(bool, recording);
        QFETCH(bool, full);
        QFETCH(bool, pause);
        const caption_window::TopBar bar = caption_window::topBar(width, recording);
        QCOMPARE(bar.pinAndOpacity, full);
        // The menu appears exactly when the pin and opacity controls do not, so the bar has one or
        // the other and never both.
        QCOMPARE(bar.moreMenu, !full);
        QCOMPARE(bar.pause, pause);
    }

    void savedFrames_data()
    {
        QTest::addColumn<QRectF>("saved");
        QTest::addColumn<QRectF>("opened");
        // The default frame is 560 by 150, set 24 in from the right and bottom edges of the first
        // screen: x is 1336 and y is 876.
        const QRectF fallback(1920 - 560 - 24, 1050 - 150 - 24, 560, 150);
        QTest::newRow("usable") << QRectF(100, 100, 600, 200) << QRectF(100, 100, 600, 200);
        QTest::newRow("too small") << QRectF(100, 100, 250, 100) << fallback;
        QTest::newRow("off every screen") << QRectF(5000, 5000, 560, 150) << fallback;
        // Width alone is enough to reject a frame: 1800 of 1920 is about 94 percent, while 300 of
        // 1050 is a small part of the height.
        QTest::newRow("nearly fills") << QRectF(0, 0, 1800, 300) << fallback;
        QTest::newRow("second screen") << QRectF(2000, 100, 560, 150) << QRectF(2000, 100, 560, 150);
    }
    void savedFrames()
    {
        QFETCH(QRectF, saved);
        QFETCH(QRectF, opened);
        const QList<QRectF> screens{QRectF(0, 0, 1920, 1050), QRectF(1920, 0, 1280, 1024)};
        Settings settings;
        // The frame goes through saveFrame and savedFrame before it is judged, so the stored form
        // has to survive the round trip too.
        caption_window::saveFrame(settings, saved);
        QCOMPARE(caption_window::openingFrame(caption_window::savedFrame(settings), screens), opened);
    }

    void wrongFrameTypeReadsAsNone()
    {
        Settings settings;
        settings.setString(QLatin1StringView(caption_window::kFrameKey), u"{{0, 0}, {560, 150}}"_s);
        QCOMPARE(caption_window::savedFrame(settings), std::nullopt);
        settings.setDict(QLatin1StringView(caption_window::kFrameKey), {{u"x"_s, u"left"_s}});
        QCOMPARE(caption_window::savedFrame(settings), std::nullopt);
        // With no saved frame and no screen the same corner rule applies to an area of 1440 by
        // 900: 584 is 560 + 24 and 174 is 150 + 24.
        QCOMPARE(caption_window::openingFrame(std::nullopt, {}), QRectF(1440 - 584, 900 - 174, 560, 150));
    }

    void pressesThatDrag_data()
    {
        QTest::addColumn<QPointF>("pos");
        QTest::addColumn<bool>("drags");
        QTest::newRow("caption") << QPointF(200, 90) << true;
        QTest::newRow("top bar") << QPointF(200, 20) << false;
        QTest::newRow("left rim") << QPointF(5, 90) << false;
        QTest::newRow("right rim") << QPointF(555, 90) << false;
        QTest::newRow("bottom rim") << QPointF(200, 145) << false;
        QTest::newRow("jump control") << QPointF(280, 120) << false;
    }
    void pressesThatDrag()
    {
        QFETCH(QPointF, pos);
        QFETCH(bool, drags);
        // The panel is 560 by 150 and the control covers x 230 to 330 and y 110 to 136, so (280,
        // 120) falls inside it. The rim rows lie 5 from the left, right and bottom edges.
        QCOMPARE(caption_window::pressDragsPanel(pos, QSizeF(560, 150), QRectF(230, 110, 100, 26)), drags);
    }

    // What counts is the whole second, not the distance: 4.1 to 4.9 stays within 4, while the
    // smaller step from 4.9 to 5.0 crosses into 5.
    void wholeSecondsOnly()
    {
        QVERIFY(!caption_window::secondChanged(4.1, 4.9));
        QVERIFY(caption_window::secondChanged(4.9, 5.0));
    }
};

// The classes use Q_OBJECT inside a source file, so the generated moc code is included at the very
// end, after the definitions it refers to.
PELKO_TEST(RecordingSetupRulesTest)
PELKO_TEST(RecordingStatusRulesTest)
PELKO_TEST(CaptionWindowRulesTest)

} // namespace pelko

#include "tst_recording_workspace_models.moc"
