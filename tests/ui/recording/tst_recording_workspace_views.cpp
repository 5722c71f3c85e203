/*
 * Drives the recording page's widgets with levels, captions, notices and settings set by hand and
 * reads back what they show. Time comes from a manual clock, sound from a fake input, and recorder
 * state from setters or from sentences fed to the transcriber, so no microphone takes part. Shared
 * state such as the clock, the standard settings and the look is put in place before a test's
 * widgets are built and taken back afterwards. The picture tests save PNGs, one per look and
 * language or per row and look, and leave judging them to a person.
 */
#include "account/account_store.h"
#include "audio/audio_input_preview.h"
#include "audio/bands/band_sample_feed.h"
#include "audio/bands/live_bands.h"
#include "core/app_language.h"
#include "core/bilingual_text.h"
#include "core/settings.h"
#include "model/meeting_summary.h"
#include "processing/translation_center.h"
#include "model/translation_engine.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/recording/shown_recorder.h"
#include "ui/account/sign_in_required_view.h"
#include "ui/kit/elastic_switch.h"
#include "ui/kit/menu_picker_views.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/status_badge.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/kit_looks.h"
#include "ui/recording/audio_input_microphone_glyph.h"
#include "ui/recording/finished_row.h"
#include "ui/recording/live_caption_snapshot.h"
#include "ui/recording/live_recording_meter.h"
#include "ui/recording/mac_band_bars.h"
#include "ui/recording/notice_row.h"
#include "ui/recording/notice_stack.h"
#include "ui/recording/recording_setup_pane.h"
#include "ui/recording/recording_status_chip.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko {

using Phase = RecordingController::Phase;

using test::ShownRecorder;

