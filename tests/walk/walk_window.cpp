#include "walk/walk_window.h"
#include "walk/open_faults.h"
#include "walk/walk_accessibility.h"

#include "app/main_window.h"
#include "app/pelko_app.h"
#include "app/root_view.h"
#include "core/app_language.h"
#include "core/app_paths.h"
#include "core/clock.h"
#include "core/dialog_center.h"
#include "core/settings.h"
#include "core/snackbar_center.h"
#include "events/google_calendar_store.h"
#include "export/library/data_export_center.h"
#include "library/library_container.h"
#include "library/library_store.h"
#include "library/search_text_backfill.h"
#include "model/course_category.h"
#include "model/meeting_project.h"
#include "review/review_set.h"
#include "review/review_store.h"
#include "timetable/timetable_store.h"
#include "events/event_records.h"
#include "events/events_state.h"
#include "model/app_icon_choice.h"
#include "model/appearance_mode.h"
#include "notices/whats_new_state.h"
#include "onboarding/first_visit_tips.h"
#include "onboarding/onboarding_state.h"
#include "platform/api_base_url.h"
#include "platform/keychain_store.h"
#include "support/accessibility_probe.h"
#include "support/animation_stepper.h"
#include "support/desktop_links.h"
#include "support/fake_audio_input.h"
#include "support/gateway_replies.h"
#include "support/hang_limit.h"
#include "support/scripted_engine.h"
#include "support/test_environment.h"
#include "ui/account/code_send_register.h"
#include "ui/chat/chat_panel_state.h"
#include "ui/events/google_calendar_column.h"
#include "ui/kit/app_style.h"
#include "ui/kit/dialog_host.h"
#include "ui/kit/elastic_switch.h"

#include <QAbstractAnimation>
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QSet>
#include <QTextEdit>
#include <QTest>
#include <QThread>

using namespace Qt::StringLiterals;

namespace pelko::test {

namespace walk_window_detail {

const QStringList &linkSchemes()
{
    static const QStringList schemes{u"http"_s, u"https"_s, u"file"_s, u"mailto"_s};
    return schemes;
}

QJsonObject user()
{
    return QJsonObject{{u"id"_s, WalkWindow::kUserID},
                       {u"email"_s, WalkWindow::kEmail},
                       {u"name"_s, u"Ana"_s},
                       {u"providers"_s, QJsonArray{u"email"_s}}};
}

// Texts a control's name carries whatever the interface language: the account's (its address, its name) and the
// names of products, which are not translated (what the walks write into the library is read from it). The Chinese
// interface keeps a few of its terms in English ("Events", "AI Chat"), and a language is named in its own words in
// every interface.
const QStringList &ownTexts()
{
    static const QStringList texts = [] {
        QStringList own{WalkWindow::kEmail, u"Ana"_s,    u"Pelko"_s, u"Apple"_s,
                        u"Google"_s,        u"AI Chat"_s, u"Events"_s};
        for (const AppLanguage language : AppLanguage::allCases())
            own.append(language.nativeName());
        // The colour themes go by their own names ("Pelko Blue", "Sage") in every language.
        for (const AppIconChoice &theme : AppIconChoice::all())
            own.append(theme.name);
        return own;
    }();
    return texts;
}

// The windows shown now, to tell a window a click opened (a mock control the tutorial's stage makes is none).
QSet<QWidget *> visibleTopLevels()
{
    QSet<QWidget *> shown;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (isShownWindow(widget))
            shown.insert(widget);
    }
    return shown;
}

// Every top-level widget now, guarded: moving one window's animations on may delete another.
QList<QPointer<QWidget>> topLevels()
{
    QList<QPointer<QWidget>> tops;
    for (QWidget *top : QApplication::topLevelWidgets())
        tops.append(top);
    return tops;
}

// A name for the modal or popup widget a click brought up: its title, else its class and object name.
QString describe(const QWidget *widget)
{
    const QString title = widget->windowTitle();
    return title.isEmpty() ? u"%1 %2"_s.arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName())
                           : title;
}

