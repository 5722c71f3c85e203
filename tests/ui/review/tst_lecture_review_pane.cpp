// A recording's review pane and the review host, against a SQLite library (recordings with a summary, with only a
// summary document, without either), the real generator with the fake maker's server, the review store in a
// temporary folder, an account store signed in and out through in-memory key storage, and the manual clock.
#include "account/account_session.h"
#include "account/account_store.h"
#include "ai/review_jobs_fixture.h"
#include "core/app_language.h"
#include "support/test_registry.h"
#include "support/text_measures.h"
#include "support/widget_snapshot.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/styled_button.h"
#include "onboarding/first_visit_tips.h"
#include "loader_ending.h"
#include "ui/onboarding/pelko_loading_view.h"
#include "ui/review/lecture_review_pane.h"
#include "ui/review/new_review_set_sheet.h"
#include "ui/review/new_review_set_state.h"
#include "ui/review/review_error_text.h"
#include "ui/review/review_host.h"
#include "ui/review/review_language_menu.h"
#include "ui/review/review_make_button_style.h"
#include "ui/review/review_more_menu.h"
#include "ui/review/review_ui.h"
#include "ui/study/review_set_body.h"

#include <QAction>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko::tst_lecture_review_pane_detail {

// Stands in for the page navigation that ReviewUI asks for. Nothing in these tests depends on
// moving to another page, so the requests are dropped.
class PaneRouter final : public ReviewUI::Router
{
public:
    void showSet(const QUuid &) override {}
    void showRecording(const QUuid &) override {}
    void setPageQuery(const QString &) override {}
};

// Everything a pane or host needs, wired together for one test. Members are destroyed in reverse
// order, so ui goes first, while the router and the clock it refers to are still there.
struct PaneArea {
    test::ReviewJobsFixture jobs;
    PaneRouter router;
    // The lambda keeps a pointer to this area, so the area has to stay at the address where it was
    // built.
    ReviewUI ui{*jobs.base.clock, [this] { return &router; }};

    // Hands out plain pointers into the area. A pane or host using them must be declared after the
    // area, so that it is gone first.
    ReviewViewContext context() { return {&jobs.base.store, jobs.generator.get(), &ui, jobs.library.get()}; }
    ReviewStore &store() { return jobs.base.store; }
    ReviewSet storeSet(const QString &kind, const QStringList &recordings, std::optional<QUuid> id = std::nullopt)
    {
        // The kind is passed as the title too, which is why the rename tests expect the title
        // "lecture" before a change.
        ReviewSet set = test::ReviewStoreFixture::makeSet(kind, 2, kind, recordings);
        // The id is replaced before storing, so the copy returned to the test and the one in the
        // store agree.
        if (id)
            set.id = *id;
        store().upsertSet(set);
        return set;
    }
    // Moves the manual clock through 20 steps of 500 milliseconds, ten seconds in total, without
    // real waiting.
    void finishEnding() { test::playLoaderEnding(*jobs.base.clock); }
    static QString idText(const MeetingProject *project) { return NewReviewSetState::uuidText(project->id()); }
};

// What the pane showed at the moment the generator let go of its set: the content and the loader's ending.
struct PaneEndWatch {
    // Empty until the set's job has ended, so this also serves as the mark that the moment has
    // been caught.
    std::optional<LectureReviewPane::Content> content;
    std::optional<bool> ending;
    PaneEndWatch(ReviewGenerator *generator, LectureReviewPane &pane, const QUuid &setID)
    {
        // The pane is the connection's context, so the connection ends with the pane. The lambda
        // writes into this object, which therefore has to be created before the job is run and
        // stay in place while the job can still signal.
        QObject::connect(generator, &ReviewGenerator::runningChanged, &pane, [this, generator, &pane, setID] {
            // The signal may come for other changes as well. Those before the end are skipped by
            // the second test, those after the first capture by the first, so later states cannot
            // overwrite it.
            if (content || generator->isGenerating(setID))
                return;
            // Read inside the signal because the state is short-lived: once the ending has played,
            // the pane shows the body or the start page instead of the loader.
            content = pane.content();
            if (pane.loadingView())
                ending = test::endingOf(pane.loadingView());
        });
    }
};

