// The editing lock around a real notes editor, with the presence model talking to the fake server's little lock
// and a second device played by the test: a locked editor takes no clicks, keys or focus and only "Edit Here"
// answers, its loader cross-fading in for the pencil; two quick clicks claim once; a take-over by a third device
// changes only the card's title; the lock going leaves the editor as it was. Pictures of the card over the notes, in both looks and languages, go to the
// test artifacts.
#include "core/bilingual_text.h"
#include "live/notes/live_notes_fixture.h"
#include "live/notes/notes_edit_state.h"
#include "platform/reduce_motion.h"
#include "support/animation_stepper.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/editor/doc_text_view.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/shape_effect.h"
#include "ui/kit/styled_button.h"
#include "ui/live/notes_edit_lock.h"
#include "ui/onboarding/pelko_loader.h"

#include <QApplication>
#include <QGraphicsBlurEffect>
#include <QScopeGuard>
#include <QLabel>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko {

class NotesEditLockTest : public QObject
{
    Q_OBJECT

    test::LiveRelayFixture f;
    test::FakePresenceServer m_presence;
    const QString m_recording = u"0F6A7C2E-1111-4222-8333-444455556666"_s;
    const test::FakePresenceServer::Holder m_tablet{u"dev-tablet"_s, u"Lin’s <i>iPad</i>"_s, u"ipad"_s};
    std::unique_ptr<LivePresenceModel> m_model;
    std::unique_ptr<NotesEditLock> m_lock;
    DocTextView *m_editor = nullptr;

