// Typing a time, and a date, into every sheet of the main window that takes one: New Event and an event's Edit on
// the Events page, the review of a timetable read from a calendar file, Edit Timetable, and the review of exams
// read from a calendar file. The user clicks the hours or the minutes of a field with the mouse and types with the
// keyboard; the field shows what was typed, Up and Down still step it, and saving (the sheet's button, or Return,
// its default action) stores it in the event, the timetable or the exam's event. A value left half typed when the
// program quits over the sheet is not stored, and the sheet going does not fall over it.
#include "app/main_window.h"
#include "app/pelko_app.h"
#include "app/root_view.h"
#include "core/settings.h"
#include "core/snackbar_center.h"
#include "events/events_state.h"
#include "import/incoming_files.h"
#include "library/library_container.h"
#include "library/library_store.h"
#include "model/course_category.h"
#include "platform/api_base_url.h"
#include "platform/keychain_store.h"
#include "support/fake_server.h"
#include "support/hang_limit.h"
#include "support/test_registry.h"
#include "timetable/timetable_store.h"
#include "ui/events/events_view.h"
#include "ui/events/new_event_sheet.h"
#include "ui/kit/styled_button.h"
#include "ui/timetable/exam_review_sheet.h"
#include "ui/timetable/timetable_category_offer.h"
#include "ui/timetable/timetable_class_card.h"
#include "ui/timetable/timetable_editor_sheet.h"
#include "ui/timetable/timetable_import_presenter.h"
#include "ui/timetable/timetable_meeting_times.h"
#include "ui/timetable/timetable_upload_sheet.h"
#include "ui/timetable/upload_pickers.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QDateEdit>
#include <QEvent>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QObject>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QTimeZone>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko::tst_time_typing_in_window_detail {

enum class Place { newEvent, editEvent, timetableReview, editTimetable, examReview };
enum class Field { start, end, day };

// The day the classes and exams of the tests fall on: next week's Monday.
QDate nextMonday()
{
    const QDate today = QDate::currentDate();
    return today.addDays(8 - today.dayOfWeek());
}

// Physics from 8:00 to 11:40 on next Monday, as a calendar program exports it: weekly as a class, once as an exam.
QByteArray physicsCalendar(bool weekly)
{
    const QByteArray day = nextMonday().toString(u"yyyyMMdd"_s).toLatin1();
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nSUMMARY:Physics\r\nDTSTART:" + day + "T080000\r\nDTEND:"
           + day + "T114000\r\n" + (weekly ? "RRULE:FREQ=WEEKLY;COUNT=16\r\n" : "") + "END:VEVENT\r\nEND:VCALENDAR\r\n";
}

// Where the middle of the first character of `section` is drawn, in `edit`'s own coordinates.
QPoint sectionPoint(QDateTimeEdit *edit, QDateTimeEdit::Section section)
{
    auto *line = edit->findChild<QLineEdit *>();
    if (!line)
        return {};
    const QString text = line->text();
    qsizetype from = 0;
    qsizetype index = -1;
    for (int i = 0; i < edit->sectionCount() && index < 0; ++i) {
        const QString piece = edit->sectionText(edit->sectionAt(i));
        const qsizetype at = text.indexOf(piece, from);
        if (edit->sectionAt(i) == section)
            index = at;
        from = at + piece.size();
    }
    const int y = line->height() / 2;
    for (int x = 0; index >= 0 && x < line->width(); ++x) {
        if (line->cursorPositionAt(QPoint(x, y)) > index)
            return line->mapTo(edit, QPoint(x, y));
    }
    return {};
}

// A click of the left button where `section` of the field is drawn, on whatever widget is there. The offscreen
// platform has no window manager to bring the clicked window forward, so the click does that first. Returns what
// went wrong, or nothing when the field has the keyboard after the click.
QString clickSection(QDateTimeEdit *edit, QDateTimeEdit::Section section)
{
    const QPoint at = sectionPoint(edit, section);
    if (at.isNull())
        return u"the field does not show that part"_s;
    const auto windows = [] {
        QStringList shown;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->isVisible())
                shown << window->objectName();
        }
        return u"; the active window is %1 of %2"_s.arg(
            QApplication::activeWindow() ? QApplication::activeWindow()->objectName() : u"none"_s,
            shown.join(u", "_s));
    };
    if (QApplication::activeWindow() != edit->window()) {
        edit->window()->activateWindow();
        if (!QTest::qWaitFor([edit] { return QApplication::activeWindow() == edit->window(); }, test::kHangLimitMs))
            return u"the sheet does not come forward"_s + windows();
    }
    QWidget *under = edit->childAt(at);
    if (!under)
        under = edit;
    QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(edit, at));
    if (QApplication::focusWidget() != edit)
        return u"the click leaves the field without the keyboard"_s + windows();
    return {};
}

