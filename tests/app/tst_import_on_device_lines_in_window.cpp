// A lecture imported as an MP3 and transcribed on the device, as the user meets it in the application's main
// window: the file is imported as the upload page imports it and processed by the application's coordinator, and
// the recording's page, on its Transcript tab, shows a line for each sentence, broken where the speaker paused
// for some seconds, with most words written plainly.
#include "app/project_detail_container.h"
#include "app/root_view.h"
#include "audio/speech_model.h"
#include "library/file_store.h"
#include "processing/processing_coordinator.h"
#include "road_window.h"
#include "support/hang_limit.h"
#include "support/media_fixtures.h"
#include "support/required_tools.h"
#include "support/speech_fixtures.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/detail/detail_title_bar.h"
#include "ui/detail/project_detail_view.h"
#include "ui/transcript/transcript_view.h"

#include <QAbstractButton>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

class ImportOnDeviceLinesInWindowTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void importedLectureShowsALinePerSentence()
    {
        using namespace pelko;
        if (!test::mediaToolsAvailable() || SpeechModel::installed().isEmpty())
            PELKO_NEEDS_TOOL("sox, espeak-ng, ffmpeg and the English speech model make and hear the speech of this test");
        const std::optional<test::SpokenTrack> track =
            test::spokenTrack({u"The cells divide and grow every day."_s, u"The membrane lets the water through."_s,
                               u"The heart pumps blood around the body."_s},
                              4.0, 2.0);
        QVERIFY(track);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"lecture.mp3"_s);
        QVERIFY(test::writeSamples(path, track->samples,
                                   {u"-ar"_s, u"44100"_s, u"-ac"_s, u"2"_s, u"-c:a"_s, u"libmp3lame"_s}));

        test::RoadWindow road;
        road.setUp();
        if (QTest::currentTestFailed())
            return;
        AppLanguage::applyLive(AppLanguage::en);

        // The import as the upload page makes it: the file copied into the library, a record, the run started.
        const auto copied = FileStore::importFile(path);
        QVERIFY(copied.has_value());
        auto made = std::make_unique<MeetingProject>(u"Biology lecture"_s, SourceKind::audio);
        made->setIsAutoTitle(false);
        made->setSourceFileName(u"lecture.mp3"_s);
        made->setSourceFileSize(copied->size);
        made->setStoredFileName(copied->storedName);
        made->refreshSearchText();
        MeetingProject *project = road.store().insert(std::move(made));
        QCOMPARE(project->transcriptionEngine(), TranscriptionEngine(TranscriptionEngine::onDevice));
        QVERIFY(road.store().save());
        road.app->coordinator().start(*project, road.store(), false);
        QTRY_VERIFY_WITH_TIMEOUT((road.advance(0.25), project->statusRaw() == u"completed"_s), test::kHangLimitMs);

        road.router().navigate(Route::detail(project->id()));
        ProjectDetailView *detail = nullptr;
        QTRY_VERIFY([&] {
            auto *container = qobject_cast<ProjectDetailContainer *>(road.page());
            detail = container ? qobject_cast<ProjectDetailView *>(container->shownView()) : nullptr;
            return detail && detail->isVisible() && detail->project() == project;
        }());
        QAbstractButton *transcriptTab = detail->tabBar()->button(int(ProjectDetailView::Tab::transcript));
        QVERIFY(transcriptTab && transcriptTab->isVisible());
        test::RoadWindow::click(transcriptTab);
        QTRY_COMPARE(detail->tab(), ProjectDetailView::Tab::transcript);
        TranscriptView *view = nullptr;
        QTRY_VERIFY((view = detail->findChild<TranscriptView *>()) && view->isVisible());
        QTRY_VERIFY(!view->shownLines().isEmpty());
        road.settle();
        test::saveWidgetPng(road.window(), u"import_on_device_lines_in_window-transcript"_s);

        const QList<TranscriptSegment> lines = view->shownLines();
        QStringList shown;
        for (const TranscriptSegment &line : lines)
            shown << u"%1–%2 %3"_s.arg(line.start.value_or(-1)).arg(line.end.value_or(-1)).arg(line.text);
        const QByteArray described = shown.join(u"; "_s).toUtf8();
        // A line for each sentence, inside its sound: none runs on across the pauses between them.
        QVERIFY2(lines.size() == qsizetype(track->sentences.size()), described.constData());
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const test::SpokenTrack::Sentence &sentence = track->sentences[size_t(i)];
            QVERIFY2(lines[i].start && *lines[i].start > sentence.start - 0.5, described.constData());
            QVERIFY2(lines[i].end && *lines[i].end < sentence.end + 0.5, described.constData());
        }
        // Most words are written plainly, not as the recogniser's guesses.
        static const QRegularExpression unsure(u"^\\[.+\\?\\]$"_s);
        int words = 0;
        int guesses = 0;
        for (const TranscriptSegment &line : lines) {
            for (const QString &word : line.text.split(u' ', Qt::SkipEmptyParts)) {
                ++words;
                guesses += unsure.match(word).hasMatch() ? 1 : 0;
            }
        }
        QVERIFY2(words > 0 && guesses * 2 < words, described.constData());
        road.tearDown();
        AppLanguage::resetForTesting();
    }
};

PELKO_TEST(ImportOnDeviceLinesInWindowTest)
#include "tst_import_on_device_lines_in_window.moc"