// Scrolls every scroll area holding `widget` until the widget lies inside it, as a user scrolls to a control
// before clicking it: a click on one scrolled out of sight would change nothing the screen shows.
void scrollIntoView(QWidget *widget)
{
    if (!widget)
        return;
    for (QWidget *parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
        auto *area = qobject_cast<QScrollArea *>(parent);
        if (!area || !area->widget() || !area->widget()->isAncestorOf(widget))
            continue;
        const QRect place(widget->mapTo(area->viewport(), QPoint(0, 0)), widget->size());
        if (!area->viewport()->rect().contains(place))
            area->ensureWidgetVisible(widget);
    }
    QCoreApplication::processEvents();
}

// Controls whose click asks the maker's server for something and may then read as before. The account sheet's sync
// line asks for a sync at once; it shows the run while it goes and then how it ended in the sync engine's own words,
// with no other sign, so a run that ends as the one before (the same error, or "Synced" in the same minute) leaves
// the line as it was. Its click did something when a request reached the server.
//
// The Google calendar's switch asks the server to connect the account; when it refuses as it did before, the switch
// goes back off and the column shows the same error.
bool asksTheServer(const QObject *control)
{
    return control->objectName() == u"SyncStatusPill"_s
           || (qobject_cast<const ElasticSwitch *>(control) && qobject_cast<const GoogleCalendarColumn *>(control->parent()));
}

// A picture of the screen as it is now, for a finding the screen check did not make (its own findings carry
// theirs), written beside the check's pictures under a name made from the trail; returns its path.
QString savePicture(const QString &trail)
{
    const QString folder = artifactsFolder() + u"/walk"_s;
    QDir().mkpath(folder);
    QString name;
    for (const QChar c : trail.left(100))
        name += (c.isLetterOrNumber() && c.unicode() < 0x80) || c == u'-' || c == u'.' ? c : u'_';
    const QString path = folder + u'/' + name + u'-' + QString::number(qHash(trail), 16) + u"-still.png"_s;
    screenPicture().save(path, "PNG");
    return path;
}

// What an object is to a reader of a finding: its class and object name.
QString nameOf(const QObject *object)
{
    if (!object)
        return u"nothing"_s;
    const QString name = object->objectName();
    return QString::fromLatin1(object->metaObject()->className()) + (name.isEmpty() ? QString() : u'#' + name);
}

// A running animation named by what it moves (the target and property of a property animation) or else by the
// widget it belongs to.
QString animationName(const QAbstractAnimation *animation)
{
    QString what = nameOf(animation);
    if (const auto *property = qobject_cast<const QPropertyAnimation *>(animation))
        what += u" of "_s + nameOf(property->targetObject()) + u'.' + QString::fromLatin1(property->propertyName());
    else
        what += u" in "_s + nameOf(animation->parent());
    return what;
}

} // namespace walk_window_detail

void dismissWindow(QWidget *widget)
{
    if (auto *dialog = qobject_cast<QDialog *>(widget))
        dialog->reject();
    else
        widget->close();
    if (widget->isVisible())
        widget->hide();
}

QString describeWidget(const QWidget *widget)
{
    if (!widget)
        return u"nothing"_s;
    QString name = widget->accessibleName();
    if (name.isEmpty()) {
        if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
            name = button->text();
    }
    if (name.isEmpty())
        name = widget->objectName();
    return u"%1 \"%2\""_s.arg(QString::fromLatin1(widget->metaObject()->className()), name.simplified());
}

QString focusFault(const QWidget *focused, const QWidget *front)
{
    if (!focused)
        return u"nothing has the focus"_s;
    if (!focused->isVisible())
        return u"the focus is on %1, out of sight"_s.arg(describeWidget(focused));
    if (front && front != focused && !front->isAncestorOf(focused))
        return u"the focus is on %1, behind %2"_s.arg(describeWidget(focused), describeWidget(front));
    // A control a user acts on, or a field; anything else must at least say what it is.
    const bool control = qobject_cast<const QAbstractButton *>(focused) || qobject_cast<const QLineEdit *>(focused)
                         || qobject_cast<const QTextEdit *>(focused) || qobject_cast<const QPlainTextEdit *>(focused)
                         || qobject_cast<const QAbstractSpinBox *>(focused)
                         || qobject_cast<const QMenu *>(focused);
    if (control)
        return {};
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(const_cast<QWidget *>(focused));
    const QString name = accessible ? accessible->text(QAccessible::Name) : focused->accessibleName();
    if (name.trimmed().isEmpty() && !qobject_cast<const QAbstractItemView *>(focused))
        return u"the focus is on %1, a container with no name"_s.arg(describeWidget(focused));
    return {};
}

