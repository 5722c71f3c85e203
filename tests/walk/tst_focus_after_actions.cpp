// Where the keyboard is after an action that changes the screen under it, in the real window: signing in (the
// window's content is built anew for the account), agreeing to record (the consent question and the Start button
// both go), and answering the course folder offer that follows a timetable import from the Add Timetable sheet. The
// focus must be on a control in front, where Tab and Escape act, never on nothing or behind a sheet. And the sheets of
// a small window each keep a margin from its edges, so they show whole.
#include "app/main_window.h"
#include "app/pelko_app.h"
#include "app/recording_toolbar_buttons.h"
#include "app/root_view.h"
#include "core/dialog_center.h"
#include "core/settings.h"
#include "library/library_store.h"
#include "model/course_category.h"
#include "model/route.h"
#include "onboarding/onboarding_state.h"
#include "recording/recording_controller.h"
#include "support/fake_server.h"
#include "support/test_environment.h"
#include "support/test_registry.h"
#include "timetable/timetable_store.h"
#include "ui/account/account_sheet.h"
#include "ui/account/account_sign_in_view.h"
#include "ui/account/widgets/code_field.h"
#include "ui/events/events_view.h"
#include "ui/events/new_event_sheet.h"
#include "ui/kit/dialog_host.h"
#include "ui/kit/sheet_dialog.h"
#include "ui/kit/styled_button.h"
#include "ui/onboarding/onboarding_host.h"
#include "ui/onboarding/onboarding_view.h"
#include "ui/onboarding/sign_in_step.h"
#include "ui/recording/recording_workspace_view.h"
#include "ui/sidebar/account/account_area.h"
#include "ui/timetable/timetable_category_offer.h"
#include "ui/timetable/timetable_category_offer_host.h"
#include "ui/timetable/timetable_category_offer_sheet.h"
#include "ui/timetable/timetable_editor_sheet.h"
#include "ui/timetable/timetable_import_presenter.h"
#include "ui/timetable/timetable_upload_sheet.h"
#include "ui/timetable/upload_pickers.h"
#include "walk/walk_window.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QScopeGuard>
#include <QTest>
#include <functional>

using namespace Qt::StringLiterals;

