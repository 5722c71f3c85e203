// The New Review Set sheet in the application's main window, opened from the Review page's button as the user opens
// it, going while it shows its loading view: Make Review waiting for the server, or the set made and the loading
// view still playing its end. The sheet is closed with its button, or goes with the window (closed, or deleted), with
// the content of a session that ended, or with the application. Nothing is built into the sheet once it is hidden on
// its way out, no warning is printed, and the job's reply, arriving after, finds no sheet to build into.
#include "ai/review_generator.h"
#include "model/route.h"
#include "review/review_store.h"
#include "road_window.h"
#include "support/test_registry.h"
#include "ui/onboarding/pelko_loading_view.h"
#include "ui/review/mac_review_page.h"
#include "ui/review/new_review_set_sheet.h"
#include "ui/review/review_lecture_picker.h"
#include "ui/review/review_lecture_row.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko::tst_new_review_set_sheet_in_window_detail {

// The widgets put into the sheet while it is hidden.
class BuiltWhileHidden : public QObject
{
public:
    explicit BuiltWhileHidden(QWidget *sheet) : m_sheet(sheet) { sheet->installEventFilter(this); }
    QStringList built;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_sheet && event->type() == QEvent::ChildAdded && !m_sheet->isVisible()) {
            const QObject *child = static_cast<QChildEvent *>(event)->child();
            if (child->isWidgetType())
                built.append(QString::fromLatin1(child->metaObject()->className()));
        }
        return false;
    }

private:
    QWidget *m_sheet;
};

enum class Way : quint8 { closeButton, windowClosed, windowDeleted, signedOut, applicationEnds };

} // namespace pelko::tst_new_review_set_sheet_in_window_detail

Q_DECLARE_METATYPE(pelko::tst_new_review_set_sheet_in_window_detail::Way)

class NewReviewSetSheetInWindowTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void theSheetGoesWhileItLoads_data()
    {
        using Way = pelko::tst_new_review_set_sheet_in_window_detail::Way;
        QTest::addColumn<bool>("made");
        QTest::addColumn<Way>("way");
        const QList<std::pair<Way, QString>> ways{{Way::closeButton, u"closed with its button"_s},
                                                   {Way::windowClosed, u"window closed"_s},
                                                   {Way::windowDeleted, u"window deleted"_s},
                                                   {Way::signedOut, u"signed out"_s},
                                                   {Way::applicationEnds, u"application ends"_s}};
        for (const bool made : {false, true}) {
            for (const auto &[way, name] : ways)
                QTest::newRow(qPrintable((made ? u"set made, "_s : u"waiting for the server, "_s) + name)) << made << way;
        }
    }
    void theSheetGoesWhileItLoads()
    {
        using namespace pelko;
        using Way = tst_new_review_set_sheet_in_window_detail::Way;
        QFETCH(bool, made);
        QFETCH(Way, way);
        QTest::failOnWarning(QRegularExpression(u".*"_s));
        test::RoadWindow road;
        road.setUp();
        if (QTest::currentTestFailed())
            return;
        const std::shared_ptr<test::HeldReply> held = test::HeldReply::make();
        const QJsonObject accepted{{u"id"_s, u"j1"_s}};
        if (made)
            road.server->route("POST", u"/v1/review/jobs"_s, test::FakeResponse::json(202, accepted));
        else
            road.server->route("POST", u"/v1/review/jobs"_s, test::FakeResponse::heldBy(held));
        const QJsonArray cards{QJsonObject{{u"front"_s, u"Osmosis"_s}, {u"back"_s, u"Water across a membrane"_s}}};
        const QJsonArray questions{QJsonObject{{u"question"_s, u"Does water cross?"_s},
                                               {u"choices"_s, QJsonArray{u"Yes"_s, u"No"_s}},
                                               {u"answer"_s, 0}}};
        road.server->route("GET", u"/v1/review/jobs/j1"_s,
                           test::FakeResponse::json(200, QJsonObject{{u"cards"_s, cards}, {u"questions"_s, questions}}));
        MeetingProject *project = road.summarizedProject();
        QVERIFY(project);

        // The sidebar's Review, the page's New Review Set, the recording picked and Make Review.
        QVERIFY(road.runUntil([&] { return road.sidebar() && road.sidebar()->reviewRow()->isVisible(); }, 5));
        test::RoadWindow::click(road.sidebar()->reviewRow());
        MacReviewPage *page = nullptr;
        QVERIFY(road.runUntil([&] {
            return (page = road.window()->findChild<MacReviewPage *>()) && page->isVisible()
                   && page->newSetButton()->isVisible();
        }, 30));
        road.settle();
        test::RoadWindow::click(page->newSetButton());
        NewReviewSetSheet *sheet = nullptr;
        QVERIFY(road.runUntil([&] {
            return (sheet = road.window()->findChild<NewReviewSetSheet *>()) && sheet->isVisible() && sheet->picker()
                   && sheet->picker()->row(project->id());
        }, 30));
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        road.settle();
        test::RoadWindow::click(sheet->picker()->row(project->id())->rowButton());
        road.settle();
        QVERIFY(sheet->picker()->makeButton()->isEnabled());
        // Looked at as each change lands: the loading view may play its end and let go on any later turn.
        ReviewStore &store = road.app->review();
        const qsizetype setsBefore = store.sets().size();
        bool loadingWhenMade = false;
        const QMetaObject::Connection stored = QObject::connect(&store, &ReviewStore::setsChanged, sheet, [&] {
            if (store.sets().size() > setsBefore)
                loadingWhenMade = sheet->content() == NewReviewSetSheet::Content::generating && sheet->loaderUp();
        });
        test::RoadWindow::click(sheet->picker()->makeButton());
        if (made)
            QVERIFY(road.runUntil([&] { return store.sets().size() > setsBefore; }, 60));
        else
            QVERIFY(road.runUntil([&] { return held->waiting() == 1; }, 60));
        QObject::disconnect(stored);
        QVERIFY(made ? loadingWhenMade : sheet->content() == NewReviewSetSheet::Content::generating);
        QVERIFY(sheet->loadingView() && sheet->loadingView()->isVisible());
        const QUuid setID = sheet->setID();

        const QPointer<NewReviewSetSheet> watched(sheet);
        tst_new_review_set_sheet_in_window_detail::BuiltWhileHidden builtHidden(sheet);
        switch (way) {
        case Way::closeButton:
            test::RoadWindow::click(sheet->closeButton());
            break;
        case Way::windowClosed:
            road.window()->close();
            break;
        case Way::windowDeleted:
            delete road.window();
            break;
        case Way::signedOut:
            road.app->account().signOut();
            break;
        case Way::applicationEnds:
            road.app.reset();
            break;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The job's reply arrives, and the set is fetched, after the sheet went.
        if (!made)
            held->release(test::FakeResponse::json(202, accepted));
        if (road.app)
            QVERIFY(road.runUntil([&] { return !road.app->reviewGenerator().isGenerating(setID); }, 60));
        road.settle();
        if (watched)
            watched->removeEventFilter(&builtHidden);
        QVERIFY2(builtHidden.built.isEmpty(),
                 qPrintable(u"built into the sheet on its way out: "_s + builtHidden.built.join(u", "_s)));
        QVERIFY2(!watched, "the sheet outlived its closing");
    }
};

PELKO_TEST(NewReviewSetSheetInWindowTest)
#include "tst_new_review_set_sheet_in_window.moc"