QString Look::name() const
{
    return (dark ? u"dark, "_s : u"light, "_s) + language;
}

QList<Look> Look::all()
{
    return {Look{false, u"en"_s}, Look{true, u"en"_s}, Look{false, u"zh-Hans"_s}, Look{true, u"zh-Hans"_s}};
}

WalkWindow::WalkWindow(WalkAccount account, const Look &look) : m_account(account), m_look(look)
{
    TestEnvironment::instance().freshFolders(u"walk"_s);
    // The library and the stores live under the application's folder, which is looked up once and kept: without
    // this, every walk of a run would find the recordings, courses and sets of the walks before it.
    resetAppSupportFolderForTesting();
    Settings::setStandard(std::make_shared<Settings>());
    LibraryContainer::resetForTesting();
    m_clock = std::make_shared<ManualClock>();
    Clock::setShared(m_clock);
    AppStyle::install();

    Settings &settings = Settings::standard();
    settings.setString(QString(AppearanceMode::kDefaultsKey), m_look.dark ? u"dark"_s : u"light"_s);
    settings.setBool(u"ui.lightDefaultApplied"_s, true);
    settings.setString(u"app.language"_s, m_look.language);
    settings.setBool(u"ui.languageChosen"_s, true);
    settings.setBool(QString::fromLatin1(kOnboardingDoneKey), true);
    // The coach marks come and go on the wall clock; a walk starts with every tip seen, as a user past the first
    // days sees the window (the tips are walked where they are asked for).
    FirstVisitTips::shared().resetForTesting();
    // The codes an earlier walk asked for are held for a minute of that walk's clock: a fresh start has asked for
    // none, so its Send Code is not waiting out another window's countdown.
    CodeSendRegister::shared().resetForTesting();
    for (int id = 0; id <= int(FirstVisitTipID::appearance); ++id)
        settings.setBool(FirstVisitTips::seenKey(FirstVisitTipID(id)), true);

    m_server = std::make_unique<FakeServer>();
    m_server->start();
    // The program asks the gateway on its own while a walk looks on: the home page's reminder line once an event is
    // due, the events page's scan of older recordings for dates.
    routeUnpromptedGatewayReplies(*m_server);
    qputenv(kAPIBaseURLVariable, m_server->baseUrl().toString().toUtf8());
    // The Google calendar's store lives as long as the process: it asks this walk's server, as it has asked nothing.
    GoogleCalendarStore::shared().resetForTesting();
    KeychainStore::clearCacheForTesting();
    if (m_account == WalkAccount::signedIn) {
        const QJsonObject session{{u"session_token"_s, u"tok-walk"_s}, {u"user"_s, walk_window_detail::user()}};
        KeychainStore::save(QString::fromUtf8(QJsonDocument(session).toJson(QJsonDocument::Compact)),
                            KeychainStore::Key::accountSession);
        // The account's refreshes find it as it is, so it stays signed in whatever the walk's clock does.
        m_server->route("GET", u"/v1/me"_s, FakeResponse::json(200, walk_window_detail::user()));
        m_server->route("GET", u"/v1/me/profile-review"_s, FakeResponse::json(200, QJsonObject{{u"status"_s, u"none"_s}}));
    } else {
        KeychainStore::remove(KeychainStore::Key::accountSession);
    }
    for (const QString &scheme : walk_window_detail::linkSchemes())
        pelko::test::DesktopLinks::setHandler(scheme, &m_links, "open");

    m_closer.setInterval(20);
    QObject::connect(&m_closer, &QTimer::timeout, &m_closer, [this] { answerNested(); });
}

