// Which form the processing panel takes for each state of a recording, what its card offers, and that the
// thin-content banner survives a language switch.
#include "core/app_language.h"
#include "core/bilingual_text.h"
#include "core/clock.h"
#include "library/library_store.h"
#include "live/handoff/continued_elsewhere.h"
#include "model/meeting_project.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "transcription/transcription_error.h"
#include "ui/detail/processing_status_view.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/page_header.h"
#include "ui/kit/styled_button.h"

#include <QLabel>
#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;

// Each test puts recordings into an in-memory store, sets their raw status and messages, and
// builds a view from them. The view's callbacks go in by position: the first starts or retries,
// the second stops, the third opens the settings. Time comes from the manual clock.
class ProcessingStatusViewTest : public QObject
{
    Q_OBJECT

    std::shared_ptr<ManualClock> m_clock;
    // The store takes over each inserted recording, so the references that recording() returns
    // hold until cleanup resets the store.
    std::unique_ptr<LibraryStore> m_store;

    // The status goes in as a raw string, so tests can also set one the app does not know, such as
    // "someday". Unless told otherwise the recording gets a transcript of one segment, which
    // changes what a failed recording counts as.
    MeetingProject &recording(const QString &status, SourceKind kind = SourceKind(SourceKind::audio),
                              bool transcript = true)
    {
        MeetingProject *project = m_store->insert(std::make_unique<MeetingProject>(u"Lecture"_s, kind));
        project->setStatusRaw(status);
        if (transcript)
            project->setTranscriptData(R"([{"id":0,"start":0,"end":2,"text":"Hello","lowConfidence":false}])");
        return *project;
    }

    // Buttons are listed by object name, which does not change with the language, and sorted, so
    // expected lists are in alphabetical order whatever the layout.
    static QStringList buttons(const QWidget &view)
    {
        QStringList names;
        for (const StyledButton *button : view.findChildren<StyledButton *>())
            names << button->objectName();
        names.sort();
        return names;
    }

private Q_SLOTS:
    void init()
    {
        AppLanguage::applyLive(AppLanguage::zhHans);
        m_clock = std::make_shared<ManualClock>();
        // The manual clock is shared before the store opens and withdrawn after the store is gone,
        // so the store lives wholly under manual time.
        Clock::setShared(m_clock);
        m_store = std::move(LibraryStore::openInMemory().value());
    }
    void cleanup()
    {
        m_store.reset();
        Clock::setShared(nullptr);
    }

    void thinContentSurvivesLanguageSwitch()
    {
        MeetingProject &project = recording(u"failed"_s);
        // The error is kept as text in the language of the moment, Chinese here. The form must
        // still be recognized once the app runs in English, so the check cannot rest on the
        // current language's wording alone.
        project.setErrorMessage(TranscriptionError::noSpeech().description());
        QCOMPARE(ProcessingStatusView(project, false, false, {}).form(), ProcessingStatusView::Form::thinContent);
        AppLanguage::applyLive(AppLanguage::en);
        QCOMPARE(ProcessingStatusView(project, false, false, {}).form(), ProcessingStatusView::Form::thinContent);
        // And the other way: an English message read while Chinese is on.
        project.setErrorMessage(TranscriptionError::noSpeech().description());
        AppLanguage::applyLive(AppLanguage::zhHans);
        QVERIFY(ProcessingStatusView::insufficientContent(project));

        // Neither of these has a transcript or an error message, so the kind of source decides: a
        // failed live recording without text counts as too thin, while a failed imported file is
        // an ordinary failure.
        MeetingProject &blank = recording(u"failed"_s, SourceKind(SourceKind::recording), false);
        QVERIFY(ProcessingStatusView::insufficientContent(blank));
        MeetingProject &imported = recording(u"failed"_s, SourceKind(SourceKind::audio), false);
        QVERIFY(!ProcessingStatusView::insufficientContent(imported));
    }

