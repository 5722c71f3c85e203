// The translation controls of a set against the real translator and review store: the single menu and the
// toggle-plus-menu form, the menu's languages, the practice page's missing items, and the status line through a
// run that the fake gateway on 127.0.0.1 drops. Pictures of both forms with the status line go to the test
// artifacts.
#include "platform/api_base_url.h"
#include "study_fixture.h"
#include "support/fake_server.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/kit/kit_looks.h"
#include "ui/study/review_translate_controls.h"

#include <QAction>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace pelko::tst_review_translate_controls_detail {

// Nothing in it needs translating, so showing it in a language starts no run.
ReviewSet emptySet(test::StudyFixture &study, const QString &language = u"en"_s)
{
    // Made with no cards. The set is read back from the store after the upsert, so the tests work
    // on what the store holds and not on the local copy.
    ReviewSet set = test::ReviewStoreFixture::makeSet(u"Set"_s, 0);
    set.language = language;
    study.store().upsertSet(set);
    return *study.store().findSet(set.id);
}

// Separators and entries without text are left out, so a count of the result covers what a user
// can read. A ticked entry carries " ✓" after its text.
QStringList menuTexts(const ReviewTranslateMenu &menu)
{
    QStringList out;
    for (const QAction *action : menu.menu()->actions())
        if (!action->isSeparator() && !action->text().isEmpty())
            out.append(action->text() + (action->isChecked() ? u" ✓"_s : QString()));
    return out;
}

// Looks an entry up by its data, such as "ja" or "original", so the tests don't depend on the
// language of the menu's texts. Null means the menu has no such entry, which several checks rely
// on.
QAction *action(const ReviewTranslateMenu &menu, const QString &data)
{
    for (QAction *action : menu.menu()->actions())
        if (action->data().toString() == data)
            return action;
    return nullptr;
}

} // namespace pelko::tst_review_translate_controls_detail

namespace pelko {

using namespace tst_review_translate_controls_detail;

// One server serves the whole class. A test that lets the translator run sets its own route first;
// the tests on an empty set need none.
class ReviewTranslateControlsTest : public QObject
{
    Q_OBJECT

