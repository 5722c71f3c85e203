// A lecture imported through the Upload page in the application's own window, whose page stays open while it is
// processed: the line under the title shows the length once the transcription has brought it, as the page shows it
// when opened again. The cloud route's transcription waits on the fake server until the page has been looked at.
#include "model/meeting_project.h"
#include "road_window.h"
#include "support/fake_server.h"
#include "support/hang_limit.h"
#include "support/media_fixtures.h"
#include "support/test_registry.h"
#include "ui/detail/detail_title_bar.h"
#include "ui/detail/project_detail_view.h"
#include "upload_page_steps.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QScopeGuard>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace pelko::tst_detail_duration_in_window_detail {

// The texts of the visible line under the title of the recording's page shown, in its order.
QStringList metaTexts(test::RoadWindow &road)
{
    auto *page = road.page() ? road.page()->findChild<ProjectDetailView *>() : nullptr;
    auto *block = page ? page->findChild<DetailTitleBlock *>() : nullptr;
    if (!block || !block->isVisible())
        return {u"(no title block shown)"_s};
    QStringList texts;
    for (QWidget *meta : block->findChildren<QWidget *>()) {
        if ((meta->objectName() != u"wideMeta"_s && meta->objectName() != u"compactMeta"_s) || !meta->isVisible())
            continue;
        for (QLabel *label : meta->findChildren<QLabel *>())
            if (label->isVisibleTo(block) && !label->text().isEmpty())
                texts << label->text();
    }
    return texts;
}

} // namespace pelko::tst_detail_duration_in_window_detail

class DetailDurationInWindowTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void openPageShowsTheLengthOnceKnown()
    {
        using namespace pelko;
        namespace d = tst_detail_duration_in_window_detail;
        QTemporaryDir dir;
        const QString path = dir.filePath(u"lecture.mp3"_s);
        if (!test::runTool(u"ffmpeg"_s, {u"-y"_s, u"-loglevel"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                                         u"sine=frequency=440:duration=55"_s, u"-c:a"_s, u"libmp3lame"_s, path}))
            PELKO_NEEDS_TOOL("ffmpeg makes the lecture's MP3");
        test::RoadWindow road;
        road.setUp();
        if (QTest::currentTestFailed())
            return;
        AppLanguage::applyLive(AppLanguage::en);
        const auto forgetKey = qScopeGuard([] { KeychainStore::remove(KeychainStore::Key::transcriptionAPIKey); });
        QVERIFY(test::upload_page::useCloudRoute(*road.server));
        const auto transcription = test::HeldReply::make();
        road.server->route("POST", test::upload_page::kTranscriptionsPath, test::FakeResponse::heldBy(transcription));

        test::upload_page::importThroughUploadPage(road, path);
        if (QTest::currentTestFailed())
            return;
        const auto projects = road.store().fetchProjects();
        QVERIFY(projects && projects->size() == 1);
        QPointer<MeetingProject> project = projects->first();
        QPointer<DetailTitleBlock> block = road.page()->findChild<DetailTitleBlock *>();
        QVERIFY(block);
        // The file is on its way to the transcription; nothing has told the page its length yet.
        QTRY_VERIFY_WITH_TIMEOUT(transcription->waiting() > 0, test::kHangLimitMs);
        road.settle();
        QVERIFY(!d::metaTexts(road).contains(u"55 sec"_s));
        QVERIFY2(d::metaTexts(road).contains(u"lecture.mp3"_s), qPrintable(d::metaTexts(road).join(u" · "_s)));

        // The transcription comes back, its last line ending at 55 seconds; processing goes on to the summary.
        const QJsonArray lines{
            QJsonObject{{u"start"_s, 0.0}, {u"end"_s, 30.0}, {u"text"_s, u"Cells divide."_s}},
            QJsonObject{{u"start"_s, 30.0}, {u"end"_s, 55.0}, {u"text"_s, u"Membranes let water through."_s}}};
        transcription->release(test::FakeResponse::json(
            200, QJsonObject{{u"text"_s, u"Cells divide. Membranes let water through."_s}, {u"segments"_s, lines}}));
        QVERIFY(road.runUntil([&] { return project && project->statusRaw() == u"completed"_s; }));
        road.settle();
        QCOMPARE(project->durationSeconds(), 55.0);
        // The page the import opened is the one still shown, not one opened again.
        QVERIFY(block && block == road.page()->findChild<DetailTitleBlock *>());
        const QStringList shown = d::metaTexts(road);
        QVERIFY2(shown.contains(u"55 sec"_s), qPrintable(shown.join(u" · "_s)));
        QVERIFY(shown.contains(u"lecture.mp3"_s));
    }
};

PELKO_TEST(DetailDurationInWindowTest)
#include "tst_detail_duration_in_window.moc"