// The picture as the window would show it: posted layout requests run first.
inline void paneSnapshot(QWidget *widget, const QString &name)
{
    // Handling the first round of layout requests can post further ones, which the second call
    // picks up before the picture is taken.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    test::saveWidgetPng(widget, name);
}

} // namespace pelko::tst_lecture_review_pane_detail

namespace pelko {

using namespace tst_lecture_review_pane_detail;

// Covers the review pane of a single recording, from choosing which stored set to show to making,
// remaking and renaming it. Jobs run in the real generator against prepared server answers. A
// typical test starts a job, lets it end, checks that the loader is still up, then plays the
// ending and checks what replaced it.
class LectureReviewPaneTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        // Language and look are global and the picture rows change them. Resetting here and not at
        // the end of a test also covers one that fails and returns early.
        AppLanguage::resetForTesting();
        kit_test::useLook(u"light"_s);
    }

    void derivedSetID_data()
    {
        QTest::addColumn<QString>("recording");
        QTest::addColumn<QString>("set");
        // The last four hex digits change and the rest is copied. The three rows fit an exclusive
        // or with A55A: 0000 becomes A55A, A55A goes back to 0000, and FFFF becomes 5AA5. Applying
        // it twice returns the recording's id.
        QTest::newRow("0000") << u"6F1C2D3E-4A5B-4C6D-8E7F-90A1B2C30000"_s << u"6F1C2D3E-4A5B-4C6D-8E7F-90A1B2C3A55A"_s;
        QTest::newRow("A55A") << u"6F1C2D3E-4A5B-4C6D-8E7F-90A1B2C3A55A"_s << u"6F1C2D3E-4A5B-4C6D-8E7F-90A1B2C30000"_s;
        QTest::newRow("FFFF") << u"00000000-0000-0000-0000-00000000FFFF"_s << u"00000000-0000-0000-0000-000000005AA5"_s;
    }
    void derivedSetID()
    {
        QFETCH(QString, recording);
        QFETCH(QString, set);
        // The text form is compared, capital letters and missing braces included, because
        // recordings are named by this text in stored sets.
        QCOMPARE(NewReviewSetState::uuidText(LectureReviewPane::lectureSetID(QUuid(recording))), set);
    }

    // Of two lecture sets naming the recording first, the first in store order shows; a custom one never does.
    void whichSetShows()
    {
        PaneArea area;
        MeetingProject *project = area.jobs.recording({u"Cell"_s, std::nullopt, {u"A"_s}, nullptr, false});
        const QString id = PaneArea::idText(project);
        LectureReviewPane pane(area.context(), *project);
        // With no set stored, the pane already answers with the derived id, the one a first job
        // will run under.
        QCOMPARE(pane.setID(), LectureReviewPane::lectureSetID(project->id()));
        area.storeSet(u"custom"_s, {id});
        // The custom set names this very recording, so it is the kind alone that keeps it from
        // showing.
        QCOMPARE(pane.content(), LectureReviewPane::Content::start);
        // The recording is named in lower case here and still matches, so the comparison must not
        // depend on letter case.
        const ReviewSet older = area.storeSet(u"lecture"_s, {id.toLower()});
        QCOMPARE(pane.content(), LectureReviewPane::Content::body);
        // Being named first is enough: a further recording in the list does not rule the set out.
        // The set stored later comes ahead of the earlier one in the store, so the open pane
        // switches to it without being rebuilt.
        const ReviewSet newer = area.storeSet(u"lecture"_s, {id, u"OTHER"_s});
        QCOMPARE(pane.setID(), newer.id);
        QVERIFY(pane.body());
        QCOMPARE(pane.body()->set().id, newer.id);
        QVERIFY(pane.moreMenu());
        Q_UNUSED(older);
    }

    // Without a summary the button is off (40 %, no shadow) and the note says why; the language menu stays.
    void summaryDecidesTheButton_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("summary") << u"summary"_s << true;
        QTest::newRow("only a document") << u"document"_s << true;
        QTest::newRow("neither") << u"none"_s << false;
    }
    void summaryDecidesTheButton()
    {
        QFETCH(QString, kind);
        QFETCH(bool, enabled);
        PaneArea area;
        // Starts with neither sections nor a document, which is the "none" case as it stands; the
        // two other kinds add what they need.
        test::RecordingSpec spec{u"Cell"_s, std::nullopt, {}, nullptr, false};
        if (kind == u"summary")
            spec.sectionTitles = {u"A"_s};
        if (kind == u"document")
            spec.documentText = u"Notes"_s;
        MeetingProject *project = area.jobs.recording(spec);
        // Prepared for the row without a summary too. If no request is seen there, the pane held
        // it back, and a missing server answer is not the cause.
        area.jobs.accept(u"j1"_s);
        LectureReviewPane pane(area.context(), *project);
        QCOMPARE(pane.content(), LectureReviewPane::Content::start);
        QCOMPARE(pane.makeButton()->isEnabled(), enabled);
        // The cast is unchecked, so it holds just as long as the make button is built with this
        // style.
        const auto &style = static_cast<const ReviewMakeButtonStyle &>(pane.makeButton()->buttonStyle());
        QCOMPARE(style.shadows().isEmpty(), !enabled);
        QCOMPARE(pane.noSummaryNote() != nullptr, !enabled);
        if (!enabled)
            QCOMPARE(pane.noSummaryNote()->text(), u"This recording doesn’t have a summary yet."_s);
        QVERIFY(pane.languageMenu());
        // The start page's explanation lies 3 points further apart than a plain label's lines.
        QLabel *explanation = nullptr;
        // The label has no accessor, so it is found by its opening words; a changed wording has to
        // be followed here.
        for (QLabel *label : pane.findChildren<QLabel *>())
            if (label->text().startsWith(u"Make flashcards"_s))
                explanation = label;
        QVERIFY(explanation);
        QCOMPARE(test::extraLineGap(explanation, 340), 3.0);
        // Called directly because a disabled button ignores clicks. This way the pane's own
        // refusal is covered and not just the state of its button.
        pane.makeReview();
        QCoreApplication::processEvents();
        QCOMPARE(area.jobs.generator->isGenerating(pane.setID()), enabled);
        // A started job sends its request through the event loop, hence the wait. In the other
        // case the generator was just seen to be idle, so nothing is left that could still send
        // one.
        if (enabled)
            QTRY_COMPARE(area.jobs.posts().size(), 1);
        else
            QVERIFY(area.jobs.posts().isEmpty());
    }

    // Make Review: a "lecture" job under the derived id, the loader while it runs, its ending, then the body.
    void makeReviewThenBody()
    {
        PaneArea area;
        CourseCategory *bio = area.jobs.course(u"Bio"_s);
        MeetingProject *project = area.jobs.recording({u"Cell"_s, std::nullopt, {u"A"_s, u"B"_s}, bio, false});
        area.jobs.accept(u"j1"_s);
        area.jobs.answerJob("GET", u"/v1/review/jobs/j1"_s,
                            {test::FakeResponse::json(200, test::ReviewJobsFixture::result(3, 2))});
        LectureReviewPane pane(area.context(), *project);
        pane.resize(600, 640);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        const QUuid derived = LectureReviewPane::lectureSetID(project->id());
        pane.makeButton()->click();
        QCoreApplication::processEvents();
        // The loader comes up with the start of the job, before the server has been seen to
        // receive anything; the request is waited for afterwards.
        QCOMPARE(pane.content(), LectureReviewPane::Content::loading);
        QVERIFY(pane.loaderUp());
        QTRY_COMPARE(area.jobs.posts().size(), 1);
        const QJsonObject body = QJsonDocument::fromJson(area.jobs.posts().value(0).body).object();
        // A first make leaves the key out altogether instead of sending false, in contrast to
        // making a set again, where it is true.
        QVERIFY(!body.contains(u"regenerate"_s));
        // The request carries the course by its title, while the finished set stores the course's
        // id, as checked further down.
        QCOMPARE(body.value(u"sources"_s).toArray().first().toObject().value(u"category"_s).toString(), u"Bio"_s);
        // Connected before the job is driven to its end. Any later, the one moment worth watching
        // would have passed.
        const PaneEndWatch watch(area.jobs.generator.get(), pane, derived);
        QVERIFY(area.jobs.runUntilDone(derived));
        // The set is in the store before the ending has played, so the data does not wait for the
        // animation; the pane alone does.
        const std::optional<ReviewSet> made = area.store().findSet(derived);
        QVERIFY(made);
        QCOMPARE(made->kind, u"lecture"_s);
        QCOMPARE(made->title, u"Cell"_s);
        QCOMPARE(made->categoryID, std::optional(NewReviewSetState::uuidText(bio->id())));
        // The generator is done and the pane still shows the loader, now with its success ending.
        // A pane that switched as soon as the set was stored would read body here.
        QCOMPARE(watch.content, std::optional(LectureReviewPane::Content::loading));
        QCOMPARE(watch.ending, std::optional(true));
        // The ending runs on the manual clock, so without this step the loader would stay up and
        // the body would not appear.
        area.finishEnding();
        QCOMPARE(pane.content(), LectureReviewPane::Content::body);
        QCOMPARE(pane.body()->set().id, derived);
    }

    // A set under the derived id that is not this recording's lecture set is made again, not made anew.
    void regenerateWhenTheDerivedIDIsTaken()
    {
        PaneArea area;
        MeetingProject *project = area.jobs.recording({u"Cell"_s, std::nullopt, {u"A"_s}, nullptr, false});
        // Kind and recording both differ from what the pane looks for, and just the id collides.
        // The pane therefore offers its start page, although a job under that id would meet an
        // existing set.
        area.storeSet(u"custom"_s, {u"SOMETHING-ELSE"_s}, LectureReviewPane::lectureSetID(project->id()));
        area.jobs.accept(u"j1"_s);
        LectureReviewPane pane(area.context(), *project);
        QCOMPARE(pane.content(), LectureReviewPane::Content::start);
        pane.makeReview();
        QCoreApplication::processEvents();
        QTRY_COMPARE(area.jobs.posts().size(), 1);
        // The pane shows no set, yet the request must say that it replaces one. The decision rests
        // on whether the id is taken in the store and not on what is on screen.
        QCOMPARE(QJsonDocument::fromJson(area.jobs.posts().first().body).object().value(u"regenerate"_s), QJsonValue(true));
    }

    // A failed job ends in the failure ending and the start view with the error line; a failed regeneration
    // leaves the body with the error line.
    void failures_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::newRow("first make") << false;
        QTest::newRow("regeneration") << true;
    }
    void failures()
    {
        QFETCH(bool, existing);
        PaneArea area;
        MeetingProject *project = area.jobs.recording({u"Cell"_s, std::nullopt, {u"A"_s}, nullptr, false});
        if (existing)
            area.storeSet(u"lecture"_s, {PaneArea::idText(project)});
        // The server turns the job down when it is posted, so no answer for a later status request
        // is prepared.
        area.jobs.answerJob("POST", test::ReviewJobsFixture::kJobsPath,
                            {test::FakeResponse::json(400, QJsonObject{{u"error"_s, QJsonObject{{u"code"_s, u"bad_count"_s}}}})});
        LectureReviewPane pane(area.context(), *project);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        // Taken before the job starts, as the two rows run under different ids: the derived one
        // for a first make, the stored set's own for a regeneration.
        const QUuid id = pane.setID();
        // The two ways in are different controls, the menu on an existing set and the start page's
        // button, but both lead through the same loader.
        if (existing)
            pane.moreMenu()->regenerateAction()->trigger();
        else
            pane.makeReview();
        QCoreApplication::processEvents();
        QCOMPARE(pane.content(), LectureReviewPane::Content::loading);
        const PaneEndWatch watch(area.jobs.generator.get(), pane, id);
        QVERIFY(area.jobs.runUntilDone(id));
        QCOMPARE(watch.content, std::optional(LectureReviewPane::Content::loading));
        QCOMPARE(watch.ending, std::optional(false));
        area.finishEnding();
        // The ending is the same in both rows and what follows is not. A failed regeneration
        // leaves the old set in the store, so the pane has a body to return to.
        QCOMPARE(pane.content(), existing ? LectureReviewPane::Content::body : LectureReviewPane::Content::start);
        QVERIFY(pane.errorText());
        QCOMPARE(pane.errorText()->message(), area.jobs.errorOf(id));
    }

    // Leaving the page during a job and coming back shows the loader while the job runs.
    void comingBackDuringAJob()
    {
        PaneArea area;
        MeetingProject *project = area.jobs.recording({u"Cell"_s, std::nullopt, {u"A"_s}, nullptr, false});
        area.jobs.accept(u"j1"_s);
        // The answer says the job is not finished, which keeps it running while one pane goes and
        // the next arrives.
        area.jobs.answerJob("GET", u"/v1/review/jobs/j1"_s, {test::ReviewJobsFixture::notYet()});
        {
            LectureReviewPane pane(area.context(), *project);
            pane.makeReview();
            QCoreApplication::processEvents();
        }
        // The first pane is gone at this point. The job belongs to the generator, so closing a
        // page must not cancel it.
        QVERIFY(area.jobs.generator->isGenerating(LectureReviewPane::lectureSetID(project->id())));
        // Nothing is handed over from the first pane. The new one derives the same id from the
        // recording and finds the running job by it.
        LectureReviewPane again(area.context(), *project);
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QCOMPARE(again.content(), LectureReviewPane::Content::loading);
        QVERIFY(again.loaderUp());
    }

    void rename_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        // Nothing remains of this text after trimming, and an empty name is treated as no change,
        // so the old title stays.
        QTest::newRow("empty") << u"  \n"_s << u"lecture"_s;
        QTest::newRow("unchanged") << u"lecture"_s << u"lecture"_s;
        // The spaces around the name are removed before it is stored.
        QTest::newRow("new name") << u" Midterm "_s << u"Midterm"_s;
    }
    void rename()
    {
        QFETCH(QString, text);
        QFETCH(QString, title);
        PaneArea area;
        MeetingProject *project = area.jobs.recording({u"Cell"_s, std::nullopt, {u"A"_s}, nullptr, false});
        const ReviewSet set = area.storeSet(u"lecture"_s, {PaneArea::idText(project)});
        LectureReviewPane pane(area.context(), *project);
        // Attached after the set is stored, so storing it is not counted among the changes.
        QSignalSpy changes(&area.store(), &ReviewStore::setsChanged);
        pane.moreMenu()->renameAction()->trigger();
        QVERIFY(pane.renameDialog());
        QCOMPARE(pane.renameDialog()->textValue(), u"lecture"_s);
        pane.renameDialog()->setTextValue(text);
        pane.renameDialog()->accept();
        QCOMPARE(area.store().findSet(set.id)->title, title);
        // The store must signal just when the title really changes: the first two rows leave the
        // spy empty and the third does not. A rename to the same name would otherwise set off
        // needless updates.
        QCOMPARE(changes.isEmpty(), title == u"lecture"_s);
    }

    void pictures_data() { kit_test::addLookAndLanguageRows(); }
    void pictures()
    {
        PaneArea area;
        kit_test::RowLook look;
        MeetingProject *withSummary = area.jobs.recording({u"Cell"_s, std::nullopt, {u"A"_s}, nullptr, false});
        MeetingProject *bare = area.jobs.recording({u"Bare"_s, std::nullopt, {}, nullptr, false});
        // Builds a pane for one picture and drops it on return, so a picture shows the state of
        // the library and not what an earlier pane went through.
        const auto snap = [&](MeetingProject *project, const QString &name) {
            LectureReviewPane pane(area.context(), *project);
            pane.resize(640, 560);
            pane.show();
            QVERIFY(QTest::qWaitForWindowExposed(&pane));
            paneSnapshot(&pane, name + u'-' + look.suffix());
        };
        snap(withSummary, u"lecture-review-start"_s);
        snap(bare, u"lecture-review-no-summary"_s);
        area.jobs.accept(u"j1"_s);
        area.jobs.answerJob("GET", u"/v1/review/jobs/j1"_s, {test::ReviewJobsFixture::notYet()});
        LectureReviewPane loading(area.context(), *withSummary);
        loading.resize(640, 560);
        loading.show();
        QVERIFY(QTest::qWaitForWindowExposed(&loading));
        loading.makeReview();
        QCoreApplication::processEvents();
        paneSnapshot(&loading, u"lecture-review-loading-"_s + look.suffix());
        // Stored for the other recording because the first one still has its job running and would
        // show the loader. It also shows that an existing set appears even where the recording has
        // no summary.
        area.storeSet(u"lecture"_s, {PaneArea::idText(bare)});
        snap(bare, u"lecture-review-body"_s);
    }
};