// What one place shows and stores.
struct Opened {
    QPointer<QDialog> sheet;
    QPointer<QDateTimeEdit> start;
    QPointer<QDateTimeEdit> end;
    QPointer<QDateTimeEdit> day;
    QPointer<QAbstractButton> save;
    // The start and end saved, and the day they fall on; nothing before anything was saved.
    std::function<std::optional<std::pair<QDateTime, QDateTime>>()> saved;
};

// The manual event named `title`, once it is stored.
std::optional<std::pair<QDateTime, QDateTime>> storedEvent(const QString &title)
{
    for (const ManualEvent &event : EventsState::shared().manual()) {
        if (event.title == title && event.hasTime && event.endDate)
            return std::pair{event.date.toDateTime().toLocalTime(), event.endDate->toDateTime().toLocalTime()};
    }
    return std::nullopt;
}

// The stored timetable's Physics, on its term's first day.
std::optional<std::pair<QDateTime, QDateTime>> storedClass()
{
    const std::optional<Timetable> &timetable = TimetableStore::shared().timetable();
    if (!timetable)
        return std::nullopt;
    for (const TimetableCourse &course : timetable->courses) {
        if (course.title == u"Physics"_s) {
            const QDate first = timetable->termStart.toDateTime().toLocalTime().date();
            return std::pair{QDateTime(first, QTime(0, 0).addSecs(int(course.start * 60))),
                             QDateTime(first, QTime(0, 0).addSecs(int(course.end * 60)))};
        }
    }
    return std::nullopt;
}

// The editor's Physics card, opened by a click on its row when it is closed.
TimetableClassCard *openPhysics(TimetableEditorSheet *editor)
{
    if (!QTest::qWaitFor([editor] { return !editor->listMoving(); }, test::kHangLimitMs))
        return nullptr;
    if (!editor->openCard()) {
        QWidget *row = editor->entries().value(0);
        if (!row)
            return nullptr;
        editor->scrollArea()->ensureWidgetVisible(row);
        QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    }
    if (!QTest::qWaitFor([editor] { return editor->openCard() && !editor->listMoving(); }, test::kHangLimitMs))
        return nullptr;
    return editor->openCard();
}

// Counts the times a window is raised.
class RaiseCounter : public QObject
{
public:
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ZOrderChange)
            ++count;
        return QObject::eventFilter(watched, event);
    }
};

class Window
{
public:
    Window()
    {
        m_window = m_app.openMainWindow();
        m_window->resize(1240, 800);
        m_window->installEventFilter(&m_raised);
    }
    ~Window() { m_window->close(); }

    bool show()
    {
        if (!QTest::qWaitForWindowExposed(m_window))
            return false;
        auto *root = qobject_cast<RootView *>(m_window->centralWidget());
        if (!root)
            return false;
        m_app.router().navigate(Route::events());
        return QTest::qWaitFor([&] { return root->page() && (m_view = root->page()->findChild<EventsView *>()); },
                               test::kHangLimitMs);
    }

