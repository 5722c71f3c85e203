/*
 * Supplies what a ProjectDetailView needs through one Services struct. A test builds a Fixture
 * with the content it wants, changes its public fields and asks for a page; the callbacks read
 * those fields when called, so later changes reach a page that is already open. Services carries
 * raw pointers into the fixture, so the fixture must outlive its pages. The shared clock and the
 * prepared cache are static, so fixtures should not overlap: the destructor of one would take the
 * clock from the other.
 */
#pragma once
// A recording's detail page over a real in-memory library, a manual clock, a player that notes its calls and a
// find-in-page query the test sets. Recordings come from small JSON blobs.
#include <QLabel>
#include "core/clock.h"
#include "library/library_store.h"
#include "model/meeting_project.h"
#include "processing/processing_coordinator.h"
#include "ui/detail/project_detail_view.h"

#include <QStringList>
#include <memory>

namespace pelko::detail_test {

// All three lines contain "entropy" in some letter case and the summary below never does, so a
// search for it can match transcript lines only.
inline const QByteArray kTranscript = R"([
  {"id":0,"start":0,"end":5,"text":"Welcome to the entropy lecture","lowConfidence":false},
  {"id":1,"start":5,"end":10.5,"text":"Entropy measures disorder","lowConfidence":false},
  {"id":2,"start":10.5,"end":14,"text":"Questions about entropy later","lowConfidence":false}
])";

inline const QByteArray kSummary = R"({
  "overview":"A lecture on thermodynamics.",
  "sections":[{"title":"Second law","keyPoints":[{"text":"Heat flows from hot to cold","source":1}],
               "explanations":["Closed systems tend toward equilibrium"],"examples":[],"data":[],"viewpoints":[]}],
  "timeline":[],"conclusion":"Order costs energy.",
  "terms":[{"english":"Enthalpy","chinese":"焓","explanation":"Heat content of a system"}],
  "decisions":[],"actionItems":[{"task":"Read chapter 4"}]
})";

// A coordinator whose running tasks the test sets.
class TaskCoordinator : public ProcessingCoordinator
{
public:
    void run(const QUuid &id) { setTasks({id}); }
    void stop() { setTasks({}); }
};

// Calls are noted in order but without their recording, so a test can check the sequence, not whom
// a call was for. Loading does not change holds; the test sets it to choose the answer of
// holdsAudio.
struct RecordingPlayer : ProjectDetailView::Player {
    QStringList calls;
    void load(MeetingProject &, bool active) override { calls << (active ? QStringLiteral("load-active") : QStringLiteral("load")); }
    void unload(const QUuid &) override { calls << QStringLiteral("unload"); }
    void requestAudio(const QUuid &) override { calls << QStringLiteral("request"); }
    bool holds = false;
    bool holdsAudio(const QUuid &) const override { return holds; }
};

struct Fixture {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::unique_ptr<LibraryStore> store = std::move(LibraryStore::openInMemory().value());
    TaskCoordinator coordinator;
    RecordingPlayer player;
    QString query;
    QStringList removedNotifications;
    bool recording = false;
    // The store owns the project. A test that swaps the store must point this at a project of the
    // new one before it asks for a page.
    MeetingProject *project = nullptr;

    enum class Content { none, transcript, summary, summaryAndDocument };

    explicit Fixture(Content content = Content::summaryAndDocument, const QString &status = QStringLiteral("completed"))
    {
        Clock::setShared(clock);
        // Cleared here and again in the destructor, so that no page starts from what another test
        // prepared.
        ProjectDetailView::preparedCache().reset();
        auto made = std::make_unique<MeetingProject>(QStringLiteral("Thermodynamics"), SourceKind(SourceKind::recording));
        project = store->insert(std::move(made));
        project->setStatusRaw(status);
        project->setDurationSeconds(3725);
        // The levels build on each other: summary also sets the transcript, and summaryAndDocument
        // sets all three.
        if (content != Content::none)
            project->setTranscriptData(kTranscript);
        if (content == Content::summary || content == Content::summaryAndDocument)
            project->setSummaryData(kSummary);
        // The document is derived from the project itself, so this has to come after the summary
        // data is set.
        if (content == Content::summaryAndDocument)
            project->setSummaryDocument(project->displayDocument());
        (void)store->save();
    }
    // The body runs before the members are destroyed, so the cache and the shared clock are let go
    // while the store still exists.
    ~Fixture()
    {
        ProjectDetailView::preparedCache().reset();
        Clock::setShared(nullptr);
    }

    ProjectDetailView::Services services()
    {
        ProjectDetailView::Services s;
        s.context = store.get();
        s.coordinator = &coordinator;
        s.player = &player;
        s.pageQuery = [this] { return query; };
        s.setPageQuery = [this](const QString &q) { query = q; };
        s.recordingActive = [this] { return recording; };
        s.removeDeliveredNotification = [this](const QString &id) { removedNotifications << id; };
        s.makePlayControl = [] {
            auto *control = new QLabel(QStringLiteral("▶ 0:42 / 1:02:05"));
            control->setObjectName(QStringLiteral("PlayControl"));
            return control;
        };
        s.makeTranscriptTools = [](MeetingProject &, const QList<TranscriptSegment> &segments, bool compact) {
            auto *tools = new QLabel(compact ? QStringLiteral("⋯")
                                             : QStringLiteral("Copy · Export · Translate · %1 lines")
                                                   .arg(segments.size()));
            // Separate object names let a test find out which of the two variants the page asked
            // for.
            tools->setObjectName(compact ? QStringLiteral("CompactTools") : QStringLiteral("FullTools"));
            return tools;
        };
        return s;
    }

    // Declare the returned page after the fixture, so that it is destroyed first.
    std::unique_ptr<ProjectDetailView> page(qreal topInset = 52)
    {
        auto view = std::make_unique<ProjectDetailView>(*project, services(), topInset);
        view->resize(900, 640);
        return view;
    }
};

} // namespace pelko::detail_test