    test::FakeServer m_server;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.start());
        qputenv(kAPIBaseURLVariable, m_server.baseUrl().toString().toUtf8());
    }
    void cleanupTestCase() { qunsetenv(kAPIBaseURLVariable); }
    // The app language is shared by the process, so it is put back after each test and can't leak
    // from one that applied English.
    void cleanup() { AppLanguage::resetForTesting(); }

    // Follows one menu from its single form to the toggle form, then to the original and back to
    // Japanese, without building it anew.
    void fromSingleMenuToToggle()
    {
        AppLanguage::applyLive(AppLanguage::en);
        test::StudyFixture study;
        ReviewSet set = emptySet(study);
        ReviewTranslateMenu menu(set, study.translator, false);
        QVERIFY(menu.isSingleMenu());
        QVERIFY(!menu.toggleButton()->isVisibleTo(&menu));
        QVERIFY(!menu.iconIsBrand());
        QVERIFY(!action(menu, u"original"_s));

        // The event loop doesn't run between the trigger and the checks, so the menu has to change
        // its form and icon within the call.
        action(menu, u"ja"_s)->trigger();
        QCOMPARE(study.translator.shownLanguage(set.id), TranslationLanguage(TranslationLanguage::japanese));
        QVERIFY(!menu.isSingleMenu());
        QVERIFY(menu.iconIsBrand());
        QVERIFY(action(menu, u"ja"_s)->isChecked());
        QVERIFY(action(menu, u"original"_s));
        QCOMPARE(menu.toggleButton()->toolTip(), u"Show Original"_s);

        // Back at the original, the menu keeps its two parts. The tooltip names what the next
        // click does: first Show Original, now Japanese, which the last click brings back.
        menu.toggleButton()->click();
        QVERIFY(!study.translator.shownLanguage(set.id));
        QVERIFY(!menu.isSingleMenu());
        QVERIFY(!menu.iconIsBrand());
        QVERIFY(!action(menu, u"original"_s));
        QCOMPARE(menu.toggleButton()->toolTip(), TranslationLanguage(TranslationLanguage::japanese).nativeName());
        menu.toggleButton()->click();
        QCOMPARE(study.translator.shownLanguage(set.id), TranslationLanguage(TranslationLanguage::japanese));
    }

    // The set's tag needn't be spelled like the menu's: a region maps to a script (zh-CN to
    // zh-Hans) or is dropped (en-GB to en), and capitals don't matter (FR to fr).
    void menuLeavesOutTheSetsLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("missing");
        QTest::newRow("zh-CN") << u"zh-CN"_s << u"zh-Hans"_s;
        QTest::newRow("en-GB") << u"en-GB"_s << u"en"_s;
        QTest::newRow("FR") << u"FR"_s << u"fr"_s;
    }
    void menuLeavesOutTheSetsLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, missing);
        test::StudyFixture study;
        ReviewTranslateMenu menu(emptySet(study, language), study.translator, false);
        // The count is ten for each row, so a tag that failed to match would show up as one entry
        // more.
        QCOMPARE(menuTexts(menu).size(), 10);
        QVERIFY(!action(menu, missing));
        QVERIFY(action(menu, u"ko"_s));
    }

    void practicePageTranslatesTheMissingItemsThenShowsTheError()
    {
        AppLanguage::applyLive(AppLanguage::en);
        // The route is set before anything can ask for it. A dropped connection makes the run end
        // with an error, which the last part of the test needs.
        m_server.route("POST", u"/v1/chat/completions"_s, test::FakeResponse::dropped());
        test::StudyFixture study;
        ReviewSet set = emptySet(study);
        set.practice = QList<ReviewPracticeItem>{
            ReviewPracticeItem{.id = u"p1"_s, .question = u"Why?"_s, .answer = u"Because"_s}};
        // Stored a second time because the practice item was added after emptySet had saved the
        // set.
        study.store().upsertSet(set);
        set = *study.store().findSet(set.id);
        // Shown in Japanese without any practice item translated: the cards mode has nothing to translate.
        ReviewTranslateMenu cards(set, study.translator, false);
        action(cards, u"ja"_s)->trigger();
        QVERIFY(!study.translator.running().contains(set.id));

        // Same set, but with true for the practice page. Japanese is already the shown language,
        // yet the one item has no translation, so the toggle still offers Japanese and its click
        // starts a run.
        ReviewTranslateMenu menu(set, study.translator, true);
        ReviewTranslateStatus status(set, study.translator);
        QVERIFY(menu.practiceUntranslated());
        QCOMPARE(menu.toggleButton()->toolTip(), TranslationLanguage(TranslationLanguage::japanese).nativeName());
        QVERIFY(status.text().isEmpty());
        menu.toggleButton()->click();
        QCOMPARE(study.translator.shownLanguage(set.id), TranslationLanguage(TranslationLanguage::japanese));
        // Checked before the event loop runs again, so this is the state the click itself leaves
        // behind.
        QVERIFY(study.translator.running().contains(set.id));
        QVERIFY(!menu.toggleButton()->isEnabled());
        QVERIFY(menu.showsLoader());
        QVERIFY(status.showsLoader());
        QCOMPARE(status.text(), u"Translating. Cards switch over as they’re done…"_s);
        // The cards page's toggle stays usable: its tap shows the original.
        QVERIFY(cards.toggleButton()->isEnabled());

        // The wait keeps the event loop going, so the dropped connection can be noticed; it gives
        // up after 10 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!study.translator.running().contains(set.id), 10000);
        QVERIFY(!menu.showsLoader());
        QVERIFY(menu.toggleButton()->isEnabled());
        QVERIFY(!status.showsLoader());
        QVERIFY(status.showsError());
        // A missing error would give an empty string on both sides and still compare equal, so the
        // next line also asks for some text.
        QCOMPARE(status.text(), study.translator.errors().value(set.id));
        QVERIFY(!status.text().isEmpty());
    }

    void pictures_data() { kit_test::addLookAndLanguageRows(); }
    void pictures()
    {
        kit_test::RowLook look;
        m_server.route("POST", u"/v1/chat/completions"_s, test::FakeResponse::dropped());
        test::StudyFixture study;
        ReviewSet set = emptySet(study);
        // One card is needed here: an empty set would start no run, and there would be no running
        // or error state to draw. The set keeps its own id and takes just the cards.
        set.cards = test::ReviewStoreFixture::makeSet(u"Set"_s, 1).cards;
        study.store().upsertSet(set);
        // Declared after the fixture, so the frame and its child widgets are destroyed before the
        // translator they refer to.
        QWidget frame;
        auto *column = new QVBoxLayout(&frame);
        auto *single = new ReviewTranslateMenu(set, study.translator, false, &frame);
        column->addWidget(single, 0, Qt::AlignLeft);
        frame.resize(420, 90);
        frame.show();
        QCoreApplication::processEvents();
        test::saveWidgetPng(&frame, u"review-translate-single-"_s + look.suffix());
        study.translator.translate(set, TranslationLanguage::japanese, false);
        // Made after the run has begun, so it has to take up the running state on its own. Qt
        // shows a widget added to a visible parent's layout through a queued call, hence the event
        // pass before the picture.
        auto *status = new ReviewTranslateStatus(set, study.translator, &frame);
        column->addWidget(status);
        QCoreApplication::processEvents();
        test::saveWidgetPng(&frame, u"review-translate-running-"_s + look.suffix());
        QTRY_VERIFY_WITH_TIMEOUT(!study.translator.running().contains(set.id), 10000);
        QCoreApplication::processEvents();
        test::saveWidgetPng(&frame, u"review-translate-error-"_s + look.suffix());
    }
};

PELKO_TEST(ReviewTranslateControlsTest)

} // namespace pelko

#include "tst_review_translate_controls.moc"
