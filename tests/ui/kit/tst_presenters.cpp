/*
 * Checks how dialogs, snackbars and wrapped rows of widgets appear on real windows. A dialog
 * reaches the screen in two ways: showOnWindow lays it straight over a given window, while present
 * hands it to the shared DialogCenter, whose host on the main window draws it. Snackbars go from a
 * SnackbarCenter to the host whose turn it is, timed by a clock that the test moves by hand. The
 * dialog tests share one center and must leave it empty, while each snackbar test gets a center of
 * its own.
 */
#include "core/clock.h"
#include "core/dialog_center.h"
#include "core/snackbar_center.h"
#include "support/animation_stepper.h"
#include "support/test_registry.h"
#include "support/text_measures.h"
#include "ui/kit/dialog_host.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/snackbar_host.h"

#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace pelko {
namespace presenters_test {

// Builds a dialog from one letter per action: c is cancel, n is normal, anything else is
// destructive. Titles run A, B, C by position and an action logs its own title, so choosing the
// normal one of cnd logs B. The actions keep the log pointer, so the log must live as long as they
// can run.
DialogModel model(const QString &kinds, QStringList *log)
{
    DialogModel dialog{QUuid::createUuid(), u"Delete forever?"_s, u"This cannot be undone."_s, {}, 400};
    for (qsizetype i = 0; i < kinds.size(); ++i) {
        const auto kind = kinds[i] == u'c'   ? DialogAction::Kind::cancel
                          : kinds[i] == u'n' ? DialogAction::Kind::normal
                                             : DialogAction::Kind::destructive;
        const QString title = QString(QChar(char16_t(u'A' + i)));
        dialog.actions.append({QUuid::createUuid(), title, kind, [log, title] { log->append(title); }});
    }
    return dialog;
}

} // namespace presenters_test

class DialogPresenterTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A dialog left current by a failed test would otherwise still be up in the shared center when
    // the next one starts.
    void cleanup() { DialogCenter::shared().dismiss(); }

    // Over a window without a host of its own (here a sheet, which Escape would close) a dialog is the same card
    // as over the main window: the model's order left to right; Return chooses the first ordinary action, else the
    // cancel one (never a destructive one), Escape the first cancel one (a notice's only ordinary one when it has
    // none), a click the button clicked. The card then goes, the action runs once,
    // and the sheet stays. A dialog shown there while one is up takes its place; the first one's actions never run.
    void cardOnAWindow_data()
    {
        QTest::addColumn<QString>("kinds");
        QTest::addColumn<QString>("leftToRight");
        QTest::addColumn<QString>("onReturn");
        QTest::addColumn<QString>("onEscape");
        QTest::newRow("cancel normal destructive") << u"cnd"_s << u"ABC"_s << u"B"_s << u"A"_s;
        QTest::newRow("cancel normal") << u"cn"_s << u"AB"_s << u"B"_s << u"A"_s;
        QTest::newRow("normal only") << u"n"_s << u"A"_s << u"A"_s << u"A"_s;
        // Two ordinary actions and no cancel one leave Escape without a single answer. The empty
        // string says that nothing is chosen and the card stays.
        QTest::newRow("normal normal") << u"nn"_s << u"AB"_s << u"A"_s << QString();
        QTest::newRow("destructive cancel") << u"dc"_s << u"AB"_s << u"B"_s << u"B"_s;
    }
    // Shows three dialogs on the same sheet, answered in turn by Return, Escape and a click. In
    // the row where Escape chooses nothing, the second card is still up when the third dialog
    // comes, which tests the replacement too.
    void cardOnAWindow()
    {
        QFETCH(QString, kinds);
        QFETCH(QString, leftToRight);
        QFETCH(QString, onReturn);
        QFETCH(QString, onEscape);
        QDialog sheet;
        sheet.setWindowModality(Qt::WindowModal);
        sheet.resize(500, 400);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        struct Way {
            int key; // none: a click on the button Return would choose
            QString chooses;
        };
        const QList<Way> ways{{int(Qt::Key_Return), onReturn}, {int(Qt::Key_Escape), onEscape}, {0, onReturn}};
        // One log per dialog, so an action of a replaced dialog would show up in its own log. The
        // list gets its full size first, because the actions keep pointers to its elements and
        // growing it could move them.
        QList<QStringList> logs(ways.size());
        DialogHost *host = nullptr;
        for (qsizetype i = 0; i < ways.size(); ++i) {
            const DialogModel model = presenters_test::model(kinds, &logs[i]);
            DialogHost *shown = DialogHost::showOnWindow(model, &sheet);
            QVERIFY(shown);
            QVERIFY(!host || shown == host); // one host per window
            host = shown;
            QCOMPARE(host->parentWidget(), &sheet);
            QCOMPARE(host->geometry(), sheet.rect());
            // Showing on a window must leave the shared center alone: nothing becomes current
            // there, and the sheet does not count as a host window.
            QVERIFY(!DialogCenter::shared().current());
            QVERIFY(!DialogCenter::shared().isHostWindow(&sheet));
            // The card is deleted some time after it is answered. The QPointer turns null then,
            // which is waited for below.
            QPointer<QWidget> card = host->card();
            QVERIFY(card && card->isVisible());
            QCOMPARE(card->width(), 400);
            QCOMPARE(card->geometry().center(), host->rect().center());
            // findChildren returns them in child order, which need not be the order on screen, so
            // they are sorted by position.
            QList<QAbstractButton *> buttons = card->findChildren<QAbstractButton *>();
            std::ranges::sort(buttons, {}, [](QAbstractButton *b) { return b->x(); });
            QString order;
            for (QAbstractButton *b : buttons)
                order += b->text();
            QCOMPARE(order, leftToRight);

            if (ways[i].key) {
                QTest::keyClick(card, Qt::Key(ways[i].key));
            } else {
                // A button's object name is its action's id. The title gives the index of the
                // action: B is one past A, so it is action 1.
                auto *button = card->findChild<QAbstractButton *>(model.actions[ways[i].chooses[0].unicode() - u'A'].id.toString());
                QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
            }
            // The key has to stop at the card; an Escape that went on to the sheet would close it.
            QVERIFY(sheet.isVisible());
            if (ways[i].chooses.isEmpty()) {
                QCOMPARE(host->card(), card.data()); // no cancel button: Escape chooses nothing
                continue; // the next dialog replaces this one
            }
            // The host lets go of the card at once and the action has already run, while the card
            // widget lives on until its closing animation is over.
            QVERIFY(!host->card());
            QCOMPARE(logs[i], QStringList{ways[i].chooses});
            test::stepAnimations(host, 1500);
            QTRY_VERIFY(!card);
            QVERIFY(!host->isVisible());
        }
        // Looked at again after all three dialogs, to catch an action that ran a second time or
        // one that a replaced dialog ran late.
        for (qsizetype i = 0; i < ways.size(); ++i)
            QCOMPARE(logs[i], ways[i].chooses.isEmpty() ? QStringList() : QStringList{ways[i].chooses});
    }

    // The message's lines lie 3 points further apart than a plain label's, and it reads exactly as given.
    void messageKeepsItsLineSpacing()
    {
        QDialog sheet;
        sheet.resize(500, 400);
        sheet.show();
        QStringList log;
        DialogHost *host = DialogHost::showOnWindow(presenters_test::model(u"cd"_s, &log), &sheet);
        QLabel *message = nullptr;
        for (QLabel *label : host->card()->findChildren<QLabel *>())
            if (label->text() == u"This cannot be undone."_s)
                message = label;
        QVERIFY(message);
        // With plain text a message that contains tags is shown as typed, so the wider line
        // spacing must not be made with rich text.
        QCOMPARE(message->textFormat(), Qt::PlainText);
        QCOMPARE(test::extraLineGap(message, 300), 3.0);
    }

    // Cards over a window narrower than the dialog keep a margin to its sides.
    void cardFitsANarrowSheet()
    {
        QDialog sheet;
        sheet.resize(360, 300);
        sheet.show();
        QStringList log;
        DialogHost *host = DialogHost::showOnWindow(presenters_test::model(u"cd"_s, &log), &sheet);
        // The dialog asks for 400 but the window has 360, so 16 on either side leaves 328. Top and
        // height are taken from the card itself, as only the horizontal fit is checked.
        QCOMPARE(host->card()->geometry(), QRect(16, host->card()->y(), 360 - 32, host->card()->height()));
        // Growing the window brings back the full 400, so the width must be worked out afresh and
        // not from the narrowed card.
        sheet.resize(600, 300);
        QCOMPARE(host->card()->width(), 400);
        QCOMPARE(host->card()->geometry().center(), host->rect().center());
    }

    // The target is the window that needs a card of its own. It is null for a host window with
    // nothing modal over it and for no window at all, the settings window itself because it has no
    // host, and the modal sheet once that lies over the main window.
    void routesByWindowInFront()
    {
        QWidget main;
        main.resize(600, 400);
        // The pointer is not kept: the window owns the host, and having one is what makes it count
        // as a host window.
        new DialogHost(&main);
        main.show();
        QWidget settings;
        settings.show();
        QVERIFY(DialogCenter::shared().isHostWindow(&main));
        QCOMPARE(dialogAlertTarget(&main), nullptr);
        QCOMPARE(dialogAlertTarget(nullptr), nullptr);
        QCOMPARE(dialogAlertTarget(&settings), &settings);
        QDialog sheet(&main);
        sheet.setWindowModality(Qt::WindowModal);
        sheet.show();
        QCOMPARE(dialogAlertTarget(&main), &sheet);
    }

    // The main window's card: a click beside it does nothing, Escape chooses its cancel action as a button would.
    void overlayClosesThroughButtonsAndEscape()
    {
        QWidget main;
        main.resize(700, 500);
        auto *host = new DialogHost(&main);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QStringList log;
        DialogModel first = presenters_test::model(u"cn"_s, &log);
        DialogCenter::shared().setAlertPresenter({}); // no window is active offscreen; the overlay is under test
        // Nobody answers the first dialog before the second is presented, so the second has to
        // take its place.
        DialogCenter::shared().present(first);
        DialogModel second = presenters_test::model(u"cd"_s, &log);
        DialogCenter::shared().present(second);
        QVERIFY(host->isVisible());
        QWidget *card = host->card();
        QVERIFY(card);
        QCOMPARE(card->width(), 400);
        QCOMPARE(card->geometry().center(), host->rect().center());

        // The card starts (700 - 400) / 2 = 150 points from the left, so this point lies beside
        // it, on the host.
        QTest::mouseClick(host, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(DialogCenter::shared().current()->id, second.id);
        QTest::keyClick(card, Qt::Key_Escape);
        QVERIFY(!DialogCenter::shared().current());
        QCOMPARE(log, QStringList{u"A"_s});

        bool clearedFirst = false;
        // Records whether the center was already empty when the action ran. Clearing first lets an
        // action present a dialog of its own without that one being cleared right after.
        second.actions[1].action = [&] { clearedFirst = !DialogCenter::shared().current(); log.append(u"B"_s); };
        DialogCenter::shared().dismiss();
        DialogCenter::shared().present(second);
        auto *button = host->card()->findChild<QAbstractButton *>(second.actions[1].id.toString());
        QVERIFY(button);
        button->click();
        QVERIFY(clearedFirst);
        QCOMPARE(log, (QStringList{u"A"_s, u"B"_s})); // the replaced dialog's actions never ran
        test::stepAnimations(host, 1500);
        QVERIFY(!host->isVisible());
        // The center outlives this test, so the alerts emptied above are installed again for the
        // tests that follow.
        installDialogAlerts();
    }
};