namespace pelko::tst_focus_after_actions_detail {

void activate(QWidget *window, test::WalkWindow &walk)
{
    window->activateWindow();
    QApplication::setActiveWindow(window);
    walk.settle();
}

QString describe(const QWidget *widget)
{
    if (!widget)
        return u"nothing"_s;
    const auto *button = qobject_cast<const QAbstractButton *>(widget);
    const QString name = widget->accessibleName().isEmpty() && button ? button->text() : widget->accessibleName();
    return u"%1 \"%2\" in %3"_s.arg(QString::fromLatin1(widget->metaObject()->className()), name,
                                    QString::fromLatin1(widget->window()->metaObject()->className()));
}

// What has the keyboard: the focused widget of the active window, or of the window when none is active.
QWidget *focused(QWidget *window)
{
    return QApplication::focusWidget() ? QApplication::focusWidget() : window->focusWidget();
}

// One press of `key` on what has the focus (the active window when nothing has), as the window system delivers it.
void press(test::WalkWindow &walk, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *target = QApplication::focusWidget();
    if (!target)
        target = QApplication::activeWindow() ? QApplication::activeWindow() : walk.window();
    QTest::keyClick(target, key, modifiers);
    walk.settle(0.1);
}

// Tab until `wanted` says yes to the focused widget, at most `presses` times; that widget, or none.
QWidget *tabTo(test::WalkWindow &walk, const std::function<bool(QWidget *)> &wanted, int presses = 80)
{
    for (int i = 0; i < presses; ++i) {
        press(walk, Qt::Key_Tab);
        if (QWidget *now = QApplication::focusWidget(); now && wanted(now))
            return now;
    }
    return nullptr;
}

// The keyboard is on a control of the main window's content, which Tab moves on from: the window in front, a
// control with the focus that takes Tab, and Tab going to another control of the window.
void verifyKeyboardOnContent(test::WalkWindow &walk, const QString &after)
{
    QWidget *window = walk.window();
    QWidget *now = QApplication::focusWidget();
    QVERIFY2(QApplication::activeWindow() == window,
             qPrintable(after + u": the window in front is "_s + describe(QApplication::activeWindow())));
    QVERIFY2(now && now != window && walk.root()->isAncestorOf(now) && now->isVisible()
                 && (now->focusPolicy() & Qt::TabFocus),
             qPrintable(after + u": the focus is on "_s + describe(now)));
    press(walk, Qt::Key_Tab);
    QWidget *next = QApplication::focusWidget();
    QVERIFY2(next && next != now && window->isAncestorOf(next),
             qPrintable(after + u": Tab went from "_s + describe(now) + u" to "_s + describe(next)));
}

// Hands in the files a test names, as the desktop's file dialog would once the user picked them.
class PickedFiles final : public UploadFilePicker
{
public:
    QList<QUrl> files;
    void pickFiles(QWidget *, const QStringList &, std::function<void(QList<QUrl>)> done) override { done(files); }
};

// A calendar file of a term's three weekly classes, starting next Monday.
QByteArray termCalendar()
{
    const QDate today = QDate::currentDate();
    const QDate first = today.addDays(8 - today.dayOfWeek());
    QByteArray file = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
    const char *titles[] = {"Physics", "Optics", "Chemistry"};
    for (int i = 0; i < 3; ++i) {
        const QByteArray day = first.addDays(i).toString(u"yyyyMMdd"_s).toLatin1();
        file += "BEGIN:VEVENT\r\nSUMMARY:" + QByteArray(titles[i]) + "\r\nDTSTART:" + day + "T080000\r\nDTEND:" + day
                + "T094000\r\nRRULE:FREQ=WEEKLY;COUNT=16\r\nEND:VEVENT\r\n";
    }
    return file + "END:VCALENDAR\r\n";
}

// The distance the window's dialog cards keep from the window's edges, which a sheet keeps too.
constexpr int kSheetMargin = 16;

// The window as the user sees it: its picture with every sheet over it drawn where it stands.
QImage windowWithSheets(QWidget *window)
{
    QImage picture = window->grab().toImage();
    QPainter painter(&picture);
    for (QWidget *top : QApplication::topLevelWidgets()) {
        auto *sheet = qobject_cast<QDialog *>(top);
        if (sheet && sheet->isVisible() && sheet->windowModality() == Qt::WindowModal)
            painter.drawPixmap(sheet->frameGeometry().topLeft() - window->geometry().topLeft(), sheet->grab());
    }
    return picture;
}

int categoryCount(LibraryStore &library)
{
    const auto categories = library.fetchCategories();
    return categories ? int(categories->size()) : -1;
}

} // namespace pelko::tst_focus_after_actions_detail

