// Texts with a count, read in the main window where a count can be 1: the sidebar's folder row as assistive
// technology reads it and the recovery banner on Home name one thing in the singular, in English; Chinese has one
// form for every count. Both in the application's own main window, on the library of the account signed in.
#include "road_window.h"
#include "app/main_window.h"
#include "app/pelko_app.h"
#include "library/library_container.h"
#include "library/library_store.h"
#include "model/course_category.h"
#include "model/meeting_project.h"
#include "model/transcript_segment.h"
#include "support/test_registry.h"
#include "ui/homepage/home_view.h"
#include "ui/homepage/interrupted_banner.h"

#include <QAbstractButton>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace pelko::tst_counts_in_window_detail {

// The accessible names of the sidebar's rows that start with `prefix`.
QStringList rowNames(QWidget *root, const QString &prefix)
{
    QStringList names;
    for (QAbstractButton *button : root->findChildren<QAbstractButton *>())
        if (button->isVisible() && button->accessibleName().startsWith(prefix))
            names << button->accessibleName();
    return names;
}

// The texts of the labels of the banner shown on Home for `project`.
QStringList bannerTexts(test::RoadWindow &road, const MeetingProject *project)
{
    QWidget *page = road.page();
    auto *home = page ? qobject_cast<HomeView *>(page) : nullptr;
    if (!home && page)
        home = page->findChild<HomeView *>();
    QStringList texts;
    for (InterruptedBanner *banner : home ? home->banners() : QList<InterruptedBanner *>{})
        if (banner->isVisible() && banner->project() == project)
            for (QLabel *label : banner->findChildren<QLabel *>())
                texts << label->text();
    return texts;
}

} // namespace pelko::tst_counts_in_window_detail

class CountsInWindowTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { pelko::AppLanguage::applyLive(pelko::AppLanguage::en); }

    void folderRowCountsItsRecordings_data()
    {
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<int>("recordings");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one") << false << 1 << u"Folder Biology, 1 recording"_s;
        QTest::newRow("two") << false << 2 << u"Folder Biology, 2 recordings"_s;
        QTest::newRow("one, Chinese") << true << 1 << u"分类 Biology，1 条"_s;
        QTest::newRow("two, Chinese") << true << 2 << u"分类 Biology，2 条"_s;
    }
    void folderRowCountsItsRecordings()
    {
        using namespace pelko;
        namespace d = tst_counts_in_window_detail;
        QFETCH(bool, chinese);
        QFETCH(int, recordings);
        QFETCH(QString, expected);
        test::RoadWindow road;
        road.beforeLaunch = &test::RoadWindow::markOnboardingDone;
        road.setUp();
        if (QTest::currentTestFailed())
            return;
        AppLanguage::applyLive(chinese ? AppLanguage::zhHans : AppLanguage::en);
        // The library the window shows gains a folder and its recordings, as a sync brings them.
        LibraryStore &library = road.store();
        const QUuid folder = library.insert(std::make_unique<CourseCategory>(u"Biology"_s, 0))->id();
        for (int i = 0; i < recordings; ++i) {
            MeetingProject *project = library.insert(std::make_unique<MeetingProject>(u"Cells %1"_s.arg(i), SourceKind::recording));
            project->setStatusRaw(u"completed"_s);
            project->setCategoryID(folder);
        }
        QVERIFY(library.save());
        MainWindow *window = road.window();
        const QString prefix = chinese ? u"分类 Biology"_s : u"Folder Biology"_s;
        QTRY_VERIFY_WITH_TIMEOUT(!d::rowNames(window, prefix).isEmpty(), test::kHangLimitMs);
        QCOMPARE(d::rowNames(window, prefix), QStringList{expected});
    }

    void recoveryBannerCountsItsLines_data()
    {
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one") << false << 1
                             << u"01:05 of audio and 1 transcript line are saved. Resume recording, or end it and "
                                u"generate a summary."_s;
        QTest::newRow("two") << false << 2
                             << u"01:05 of audio and 2 transcript lines are saved. Resume recording, or end it and "
                                u"generate a summary."_s;
        QTest::newRow("one, Chinese") << true << 1
                                      << u"已保存 01:05 的录音和 1 段转录。点开可以继续录音，或者直接结束并生成总结。"_s;
    }
    void recoveryBannerCountsItsLines()
    {
        using namespace pelko;
        namespace d = tst_counts_in_window_detail;
        QFETCH(bool, chinese);
        QFETCH(int, lines);
        QFETCH(QString, expected);
        test::RoadWindow road;
        road.beforeLaunch = &test::RoadWindow::markOnboardingDone;
        road.setUp();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(QTest::qWaitForWindowActive(road.window()));
        AppLanguage::applyLive(chinese ? AppLanguage::zhHans : AppLanguage::en);
        road.settle();
        // A recording that a crash interrupted, as the library holds it at the next launch.
        auto made = std::make_unique<MeetingProject>(u"Lecture"_s, SourceKind::recording);
        made->setDurationSeconds(65.0);
        made->setStatusRaw(u"interrupted"_s);
        MeetingProject *project = road.store().insert(std::move(made));
        QList<TranscriptSegment> transcript;
        for (int i = 0; i < lines; ++i)
            transcript << TranscriptSegment{.id = i, .start = 10.0 * i, .end = 10.0 * i + 5, .text = u"Cells divide."_s};
        project->setTranscript(transcript);
        QVERIFY(road.store().save());
        // Home, by Go > Home.
        road.pressKeys(QKeySequence(Qt::CTRL | Qt::Key_1));
        road.settle();
        QTRY_VERIFY_WITH_TIMEOUT(!d::bannerTexts(road, project).isEmpty(), test::kHangLimitMs);
        QVERIFY2(d::bannerTexts(road, project).contains(expected), qPrintable(d::bannerTexts(road, project).join(u" | "_s)));
    }
};

PELKO_TEST(CountsInWindowTest)
#include "tst_counts_in_window.moc"
