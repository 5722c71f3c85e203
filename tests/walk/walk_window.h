#pragma once
// The real application window for a walk: started as the program starts it (the start-up steps, PelkoApp and its
// main window), offscreen, in fresh folders and settings, with the fake server as the maker's server and either a
// signed-in account in the test keyring or the guest. The walk goes where a user goes by the widgets a user uses;
// every screen it reaches is visited, which runs the screen check on it, asks its accessibility tree what a screen
// reader asks (support/accessibility_probe.h), collects the warnings printed meanwhile and adds it to the walk's
// reach. Findings are gathered, not failed at once, so one run names all of them; a walk ends with
// QVERIFY2(walk.findings().isEmpty(), …) (see verifyClean()).
//
// Dialogs, menus and file dialogs that a click runs in an event loop of their own are visited there too (under
// the click's trail) and then answered: by the answer a test set with answerWith(), or else closed (a file dialog
// rejected, a menu hidden).
#include "support/fake_server.h"
#include "support/screen_check.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <Qt>
#include <functional>
#include <memory>

class QAbstractButton;
class QAction;
class QPoint;
class QWidget;

namespace pelko {
class LibraryStore;
class MainWindow;
class ManualClock;
class PelkoApp;
class RootView;
} // namespace pelko

namespace pelko::test {

// Who the window belongs to.
enum class WalkAccount { signedIn, guest };

// The window's appearance and interface language, set before the start as a user's choice would be.
struct Look
{
    bool dark = false;
    // "en" or "zh-Hans".
    QString language = QStringLiteral("en");
    // "light, en", "dark, zh-Hans", …
    QString name() const;
    // The four looks every walk runs in.
    static QList<Look> all();
};

// The window sizes a walk visits screens at: the window's own minimum size (960×620), the 1024×700 of a small
// laptop's screen, and 1600×1000.
enum class Size { smallest, compact, large };

// Closes `widget` as its user would leave it without choosing: a file dialog or any dialog rejected, a menu or
// another popup closed; one that refuses is hidden.
void dismissWindow(QWidget *widget);

// A widget as a finding names it: its class and its accessible name (a button's text when it has none), or
// "nothing".
QString describeWidget(const QWidget *widget);
// Why a keyboard user cannot go on from the focus at `focused`, or empty when they can: nothing has the focus, it is
// out of sight, it is a container with no name (a list's frame, a page's body), or it lies outside `front` (the card,
// sheet or menu in front, when there is one), behind it.
QString focusFault(const QWidget *focused, const QWidget *front = nullptr);

// Takes the links the program hands the desktop, so none leaves the test for a browser, a mail program or a file
// manager.
class WalkLinkSink : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl &url) { opened.append(url); }
};

class WalkWindow
{
public:
    static inline const QString kUserID = QStringLiteral("walk-user");
    static inline const QString kEmail = QStringLiteral("ana@example.com");

    WalkWindow(WalkAccount account, const Look &look);
    ~WalkWindow();
    WalkWindow(const WalkWindow &) = delete;
    WalkWindow &operator=(const WalkWindow &) = delete;

    // The library the window will show (the account's, or the guest's), for a test to fill before start().
    LibraryStore &library();
    // Makes the application and opens its main window at the large size; `beforeWindow` runs on the made
    // application before its window opens (to fill its review store, say). Fails the test (QVERIFY) when the
    // window does not come up; check QTest::currentTestFailed() after.
    void start(const std::function<void(PelkoApp &)> &beforeWindow = {});
    // The same, the window left at the size and place it opened with on its screen.
    void startAsOpened(const std::function<void(PelkoApp &)> &beforeWindow = {});

    PelkoApp &app() const { return *m_app; }
    MainWindow *window() const;
    // The window's content now (it is built anew when the library or the language changes).
    RootView *root() const;
    FakeServer &server() const { return *m_server; }
    ManualClock &clock() const { return *m_clock; }
    WalkAccount account() const { return m_account; }
    const Look &look() const { return m_look; }
    WalkLinkSink &links() { return m_links; }
    // A text the walk writes that the library does not hold (an event's title, a question typed to the chat): a
    // control named by it is named in the user's words, in any interface language.
    void addOwnText(const QString &text) { m_ownTexts.append(text); }

    void resize(Size size);
    Size size() const { return m_size; }
    static QString sizeName(Size size);

    // Turns of the event loop with the manual clock and the running animations moved on by `seconds` in small
    // steps; what was left for deletion goes.
    void settle(double seconds = 0.3);
    // A settle, then on until no animation that ends by itself runs (each given kRestSteps tenths of a second from
    // when it was first seen running).
    void settleAtRest();
    // Steps until the program's own start-up work on the library has ended (start() does it).
    void settleStartUpWork();
    // On from here, without the clock, until no animation that ends by itself runs (the second half of
    // settleAtRest()). A motion that has run for kRestSteps is a finding under the trail last visited or
    // clicked: a spring that never comes to rest keeps the screen moving and its widget drawn between two places.
    void untilRest();
    // Longer than any spring of the program lasts.
    static constexpr int kRestSteps = 30;

