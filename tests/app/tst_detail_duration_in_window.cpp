// A recording's page left open while the recording is processed: the line under the title shows the length once
// processing has learned it, as the page shows it when opened again.
#include "scene_fixture.h"
#include "model/meeting_project.h"
#include "support/test_registry.h"
#include "ui/detail/detail_title_bar.h"
#include "ui/detail/project_detail_view.h"

#include <QLabel>

using namespace Qt::StringLiterals;

namespace pelko::tst_detail_duration_in_window_detail {

// The texts of the visible line under the title, in its order.
QStringList metaTexts(DetailTitleBlock *block)
{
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
        test::Scene scene;
        scene.setUp();
        AppLanguage::applyLive(AppLanguage::en);
        auto made = std::make_unique<MeetingProject>(u"Bio MP3"_s, SourceKind::audio);
        made->setIsAutoTitle(false);
        made->setSourceFileName(u"lecture.mp3"_s);
        made->setStatusRaw(u"analyzing"_s);
        MeetingProject *project = scene.store().insert(std::move(made));
        QVERIFY(scene.store().save());
        scene.router->navigate(Route::detail(project->id()));
        scene.settle();
        ProjectDetailView *page = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((page = scene.root->findChild<ProjectDetailView *>()) && page->isVisible(),
                                 test::kHangLimitMs);
        auto *block = page->findChild<DetailTitleBlock *>();
        QVERIFY(block);
        QVERIFY(!d::metaTexts(block).contains(u"55 sec"_s));

        // Processing reads the file's length, then finishes.
        project->setDurationSeconds(55);
        project->setStatusRaw(u"completed"_s);
        QVERIFY(scene.store().save());
        scene.settle();
        const QStringList shown = d::metaTexts(block);
        QVERIFY2(shown.contains(u"55 sec"_s), qPrintable(shown.join(u" · "_s)));
        QVERIFY(shown.contains(u"lecture.mp3"_s));
    }
};

PELKO_TEST(DetailDurationInWindowTest)
#include "tst_detail_duration_in_window.moc"