// Covers the two displays of sound level: the microphone glyph, which turns a list of levels into
// one percentage, and the spectrum bars, which share one analysis and decide together whether it
// runs.
class LevelDisplaysTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // A fresh clock for each test keeps time advanced in one from reaching the next. It is
        // installed before the test body, so widgets built there find it as the shared clock.
        m_clock = std::make_shared<ManualClock>();
        Clock::setShared(m_clock);
    }
    void cleanup() { Clock::setShared(nullptr); }

    void glyphLevels_data()
    {
        QTest::addColumn<QList<float>>("levels");
        QTest::addColumn<bool>("active");
        QTest::addColumn<int>("percent");
        QTest::newRow("empty list") << QList<float>{} << true << 0;
        // The last entry counts and is capped: 1.7 shows as 100. Taking the first entry would give
        // 20, so the row also pins which end of the list is the latest.
        QTest::newRow("over one") << QList<float>{0.2f, 1.7f} << true << 100;
        QTest::newRow("negative") << QList<float>{-0.4f} << true << 0;
        // 99.9 percent is cut down to 99, not rounded up, so 100 stands for a level that really
        // reached one.
        QTest::newRow("just under one") << QList<float>{0.999f} << true << 99;
        QTest::newRow("inactive") << QList<float>{0.8f} << false << 0;
    }
    void glyphLevels()
    {
        QFETCH(QList<float>, levels);
        QFETCH(bool, active);
        QFETCH(int, percent);
        AudioInputMicrophoneGlyph glyph;
        glyph.setLevel(AudioInputMicrophoneGlyph::latestLevel(levels));
        glyph.setActive(active);
        // The glyph keeps its stored level apart from what it displays. In the inactive row 0.8 is
        // stored, yet the displayed level is 0 because the active flag is off.
        const qreal shown = AudioInputMicrophoneGlyph::displayedLevel(glyph.level(), glyph.isActive());
        QCOMPARE(AudioInputMicrophoneGlyph::percent(shown), percent);
        // The spoken description is held to the same number as the picture, so a screen reader and
        // the fill cannot drift apart.
        QCOMPARE(glyph.accessibleDescription(), QString::number(percent) + u'%');
        // Hidden, the glyph takes the level at once.
        QCOMPARE(glyph.drawnLevel(), shown);
    }

    void glyphFillGrowsUpFrom62Percent()
    {
        // At full level in a 100 by 100 box the fill is 46 wide with 27 left on both sides, and
        // its bottom edge lies at 62. At half level the top drops to 31 and the height to 31, so
        // 31 + 31 keeps the bottom at 62.
        QCOMPARE(AudioInputMicrophoneGlyph::fillRect(QSizeF(100, 100), 1), QRectF(27, 0, 46, 62));
        QCOMPARE(AudioInputMicrophoneGlyph::fillRect(QSizeF(100, 100), 0.5), QRectF(27, 31, 46, 31));
        // At zero the height alone is compared, which leaves the position of an empty rectangle
        // open.
        QCOMPARE(AudioInputMicrophoneGlyph::fillRect(QSizeF(100, 100), 0).height(), 0.0);
    }

    // Each row on screen is a viewer; the analysis runs while one of them wants movement and stops when the last
    // one leaves. Paused bars rest at 4 pt, faded.
    void barsDriveTheSpectrum()
    {
        // The feed is declared before the spectrum built on it, so it is destroyed after it.
        LiveSpectrumFeed feed;
        LiveSpectrum spectrum(*m_clock, feed);
        {
            // The block ends the bars' lives before the final counts are read. The second one is
            // not hidden first, so its destruction has to give up whatever hold it still has on
            // the spectrum.
            MacSpectrumBars first(spectrum);
            MacSpectrumBars second(spectrum);
            first.setActive(true);
            second.setActive(true);
            first.show();
            second.show();
            QCOMPARE(spectrum.viewers(), 2);
            QVERIFY(spectrum.isRunning());
            // One viewer leaving must not stop the analysis for the other; a plain on/off flag in
            // place of a count would fail here.
            first.hide();
            QCOMPARE(spectrum.viewers(), 1);
            QVERIFY(spectrum.isRunning());

            // The second row is still on screen and the first is hidden, so nobody wants movement:
            // being visible is not enough to keep the analysis running.
            second.setActive(false);
            QVERIFY(!spectrum.isRunning());
            QCOMPARE(MacSpectrumBars::barOpacity(second.isActive()), 0.45);
            QCOMPARE(second.accessibleName(), u"Paused"_s);
            for (const QRectF &bar : second.barRects())
                QCOMPARE(bar.height(), 4.0);
            second.setActive(true);
            QVERIFY(spectrum.isRunning());
            // Reduced motion stops the analysis too, but the bars stay active and keep full
            // opacity, unlike paused ones at 0.45. The two reasons for standing still must remain
            // separate states.
            second.setReduceMotion(true);
            QVERIFY(!spectrum.isRunning());
            QCOMPARE(MacSpectrumBars::barOpacity(second.isActive()), 1.0);
        }
        QCOMPARE(spectrum.viewers(), 0);
        QVERIFY(!spectrum.isRunning());
        // One removal too many has to leave the count at 0. At -1, the next viewer to arrive would
        // bring it just to 0 and the analysis would not start for it.
        spectrum.removeViewer();
        QCOMPARE(spectrum.viewers(), 0);
        // The same level of 0.5 gives 12 points while active and the 4 point resting height
        // otherwise, so a level left over from before a pause does not show.
        QCOMPARE(MacSpectrumBars::barHeight(0.5, true), 12.0);
        QCOMPARE(MacSpectrumBars::barHeight(0.5, false), 4.0);
    }

private:
    std::shared_ptr<ManualClock> m_clock;
};

