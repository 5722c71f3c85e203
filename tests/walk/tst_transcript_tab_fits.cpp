// The Transcript tab of a recording whose audio can be played: the tab row gains the play control beside the tabs
// once the audio is in, and the row grows to hold it. Where the control stands taller than the tab buttons, a row
// left at the height it had before the control came squeezes the control.
#include "app/main_window.h"
#include "app/pelko_app.h"
#include "app/root_view.h"
#include "library/file_store.h"
#include "library/library_store.h"
#include "model/meeting_project.h"
#include "model/meeting_summary.h"
#include "model/route.h"
#include "model/transcript_segment.h"
#include "support/media_fixtures.h"
#include "support/required_tools.h"
#include "support/test_environment.h"
#include "support/test_registry.h"
#include "ui/detail/detail_title_bar.h"
#include "ui/detail/project_detail_view.h"
#include "walk/walk_window.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko::tst_transcript_tab_fits_detail {

// A finished recording made from an imported audio file, with its transcript and summary.
MeetingProject *playableRecording(LibraryStore &store)
{
    const QString path = test::TestEnvironment::instance().current() + u"/seminar.wav"_s;
    if (!test::writeToneSteps(path, {440}, 4))
        return nullptr;
    const auto stored = FileStore::importFile(path);
    if (!stored)
        return nullptr;
    auto made = std::make_unique<MeetingProject>(u"Seminar"_s, SourceKind::audio);
    made->setIsAutoTitle(false);
    made->setSourceFileName(u"seminar.wav"_s);
    made->setSourceFileSize(stored->size);
    made->setStoredFileName(stored->storedName);
    made->setStatusRaw(u"completed"_s);
    made->setProgress(1.0);
    made->setDurationSeconds(4.0);
    made->setTranscript({TranscriptSegment{.id = 0, .start = 0.5, .end = 3.5, .text = u"The tone holds."_s}});
    MeetingSummary summary;
    summary.overview = u"A steady tone."_s;
    made->setSummary(summary);
    MeetingProject *project = store.insert(std::move(made));
    return store.save() ? project : nullptr;
}

} // namespace pelko::tst_transcript_tab_fits_detail

class TranscriptTabFitsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void playControlFitsTheTabRow_data()
    {
        QTest::addColumn<int>("look");
        const QList<pelko::test::Look> looks = pelko::test::Look::all();
        for (int look = 0; look < looks.size(); ++look)
            QTest::newRow(qPrintable(looks.at(look).name())) << look;
    }

    void playControlFitsTheTabRow()
    {
        using namespace pelko;
        using namespace pelko::test;
        QFETCH(int, look);
        if (!mediaToolsAvailable())
            PELKO_NEEDS_TOOL("sox makes the recording's audio");
        WalkWindow walk(WalkAccount::signedIn, Look::all().at(look));
        MeetingProject *project = tst_transcript_tab_fits_detail::playableRecording(walk.library());
        QVERIFY(project);
        const QUuid id = project->id();
        walk.start();
        QVERIFY(!QTest::currentTestFailed());
        walk.app().router().navigate(Route::detail(id));
        walk.settleAtRest();
        RootView *root = walk.root();
        ProjectDetailView *page = root && root->page() ? root->page()->findChild<ProjectDetailView *>() : nullptr;
        QVERIFY(page && page->tabBar());
        walk.click(page->tabBar()->button(int(ProjectDetailView::Tab::transcript)), u"Transcript"_s);
        QCOMPARE(page->tab(), ProjectDetailView::Tab::transcript);
        // The audio is in: the play control stands in the row.
        auto *control = page->tabBar()->findChild<QWidget *>(u"DetailPlayControlSlot"_s);
        QVERIFY(control && control->isVisible());
        walk.visit(u"Transcript"_s);
        walk.verifyClean();
    }
};

PELKO_TEST(TranscriptTabFitsTest)
#include "tst_transcript_tab_fits.moc"