namespace pelko {

class FocusAfterActionsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signingInLeavesTheKeyboardOnThePage_data()
    {
        QTest::addColumn<bool>("onboarding");
        QTest::newRow("account sheet") << false;
        QTest::newRow("onboarding") << true;
    }
    // A guest signs in by e-mail, from the account sheet (opened by Return on the account button) or from the
    // onboarding's sign-in step: the code typed, the window's content is built anew for the account's library (the
    // onboarding and the sheet go with the old one). The window's keyboard is then on the new page's first
    // control, not on nothing, and Tab goes on from there.
    void signingInLeavesTheKeyboardOnThePage()
    {
        namespace d = tst_focus_after_actions_detail;
        QFETCH(bool, onboarding);
        test::WalkWindow walk(test::WalkAccount::guest, test::Look{});
        walk.server().route("POST", u"/v1/auth/email/start"_s,
                            test::FakeResponse::json(200, QJsonObject{{u"ok"_s, true}}));
        walk.server().route(
            "POST", u"/v1/auth/email/verify"_s,
            test::FakeResponse::json(200, QJsonObject{{u"session_token"_s, u"tok-new"_s},
                                                      {u"user"_s, QJsonObject{{u"id"_s, u"new-user"_s},
                                                                              {u"email"_s, test::WalkWindow::kEmail},
                                                                              {u"providers"_s, QJsonArray{u"email"_s}}}}}));
        const auto restore = qScopeGuard([] {
            OnboardingState::setHostPresents(false);
            OnboardingState::shared().resetForTesting();
        });
        if (onboarding)
            Settings::standard().remove(QString::fromLatin1(kOnboardingDoneKey));
        walk.start([onboarding](PelkoApp &) {
            if (!onboarding)
                return;
            OnboardingState::shared().resetForTesting();
            OnboardingState::setHostPresents(true);
        });
        QVERIFY(!QTest::currentTestFailed());
        d::activate(walk.window(), walk);
        QWidget *oldContent = walk.root();

        AccountSignInView *form = nullptr;
        if (onboarding) {
            QVERIFY(walk.settleUntil([] { return OnboardingState::shared().isShowing(); }));
            auto *host = walk.window()->findChild<OnboardingHost *>();
            QVERIFY(host);
            host->finishTransition();
            OnboardingState::shared().setStep(OnboardingState::Step::signIn);
            walk.settleAtRest();
            OnboardingView *flow = host->view();
            QVERIFY(flow);
            flow->transition().finish();
            auto *step = qobject_cast<SignInStep *>(flow->stepView());
            QVERIFY2(step, "the onboarding shows its sign-in step");
            form = step->form();
        } else {
            auto *area = walk.root()->findChild<AccountArea *>();
            QVERIFY(area);
            QVERIFY2(d::tabTo(walk, [area](QWidget *now) { return now == area->mainButton(); }),
                     "Tab reaches the account button");
            d::press(walk, Qt::Key_Return);
            walk.settleAtRest();
            auto *sheet = qobject_cast<AccountSheet *>(area->sheet(AccountArea::Sheet::account));
            QVERIFY2(sheet && sheet->isVisible(), "Return on the account button opens the sign-in sheet");
            d::activate(sheet, walk);
            form = sheet->findChild<AccountSignInView *>();
        }
        QVERIFY(form);
        if (!form->agreed() && form->consentBox() && form->consentBox()->isVisible())
            walk.click(form->consentBox(), u"sign in > agree"_s);
        QVERIFY(form->emailButton() && form->emailButton()->isVisible());
        walk.click(form->emailButton(), u"sign in > e-mail"_s);
        QVERIFY(form->emailField() && form->emailField()->isVisible());
        form->emailField()->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(form->emailField(), test::WalkWindow::kEmail);
        QVERIFY(form->sendButton() && form->sendButton()->isEnabled());
        walk.click(form->sendButton(), u"sign in > e-mail > send"_s);
        QVERIFY2(walk.settleUntil([&] { return form->codeField() && form->codeField()->isVisible(); }),
                 "the code page comes");
        QTest::keyClicks(form->codeField()->input(), u"123456"_s);
        QVERIFY2(walk.settleUntil([&] { return walk.root() && walk.root() != oldContent; }),
                 "signing in builds the window's content for the account");
        walk.settleAtRest();
        QVERIFY2(walk.settleUntil([] { return !QApplication::activeModalWidget(); }), "the sheet goes");
        QVERIFY(!OnboardingState::shared().isShowing());
        // The window's own focus, which it gives the keyboard whenever it is in front.
        QWidget *kept = walk.window()->focusWidget();
        QVERIFY2(kept && walk.root()->isAncestorOf(kept) && kept->isVisible(),
                 qPrintable(u"after signing in the window's focus is on "_s + d::describe(kept)));
        if (onboarding) {
            // The window stayed in front all along.
            QCOMPARE(QApplication::focusWidget(), kept);
        }
        d::activate(walk.window(), walk);
        QCOMPARE(QApplication::focusWidget(), kept);
        d::verifyKeyboardOnContent(walk, u"after signing in"_s);
        walk.visit(u"sign in > signed in > keys"_s);
        walk.verifyClean();
    }