    void forms_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("loaderUp");
        QTest::addColumn<int>("form");
        using F = ProcessingStatusView::Form;
        // The rows fix the order of precedence. A handoff wins even while work runs and the loader
        // is up; after that a running job or an open loader gives the waiting form, even over
        // "completed" or "failed". An unknown status falls back to the details card.
        QTest::newRow("handed off while running") << u"handedOff"_s << true << true << int(F::handOff);
        QTest::newRow("imported") << u"imported"_s << false << false << int(F::details);
        QTest::newRow("unknown status") << u"someday"_s << false << false << int(F::details);
        QTest::newRow("working step") << u"analyzing"_s << false << false << int(F::waiting);
        QTest::newRow("running") << u"completed"_s << true << false << int(F::waiting);
        QTest::newRow("loader closing") << u"failed"_s << false << true << int(F::waiting);
    }
    void forms()
    {
        QFETCH(QString, status);
        QFETCH(bool, running);
        QFETCH(bool, loaderUp);
        QFETCH(int, form);
        QCOMPARE(int(ProcessingStatusView(recording(status), running, loaderUp, {}).form()), form);
    }

    void failureOffers_data()
    {
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("transcript");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QString>("retry");
        // An error about the key brings a way to the settings as well as a retry. The retry label
        // follows the transcript: when one exists only the AI summary is left to redo, otherwise
        // the whole job is tried again.
        QTest::newRow("key") << u"API Key 无效或已过期（401）。"_s << true
                             << QStringList{u"retryButton"_s, u"settingsButton"_s} << u"重试 AI 总结"_s;
        QTest::newRow("network") << u"网络连接失败，请检查网络后重试。"_s << false << QStringList{u"retryButton"_s}
                                 << u"重试"_s;
    }
    void failureOffers()
    {
        QFETCH(QString, error);
        QFETCH(bool, transcript);
        QFETCH(QStringList, buttons);
        QFETCH(QString, retry);
        MeetingProject &project = recording(u"failed"_s, SourceKind(SourceKind::audio), transcript);
        project.setErrorMessage(error);
        int starts = 0;
        int settings = 0;
        ProcessingStatusView view(project, false, false,
                                  {[&] { ++starts; }, {}, [&] { ++settings; }, {}});
        QCOMPARE(view.form(), ProcessingStatusView::Form::details);
        // The fetched variable buttons hides the method of the same name, so the call needs
        // this->.
        QCOMPARE(this->buttons(view), buttons);
        auto *retryButton = view.findChild<StyledButton *>(u"retryButton"_s);
        QCOMPARE(retryButton->text(), retry);
        retryButton->click();
        QCOMPARE(starts, 1);
        QCOMPARE(view.findChild<QLabel *>(u"errorMessage"_s)->text(), error);
        // The same failed status lands on different steps. With a transcript in place step 3 is
        // the one that failed; without one the work never got that far, and step 3 is still
        // pending.
        QCOMPARE(ProcessingStatusView::stepState(project, 3), transcript ? ProcessingStatusView::StepState::failed
                                                                         : ProcessingStatusView::StepState::pending);
    }

    void stoppedImportOffersStart()
    {
        MeetingProject &project = recording(u"imported"_s, SourceKind(SourceKind::audio), false);
        // A stopped import goes back to "imported" and keeps its message, so the card shows the
        // ordinary waiting title with the cancellation text beside it and offers a start instead
        // of a retry.
        project.setStatusMessage(appLocalized(u"已取消"_s));
        int starts = 0;
        ProcessingStatusView view(project, false, false, {[&] { ++starts; }, {}, {}, {}});
        QCOMPARE(view.findChild<SectionLabel *>(u"statusTitle"_s)->titleText()->text(), u"等待处理"_s);
        QCOMPARE(view.findChild<QLabel *>(u"statusMessage"_s)->text(), u"已取消"_s);
        QCOMPARE(buttons(view), QStringList{u"startButton"_s});
        view.findChild<StyledButton *>(u"startButton"_s)->click();
        QCOMPARE(starts, 1);
        // Without a transcript none of the steps from 2 to 4 has been reached, so each must be
        // pending and not failed.
        for (int step = 2; step <= 4; ++step)
            QCOMPARE(ProcessingStatusView::stepState(project, step), ProcessingStatusView::StepState::pending);
    }

    void summarizeHereWaitsTenMinutes()
    {
        MeetingProject &project = recording(u"handedOff"_s);
        project.setUpdatedAt(m_clock->now());
        // The limit itself does not count as stale: at exactly 600 seconds the recording still
        // waits for the other device, and one more second brings the button.
        m_clock->setWallTime(m_clock->now().addingTimeInterval(600));
        QVERIFY(!handoffLooksStale(project));
        ProcessingStatusView early(project, false, false, {}, m_store.get());
        QVERIFY(buttons(early).isEmpty());
        m_clock->setWallTime(m_clock->now().addingTimeInterval(1));
        ProcessingStatusView late(project, false, false, {}, m_store.get());
        QCOMPARE(buttons(late), QStringList{u"summarizeHereButton"_s});
        // Taking the work back moves the status to the analyzing step, replaces the message and
        // stamps the recording with the current time, so its age counts from now.
        summarizeHandedOffHere(project, *m_store, nullptr);
        QCOMPARE(project.statusRaw(), u"analyzing"_s);
        QCOMPARE(project.statusMessage(), std::optional<QString>(u"正在生成 AI 总结…"_s));
        QCOMPARE(project.updatedAt(), m_clock->now());
    }

    void workingViewStops()
    {
        MeetingProject &project = recording(u"transcribing"_s);
        int stops = 0;
        // Running and loader are both true, as during real work. The view then offers stopping and
        // nothing else, and the click must reach the second callback.
        ProcessingStatusView view(project, true, true, {{}, [&] { ++stops; }, {}, {}});
        QCOMPARE(view.findChild<QLabel *>(u"workingTitle"_s)->text(), u"正在转录…"_s);
        QCOMPARE(buttons(view), QStringList{u"stopButton"_s});
        view.findChild<StyledButton *>(u"stopButton"_s)->click();
        QCOMPARE(stops, 1);
    }
    void pictures_data() { kit_test::addLookAndLanguageRows(); }
    void pictures()
    {
        const kit_test::RowLook look;
        MeetingProject &failed = recording(u"failed"_s);
        failed.setErrorMessage(u"API Key 无效或已过期（401）。"_s);
        MeetingProject &stopped = recording(u"imported"_s, SourceKind(SourceKind::audio), false);
        stopped.setStatusMessage(appLocalized(u"已取消"_s));
        MeetingProject &thin = recording(u"failed"_s, SourceKind(SourceKind::recording), false);
        MeetingProject &handedOff = recording(u"handedOff"_s);
        handedOff.setStatusMessage(u"iPad"_s);
        const std::pair<MeetingProject *, QString> shots[] = {
            {&failed, u"failed"_s}, {&stopped, u"stopped"_s}, {&thin, u"thin"_s}, {&handedOff, u"handoff"_s}};
        // The hour passes before any view is built, far beyond the ten minutes that
        // summarizeHereWaitsTenMinutes tests.
        m_clock->setWallTime(m_clock->now().addingTimeInterval(3600));
        for (const auto &[project, name] : shots) {
            ProcessingStatusView view(*project, false, false, {}, m_store.get());
            // The width is fixed and the height comes from the content, so each picture is as tall
            // as its card needs.
            view.resize(620, view.sizeHint().height());
            test::saveWidgetPng(&view, u"processing-%1-%2"_s.arg(name, look.suffix()));
        }
    }
};

PELKO_TEST(ProcessingStatusViewTest)
#include "tst_processing_status_view.moc"