WalkWindow::~WalkWindow()
{
    printReach();
    m_closer.stop();
    if (m_app) {
        if (DataExportCenter::shared().phase().kind != DataExportCenter::Phase::Kind::idle)
            DataExportCenter::shared().cancel();
        closeWindows();
        if (MainWindow *main = window())
            main->close();
        ChatPanelState::shared().setOpen(false);
        ChatPanelState::shared().switchMode(ChatPanelState::Mode::chat);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    m_warnings.reset();
    LibraryContainer::resetForTesting();
    for (const QString &scheme : walk_window_detail::linkSchemes())
        pelko::test::DesktopLinks::unsetHandler(scheme);
    KeychainStore::remove(KeychainStore::Key::accountSession);
    KeychainStore::clearCacheForTesting();
    qunsetenv(kAPIBaseURLVariable);
    m_server.reset();
    AppLanguage::resetForTesting();
    FirstVisitTips::shared().resetForTesting();
    Clock::setShared(nullptr);
}

QStringList WalkWindow::libraryTexts()
{
    if (!m_app)
        return {};
    // The timetable and the events are read again each time: they change without the library.
    QStringList classes;
    for (const ManualEvent &event : EventsState::shared().manual())
        classes << event.title;
    if (const std::optional<Timetable> &timetable = TimetableStore::shared().timetable()) {
        for (const TimetableCourse &course : timetable->courses)
            classes << course.title;
    }
    if (m_libraryTextsRead)
        return m_libraryTexts + classes;
    m_libraryTextsRead = true;
    m_libraryTexts.clear();
    LibraryStore &store = library();
    QObject::disconnect(&store, nullptr, &m_libraryWatch, nullptr);
    QObject::connect(&store, &LibraryStore::contentsChanged, &m_libraryWatch, [this] { m_libraryTextsRead = false; });
    QObject::connect(&store, &LibraryStore::recordEdited, &m_libraryWatch, [this] { m_libraryTextsRead = false; });
    if (const auto projects = store.fetchProjects()) {
        for (const MeetingProject *project : *projects)
            m_libraryTexts << project->title() << project->displayTitle();
    }
    if (const auto categories = store.fetchCategories()) {
        for (const CourseCategory *category : *categories)
            m_libraryTexts << category->name();
    }
    for (const ReviewSet &set : m_app->review().sets()) {
        m_libraryTexts << set.title;
        for (const ReviewCard &card : set.cards)
            m_libraryTexts << card.front << card.back;
        for (const ReviewQuestion &question : set.questions)
            m_libraryTexts << question.question << question.choices;
    }

    m_libraryTexts.removeAll(QString());
    return m_libraryTexts + classes;
}

LibraryStore &WalkWindow::library()
{
    if (m_account == WalkAccount::signedIn)
        return LibraryContainer::shared().container(kUserID);
    return LibraryContainer::shared().guest();
}

void WalkWindow::start(const std::function<void(PelkoApp &)> &beforeWindow)
{
    startAsOpened(beforeWindow);
    if (QTest::currentTestFailed())
        return;
    resize(Size::large);
}

void WalkWindow::startAsOpened(const std::function<void(PelkoApp &)> &beforeWindow)
{
    QVERIFY(m_server->port() != 0);
    PelkoApp::runStartUpSteps();
    OnboardingState::shared().setShowing(false);
    WhatsNewState::shared().isShowing.set(false);
    m_warnings = std::make_unique<WarningWatch>();
    m_app = std::make_unique<PelkoApp>();
    if (beforeWindow)
        beforeWindow(*m_app);
    MainWindow *main = m_app->openMainWindow();
    QVERIFY(main);
    QVERIFY(QTest::qWaitForWindowExposed(main));
    m_outerLoop = QThread::currentThread()->loopLevel();
    QVERIFY(root());
    settleStartUpWork();
}

void WalkWindow::settleStartUpWork()
{
    // The walk begins where the program's start-up work has ended: what waits for the library's read ahead runs a
    // piece a turn, and the search texts the start-up sweep found missing are written a while after the first frame
    // on the program's clock. A save of theirs in the middle of a press would be taken for the press's own change.
    LibraryStore &store = library();
    const auto working = [&store] {
        return store.isReadingAhead() || store.hasWorkAfterReadAhead() || SearchTextBackfill::isPending(store);
    };
    settle();
    QElapsedTimer waited;
    waited.start();
    while (working() && waited.elapsed() < kHangLimitMs) {
        step(true);
        letIn();
    }
    QVERIFY2(!working(), "the program's start-up work did not end");
    settle();
}

MainWindow *WalkWindow::window() const
{
    return m_app ? m_app->mainWindow() : nullptr;
}

RootView *WalkWindow::root() const
{
    MainWindow *main = window();
    return main ? qobject_cast<RootView *>(main->centralWidget()) : nullptr;
}

QString WalkWindow::sizeName(Size size)
{
    switch (size) {
    case Size::smallest: return u"smallest"_s;
    case Size::compact: return u"1024×700"_s;
    case Size::large: return u"1600×1000"_s;
    }
    return {};
}

void WalkWindow::resize(Size size)
{
    m_size = size;
    MainWindow *main = window();
    if (!main)
        return;
    if (size == Size::smallest) {
        const QSize least = main->minimumSize().isEmpty() ? main->minimumSizeHint() : main->minimumSize();
        main->resize(least);
    } else if (size == Size::compact) {
        main->resize(1024, 700);
    } else {
        main->resize(1600, 1000);
    }
    // The layouts follow at once; the next visit settles the rest.
    QCoreApplication::processEvents();
}

void WalkWindow::step(bool clock)
{
    if (clock)
        m_clock->advance(std::chrono::milliseconds(100));
    QCoreApplication::processEvents();
    stepAnimations(qApp, 100);
    // Stepping one window's animations may end another window (a menu that closes, a transition's layer).
    for (const QPointer<QWidget> &top : walk_window_detail::topLevels()) {
        if (top)
            stepAnimations(top, 100);
    }
    QCoreApplication::processEvents();
}

void WalkWindow::letIn()
{
    // The fake server answers over a socket: one short real wait lets its replies in.
    QTest::qWait(2);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void WalkWindow::settle(double seconds)
{
    for (double passed = 0; passed < seconds; passed += 0.1)
        step(true);
    letIn();
}

void WalkWindow::settleAtRest()
{
    settle();
    untilRest();
}

void WalkWindow::untilRest()
{
    // A spring may outlast a settle (the slide between study modes, a button's bounce after its release), and a
    // screen looked at in motion shows what no user sees at rest: a picture of a view standing in for the view, a
    // symbol blurred by its scale. A motion that has run for the limit counts as one that never ends. Each motion
    // is timed from when it was first seen running: one that work ending in real time starts late (an export that
    // finishes on its thread and fades its result in) gets its own full limit. The manual clock stands still
    // meanwhile, so what waits on it (a control that hides after a pause) comes no nearer.
    const auto running = [] {
        QList<QAbstractAnimation *> found;
        const auto add = [&found](const QObject *root) {
            for (QAbstractAnimation *animation : root->findChildren<QAbstractAnimation *>()) {
                if (animation->state() == QAbstractAnimation::Running && animation->totalDuration() >= 0
                    && !found.contains(animation))
                    found.append(animation);
            }
        };
        add(qApp);
        for (const QPointer<QWidget> &top : walk_window_detail::topLevels()) {
            if (top)
                add(top);
        }
        return found;
    };
    // Work on a thread of its own runs on the real clock, and what shows its progress moves until it ends (the
    // export's bar follows each step it takes): a user sees it move as long, so the rest begins once it has ended.
    const auto exporting = [] {
        const DataExportCenter::Phase::Kind kind = DataExportCenter::shared().phase().kind;
        return kind == DataExportCenter::Phase::Kind::working || kind == DataExportCenter::Phase::Kind::packing;
    };
    QElapsedTimer waited;
    waited.start();
    while (exporting() && waited.elapsed() < kHangLimitMs) {
        step(false);
        letIn();
    }
    // Steps each running motion has been seen running for, without a stop between.
    QHash<const QAbstractAnimation *, int> age;
    const auto look = [&] {
        const QList<QAbstractAnimation *> now = running();
        QHash<const QAbstractAnimation *, int> next;
        for (const QAbstractAnimation *animation : now)
            next.insert(animation, age.value(animation, 0));
        age = next;
        return now;
    };
    const auto old = [&] {
        QList<const QAbstractAnimation *> found;
        for (auto it = age.cbegin(); it != age.cend(); ++it) {
            if (it.value() >= kRestSteps)
                found.append(it.key());
        }
        return found;
    };
    // Motions that keep starting anew are not waited out for ever either; one first seen late (a dialog that a reply
    // from the fake server brings in while the screen rests) still gets its own full limit, within ten limits in all.
    // Nothing moving is rest only once what lands in real time has been let in: a reply, or a process the program
    // started that has ended, may start a motion in that very moment, and it gets its own limit as any other.
    QList<QAbstractAnimation *> still;
    bool ended = false;
    for (int extra = 0; extra < 10 * kRestSteps; ++extra) {
        still = look();
        if (still.isEmpty()) {
            letIn();
            still = look();
        }
        if (still.isEmpty() || old().size() == still.size()) {
            ended = true;
            break;
        }
        step(false);
        for (auto it = age.begin(); it != age.end(); ++it)
            ++it.value();
    }
    if (!ended)
        still = look();
    if (still.isEmpty())
        return;
    QList<const QAbstractAnimation *> reported = old();
    if (reported.isEmpty()) {
        for (const QAbstractAnimation *animation : still)
            reported.append(animation);
    }
    QStringList names;
    for (const QAbstractAnimation *animation : reported)
        names.append(walk_window_detail::animationName(animation));
    names.removeDuplicates();
    const QString trail = m_lastTrail.isEmpty() ? u"start"_s : m_lastTrail;
    note(trail, u"still moving %1 s after the screen was left at rest: %2 (picture: %3)"_s
                    .arg(kRestSteps / 10)
                    .arg(names.join(u", "_s), walk_window_detail::savePicture(prefix(trail))));
}

QString WalkWindow::prefix(const QString &trail) const
{
    return u"[%1, %2, %3] %4"_s.arg(m_account == WalkAccount::signedIn ? u"signed in"_s : u"guest"_s, m_look.name(),
                                    sizeName(m_size), trail);
}

void WalkWindow::note(const QString &trail, const QString &what)
{
    m_findings.append(prefix(trail) + u": "_s + what);
}

bool WalkWindow::takeWarnings(const QString &trail)
{
    if (!m_warnings)
        return true;
    bool none = true;
    for (const QString &warning : m_warnings->take()) {
        // The offscreen platform the tests run on notes what it lacks whenever a menu or popup opens (no keyboard
        // grab, no raise): the test platform's, not the program's.
        if (warning.contains(u"This plugin does not support"_s))
            continue;
        m_findings.append(prefix(trail) + u": warning: "_s + warning);
        none = false;
    }
    return none;
}

bool WalkWindow::visit(const QString &trail)
{
    m_lastTrail = trail;
    settleAtRest();
    const QStringList found = checkScreenAt(prefix(trail));
    m_findings.append(found);
    // A screen reader asks every element, the cells of lists and tables too; a warning Qt prints then is a finding.
    askShownWindowsAsAssistiveTechnology();
    // What a screen reader meets among the objects that take the focus, and the focus itself.
    const QStringList unnamed = accessibleControlFaults(
        AccessibleLanguage{m_look.language, walk_window_detail::ownTexts() + m_ownTexts + libraryTexts()});
    bool readable = true;
    for (const QString &fault : unnamed) {
        note(trail, fault);
        // A test that checks visit() alone still says what failed; a fault listed as open fails no visit.
        if (openFaultOf(m_findings.constLast()) < 0) {
            readable = false;
            qInfo().noquote() << u"accessibility: "_s + m_findings.constLast();
        }
    }
    const bool quiet = takeWarnings(trail);
    if (!m_reach.contains(trail))
        m_reach.append(trail);
    return found.isEmpty() && readable && quiet;
}

bool WalkWindow::clicked(QObject *control, bool enabled, const QString &label, const std::function<void()> &press)
{
    if (!control) {
        note(m_clickTrail.isEmpty() ? label : m_clickTrail, u"no control \"%1\" to click"_s.arg(label));
        return false;
    }
    const QByteArray before = screenFingerprint();
    const QSet<QWidget *> windowsBefore = walk_window_detail::visibleTopLevels();
    const qsizetype linksBefore = m_links.opened.size();
    const int nestedBefore = m_nestedAnswered;
    const qsizetype requestsBefore = m_server->requests().size();
    // Asked before the press: the click may delete the control (a sheet's button that closes it).
    const bool asks = walk_window_detail::asksTheServer(control);
    const QString outerTrail = m_clickTrail;
    m_clickTrail = label;
    m_lastTrail = label;
    m_closer.start();
    press();
    settle();
    bool opened = m_links.opened.size() > linksBefore || m_nestedAnswered > nestedBefore;
    for (QWidget *shown : walk_window_detail::visibleTopLevels())
        opened = opened || !windowsBefore.contains(shown);
    // The pixels are compared only when nothing opened (a grab of every window costs), and only once the motions
    // the click started have ended: a press's bounce or a fade still under way differs from the screen before it
    // while the screen it comes to rest on may not. An empty fingerprint tells nothing.
    if (!opened)
        untilRest();
    m_closer.stop();
    m_clickTrail = outerTrail;
    bool changed = opened || before.isEmpty() || before != screenFingerprint();
    // The request goes out from the network's own thread: on a busy machine it reaches the server a moment later.
    if (!changed && asks)
        changed = QTest::qWaitFor([&] { return m_server->requests().size() > requestsBefore; }, 2000);
    if (enabled && !changed)
        note(label, u"click did nothing: an enabled control whose click changed nothing visible and opened nothing"
                    u" (picture: %1)"_s.arg(walk_window_detail::savePicture(prefix(label))));
    return changed;
}

bool WalkWindow::click(QAbstractButton *button, const QString &label)
{
    walk_window_detail::scrollIntoView(button);
    return clicked(button, button && button->isEnabled(), label, [button] {
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    });
}

bool WalkWindow::click(QAction *action, const QString &label)
{
    return clicked(action, action && action->isEnabled(), label, [action] { action->trigger(); });
}

bool WalkWindow::clickWidget(QWidget *widget, const QString &label)
{
    walk_window_detail::scrollIntoView(widget);
    return clicked(widget, widget && widget->isEnabled(), label, [widget] {
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    });
}

bool WalkWindow::clickAt(QWidget *widget, const QPoint &at, const QString &label)
{
    return clicked(widget, widget && widget->isEnabled(), label,
                   [widget, at] { QTest::mouseClick(widget, Qt::LeftButton, {}, at); });
}

bool WalkWindow::contextClick(QWidget *widget, const QPoint &at, const QString &label)
{
    walk_window_detail::scrollIntoView(widget);
    return clicked(widget, widget && widget->isEnabled(), label, [widget, at] {
        // As the window system delivers a right-click: to the widget under the pointer (a text view's viewport, a
        // title's label, or whatever lies over the widget there), from which an unhandled event goes up to its
        // parents; the context menu event follows the press, and the release goes to a menu the press opened.
        QWidget *top = widget->window();
        const QPoint inTop = widget->mapTo(top, at);
        QWidget *target = top->childAt(inTop);
        if (!target)
            target = top;
        const QPoint point = target->mapFrom(top, inTop);
        const QPoint global = target->mapToGlobal(point);
        QTest::mousePress(target, Qt::RightButton, {}, point);
        QContextMenuEvent event(QContextMenuEvent::Mouse, point, global);
        QApplication::sendEvent(target, &event);
        QWidget *release = QApplication::activePopupWidget();
        if (!release)
            release = target;
        QTest::mouseRelease(release, Qt::RightButton, {}, release->mapFromGlobal(global));
    });
}

bool WalkWindow::press(Qt::Key key, const QString &label, Qt::KeyboardModifiers modifiers)
{
    // The window system hands keys to an open popup (a menu, a popover) before the window's focused widget: to the
    // control that has the focus inside it, else to the popup itself.
    QWidget *popup = QApplication::activePopupWidget();
    QWidget *focused = popup ? (popup->focusWidget() ? popup->focusWidget() : popup) : QApplication::focusWidget();
    const QPointer<QWidget> target = focused ? focused : static_cast<QWidget *>(window());
    return clicked(target, target && target->isEnabled(), label, [target, key, modifiers] {
        if (target)
            QTest::keyClick(target, key, modifiers);
    });
}

void WalkWindow::activate(QWidget *window)
{
    if (!window)
        return;
    window->activateWindow();
    QApplication::setActiveWindow(window);
    settle(0.1);
}

QWidget *WalkWindow::dialogCard() const
{
    // The main window's host, or that of a sheet a dialog came up on.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!isShownWindow(top))
            continue;
        for (DialogHost *host : top->findChildren<DialogHost *>()) {
            if (host->isVisible() && host->card() && host->card()->isVisible())
                return host->card();
        }
    }
    return nullptr;
}

void WalkWindow::answerNested()
{
    // Only a dialog or menu that runs an event loop of its own is answered here; a sheet that merely opens stays
    // for the walk's next step.
    if (QThread::currentThread()->loopLevel() <= m_outerLoop)
        return;
    QWidget *front = QApplication::activePopupWidget();
    if (!front)
        front = QApplication::activeModalWidget();
    if (!front || !front->isVisible())
        return;
    m_closer.stop();
    const QString trail = (m_clickTrail.isEmpty() ? QString() : m_clickTrail + u" > "_s) + walk_window_detail::describe(front);
    // Visiting spins the event loop; the timer stays off meanwhile so the same dialog is not met twice.
    visit(trail);
    ++m_nestedAnswered;
    if (!(m_answer && m_answer(front)) && front->isVisible())
        dismissWindow(front);
    m_closer.start();
}

void WalkWindow::closeWindows()
{
    const auto closeAll = [](QWidget *(*active)()) {
        while (QWidget *widget = active()) {
            dismissWindow(widget);
            if (active() == widget)
                break;
        }
    };
    closeAll(&QApplication::activePopupWidget);
    closeAll(&QApplication::activeModalWidget);
    MainWindow *main = window();
    for (QWidget *top : QApplication::topLevelWidgets()) {
        // A widget a graphics scene holds is part of the window that shows the scene, not a window to close.
        if (top != main && isShownWindow(top) && !qobject_cast<QMenu *>(top))
            top->close();
    }
    DialogCenter::shared().dismiss();
    if (const auto &toast = SnackbarCenter::shared().current())
        SnackbarCenter::shared().dismiss(toast->id);
    settle(0.2);
}

void WalkWindow::verifyClean()
{
    // What the last screens printed after their visit (a fade that ended, a page deleted on the way out) counts as
    // any other warning.
    takeWarnings((m_lastTrail.isEmpty() ? u"start"_s : m_lastTrail) + u" (after the last visit)"_s);
    printReach();
    // One line each: QtTest cuts a long failure message short.
    QStringList found;
    for (const QString &finding : std::as_const(m_findings)) {
        if (openFaultOf(finding) >= 0) {
            qInfo().noquote() << u"open fault: "_s + finding;
            continue;
        }
        qInfo().noquote() << u"finding: "_s + finding;
        found.append(finding);
    }
    QVERIFY2(found.isEmpty(), qPrintable(u"%1 findings (listed above), the first: %2"_s.arg(found.size())
                                             .arg(found.value(0))));
}

void WalkWindow::printReach()
{
    if (m_reachPrinted || m_reach.isEmpty())
        return;
    m_reachPrinted = true;
    qInfo().noquote() << u"The walk reached %1 screens (%2, %3):"_s.arg(m_reach.size())
                             .arg(m_account == WalkAccount::signedIn ? u"signed in"_s : u"guest"_s, m_look.name());
    for (const QString &trail : m_reach)
        qInfo().noquote() << u"  "_s + trail;
}

bool WalkWindow::settleUntil(const std::function<bool()> &done)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > kHangLimitMs)
            return false;
        settle(0.1);
    }
    return true;
}

void WalkWindow::giveFakeRecorder(PelkoApp &app)
{
    app.setRecorderPartsForTesting(
        {[] { return std::make_unique<FakeAudioInput>(); }, std::make_shared<ScriptedEngineFactory>()});
}

QAbstractButton *WalkWindow::defaultButton(QWidget *card)
{
    const std::optional<DialogModel> &model = DialogCenter::shared().current();
    if (!card || !model)
        return nullptr;
    const QList<DialogAction> ordered = DialogCenter::alertOrder(model->actions);
    return ordered.isEmpty() ? nullptr : card->findChild<QAbstractButton *>(ordered.first().id.toString());
}

} // namespace pelko::test