    // The screen as `trail` (the clicks that led there, "settings > Account") reached it, settled: the screen check
    // and the warnings printed since the last visit, each recorded as a finding under the look, the size and the
    // trail. The trail joins the reach. Returns whether the screen passed.
    bool visit(const QString &trail);

    // A real press and release in the middle of `button` (scrolled into sight first, as a user scrolls to it), or
    // `action` triggered as its menu entry or shortcut would; the screen's fingerprint before and after, once the
    // motions the click started have come to rest (a press's bounce is no change): an enabled control whose click
    // changed nothing visible, opened no window, dialog or link, records a "click did nothing" finding with a
    // picture of the screen it left. Returns whether the click changed something.
    bool click(QAbstractButton *button, const QString &label);
    bool click(QAction *action, const QString &label);
    // The same for a widget that takes clicks without being a button (a row, a card).
    bool clickWidget(QWidget *widget, const QString &label);
    // A left click at `at` in `widget` (an entry of an open menu, where it is drawn), with the same check.
    bool clickAt(QWidget *widget, const QPoint &at, const QString &label);
    // A right-click at `at` in `widget` (scrolled into sight first) as the window system delivers it to what lies
    // under the pointer there: the press, the context menu event, then the release; with the same check (a
    // right-click that opens no menu and changes nothing is a finding).
    bool contextClick(QWidget *widget, const QPoint &at, const QString &label);
    // A key pressed on what has the focus (the window when nothing has), as the window system delivers it, with the
    // same check: Return on an enabled button that changed nothing and opened nothing is a finding.
    bool press(Qt::Key key, const QString &label, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Makes `window` the active one, as the window system does for a window that opens or that a user works in.
    void activate(QWidget *window);
    // The dialog card the main window shows now, or none.
    QWidget *dialogCard() const;

    // How a dialog, menu or file dialog that a click runs in a nested event loop is answered: `answer` sees the
    // modal or popup widget in front and returns true when it answered it (accepted, picked, closed); otherwise
    // it is closed. Cleared by answerWith({}).
    using Answer = std::function<bool(QWidget *modal)>;
    void answerWith(Answer answer) { m_answer = std::move(answer); }

    // Closes every popup, modal dialog and window other than the main window, and the dialog card and toast.
    void closeWindows();

    // A finding the walk itself made (a control that is not there, a page that did not open), under the trail.
    void note(const QString &trail, const QString &what);

    QStringList findings() const { return m_findings; }
    // Every trail visited, in order, once each.
    QStringList reach() const { return m_reach; }
    // QVERIFY2 on the findings, naming all of them, the warnings printed since the last visit among them; then the
    // reach is printed.
    void verifyClean();
    // The reach printed with qInfo, one trail a line (also done once by the destructor when not done).
    void printReach();

    // Settles the window (settle(0.1) at a time) until `done` says yes; false when it has not after kHangLimit.
    bool settleUntil(const std::function<bool()> &done);
    // For start(): the application records from a fake microphone (silent until fed) through scripted live engines.
    static void giveFakeRecorder(PelkoApp &app);
    // The button of the default action of the dialog `card` shows (the first that is not a cancel one), or none.
    static QAbstractButton *defaultButton(QWidget *card);

private:
    QString prefix(const QString &trail) const;
    // The warnings printed since the last take, as findings under `trail`; whether there were none.
    bool takeWarnings(const QString &trail);
    bool clicked(QObject *control, bool enabled, const QString &label, const std::function<void()> &press);
    // A tenth of a second of the animations, and of the manual clock when `clock`.
    void step(bool clock);
    // The fake server's replies and the deletions left for later.
    void letIn();
    void answerNested();

    WalkAccount m_account;
    Look m_look;
    Size m_size = Size::large;
    std::shared_ptr<ManualClock> m_clock;
    std::unique_ptr<FakeServer> m_server;
    std::unique_ptr<PelkoApp> m_app;
    std::unique_ptr<WarningWatch> m_warnings;
    WalkLinkSink m_links;
    QStringList m_ownTexts;
    // The texts of the library's recordings, folders and review sets, read again after the library changed.
    QStringList libraryTexts();
    QStringList m_libraryTexts;
    bool m_libraryTextsRead = false;
    QObject m_libraryWatch;
    QTimer m_closer;
    int m_outerLoop = 0;
    int m_nestedAnswered = 0;
    QString m_clickTrail;
    // The trail visited or clicked last, for a finding of untilRest().
    QString m_lastTrail;
    Answer m_answer;
    QStringList m_findings;
    QStringList m_reach;
    bool m_reachPrinted = false;
};

} // namespace pelko::test