    // The notes in their lock, attached to the recording, with the tablet holding the lock when `locked` (else
    // whoever the test put in).
    void open(bool locked)
    {
        if (locked)
            m_presence.holders.insert(m_recording, m_tablet);
        m_model = std::make_unique<LivePresenceModel>();
        m_editor = DocTextView::makeEditor();
        m_editor->setPlainText(u"Week 3 · Thermodynamics\nThe first law: energy is conserved."_s);
        m_lock = std::make_unique<NotesEditLock>(*m_model, m_editor);
        m_lock->resize(560, 420);
        m_lock->show();
        QApplication::setActiveWindow(m_lock.get());
        m_model->attach(m_recording);
        f.settle();
        settleMotion();
    }
    void settleMotion() { test::stepAnimations(m_lock.get(), 1000); }
    // The widget a click at the middle of the notes lands on.
    QWidget *underTheMiddle() const
    {
        const QPoint middle = m_lock->rect().center() + QPoint(0, 150);
        return m_lock->childAt(middle);
    }
    int claims() const
    {
        int count = 0;
        for (const test::RecordedRequest &post : m_presence.posts())
            count += post.json()[u"claim"].toBool() ? 1 : 0;
        return count;
    }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        NotesEditState::shared().resetForTesting();
        LivePresenceModel::resetForTesting();
        m_presence = test::FakePresenceServer();
        m_presence.install(f);
    }
    void cleanup()
    {
        m_lock.reset();
        m_model.reset();
        for (const auto &held : std::as_const(f.held))
            held->drop();
        f.settle();
        NotesEditState::shared().resetForTesting();
        LivePresenceModel::resetForTesting();
        AppLanguage::resetForTesting();
        f.tearDown();
    }

    void lockedNotesTakeNothing()
    {
        AppLanguage::applyLive(AppLanguage::en);
        open(false);
        QVERIFY(!m_lock->card());
        m_editor->setFocus();
        QVERIFY(m_editor->hasFocus());
        m_editor->moveCursor(QTextCursor::End);
        QTest::keyClicks(m_editor, u" Yes."_s);
        QVERIFY(m_editor->toPlainText().endsWith(u"Yes."_s));

        // The tablet takes the lock while this device types; the next renewal hears of it.
        m_presence.holders.insert(m_recording, m_tablet);
        f.run(std::chrono::seconds(21));
        QVERIFY(m_model->isLocked());
        QVERIFY(m_lock->card());
        QVERIFY(!m_editor->hasFocus());
        settleMotion();
        QCOMPARE(m_lock->blur()->blurRadius(), NotesEditLock::kBlurRadius);
        QCOMPARE(m_lock->card()->title(), u"Lin’s <i>iPad</i> is editing"_s);
        // Shown as typed, markup and all.
        QCOMPARE(m_lock->card()->titleLabel()->textFormat(), Qt::PlainText);

        const QString text = m_editor->toPlainText();
        QWidget *hit = underTheMiddle();
        QCOMPARE(hit, m_lock->dimmingLayer());
        QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(m_lock.get(), m_lock->rect().center() + QPoint(0, 150)));
        // Even what gets past the dimming changes neither the text nor the focus.
        QTest::mouseClick(m_editor->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
        QTest::keyClicks(m_editor, u"lost"_s);
        QTest::keyClick(m_editor, Qt::Key_Backspace);
        QCOMPARE(m_editor->toPlainText(), text);
        QVERIFY(!m_editor->hasFocus());
        QCOMPARE(m_editor->focusPolicy(), Qt::NoFocus);
        QVERIFY(m_lock->card()->editHereButton()->isEnabled());
    }

    void twoQuickClicksClaimOnceAndTheLockGoes()
    {
        AppLanguage::applyLive(AppLanguage::en);
        open(true);
        QVERIFY(m_lock->card());
        StyledButton *button = m_lock->card()->editHereButton();
        const int before = claims();
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(m_model->claiming());
        QVERIFY(!button->isEnabled());
        QVERIFY(m_lock->card()->loader()->isVisibleTo(m_lock->card()));
        QTest::mouseClick(button, Qt::LeftButton);
        test::stepAnimations(m_lock.get(), 600);
        f.clock->advance(Milliseconds(400));
        test::saveWidgetPng(m_lock.get(), u"notes-lock-claiming"_s);
        f.settle();
        QCOMPARE(claims(), before + 1);

        // This device holds the lock now: card, dimming and blur go, and the editor takes keys again.
        QVERIFY(!m_model->isLocked());
        settleMotion();
        QVERIFY(!m_lock->card());
        QVERIFY(!m_lock->dimmingLayer()->isVisible());
        QVERIFY(!m_lock->blur());
        QCOMPARE(m_editor->focusPolicy(), Qt::StrongFocus);
        m_editor->setFocus();
        m_editor->moveCursor(QTextCursor::End);
        QTest::keyClicks(m_editor, u" Mine."_s);
        QVERIFY(m_editor->toPlainText().endsWith(u"Mine."_s));
        QCOMPARE(underTheMiddle()->window(), m_lock.get());
        QVERIFY(underTheMiddle() == m_editor->viewport() || m_editor->isAncestorOf(underTheMiddle()));
    }

    void claimingCrossFadesTheLoaderAndThePencil_data()
    {
        QTest::addColumn<bool>("reduceMotion");
        QTest::newRow("motion") << false;
        QTest::newRow("reduce motion") << true;
    }
    // A click on Edit Here brings the loader into the pencil's slot along the toggle spring while the pencil
    // fades out of it; with reduce motion the loader stands there at once.
    void claimingCrossFadesTheLoaderAndThePencil()
    {
        QFETCH(bool, reduceMotion);
        AppLanguage::applyLive(AppLanguage::en);
        open(true);
        ReduceMotion::shared().setOn(reduceMotion);
        const auto restore = qScopeGuard([] { ReduceMotion::shared().setOn(false); });
        NotesLockCard *card = m_lock->card();
        QVERIFY(card);
        QWidget *pen = card->penSymbol();
        QVERIFY(pen->isVisibleTo(card));
        QTest::mouseClick(card->editHereButton(), Qt::LeftButton);
        QVERIFY(m_model->claiming());
        QVERIFY(card->loader()->isVisibleTo(card));
        if (!reduceMotion) {
            test::stepAnimations(card, 60);
            const qreal loader = ShapeEffect::of(card->loader())->opacity();
            const qreal pencil = ShapeEffect::of(pen)->opacity();
            QVERIFY2(loader > 0 && loader < 1, qPrintable(QString::number(loader)));
            QVERIFY2(pencil > 0 && pencil < 1, qPrintable(QString::number(pencil)));
            QVERIFY(pen->isVisibleTo(card));
            test::stepAnimations(card, 1000);
        }
        QVERIFY(!pen->isVisibleTo(card));
        QCOMPARE(ShapeEffect::of(card->loader())->opacity(), 1.0);
    }

    void aThirdDeviceTakingOverChangesOnlyTheTitle()
    {
        AppLanguage::applyLive(AppLanguage::zhHans);
        open(true);
        NotesLockCard *card = m_lock->card();
        QVERIFY(card);
        QCOMPARE(card->title(), u"Lin’s <i>iPad</i> 正在编辑"_s);
        m_presence.holders.insert(m_recording, {u"dev-phone"_s, u"Phone"_s, u"android"_s});
        f.run(std::chrono::seconds(21));
        QCOMPARE(m_model->lockedBy()->deviceName, u"Phone"_s);
        QCOMPARE(m_lock->card(), card);
        QCOMPARE(card->title(), u"Phone 正在编辑"_s);
        QCOMPARE(card->titleLabel()->text(), u"Phone 正在编辑"_s);
        QCOMPARE(m_lock->lockAmount(), 1.0);
    }

    void aLongNameKeepsToTwoLinesAndTheCardToItsWidth()
    {
        AppLanguage::applyLive(AppLanguage::en);
        m_presence.holders.insert(m_recording, {u"dev-x"_s, QString(u"The lecture hall’s shared Windows computer "_s).repeated(3),
                                                u"toaster"_s});
        open(false);
        NotesLockCard *card = m_lock->card();
        QVERIFY(card->width() <= NotesLockCard::kMaxWidth);
        const QString shown = card->titleLabel()->text();
        test::saveWidgetPng(m_lock.get(), u"notes-lock-long-name"_s);
        QCOMPARE(shown.count(u'\n'), NotesLockCard::kTitleLines - 1);
        QVERIFY(shown.endsWith(u"…"_s));
        // A narrow pane: the card keeps its margin of 24 on either side.
        m_lock->resize(300, 420);
        QCOMPARE(card->width(), 300 - 2 * int(NotesEditLock::kCardMargin));
        QVERIFY(card->geometry().bottom() < m_lock->height());
    }

    void pictures_data() { kit_test::addLookAndLanguageRows(); }
    void pictures()
    {
        kit_test::RowLook look;
        open(true);
        test::saveWidgetPng(m_lock.get(), u"notes-lock-"_s + look.suffix());
    }
};

PELKO_TEST(NotesEditLockTest)

} // namespace pelko

#include "tst_notes_edit_lock.moc"