    std::optional<Opened> open(Place place, const QTemporaryDir &folder)
    {
        switch (place) {
        case Place::newEvent:
            return openEventSheet(std::nullopt);
        case Place::editEvent: {
            ManualEvent event;
            event.id = QUuid::createUuid();
            event.title = u"Physics"_s;
            event.date = Date::fromDateTime(QDateTime(nextMonday(), QTime(9, 0)));
            event.endDate = Date::fromDateTime(QDateTime(nextMonday(), QTime(10, 0)));
            event.hasTime = true;
            EventsState::shared().addManualEvent(event);
            return openEventSheet(event.title);
        }
        case Place::timetableReview:
        case Place::examReview:
            return openImport(place == Place::timetableReview, folder);
        case Place::editTimetable:
            return openStoredTimetable();
        }
        return std::nullopt;
    }

private:
    // New Event from the page's menu, or a click on the card of the event named `title`.
    std::optional<Opened> openEventSheet(const std::optional<QString> &title)
    {
        if (title) {
            EventCard *card = nullptr;
            if (!QTest::qWaitFor(
                    [&] {
                        for (EventCard *shown : m_view->findChildren<EventCard *>())
                            card = shown->isVisible() && shown->taskLabel()->text() == *title ? shown : card;
                        return card != nullptr;
                    },
                    test::kHangLimitMs))
                return std::nullopt;
            m_view->scrollArea()->ensureWidgetVisible(card);
            QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() / 2, 8));
        } else {
            m_view->newEventMenu()->actions().first()->trigger();
        }
        NewEventSheet *sheet = nullptr;
        if (!QTest::qWaitFor([&] { return (sheet = m_view->openSheet()) && sheet->isVisible(); }, test::kHangLimitMs))
            return std::nullopt;
        const QString name = title.value_or(u"Lab report"_s);
        if (!title) {
            QTest::mouseClick(sheet->titleField()->viewport(), Qt::LeftButton);
            QTest::keyClicks(sheet->titleField(), name);
        }
        // The time row comes in along its reveal.
        if (!QTest::qWaitFor([sheet] { return sheet->startEdit()->isVisible() && sheet->startEdit()->height() > 10; },
                             test::kHangLimitMs))
            return std::nullopt;
        return Opened{sheet, sheet->startEdit(), sheet->endEdit(), sheet->dateEdit(), sheet->addButton(),
                      [name] { return storedEvent(name); }};
    }

    // The calendar file handed to the program: the upload sheet reads it, its review opens.
    std::optional<Opened> openImport(bool classes, const QTemporaryDir &folder)
    {
        const QString path = folder.filePath(classes ? u"term.ics"_s : u"exams.ics"_s);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return std::nullopt;
        file.write(physicsCalendar(classes));
        file.close();
        const std::optional<QUrl> copy = IncomingFiles::copyToIncoming(QUrl::fromLocalFile(path));
        if (!copy)
            return std::nullopt;
        const int raised = m_raised.count;
        IncomingFiles::shared().setCalendarFiles({*copy});
        QPointer<TimetableUploadSheet> upload;
        // A moment after the file is handed over the program brings its window forward, on a slow machine after
        // the sheets are already open: the user clicks into them once that is done.
        if (!QTest::qWaitFor(
                [&] {
                    return (upload = m_view->importPresenter()->uploadSheet()) && upload->isVisible()
                           && m_raised.count > raised;
                },
                test::kHangLimitMs))
            return std::nullopt;
        if (classes) {
            TimetableEditorSheet *editor = nullptr;
            if (!QTest::qWaitFor([&] { return (editor = upload->pickers().editor()) && editor->isVisible(); },
                                 test::kHangLimitMs))
                return std::nullopt;
            return editorPlace(editor);
        }
        ExamReviewSheet *review = nullptr;
        if (!QTest::qWaitFor([&] { return (review = upload->pickers().examReview()) && review->isVisible(); },
                             test::kHangLimitMs)
            || review->cards().size() != 1 || !review->cards()[0].start->isVisible())
            return std::nullopt;
        const ExamReviewSheet::Card &card = review->cards()[0];
        return Opened{review, card.start, card.end, card.day, review->addToEventsButton(),
                      [] { return storedEvent(u"Physics"_s); }};
    }

    // Edit Timetable from the page's menu, over the timetable stored.
    std::optional<Opened> openStoredTimetable()
    {
        Timetable timetable;
        timetable.id = QUuid::createUuid();
        timetable.termStart = Date::fromDateTime(QDateTime(nextMonday(), QTime(0, 0)));
        timetable.termEnd = Date::fromDateTime(QDateTime(nextMonday().addDays(110), QTime(0, 0)));
        TimetableCourse course;
        course.title = u"Physics"_s;
        course.weekday = 1;
        course.start = 480;
        course.end = 700;
        timetable.courses = {course};
        TimetableStore::shared().save(timetable);
        QAction *edit = nullptr;
        if (!QTest::qWaitFor(
                [&] {
                    // The menu offers it once the page has the timetable.
                    for (QAction *action : m_view->newEventMenu()->actions())
                        edit = action->text() == u"Edit Timetable"_s ? action : edit;
                    return edit != nullptr;
                },
                test::kHangLimitMs))
            return std::nullopt;
        edit->trigger();
        TimetableEditorSheet *editor = nullptr;
        if (!QTest::qWaitFor([&] { return (editor = m_view->importPresenter()->editor()) && editor->isVisible(); },
                             test::kHangLimitMs))
            return std::nullopt;
        return editorPlace(editor);
    }

    std::optional<Opened> editorPlace(TimetableEditorSheet *editor)
    {
        TimetableClassCard *card = openPhysics(editor);
        if (!card || card->meetingTimes()->rows().size() != 1)
            return std::nullopt;
        const TimetableMeetingTimes::Row &row = card->meetingTimes()->rows()[0];
        editor->scrollArea()->ensureWidgetVisible(row.widget);
        return Opened{editor, row.start, row.end, editor->firstDay(), editor->saveButton(), [] { return storedClass(); }};
    }

    RaiseCounter m_raised;
    PelkoApp m_app;
    MainWindow *m_window = nullptr;
    EventsView *m_view = nullptr;
};

} // namespace pelko::tst_time_typing_in_window_detail