// Covers the value the caption display is drawn from. A snapshot is captured anew from the
// recorder after each change, so what is compared is a plain copy and not a view that follows
// along.
class LiveCaptionSnapshotTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs the slots of a class on one object, so the fixture member outlives a single
    // test and has to be set up and torn down around each of them.
    void init() { m_fixture.setUp(); }
    void cleanup() { m_fixture.tearDown(); }

    void noRecorderOrIdleGivesEmpty()
    {
        // A missing recorder is valid input and gives the same empty value as an idle one, so
        // callers need no check of their own before capturing.
        const LiveCaptionSnapshot none = LiveCaptionSnapshot::capture(nullptr, 40, 0, true);
        QCOMPARE(none, LiveCaptionSnapshot());
        // Equality with a default value would also hold if the default itself claimed to be
        // recording, so the two flags are checked by themselves.
        QVERIFY(!none.recording && !none.paused);
        ShownRecorder recorder(m_fixture.services());
        QCOMPARE(LiveCaptionSnapshot::capture(&recorder, 40, 0, true), LiveCaptionSnapshot());
        // A finished recorder counts as idle here: captions belong to a recording that is running
        // or paused.
        recorder.setPhase(Phase::finished);
        QCOMPARE(LiveCaptionSnapshot::capture(&recorder, 40, 0, true), LiveCaptionSnapshot());
    }

    // Lines of a real recording: blank ones dropped, the live line last with id -1, translations only when
    // enabled and done.
    void linesOfARecording()
    {
        ShownRecorder recorder(m_fixture.services());
        MeetingProject *project = m_fixture.storedProject();
        m_fixture.record(recorder, project);
        test::RecordingFixture::say(recorder, u"First sentence."_s, 0, 1);
        // The blank sentence sits between two real ones, so dropping it has to leave its
        // neighbours in place.
        test::RecordingFixture::say(recorder, u"   "_s, 1, 2);
        test::RecordingFixture::say(recorder, u"Second sentence."_s, 2, 3);
        m_fixture.advance(7);
        // Two or more is accepted, so this holds whether or not the recorder keeps the blank
        // sentence. The loop over the snapshot's lines further down is what shows that no blank
        // one gets through.
        QVERIFY(recorder.segments().size() >= 2);
        recorder.transcriber()->onVolatile(u"  and now  "_s);
        QCoreApplication::processEvents();

        // The recorder hands out the segment ids and translations are looked up by them, so the id
        // is read back instead of assumed.
        const qint64 firstID = recorder.segments().first().id;
        QHash<qint64, TranslationSegment> translations;
        // The state is left at its default, which counts as done: this entry is shown once
        // translation is on, and setting the state to failed below takes it away again.
        translations.insert(firstID, TranslationSegment{.text = u"第一句。"_s});
        recorder.setTranslations(translations);

        LiveCaptionSnapshot shot = LiveCaptionSnapshot::capture(&recorder, 40, 0, true);
        QVERIFY(shot.recording);
        QVERIFY(!shot.paused);
        // The spaces around the live text are trimmed, and the live line carries no translation
        // although one is stored for the first segment.
        QCOMPARE(shot.lines.last(), (LiveCaptionSnapshot::Line{-1, u"and now"_s, std::nullopt, true}));
        for (const auto &line : shot.lines)
            QVERIFY(!line.text.trimmed().isEmpty());
        QCOMPARE(shot.lines.first().translation, std::nullopt); // translation is off for the project

        // The recorder's translations are not touched here. The same entry that gave nothing a
        // moment ago now appears, so the project's switch is read at each capture.
        project->setTranslationEnabled(true);
        shot = LiveCaptionSnapshot::capture(&recorder, 40, 0, true);
        QCOMPARE(shot.lines.first().translation, std::optional<QString>(u"第一句。"_s));
        // The entry still holds its text, so it is the state and not an empty string that keeps a
        // failed translation off the screen.
        translations[firstID].state = TranslationSegment::State::failed;
        recorder.setTranslations(translations);
        QCOMPARE(LiveCaptionSnapshot::capture(&recorder, 40, 0, true).lines.first().translation, std::nullopt);

        // A window of two: the newest finished line and the live line.
        shot = LiveCaptionSnapshot::capture(&recorder, 2, 0, true);
        // The limit counts the live line as well: of the two or more finished lines, one is kept
        // beside it.
        QCOMPARE(shot.lines.size(), 2);
        QVERIFY(shot.lines.last().live);

        recorder.pause();
        QVERIFY(LiveCaptionSnapshot::capture(&recorder, 40, 0, true).paused);
    }

private:
    test::RecordingFixture m_fixture;
};