// Covers the object that ties the review pages to the rest of the window: it follows the account,
// opens the sheet for a new set and keeps the map of recording titles. The hosts are children of a
// root widget and are destroyed with it, before the area they work on.
class ReviewHostTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { AppLanguage::resetForTesting(); }

    // Signing in loads that account's review file; signing out empties the store and forgets the creation date.
    void followsTheAccount()
    {
        PaneArea area;
        // U9's review file, written by a store of its own.
        {
            ReviewStore other;
            other.load(u"U9"_s);
            other.upsertSet(test::ReviewStoreFixture::makeSet(u"Saved"_s));
        }
        // Lets the other store's file be finished before the account signs in. Loading earlier
        // could find no saved set.
        test::ReviewStoreFixture::settle();
        AccountStore account(area.jobs.server.baseUrl());
        QWidget root;
        ReviewViewContext context = area.context();
        // The host takes the context through a function and asks for it when needed; the lambda
        // holds its own copy, whose pointers lead into the area.
        auto *host = new ReviewHost(&root, {&account, [context] { return context; }});
        Q_UNUSED(host);
        AccountSession session;
        session.sessionToken = u"tok-9"_s;
        session.user.id = u"U9"_s;
        session.user.createdAt = Date::fromUnixSeconds(1700000000);
        // The checks follow without waiting, so the store has to be loaded by the time this call
        // returns.
        account.adoptSession(session);
        QCOMPARE(area.store().userID(), std::optional(u"U9"_s));
        QCOMPARE(area.store().sets().size(), 1);
        // The tips object is shared by the whole process, so clearing the date at sign-out also
        // keeps one account's date from being used for the next.
        QCOMPARE(FirstVisitTips::shared().accountCreated(), std::optional(Date::fromUnixSeconds(1700000000)));
        account.signOut();
        QCOMPARE(area.store().userID(), std::nullopt);
        QVERIFY(area.store().sets().isEmpty());
        QCOMPARE(FirstVisitTips::shared().accountCreated(), std::nullopt);
    }

    // Each request gets a fresh sheet; closing it by any path clears the request.
    void sheetPerRequest()
    {
        PaneArea area;
        CourseCategory *bio = area.jobs.course(u"Bio"_s);
        MeetingProject *cell = area.jobs.recording({u"Cell"_s, std::nullopt, {u"A"_s}, bio, false});
        QWidget root;
        root.resize(700, 800);
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        ReviewViewContext context = area.context();
        auto *host = new ReviewHost(&root, {nullptr, [context] { return context; }});
        // An empty text asks for a set without a course. That is still a request, unlike no value,
        // which is what closing the sheet leaves behind.
        area.ui.requestNewSet(QString());
        // A guarded pointer, since the sheet is deleted while the test still holds on to it and
        // has to read as null afterwards.
        QPointer<NewReviewSetSheet> first = host->sheet();
        QVERIFY(first);
        // Leaves a pick in the first sheet, so the empty list found in the second shows that
        // nothing is carried over.
        first->state().toggleLecture(*cell);
        const QUuid firstSet = first->setID();
        area.ui.requestNewSet(NewReviewSetState::uuidText(bio->id()));
        NewReviewSetSheet *second = host->sheet();
        QVERIFY(second && second != first.data());
        // The old sheet goes through the event loop and not at once, hence the wait.
        QTRY_VERIFY(!first);
        QVERIFY(second->state().picked().isEmpty());
        // A sheet has a set id of its own. Sharing one would make the second request write to the
        // set of the first.
        QVERIFY(second->setID() != firstSet);
        QCOMPARE(second->state().category(), NewReviewSetState::uuidText(bio->id()));
        QVERIFY(area.ui.creating());
        second->closeButton()->click();
        QCOMPARE(area.ui.creating(), std::nullopt);
        QVERIFY(!host->sheet());
    }

    // Titles: the untitled label of the app language, renames followed, an unchanged library notifies nobody.
    void titles_data()
    {
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("untitled");
        QTest::newRow("en") << false << u"Untitled"_s;
        QTest::newRow("zh") << true << u"未命名"_s;
    }
    void titles()
    {
        QFETCH(bool, chinese);
        QFETCH(QString, untitled);
        PaneArea area;
        // The language is set before the host is built, because the host works out its titles on
        // construction and the untitled label is part of them.
        AppLanguage::applyLive(chinese ? AppLanguage::zhHans : AppLanguage::en);
        MeetingProject *empty = area.jobs.recording({QString(), std::nullopt, {}, nullptr, false});
        // The title looks like markup and must come through letter for letter: the map holds plain
        // text.
        MeetingProject *cell = area.jobs.recording({u"Cell <b>x</b>"_s, std::nullopt, {}, nullptr, true});
        QWidget root;
        ReviewViewContext context = area.context();
        auto *host = new ReviewHost(&root, {nullptr, [context] { return context; }});
        QCOMPARE(area.ui.titles().value(PaneArea::idText(empty)), untitled);
        QCOMPARE(area.ui.titles().value(PaneArea::idText(cell)), u"Cell <b>x</b>"_s);
        QSignalSpy changes(&area.ui, &ReviewUI::titlesChanged);
        // The titles may be worked out again, but an equal map sends no signal, so pages are not
        // redrawn for nothing.
        host->libraryChanged();
        QVERIFY(changes.isEmpty());
        // Read after the call above, so the difference of one belongs to the rename alone.
        const int runs = host->titleRuns();
        cell->setTitle(u"Cells"_s);
        QCOMPARE(changes.size(), 1);
        QCOMPARE(host->titleRuns(), runs + 1);
        QCOMPARE(area.ui.titles().value(PaneArea::idText(cell)), u"Cells"_s);
        // The same map stored again notifies nobody.
        area.ui.setTitles(ReviewHost::titles(area.jobs.library.get()));
        QCOMPARE(changes.size(), 1);
    }

    // Titles that wait for the first frame: nothing is worked out before it, edits meanwhile included; a page that
    // shows them asks, and has them at once; otherwise root's first frame brings them, from the library as it is.
    void titlesAfterTheFirstFrame()
    {
        PaneArea area;
        MeetingProject *cell = area.jobs.recording({u"Cell"_s, std::nullopt, {}, nullptr, true});
        ReviewViewContext context = area.context();
        {
            // This root is not shown, so no first frame can come and the titles can appear just by
            // being asked for.
            QWidget root;
            auto *host = new ReviewHost(&root, {nullptr, [context] { return context; }, true});
            cell->setTitle(u"Cells"_s);
            QCOMPARE(host->titleRuns(), 0);
            QVERIFY(area.ui.titles().isEmpty());
            host->titlesNeeded();
            QCOMPARE(host->titleRuns(), 1);
            QCOMPARE(area.ui.titles().value(PaneArea::idText(cell)), u"Cells"_s);
            // Asking again costs no second run: once the titles are there, further pages share
            // them.
            host->titlesNeeded();
            QCOMPARE(host->titleRuns(), 1);
        }
        // The map belongs to the ui object, which outlives the first host. Without emptying it,
        // the titles left from that host would still be there for the second.
        area.ui.setTitles({});
        QWidget root;
        root.resize(300, 200);
        auto *host = new ReviewHost(&root, {nullptr, [context] { return context; }, true});
        // Changed between construction and the first frame. One run must be enough and must give
        // the newest title, so the host may not collect titles beforehand.
        cell->setTitle(u"Cell walls"_s);
        QCOMPARE(host->titleRuns(), 0);
        root.show();
        QTRY_COMPARE(area.ui.titles().value(PaneArea::idText(cell)), u"Cell walls"_s);
        QCOMPARE(host->titleRuns(), 1);
    }

    // A large library's titles are worked out a thousand recordings per turn of the event loop, so the window
    // takes input between the pieces; the map is the whole library's, and a rename during the walk begins it again.
    void aLargeLibrarysTitlesComeOverSeveralTurns()
    {
        PaneArea area;
        LibraryStore &library = *area.jobs.library;
        // Two full pieces and a rest of five: with a thousand per turn that is 2005 recordings,
        // walked as 1000, 1000 and 5, hence the three turns expected below.
        const qsizetype count = 2 * ReviewHost::kTitlesPerTurn + 5;
        for (qsizetype i = 0; i < count; ++i)
            library.insert(std::make_unique<MeetingProject>(u"Lecture %1"_s.arg(i), SourceKind::recording));
        QVERIFY(library.save());
        QWidget root;
        ReviewViewContext context = area.context();
        auto *host = new ReviewHost(&root, {nullptr, [context] { return context; }});
        // In a small library the titles are there as soon as the host is built; here the walk is
        // still under way.
        QVERIFY(host->titlesPending());
        // Nothing is published until the walk is complete, so a page cannot mistake a partial map
        // for the whole library.
        QVERIFY(area.ui.titles().isEmpty());
        QTRY_VERIFY(!host->titlesPending());
        QCOMPARE(host->titleTurns(), 3);
        QCOMPARE(host->titleRuns(), 1);
        QCOMPARE(area.ui.titles().size(), count);
        // The map gathered in pieces has to equal the one worked out in a single pass.
        QCOMPARE(area.ui.titles(), ReviewHost::titles(&library));

        // The last recording is renamed during a walk begun by changing the first one. The new
        // name has to arrive wherever the walk stood at that time.
        MeetingProject *renamed = library.fetchProjects().value().last();
        library.fetchProjects().value().first()->setTitle(u"First"_s);
        QVERIFY(host->titlesPending());
        renamed->setTitle(u"Renamed"_s);
        QTRY_VERIFY(!host->titlesPending());
        // The turns are those of the latest walk, so the count reads 3 again and not a sum. The
        // runs go from 1 to 2, so a walk that was begun again counts once.
        QCOMPARE(host->titleTurns(), 3);
        QCOMPARE(host->titleRuns(), 2);
        QCOMPARE(area.ui.titles().value(PaneArea::idText(renamed)), u"Renamed"_s);
        QCOMPARE(area.ui.titles(), ReviewHost::titles(&library));
    }
};

// Hands both classes to the test registry; the generated .moc file is included below because they
// use Q_OBJECT inside a .cpp file.
PELKO_TEST(LectureReviewPaneTest)
PELKO_TEST(ReviewHostTest)

} // namespace pelko

#include "tst_lecture_review_pane.moc"