class TimeTypingInWindowTest : public QObject
{
    Q_OBJECT
    using Place = pelko::tst_time_typing_in_window_detail::Place;
    using Field = pelko::tst_time_typing_in_window_detail::Field;
    using Section = QDateTimeEdit::Section;
    std::unique_ptr<pelko::test::FakeServer> m_server;
    QTemporaryDir m_folder;

private Q_SLOTS:
    void init()
    {
        using namespace pelko;
        Settings::setStandard(std::make_shared<Settings>(m_folder.filePath(u"settings.json"_s)));
        m_server = std::make_unique<test::FakeServer>();
        QVERIFY(m_server->start());
        qputenv(kAPIBaseURLVariable, m_server->baseUrl().toString().toUtf8());
        KeychainStore::remove(KeychainStore::Key::accountSession);
    }
    void cleanup()
    {
        using namespace pelko;
        // A saved timetable's course folders are offered a moment later: not in the next test's window.
        TimetableCategoryOffer::shared().withdraw();
        TimetableStore::shared().deleteTimetable();
        for (const ManualEvent &event : QList<ManualEvent>(EventsState::shared().manual()))
            EventsState::shared().removeManualEvent(event.id);
        LibraryStore &guest = LibraryContainer::shared().guest();
        for (CourseCategory *category : guest.fetchCategories().value_or(QList<CourseCategory *>()))
            guest.remove(category);
        IncomingFiles::shared().setCalendarFiles({});
        if (const auto &toast = SnackbarCenter::shared().current())
            SnackbarCenter::shared().dismiss(toast->id);
        qunsetenv(kAPIBaseURLVariable);
        m_server.reset();
    }