// Covers what tells the user how a recording stands: the status chip with its meter, the stack of
// notices and the row shown once a recording is finished. The widgets are built first and the
// recorder or project changed afterwards, so their following of changes is covered too.
class RecordingStatusViewsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { m_fixture.setUp(); }
    void cleanup() { m_fixture.tearDown(); }

    void chipAndMeter()
    {
        LiveSpectrumFeed feed;
        LiveSpectrum spectrum(*m_fixture.clock, feed);
        ShownRecorder recorder(m_fixture.services());
        LiveRecordingMeter meter(&recorder, spectrum);
        recorder.setPhase(Phase::paused);
        // While paused the clock adds the offset to the elapsed time: 60 + 5 = 65 seconds, shown
        // as 01:05.
        recorder.setTimerOffset(60);
        recorder.setElapsed(5);
        QCOMPARE(meter.chip()->clock(), u"01:05"_s);
        // rgb() leaves out transparency, so the glyph may be drawn faded and still match the
        // system orange.
        QCOMPARE(meter.chip()->glyphColor().rgb(), systemOrangeColor().color().rgb());
        QCOMPARE(meter.chip()->toolTip(), u"Paused"_s);
        QVERIFY(!meter.bars()->isActive());

        recorder.setPhase(Phase::finished);
        // After the end the saved length takes over from the recorder's own count. 3600 seconds
        // also brings in the hours field, written without a leading zero.
        meter.setSavedSeconds(3600);
        QCOMPARE(meter.chip()->clock(), u"1:00:00"_s);
        // Without a saved length the chip falls back to the 5 elapsed seconds. The 60 second
        // offset that made 01:05 during the pause is not part of it.
        meter.setSavedSeconds(std::nullopt);
        QCOMPARE(meter.chip()->clock(), u"00:05"_s);
    }

    void meterPictures_data() { kit_test::addLookAndLanguageRows(); }
    void meterPictures()
    {
        kit_test::RowLook look;
        LiveSpectrumFeed feed;
        LiveSpectrum spectrum(*m_fixture.clock, feed);
        ShownRecorder recorder(m_fixture.services());
        recorder.setPhase(Phase::recording);
        // 754 seconds are 12 minutes and 34 seconds, which puts four different digits in the
        // picture.
        recorder.setElapsed(754);
        QWidget frame;
        frame.setAutoFillBackground(true);
        // The frame owns the meter and is declared after the recorder and the spectrum, so the
        // meter goes before the two objects it was built on. The frame has no layout, hence the
        // position and size set by hand below.
        auto *meter = new LiveRecordingMeter(&recorder, spectrum, &frame);
        frame.resize(200, 40);
        meter->move(10, 6);
        meter->resize(meter->sizeHint());
        frame.show();
        test::saveWidgetPng(&frame, u"recording-meter-recording-"_s + look.suffix());
        recorder.setPhase(Phase::paused);
        test::saveWidgetPng(&frame, u"recording-meter-paused-"_s + look.suffix());
    }

    // Error and automatic pause stack in table order; a closed translation failure stays closed.
    void noticeStack()
    {
        ShownRecorder recorder(m_fixture.services());
        TranslationCenter center;
        NoticeStack stack(&recorder, &center, nullptr);
        stack.setTranslationOn([] { return true; });
        recorder.setPhase(Phase::paused);
        // The pause reason arrives before the error, yet the error is expected on top: the order
        // is fixed and does not follow arrival.
        recorder.setAutoPauseReason(u"No sound for 45 seconds"_s);
        recorder.setErrorMessage(u"Disk full"_s);
        using recording_status::Notice;
        QCOMPARE(stack.notices(), (QList<Notice>{Notice::error, Notice::automaticPause}));
        // A screen reader is told the error as an alert and the pause as a notification, by their texts.
        const auto told = [&stack](Notice notice) {
            QAccessibleInterface *element = QAccessible::queryAccessibleInterface(stack.row(notice));
            return std::pair(element->role(), element->text(QAccessible::Name));
        };
        QCOMPARE(told(Notice::error), std::pair(QAccessible::AlertMessage, u"Disk full"_s));
        QCOMPARE(told(Notice::automaticPause).first, QAccessible::Notification);
        QCOMPARE(told(Notice::automaticPause).second, stack.row(Notice::automaticPause)->text());
        // The engine's fall-back banner leaves with the recording it speaks of.
        recorder.setTranscriptionWarning(u"Cloud transcription disconnected"_s);
        QVERIFY(stack.notices().contains(Notice::transcriptionWarning));
        recorder.setPhase(Phase::finished);
        QVERIFY(!stack.notices().contains(Notice::transcriptionWarning));
        // The warning is cleared before the phase goes back to paused. Left in place it could show
        // again and upset the exact list compared after the close click.
        recorder.setTranscriptionWarning(std::nullopt);
        recorder.setPhase(Phase::paused);

        stack.row(Notice::error)->closeButton()->click();
        // Closing the error row clears the message in the recorder itself, so the row leaves
        // because its cause is gone and a later error brings it back.
        QCOMPARE(recorder.errorMessage(), std::nullopt);
        QCOMPARE(stack.notices(), QList<Notice>{Notice::automaticPause});
        recorder.setErrorMessage(u"Disk full again"_s);
        QVERIFY(stack.notices().contains(Notice::error));

        // A centre without system translation fails every system request with a message.
        TranslationCenter failing(TranslationCenter::Services{.systemTranslation = false, .packs = {}});
        NoticeStack page(&recorder, &failing, nullptr);
        page.setTranslationOn([] { return true; });
        const QList<TranscriptSegment> lines{TranscriptSegment{.id = 1, .text = u"Hello."_s}};
        // Waits until the translation coroutine has ended, so lastError() is settled by the time
        // the helper returns.
        const auto failOnce = [&] {
            QCoro::waitFor(failing.translate(lines, SpeechLanguage::enUS, TranslationLanguage::zhHans,
                                             TranslationEngine::system, {}));
        };
        failOnce();
        QVERIFY(failing.lastError());
        QVERIFY(page.notices().contains(Notice::translationFailure));
        QCOMPARE(page.row(Notice::translationFailure)->text(),
                 *failing.lastError() + appLocalized(u"（原文转录不受影响）"_s));
        page.row(Notice::translationFailure)->closeButton()->click();
        QCOMPARE(failing.lastError(), std::nullopt);
        QVERIFY(!page.notices().contains(Notice::translationFailure));
        // The second failure sets lastError() again but the row stays away. Closing therefore has
        // to be remembered by the stack apart from the cleared error, unlike a recorder error,
        // which reappears with a new message.
        failOnce();
        QVERIFY(failing.lastError());
        QVERIFY(!page.notices().contains(Notice::translationFailure));
    }

    void finishedRows_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("skip");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("buttons");
        // Of these rows the failed one alone has a second button, and the click below goes to the
        // last button in each row.
        QTest::newRow("failed") << u"failed"_s << QString() << u"The gateway timed out."_s << 2;
        QTest::newRow("summarizing") << u"analyzing"_s << QString() << QString() << 1;
        QTest::newRow("skipped") << u"completed"_s << u"Too short for a summary"_s << QString() << 1;
        QTest::newRow("summarized") << u"completed"_s << QString() << QString() << 1;
    }
    void finishedRows()
    {
        QFETCH(QString, status);
        QFETCH(QString, skip);
        QFETCH(QString, error);
        QFETCH(int, buttons);
        MeetingProject project(u"Lecture"_s, SourceKind::recording);
        project.setStatusRaw(status);
        // Reason and error are set just when the row has one, so the project keeps them absent
        // instead of holding an empty string.
        if (!skip.isEmpty())
            project.setSummarySkipReason(skip);
        if (!error.isEmpty())
            project.setErrorMessage(error);
        for (const char *look : {"light", "dark"}) {
            kit_test::useLook(QString::fromLatin1(look));
            FinishedRow row(&project, nullptr, nullptr);
            QCOMPARE(row.buttons().size(), buttons);
            QSignalSpy detail(&row, &FinishedRow::detailRequested);
            QSignalSpy home(&row, &FinishedRow::homeRequested);
            row.buttons().last()->click();
            // Which signal the last button sends depends on the state, so the sum is checked: one
            // click makes one request, and a request for details must carry this project's id.
            QCOMPARE(detail.count() + home.count(), 1);
            if (!detail.isEmpty())
                QCOMPARE(detail.first().first().toUuid(), project.id());
            row.resize(640, row.sizeHint().height());
            row.show();
            test::saveWidgetPng(&row, u"finished-row-%1-%2"_s.arg(QString::fromLatin1(QTest::currentDataTag()),
                                                                  QString::fromLatin1(look)));
        }
        kit_test::useLook(u"light"_s);
        // The row follows the project as processing saves it.
        FinishedRow row(&project, nullptr, nullptr);
        // The row is already built when the status changes, so its state has to come from the
        // project's change and not from its construction.
        project.setStatusRaw(u"failed"_s);
        QCOMPARE(row.state(), recording_status::FinishedState::failed);
    }

