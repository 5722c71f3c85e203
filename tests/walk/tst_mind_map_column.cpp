// A recording opened from its card in the library, in the large window: the summary's mind map under the text lines
// up with the text column, as the headings and points above it do. The column's side margin grows with the page's
// width; the map was placed by the margin the text had before its first resize, 65 px left of the text.
#include "app/main_window.h"
#include "app/pelko_app.h"
#include "library/library_store.h"
#include "model/meeting_project.h"
#include "model/key_point.h"
#include "model/meeting_summary.h"
#include "model/topic_section.h"
#include "model/route.h"
#include "model/transcript_segment.h"
#include "support/test_registry.h"
#include "ui/editor/doc_footer_container.h"
#include "ui/editor/doc_text_view.h"
#include "ui/homepage/home_view.h"
#include "ui/homepage/recording_card.h"
#include "walk/walk_window.h"

#include <QTest>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace pelko::tst_mind_map_column_detail {

// Builds the one recording the test opens. `insert` takes over the new project, so `made` is null
// afterwards and the rest is filled in through the pointer it returns; the save comes last, once
// transcript and summary are set.
void addSummarizedRecording(LibraryStore &store)
{
    auto made = std::make_unique<MeetingProject>(u"Biology lecture one"_s, SourceKind::pasted);
    MeetingProject *project = store.insert(std::move(made));
    project->setStatusRaw(u"completed"_s);
    project->setProgress(1.0);
    project->setTranscript({TranscriptSegment{.id = 0, .start = 1.0, .end = 4.0,
                                              .text = u"The teacher explained how chlorophyll absorbs light."_s}});
    MeetingSummary summary;
    summary.overview = u"The lecture covered photosynthesis."_s;
    TopicSection section;
    section.title = u"Light"_s;
    section.keyPoints = {KeyPoint{.text = u"Chlorophyll absorbs light."_s}};
    summary.sections = {section};
    project->setSummary(summary);
    // A failing QVERIFY returns from the function it stands in, here just the lambda. The failure
    // is only recorded, so the caller has to ask `currentTestFailed()` after this helper.
    [&] { QVERIFY(store.save()); }();
}

// The first visible `T` below `in`, in the order `findChildren` gives, or null when there is none.
// Hidden ones are passed over, and a widget under a hidden parent counts as hidden too.
template<typename T>
T *shown(QWidget *in)
{
    for (T *widget : in->findChildren<T *>()) {
        if (widget->isVisible())
            return widget;
    }
    return nullptr;
}

} // namespace pelko::tst_mind_map_column_detail

class MindMapColumnTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QTest pairs this with the slot of the same name without `_data` and runs that once per row.
    // A row holds the look's index in `Look::all()`, which the test looks up again.
    void mapLinesUpWithTheText_data()
    {
        QTest::addColumn<int>("look");
        const QList<pelko::test::Look> looks = pelko::test::Look::all();
        for (int look = 0; look < looks.size(); ++look)
            QTest::newRow(qPrintable(looks.at(look).name())) << look;
    }

    void mapLinesUpWithTheText()
    {
        using namespace pelko;
        using namespace pelko::test;
        namespace d = tst_mind_map_column_detail;
        QFETCH(int, look);
        WalkWindow walk(WalkAccount::signedIn, Look::all().at(look));
        // Stored before the start, so the window comes up on a library that already holds the
        // recording.
        d::addSummarizedRecording(walk.library());
        QVERIFY(!QTest::currentTestFailed());
        walk.start();
        QVERIFY(!QTest::currentTestFailed());
        walk.resize(Size::large);
        walk.app().router().navigate(Route::home());
        walk.settleAtRest();
        auto *home = d::shown<HomeView>(walk.window());
        QVERIFY(home);
        // Exactly one card: this also keeps `constFirst()` below off an empty list.
        QCOMPARE(home->builtCards().size(), 1);
        RecordingCard *card = home->builtCards().constFirst();
        walk.clickWidget(card, u"Library > Biology lecture one"_s);
        walk.settleAtRest();

        auto *container = d::shown<DocFooterContainer>(walk.window());
        QVERIFY2(container, "the recording's summary with its mind map is not on screen");
        QWidget *map = container->footer();
        QVERIFY(map && map->isVisible());
        // Both left edges are taken in the window's coordinates, so they compare whatever widgets
        // lie between. The match is exact: text at 400 and map at 399 fails.
        const int textLeft = container->textView()->viewport()->mapTo(walk.window(), QPoint(0, 0)).x();
        const int mapLeft = map->mapTo(walk.window(), QPoint(0, 0)).x();
        QVERIFY2(mapLeft == textLeft, qPrintable(u"the mind map starts at x %1, the text column at x %2"_s.arg(mapLeft)
                                                     .arg(textLeft)));
        walk.visit(u"Library > Biology lecture one"_s);
        walk.verifyClean();
    }
};

PELKO_TEST(MindMapColumnTest)

#include "tst_mind_map_column.moc"