    void typedTime_data()
    {
        QTest::addColumn<Place>("place");
        QTest::addColumn<Field>("field");
        QTest::addColumn<Section>("clicked");
        QTest::addColumn<bool>("selectAll");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("pressReturn");
        QTest::addColumn<QTime>("start");
        QTest::addColumn<QTime>("end");
        const std::pair<Place, const char *> places[]{{Place::newEvent, "New Event"},
                                                      {Place::editEvent, "Edit Event"},
                                                      {Place::timetableReview, "timetable review"},
                                                      {Place::editTimetable, "Edit Timetable"},
                                                      {Place::examReview, "exam review"}};
        for (const auto &[place, name] : places) {
            // An event keeps its length when its start moves; a class or an exam keeps its end.
            const bool event = place == Place::newEvent || place == Place::editEvent;
            const QTime start = event ? QTime(9, 0) : QTime(8, 0);
            const QTime end = event ? QTime(10, 0) : QTime(11, 40);
            const auto row = [name](const char *what) -> QTestData & { return QTest::addRow("%s, %s", name, what); };
            row("30 on the start's minutes") << place << Field::start << Section::MinuteSection << false << u"30"_s
                                             << false << start.addSecs(30 * 60) << (event ? end.addSecs(30 * 60) : end);
            row("30 on the end's minutes") << place << Field::end << Section::MinuteSection << false << u"30"_s << false
                                           << start << QTime(end.hour(), 30);
            row("Ctrl+A, 1430 on the end") << place << Field::end << Section::HourSection << true << u"1430"_s << false
                                           << start << QTime(14, 30);
            row("1015 on the start's hours, Return")
                << place << Field::start << Section::HourSection << false << u"1015"_s << true << QTime(10, 15)
                << (event ? QTime(11, 15) : end);
        }
    }
    void typedTime()
    {
        using namespace pelko;
        namespace d = tst_time_typing_in_window_detail;
        QFETCH(Place, place);
        QFETCH(Field, field);
        QFETCH(Section, clicked);
        QFETCH(bool, selectAll);
        QFETCH(QString, keys);
        QFETCH(bool, pressReturn);
        QFETCH(QTime, start);
        QFETCH(QTime, end);
        d::Window window;
        QVERIFY(window.show());
        const std::optional<d::Opened> opened = window.open(place, m_folder);
        QVERIFY(opened);
        QDateTimeEdit *edit = field == Field::start ? opened->start : opened->end;
        QVERIFY(edit);
        const QString clickFailure = d::clickSection(edit, clicked);
        QVERIFY2(clickFailure.isEmpty(), qPrintable(clickFailure));
        QWidget *focus = QApplication::focusWidget();
        if (selectAll)
            QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(focus, keys);
        const QTime typed = field == Field::start ? start : end;
        QCOMPARE(edit->time(), typed);
        // Up and Down still step the minutes the typing ended in.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QCOMPARE(edit->time(), typed.addSecs(60));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(edit->time(), typed);
        QCOMPARE(opened->start->time(), start);
        QCOMPARE(opened->end->time(), end);
        if (pressReturn)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        else
            QTest::mouseClick(opened->save, Qt::LeftButton, {}, opened->save->rect().center());
        QTRY_VERIFY_WITH_TIMEOUT(!opened->sheet || !opened->sheet->isVisible(), test::kHangLimitMs);
        const auto saved = opened->saved();
        QVERIFY2(saved, "nothing was saved");
        QCOMPARE(saved->first.time(), start);
        QCOMPARE(saved->second.time(), end);
    }

    // A class's start typed past its end: Save keeps the sheet open on that class, whose card says what is wrong,
    // and stores nothing else than what the fields show; once the end is after the start, that is what is stored.
    void aStartTypedPastTheEndIsNotStoredAsAnotherTime_data()
    {
        QTest::addColumn<Place>("place");
        QTest::newRow("timetable review") << Place::timetableReview;
        QTest::newRow("Edit Timetable") << Place::editTimetable;
    }
    void aStartTypedPastTheEndIsNotStoredAsAnotherTime()
    {
        using namespace pelko;
        namespace d = tst_time_typing_in_window_detail;
        QFETCH(Place, place);
        d::Window window;
        QVERIFY(window.show());
        const std::optional<d::Opened> opened = window.open(place, m_folder);
        QVERIFY(opened);
        const QString clickFailure = d::clickSection(opened->start, Section::HourSection);
        QVERIFY2(clickFailure.isEmpty(), qPrintable(clickFailure));
        QTest::keyClicks(QApplication::focusWidget(), u"1400"_s);
        QCOMPARE(opened->start->time(), QTime(14, 0));
        QCOMPARE(opened->end->time(), QTime(11, 40));
        QTest::mouseClick(opened->save, Qt::LeftButton, {}, opened->save->rect().center());
        QCoreApplication::processEvents();
        QVERIFY2(opened->sheet && opened->sheet->isVisible(), "the sheet closed over a time it would not store");
        QVERIFY2(!opened->saved() || opened->saved()->first.time() != QTime(14, 0),
                 "a start of 14:00 was stored with another end than the one shown");
        QLabel *warning = nullptr;
        for (QLabel *label : opened->sheet->findChildren<QLabel *>())
            if (label->text() == u"End time must be after start time"_s && label->isVisible())
                warning = label;
        QVERIFY2(warning, "the class does not say what is wrong");

        // The end set after the start: saved as shown.
        const QString endFailure = d::clickSection(opened->end, Section::HourSection);
        QVERIFY2(endFailure.isEmpty(), qPrintable(endFailure));
        QTest::keyClicks(QApplication::focusWidget(), u"1545"_s);
        QCOMPARE(opened->end->time(), QTime(15, 45));
        QTest::mouseClick(opened->save, Qt::LeftButton, {}, opened->save->rect().center());
        QTRY_VERIFY_WITH_TIMEOUT(!opened->sheet || !opened->sheet->isVisible(), test::kHangLimitMs);
        const auto saved = opened->saved();
        QVERIFY2(saved, "nothing was saved");
        QCOMPARE(saved->first.time(), QTime(14, 0));
        QCOMPARE(saved->second.time(), QTime(15, 45));
    }