private:
    test::RecordingFixture m_fixture;
};

// Covers the page shown before a recording starts: what its rows write to the settings, how the
// summary row depends on live translation, and when the microphone preview may run. Panes are
// built with null for the parts a test does not need.
class RecordingSetupPaneTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        m_fixture.setUp();
        // One settings object is both installed as the standard one and handed to the pane, so
        // code reading either way sees the same values. Being new, it holds no choices from an
        // earlier test.
        m_settings = std::make_shared<Settings>();
        Settings::setStandard(m_settings);
    }
    void cleanup()
    {
        Settings::setStandard(nullptr);
        m_fixture.tearDown();
    }

    // Signed out, the sign-in placeholder stands in for the start button and the rows still write.
    void signedOutRowsStillWrite()
    {
        // Names ending in .invalid are reserved and do not resolve, so the account store cannot
        // reach a server from here.
        AccountStore account(QUrl(u"https://api.example.invalid"_s));
        RecordingSetupPane pane(nullptr, &account, nullptr, *m_settings);
        pane.resize(700, 640);
        pane.show();
        QVERIFY(pane.signIn()->isVisible());
        QVERIFY(!pane.startButton()->isVisible());
        QVERIFY(!pane.signIn()->showSignIn());

        // Sends the picker's own signal in place of opening its menu and choosing, which leaves
        // the pane's handling of the choice as the thing under test.
        Q_EMIT pane.languagePicker()->selectionWritten(u"zh-CN"_s);
        QCOMPARE(*m_settings->stringValue(u"transcription.language"_s), u"zh-CN"_s);
        // Chinese recording over a Simplified Chinese target: the target moves to English.
        QCOMPARE(*m_settings->stringValue(u"translation.target"_s), u"en"_s);
        QCOMPARE(pane.targetPicker()->menu()->actions().size(), 10);
        QVERIFY(!pane.targetPicker()->labelTitle().isEmpty());
    }

    // Off: the summary row reads "Recording language", is dimmed and keeps the stored choice.
    void summaryRowFollowsLiveTranslation()
    {
        // Stored before the pane is built, so the pane has to cope with a choice that the
        // switched-off translation does not allow to take effect.
        m_settings->setString(u"summary.languageSource"_s, u"translation"_s);
        RecordingSetupPane pane(nullptr, nullptr, nullptr, *m_settings);
        pane.resize(700, 640);
        pane.show();
        QCOMPARE(pane.summaryPicker()->labelTitle(), u"Recording language"_s);
        QVERIFY(!pane.summaryRow()->isEnabled());
        // Off, the row's control fades and its title takes the disabled text colour, which still reads at 3:1.
        auto *control = pane.summaryRow()->findChild<QWidget *>(u"rowControl"_s);
        QVERIFY(control);
        auto *effect = qobject_cast<QGraphicsOpacityEffect *>(control->graphicsEffect());
        QVERIFY(effect);
        QCOMPARE(effect->opacity(), 0.48);
        // The fade sits on the control alone. An effect on the whole row would fade the title as
        // well and take away the contrast its disabled colour is meant to keep.
        QVERIFY(!pane.summaryRow()->graphicsEffect());
        // An empty name matches any label, and the search stops at direct children, so it finds
        // the title and not a label inside the control.
        auto *title = pane.summaryRow()->findChild<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(title);
        QCOMPARE(title->palette().color(QPalette::Disabled, QPalette::WindowText), disabledTextColor().color());
        QCOMPARE(*m_settings->stringValue(u"summary.languageSource"_s), u"translation"_s);

        pane.translateSwitch()->setChecked(true);
        QCOMPARE(m_settings->boolValue(u"phone.translateBeforeStart"_s), std::optional<bool>(true));
        QCOMPARE(pane.summaryPicker()->labelTitle(), u"Translation language"_s);
        QVERIFY(pane.summaryRow()->isEnabled());
        // No colour group is named this time, so the palette answers for the label's present
        // state, which is no longer the disabled one.
        QCOMPARE(title->palette().color(QPalette::WindowText), secondaryTextColor().color());
    }

    // The preview runs while the pane is on screen and the application active, and is not restarted while a
    // recording is starting.
    void previewFollowsThePaneAndTheApplication()
    {
        AudioInputPreview preview([] { return std::make_unique<test::FakeAudioInput>(); });
        // This id matches no device in the list given below, so the preview has to start although
        // the remembered microphone is missing.
        m_settings->setString(u"recording.audioInputDeviceUID"_s, u"unplugged"_s);
        // Captured by reference and declared before the pane, so the pane sees later changes and
        // the variable outlives it.
        bool starting = false;
        RecordingSetupPane pane(nullptr, nullptr, &preview, *m_settings);
        pane.setStartingRecording([&starting] { return starting; });
        pane.setDeviceSource([] { return QList<AudioInputDevice>{{u"usb-1"_s, u"Headset"_s}}; });
        pane.resize(700, 640);
        pane.show();
        QTRY_VERIFY(preview.isActive());
        QTRY_VERIFY(pane.glyph()->isActive());

        pane.applicationStateChanged(Qt::ApplicationInactive);
        QVERIFY(!preview.isActive());
        // After a stop the list keeps its full length and holds zeros, so a display indexing into
        // it needs no special case.
        QCOMPARE(preview.levels(), QList<float>(AudioInputPreview::kLevelCount, 0.0f));
        starting = true;
        pane.applicationStateChanged(Qt::ApplicationActive);
        // A start may come through the event loop, so a check straight after the activation could
        // pass too early. The 50 milliseconds give an unwanted start time to show itself.
        QTest::qWait(50);
        QVERIFY(!preview.isActive());
        starting = false;
        // Clearing the flag starts nothing by itself. The pane asks about it when the application
        // becomes active, so a second activation is needed.
        pane.applicationStateChanged(Qt::ApplicationActive);
        QTRY_VERIFY(preview.isActive());
        pane.hide();
        QVERIFY(!preview.isActive());
        QVERIFY(!pane.glyph()->isActive());
        // Lets the preview finish stopping before the pane and the preview are destroyed.
        QCoro::waitFor(preview.stopAndWait());
    }

    void widthsFollowThePane()
    {
        RecordingSetupPane pane(nullptr, nullptr, nullptr, *m_settings);
        // Shown first because a hidden widget receives its resize event when it appears; on a
        // visible one the widths are worked out at once.
        pane.show();
        pane.resize(300, 600);
        // The content stays 340 wide in a pane of 300, so it does not shrink along with a narrow
        // window. At 800 it takes 520 and leaves the rest empty.
        QCOMPARE(pane.contentWidth(), 340.0);
        QCOMPARE(pane.controlAreaWidth(), 130.0);
        pane.resize(800, 600);
        QCOMPARE(pane.contentWidth(), 520.0);
        QCOMPARE(pane.controlAreaWidth(), 250.0);
    }

    void pictures_data() { kit_test::addLookAndLanguageRows(); }
    void pictures()
    {
        kit_test::RowLook look;
        // Built before signIn() on purpose: an account store picks up the session when
        // constructed, so the other order would give two signed-in stores. The two checks below
        // guard this.
        AccountStore signedOut(QUrl(u"https://api.example.invalid"_s));
        test::RecordingFixture::signIn();
        AccountStore signedIn(QUrl(u"https://api.example.invalid"_s));
        QVERIFY(signedIn.isSignedIn());
        QVERIFY(!signedOut.isSignedIn());
        ShownRecorder recorder(m_fixture.services());
        recorder.setErrorMessage(bilingualText(u"没有找到麦克风。"_s, u"No microphone was found."));
        for (AccountStore *account : {&signedIn, &signedOut}) {
            RecordingSetupPane pane(&recorder, account, nullptr, *m_settings);
            pane.setAutoFillBackground(true);
            pane.resize(720, 700);
            pane.show();
            QCoreApplication::processEvents();
            const QString state = account->isSignedIn() ? u"signed-in"_s : u"signed-out"_s;
            test::saveWidgetPng(&pane, u"recording-setup-%1-%2"_s.arg(state, look.suffix()));
        }
    }

private:
    test::RecordingFixture m_fixture;
    std::shared_ptr<Settings> m_settings;
};

// Hands the classes to the test registry. They are declared in a .cpp file with Q_OBJECT, which is
// why the generated .moc file is included at the end.
PELKO_TEST(LevelDisplaysTest)
PELKO_TEST(LiveCaptionSnapshotTest)
PELKO_TEST(RecordingStatusViewsTest)
PELKO_TEST(RecordingSetupPaneTest)

} // namespace pelko

#include "tst_recording_workspace_views.moc"