PELKO_TEST(DialogPresenterTest)

class SnackbarHostTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        m_clock = std::make_shared<ManualClock>();
        // Shared before the center is made, so a center that looks up the clock in its constructor
        // gets this one too.
        Clock::setShared(m_clock);
        m_center = std::make_unique<SnackbarCenter>();
        m_window = std::make_unique<QWidget>();
        m_window->resize(900, 500);
    }
    void cleanup()
    {
        // The hosts are children of the window and were given the center, so the window goes
        // first, then the center, and the shared clock last.
        m_window.reset();
        m_center.reset();
        Clock::setShared(nullptr);
    }

    void layoutFollowsMessageAndUndo()
    {
        auto *host = new SnackbarHost(true, m_window.get(), m_center.get());
        m_window->show();
        m_center->show(u"Link copied"_s, {}, 2);
        SnackbarToast *plain = host->toast();
        QVERIFY(plain && !plain->undoButton());
        const QRect small = plain->geometry();
        // The upper bound is loose because the exact width depends on the font.
        QVERIFY(small.width() < 300); // hugs a short message
        QCOMPARE(small.height(), 50);
        // QRect::bottom() is one less than the real edge, hence the added 1: the toast ends at
        // 478, 22 points above the window's bottom.
        QCOMPARE(small.bottom() + 1, 500 - 22);
        // 450 is the middle of the 900 wide window. One point of slack covers odd widths, since
        // QRect::center() rounds.
        QVERIFY(qAbs(small.center().x() - 450) <= 1);

        const QString longText = u"The recordings were moved to the bin, where they stay for thirty days before they "
                                 u"are deleted for good, unless you restore them sooner from the bin itself."_s
                                 + u" Once more, for a third line."_s.repeated(4);
        m_center->show(longText, [] {}, 6);
        // Fetched again, as a new message may come with a new toast widget.
        SnackbarToast *toast = host->toast();
        QVERIFY(toast->undoButton());
        QCOMPARE(toast->width(), 560);
        // Lines are asked for at a given width of 200, where this text needs far more than two. It
        // must be cut after the second, with an ellipsis to show it.
        const QStringList lines = toast->messageLines(200);
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[1].endsWith(u'…'));
        QCOMPARE(toast->width() - toast->undoButton()->geometry().right() - 1, 8);
        QCOMPARE(toast->undoButton()->width(), toast->undoButton()->sizeHint().width());

        // The 560 points no longer fit. Margins of 16 leave 368, from column 16 to column 383, the
        // last one inside the right margin.
        m_window->resize(400, 500);
        QCOMPARE(toast->geometry().left(), 16);
        QCOMPARE(toast->geometry().right(), 400 - 16 - 1);
    }

    // Both hosts follow the same center, but the one made with false draws while the inbox is open
    // and the one made with true while it is closed. Closing the inbox brings the message already
    // up to the main window without showing it again.
    void inboxDrawsItWhileOpen()
    {
        auto *mainHost = new SnackbarHost(true, m_window.get(), m_center.get());
        QWidget inbox;
        inbox.resize(500, 400);
        auto *inboxHost = new SnackbarHost(false, &inbox, m_center.get());
        m_center->setInboxPresented(true);
        m_center->show(u"Sent"_s, {}, 4);
        QVERIFY(!mainHost->toast());
        QVERIFY(inboxHost->toast());
        m_center->setInboxPresented(false);
        QVERIFY(mainHost->toast());
        // Exactly the time the message was given, so it must be gone at the limit itself and not
        // only after it. The manual clock makes the wait unnecessary.
        m_clock->advance(4s);
        QVERIFY(!mainHost->toast() && !inboxHost->toast());
    }

    void ctrlZPressesUndo()
    {
        new SnackbarHost(true, m_window.get(), m_center.get());
        m_window->show();
        // Shortcuts reach only the active window, so the key press would do nothing before
        // activation has gone through.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        int undos = 0;
        m_center->show(u"Moved to bin"_s, [&] { ++undos; }, 6);
        QTest::keyClick(m_window.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(undos, 1);
        QVERIFY(!m_center->current());
        // The first undo also took the message away, so a second press finds nothing to undo and
        // the count stays at 1.
        QTest::keyClick(m_window.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(undos, 1);
    }

private:
    // Declared in the order they are made. Members are destroyed in reverse, so window, center and
    // clock would go in the same order as in cleanup.
    std::shared_ptr<ManualClock> m_clock;
    std::unique_ptr<SnackbarCenter> m_center;
    std::unique_ptr<QWidget> m_window;
};

PELKO_TEST(SnackbarHostTest)

class FlowLayoutTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The items are 20 high and the spacing is 8 both ways, so a second row starts at 28 and two
    // rows take 48. A negative limit means there is none.
    void wraps_data()
    {
        QTest::addColumn<QList<qreal>>("widths");
        QTest::addColumn<qreal>("limit");
        QTest::addColumn<QList<QPointF>>("origins");
        QTest::addColumn<QSizeF>("size");
        // 40 + 8 + 40 = 88 fits into 100, but a third item would need 136 and goes to the next
        // row.
        QTest::newRow("two then one") << QList<qreal>{40, 40, 40} << 100.0
                                      << QList<QPointF>{{0, 0}, {48, 0}, {0, 28}} << QSizeF(100, 48);
        // An item wider than the limit still takes the row it starts on, with no empty row before
        // it, and the measured width stays at the limit.
        QTest::newRow("wider than the row") << QList<qreal>{120, 30} << 100.0 << QList<QPointF>{{0, 0}, {0, 28}}
                                            << QSizeF(100, 48);
        // 50 + 45 = 95 would fit; with the spacing it is 103 and does not.
        QTest::newRow("spacing counts in the wrap test") << QList<qreal>{50, 45} << 100.0
                                                         << QList<QPointF>{{0, 0}, {0, 28}} << QSizeF(100, 48);
        QTest::newRow("no limit: one row") << QList<qreal>{40, 40, 40} << -1.0
                                           << QList<QPointF>{{0, 0}, {48, 0}, {96, 0}} << QSizeF(136, 20);
        // Without items there is no row and no height, but the width is still the limit.
        QTest::newRow("empty") << QList<qreal>{} << 100.0 << QList<QPointF>{} << QSizeF(100, 0);
    }
    void wraps()
    {
        QFETCH(QList<qreal>, widths);
        QFETCH(qreal, limit);
        QFETCH(QList<QPointF>, origins);
        QFETCH(QSizeF, size);
        QList<QSizeF> sizes;
        for (qreal w : widths)
            sizes.append(QSizeF(w, 20));
        // The size and the positions must come from the same wrapping, or the height reserved
        // would not match where the items land.
        QCOMPARE(FlowLayout::measure(sizes, limit, 8), size);
        // place takes a rectangle instead of a limit, so no limit becomes a width that no row here
        // comes near.
        const qreal right = limit < 0 ? 1e9 : limit;
        QCOMPARE(FlowLayout::place(sizes, QRectF(0, 0, right, 1000), 8), origins);
    }

    void placesWidgets()
    {
        QWidget container;
        auto *flow = new FlowLayout(&container, 8);
        QList<QWidget *> children;
        for (const int w : {40, 40, 120, 30}) {
            auto *child = new QWidget;
            // Heights follow from the widths: 24, 24, 32 and 23. Their rows are therefore 24, 32
            // and 23 high, each as high as its tallest child.
            child->setFixedSize(w, 20 + w / 10);
            flow->addWidget(child);
            children.append(child);
        }
        QCOMPARE(flow->heightForWidth(100), 24 + 8 + 32 + 8 + 23);
        container.resize(100, flow->heightForWidth(100));
        container.show();
        // Lays the children out now, so the geometry below does not depend on a pending layout
        // event.
        flow->activate();
        QCOMPARE(children[1]->geometry(), QRect(48, 0, 40, 24));
        QCOMPARE(children[2]->geometry(), QRect(0, 32, 120, 32)); // overflows rather than shrinks
        // Below the first two rows and their spacing: 24 + 8 + 32 + 8 = 72.
        QCOMPARE(children[3]->pos(), QPoint(0, 72));
    }
};

PELKO_TEST(FlowLayoutTest)

} // namespace pelko

#include "tst_presenters.moc"