    void agreeingToRecordLeavesTheKeyboardOnTheRecording_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << u"en"_s;
        QTest::newRow("zh-Hans") << u"zh-Hans"_s;
    }
    // Return on Start Recording asks "Before You Record"; Return on "Agree and Start Recording" starts it. The
    // question and the Start button it was asked from both go: the keyboard goes on to a button of the recording
    // (the toolbar's Pause, or the page header's), not to the sidebar's toggle or to nothing.
    void agreeingToRecordLeavesTheKeyboardOnTheRecording()
    {
        namespace d = tst_focus_after_actions_detail;
        using Phase = RecordingController::Phase;
        QFETCH(QString, language);
        test::WalkWindow walk(test::WalkAccount::signedIn, test::Look{false, language});
        walk.start(&test::WalkWindow::giveFakeRecorder);
        QVERIFY(!QTest::currentTestFailed());
        d::activate(walk.window(), walk);
        const auto stop = qScopeGuard([&walk] { walk.app().recorder().reset(); });
        d::press(walk, Qt::Key_R, Qt::ControlModifier);
        walk.settleAtRest();
        auto *workspace = walk.root()->findChild<RecordingWorkspaceView *>();
        QVERIFY2(workspace && workspace->isVisible(), "Ctrl+R opens the recording page");
        QVERIFY2(d::tabTo(walk, [workspace](QWidget *now) { return now == workspace->startButton(); }),
                 "Tab reaches Start Recording");
        d::press(walk, Qt::Key_Return);
        auto *host = walk.root()->findChild<DialogHost *>();
        QVERIFY2(walk.settleUntil([host] { return host && host->card() && host->card()->isVisible(); }),
                 "Return on Start Recording asks first");
        d::press(walk, Qt::Key_Return);
        QVERIFY2(walk.settleUntil([&walk] { return walk.app().recorder().phase() == Phase::recording; }),
                 "Return on Agree starts the recording");
        walk.settleAtRest();
        QVERIFY(!DialogCenter::shared().current());
        QWidget *now = QApplication::focusWidget();
        auto *live = walk.root()->findChild<RecordingToolbarButtons *>();
        // A button of the recording (the toolbar's, or the page header's), where Space and Return act.
        const bool onRecording = qobject_cast<QAbstractButton *>(now)
                                 && ((live && live->isAncestorOf(now)) || workspace->isAncestorOf(now));
        QVERIFY2(onRecording, qPrintable(u"after agreeing the focus is on "_s + d::describe(now)));
        d::verifyKeyboardOnContent(walk, u"after agreeing"_s);
        walk.visit(u"keys > Ctrl+R > Start > Agree"_s);
        walk.verifyClean();
    }

    void folderOfferAfterTheAddTimetableSheet_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light, zh-Hans") << false;
        QTest::newRow("dark, zh-Hans") << true;
    }
    // At 1024×700 in Chinese, by keys: the events page's New Event menu, Add Timetable or Exams, Files (a calendar
    // file of three classes), the timetable editor's Save. The course folder offer never lies over the Add Timetable
    // sheet: one sheet is shown at a time, and the offer comes once that sheet is closed (Escape). Its Return
    // creates the three folders, and the keyboard is back on the events page's menu button that opened the Add
    // Timetable sheet, where Tab moves on and no sheet is left in front.
    void folderOfferAfterTheAddTimetableSheet()
    {
        namespace d = tst_focus_after_actions_detail;
        QFETCH(bool, dark);
        test::WalkWindow walk(test::WalkAccount::signedIn, test::Look{dark, u"zh-Hans"_s});
        // The classes of the calendar file, offered as folders by their names.
        for (const QString &title : {u"Physics"_s, u"Optics"_s, u"Chemistry"_s})
            walk.addOwnText(title);
        const QString path = test::artifactsFolder() + u"/focus-after-term.ics"_s;
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(d::termCalendar());
        }
        auto picker = std::make_shared<d::PickedFiles>();
        picker->files = {QUrl::fromLocalFile(path)};
        UploadPickers::setDefaultPicker(picker);
        const auto restore = qScopeGuard([] {
            UploadPickers::setDefaultPicker(nullptr);
            TimetableCategoryOffer::shared().withdraw();
        });
        walk.start();
        QVERIFY(!QTest::currentTestFailed());
        walk.resize(test::Size::compact);
        walk.app().router().navigate(Route::events());
        walk.settleAtRest();
        QVERIFY(walk.settleUntil([] { return TimetableStore::shared().userID().has_value(); }));
        auto *events = walk.root()->findChild<EventsView *>();
        QVERIFY(events && events->isVisible());
        d::activate(walk.window(), walk);
        const int foldersBefore = d::categoryCount(walk.library());

        QWidget *menuButton = d::tabTo(walk, [](QWidget *now) { return now->objectName() == u"NewEventMenuButton"_s; });
        QVERIFY2(menuButton, "Tab reaches the events page's New Event menu");
        d::press(walk, Qt::Key_Return);
        QVERIFY2(walk.settleUntil([events] { return events->newEventMenu()->isVisible(); }), "Return opens the menu");
        const QString addTimetable = u"添加课表或考试"_s;
        for (int i = 0; i < 6 && !(events->newEventMenu()->activeAction()
                                   && events->newEventMenu()->activeAction()->text() == addTimetable);
             ++i)
            QTest::keyClick(events->newEventMenu(), Qt::Key_Down);
        QVERIFY2(events->newEventMenu()->activeAction(), "Down reaches the menu's entries");
        QCOMPARE(events->newEventMenu()->activeAction()->text(), addTimetable);
        QTest::keyClick(events->newEventMenu(), Qt::Key_Return);
        // Held weakly: closing the sheet may delete it before the checks after Escape look.
        QPointer<TimetableUploadSheet> upload;
        QVERIFY2(walk.settleUntil([&] {
                     upload = events->importPresenter()->uploadSheet();
                     return upload && upload->isVisible();
                 }),
                 "the menu's entry opens the Add Timetable sheet");
        walk.settleAtRest();
        d::activate(upload, walk);
        StyledButton *files = upload->row(TimetableImporter::Kind::classes).files;
        QVERIFY2(d::tabTo(walk, [files](QWidget *now) { return now == files; }, 30), "Tab reaches Files");
        d::press(walk, Qt::Key_Return);
        TimetableEditorSheet *editor = nullptr;
        QVERIFY2(walk.settleUntil([&] { return (editor = upload->pickers().editor()) && editor->isVisible(); }),
                 "the picked calendar file opens in the timetable editor");
        walk.settleAtRest();
        d::activate(editor, walk);
        QVERIFY2(d::tabTo(walk, [editor](QWidget *now) { return now == editor->saveButton(); }, 60),
                 "Tab reaches Save Timetable");
        d::press(walk, Qt::Key_Return);
        QVERIFY2(walk.settleUntil([] { return TimetableStore::shared().timetable().has_value(); }),
                 "Return on Save stores the timetable");
        auto *offerHost = walk.root()->findChild<TimetableCategoryOfferHost *>();
        QVERIFY(offerHost);
        // Past the offer's delay, with the Add Timetable sheet still open.
        walk.settle(TimetableCategoryOffer::kShowDelay.count() / 1000.0 + 0.5);
        walk.settleAtRest();
        QVERIFY2(TimetableCategoryOffer::shared().isShowing(), "saving a new timetable offers its class folders");
        QVERIFY2(upload->isVisible(), "the Add Timetable sheet stays open after saving");
        QVERIFY2(!offerHost->sheet() || !offerHost->sheet()->isVisible(),
                 "the folder offer is shown over the Add Timetable sheet, two sheets at once");
        walk.visit(u"events > keys > Add Timetable > Files > Save"_s);

        d::activate(upload, walk);
        QVERIFY2(upload->isAncestorOf(QApplication::focusWidget()),
                 qPrintable(u"back on the Add Timetable sheet the focus is on "_s
                            + d::describe(QApplication::focusWidget())));
        d::press(walk, Qt::Key_Escape);
        SheetDialog *offer = nullptr;
        QVERIFY2(walk.settleUntil([&] { return (offer = offerHost->sheet()) && offer->isVisible(); }),
                 "once the Add Timetable sheet is closed, the folder offer shows");
        QVERIFY2(!upload || !upload->isVisible(), "Escape closes the Add Timetable sheet");
        walk.settleAtRest();
        d::activate(offer, walk);
        auto *content = qobject_cast<TimetableCategoryOfferSheet *>(offer->content());
        QVERIFY(content);
        QCOMPARE(content->createButton()->text(), u"建 3 个分类"_s);
        QVERIFY2(offer->isAncestorOf(QApplication::focusWidget()),
                 qPrintable(u"the offer starts on "_s + d::describe(QApplication::focusWidget())));
        walk.visit(u"events > keys > Add Timetable > Escape > folder offer"_s);
        d::windowWithSheets(walk.window())
            .save(test::artifactsFolder() + u"/folder-offer-"_s + (dark ? u"dark"_s : u"light"_s) + u"-zh-1024x700.png"_s);
        d::press(walk, Qt::Key_Return);
        walk.settleAtRest();
        QVERIFY2(!TimetableCategoryOffer::shared().isShowing() && (!offerHost->sheet() || !offerHost->sheet()->isVisible()),
                 "Return creates the folders and closes the offer");
        QCOMPARE(d::categoryCount(walk.library()), foldersBefore + 3);
        QVERIFY2(!QApplication::activeModalWidget(),
                 qPrintable(u"a sheet is left in front: "_s + d::describe(QApplication::activeModalWidget())));
        d::activate(walk.window(), walk);
        QVERIFY2(QApplication::focusWidget() == menuButton,
                 qPrintable(u"after Create the focus is on "_s + d::describe(QApplication::focusWidget())));
        d::verifyKeyboardOnContent(walk, u"after Create"_s);
        walk.visit(u"events > keys > folder offer > Create"_s);
        walk.verifyClean();
    }
};

