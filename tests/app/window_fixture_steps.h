#pragma once
// The steps the application-window fixtures (the whole application's window, and the scene wired as the
// application wires it) take alike: the tips already seen, the gateway's summary, the shared notices and windows
// a test leaves behind, and the clock-driven turns of the event loop.
#include "core/clock.h"
#include "core/dialog_center.h"
#include "core/settings.h"
#include "core/snackbar_center.h"
#include "export/library/data_export_center.h"
#include "model/meeting_project.h"
#include "model/meeting_summary.h"
#include "model/transcript_segment.h"
#include "onboarding/first_visit_tips.h"
#include "support/fake_server.h"
#include "support/gateway_replies.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QTest>
#include <QWidget>
#include <chrono>

namespace pelko::test::window_fixture {

inline const QString kOverview = QStringLiteral("We planned the release.");
inline const QString kSummaryJobsPath = QStringLiteral("/v1/summaries/jobs");
inline const QString kSummaryCompletionsPath = QStringLiteral("/v1/summaries/completions");

// Coach marks come and go on the wall clock; a window starts with every tip already seen, so what a page shows does
// not depend on how long an earlier test ran.
inline void markEveryTipSeen()
{
    FirstVisitTips::shared().resetForTesting();
    for (int id = 0; id <= int(FirstVisitTipID::appearance); ++id)
        Settings::standard().setBool(FirstVisitTips::seenKey(FirstVisitTipID(id)), true);
}

// The gateway writes a small summary (kOverview) on `summaryPath` and answers the program's own filing question.
inline void routeSummary(FakeServer &server, const QString &summaryPath)
{
    const QJsonObject summary{{QStringLiteral("overview"), kOverview},
                              {QStringLiteral("cardSummary"), QStringLiteral("Release plan")}};
    server.route("POST", summaryPath,
                 chatReply(QString::fromUtf8(QJsonDocument(summary).toJson(QJsonDocument::Compact)), 1200, 300));
    routeUnpromptedGatewayReplies(server);
}

// The library export outlives a window; a run one test started must not shape the next test's page (its end shows
// a toast, dismissed here with the dialog and the others).
inline void dismissSharedNotices()
{
    if (DataExportCenter::shared().phase().kind != DataExportCenter::Phase::Kind::idle)
        DataExportCenter::shared().cancel();
    DialogCenter::shared().dismiss();
    if (const auto &toast = SnackbarCenter::shared().current())
        SnackbarCenter::shared().dismiss(toast->id);
}

// `project` as a recording whose run has completed, with its transcript and summary.
inline void makeSummarized(MeetingProject &project)
{
    project.setStatusRaw(QStringLiteral("completed"));
    project.setProgress(1.0);
    project.setTranscript(
        {TranscriptSegment{.id = 0, .start = 1.0, .end = 4.0, .text = QStringLiteral("We plan the release today.")},
         TranscriptSegment{.id = 1, .start = 5.0, .end = 7.0, .text = QStringLiteral("The beta goes out on Friday.")}});
    MeetingSummary summary;
    summary.overview = kOverview;
    project.setSummary(summary);
}

// Turns of the event loop, with `clock` moved on by `seconds` in small steps; what was left for deletion on the
// next turn goes.
inline void settle(ManualClock &clock, double seconds)
{
    for (double passed = 0; passed < seconds; passed += 0.1) {
        clock.advance(std::chrono::milliseconds(100));
        QCoreApplication::processEvents();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Runs `clock` and the event loop until `done`, or gives up after `seconds` of clock time.
template<typename Done>
bool runUntil(ManualClock &clock, Done done, double seconds)
{
    for (double passed = 0; passed < seconds && !done(); passed += 0.25) {
        clock.advance(std::chrono::milliseconds(250));
        QTest::qWait(2);
    }
    return done();
}

// A press and a release in the middle of `button`, as the window system delivers them.
inline void click(QAbstractButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

// Closes every popup, modal dialog and window a click opened, leaving `kept`.
inline void closeWindowsBut(const QWidget *kept)
{
    // A window may refuse to close (a sheet that ends through its own dismissal): it is then hidden, and the loop
    // never spins on it.
    const auto closeAll = [](QWidget *(*active)()) {
        while (QWidget *widget = active()) {
            widget->close();
            if (active() == widget)
                widget->hide();
            if (active() == widget)
                break;
        }
    };
    closeAll(&QApplication::activePopupWidget);
    closeAll(&QApplication::activeModalWidget);
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window != kept && window->isVisible() && !window->inherits("QMenu"))
            window->close();
    }
}

} // namespace pelko::test::window_fixture