    void typedDate_data()
    {
        QTest::addColumn<Place>("place");
        QTest::newRow("New Event") << Place::newEvent;
        QTest::newRow("exam review") << Place::examReview;
        QTest::newRow("timetable review") << Place::timetableReview;
        QTest::newRow("Edit Timetable") << Place::editTimetable;
    }
    // The day of the month typed over the day of a date: the 21st of the month shown.
    void typedDate()
    {
        using namespace pelko;
        namespace d = tst_time_typing_in_window_detail;
        QFETCH(Place, place);
        d::Window window;
        QVERIFY(window.show());
        const std::optional<d::Opened> opened = window.open(place, m_folder);
        QVERIFY(opened && opened->day);
        const QDate shown = opened->day->date();
        const QDate typed(shown.year(), shown.month(), 21);
        const QString clickFailure = d::clickSection(opened->day, Section::DaySection);
        QVERIFY2(clickFailure.isEmpty(), qPrintable(clickFailure));
        QTest::keyClicks(QApplication::focusWidget(), u"21"_s);
        QCOMPARE(opened->day->date(), typed);
        QTest::mouseClick(opened->save, Qt::LeftButton, {}, opened->save->rect().center());
        QTRY_VERIFY_WITH_TIMEOUT(!opened->sheet || !opened->sheet->isVisible(), test::kHangLimitMs);
        const auto saved = opened->saved();
        QVERIFY2(saved, "nothing was saved");
        QCOMPARE(saved->first.date(), typed);
    }

    // A year begun and not finished, or hours rubbed out, when the program quits over the sheet: the field
    // reads what it holds as it loses the keyboard, while the sheet around it is being taken down. Nothing is
    // stored, and nothing of the sheet is touched once it is gone.
    void halfTypedWhenTheProgramQuits_data()
    {
        QTest::addColumn<Place>("place");
        QTest::addColumn<Field>("field");
        QTest::addColumn<Section>("clicked");
        QTest::addColumn<int>("key");
        const std::pair<Place, const char *> places[]{{Place::newEvent, "New Event"},
                                                      {Place::timetableReview, "timetable review"},
                                                      {Place::editTimetable, "Edit Timetable"},
                                                      {Place::examReview, "exam review"}};
        for (const auto &[place, name] : places) {
            QTest::addRow("%s, a year begun", name) << place << Field::day << Section::YearSection << int(Qt::Key_2);
            QTest::addRow("%s, hours rubbed out", name)
                << place << Field::start << Section::HourSection << int(Qt::Key_Backspace);
        }
    }
    void halfTypedWhenTheProgramQuits()
    {
        using namespace pelko;
        namespace d = tst_time_typing_in_window_detail;
        QFETCH(Place, place);
        QFETCH(Field, field);
        QFETCH(Section, clicked);
        QFETCH(int, key);
        auto window = std::make_unique<d::Window>();
        QVERIFY(window->show());
        const std::optional<d::Opened> opened = window->open(place, m_folder);
        QVERIFY(opened);
        QDateTimeEdit *edit = field == Field::day ? opened->day : opened->start;
        const QString clickFailure = d::clickSection(edit, clicked);
        QVERIFY2(clickFailure.isEmpty(), qPrintable(clickFailure));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        const std::optional<Timetable> before = TimetableStore::shared().timetable();
        window.reset();
        QCOMPARE(TimetableStore::shared().timetable(), before);
        QCOMPARE(EventsState::shared().manual().size(), 0);
    }
};

PELKO_TEST(TimeTypingInWindowTest)
#include "tst_time_typing_in_window.moc"