// The window's sheets in a small window: one at a time (see the folder offer above), each whole with its edges.
class SheetEdgesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sheetsKeepTheirEdgesInASmallWindow_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("size");
        for (const bool dark : {false, true}) {
            for (const test::Size size : {test::Size::compact, test::Size::smallest})
                QTest::newRow(qPrintable((dark ? u"dark, zh-Hans, "_s : u"light, zh-Hans, "_s)
                                         + test::WalkWindow::sizeName(size)))
                    << dark << int(size);
        }
    }
    // In a window of 1024×700 or its smallest size, in Chinese: the Add Timetable sheet and the New Event sheet,
    // each opened from the events page's New Event menu, lie over the window's content (below the menu bar) with a
    // margin above and below, as the window's dialog cards keep one, so their top and bottom edges show against the
    // page; they started right under the menu bar, and the Add Timetable sheet reached the window's bottom.
    void sheetsKeepTheirEdgesInASmallWindow()
    {
        namespace d = tst_focus_after_actions_detail;
        QFETCH(bool, dark);
        QFETCH(int, size);
        test::WalkWindow walk(test::WalkAccount::signedIn, test::Look{dark, u"zh-Hans"_s});
        walk.start();
        QVERIFY(!QTest::currentTestFailed());
        walk.resize(test::Size(size));
        walk.app().router().navigate(Route::events());
        walk.settleAtRest();
        auto *events = walk.root()->findChild<EventsView *>();
        QVERIFY(events && events->isVisible());
        const QString name = (dark ? u"dark"_s : u"light"_s) + u"-zh-"_s
                             + (test::Size(size) == test::Size::compact ? u"1024x700"_s : u"smallest"_s);
        // The window's content, below its menu bar.
        const QRect window(walk.root()->mapToGlobal(QPoint(0, 0)), walk.root()->size());
        const auto verifyEdges = [&](QWidget *sheet, const QString &what) {
            const QRect frame = sheet->frameGeometry();
            d::windowWithSheets(walk.window()).save(test::artifactsFolder() + u"/sheet-edges-"_s + what + u'-' + name
                                                    + u".png"_s);
            QVERIFY2(frame.top() - window.top() >= d::kSheetMargin && window.bottom() - frame.bottom() >= d::kSheetMargin
                         && frame.left() >= window.left() && frame.right() <= window.right(),
                     qPrintable(u"%1 lies at %2,%3 %4×%5 over the window's content at %6,%7 %8×%9"_s.arg(what)
                                    .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())
                                    .arg(window.x()).arg(window.y()).arg(window.width()).arg(window.height())));
        };
        const QList<QAction *> entries = events->newEventMenu()->actions();
        QAction *addTimetable = nullptr;
        for (QAction *entry : entries)
            addTimetable = entry->text() == u"添加课表或考试"_s ? entry : addTimetable;
        QVERIFY(addTimetable);
        walk.click(addTimetable, u"events > Add Timetable"_s);
        walk.settleAtRest();
        TimetableUploadSheet *upload = events->importPresenter()->uploadSheet();
        QVERIFY2(upload && upload->isVisible(), "the Add Timetable sheet opens");
        verifyEdges(upload, u"add-timetable"_s);
        walk.visit(u"events > Add Timetable"_s);
        walk.closeWindows();
        walk.settleAtRest();

        walk.click(entries.first(), u"events > New Event"_s);
        walk.settleAtRest();
        NewEventSheet *sheet = events->openSheet();
        QVERIFY2(sheet && sheet->isVisible(), "the New Event sheet opens");
        verifyEdges(sheet, u"new-event"_s);
        walk.visit(u"events > New Event"_s);
        walk.closeWindows();
        walk.verifyClean();
    }
};

} // namespace pelko

PELKO_TEST(FocusAfterActionsTest)
PELKO_TEST(SheetEdgesTest)
#include "tst_focus_after_actions.moc"
