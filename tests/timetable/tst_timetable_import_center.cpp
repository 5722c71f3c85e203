// The import job from start to result: which starts go ahead, what is kept on disk and what a resumed job reads,
// interruptions and their retry, failures and who hears of them, cancelling, accounts, and what a result does to
// the timetable and the events. Real job files in a temporary data folder, the fake server for the organising
// step, a recogniser that answers from the test, real stores on a settings file, the manual clock.
#include "ai/summary_gateway_fixture.h"
#include "import_fixtures.h"
#include "core/app_language.h"
#include "core/settings.h"
#include "core/snackbar_center.h"
#include "events/event_test_dates.h"
#include "events/events_state.h"
#include "platform/api_base_url.h"
#include "platform/desktop_notifications.h"
#include "platform/in_memory_key_storage.h"
#include "platform/keychain_store.h"
#include "platform/local_language_model.h"
#include "support/fake_notification_service.h"
#include "support/hang_limit.h"
#include "support/test_registry.h"
#include "support/time_zone_override.h"
#include "timetable/import/timetable_import_center.h"
#include "timetable/timetable_store.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QColor>
#include <QImage>
#include <QJsonDocument>
#include <QLinearGradient>
#include <QPainter>
#include <QPen>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <cmath>

using namespace pelko;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tst_timetable_import_center_detail {

using Kind = TimetableImporter::Kind;
// A POST here hands text to the server for reading; a GET on this path plus a slash and the job's
// id, such as /T5, asks for the answer.
const QString kJobs = u"/v1/timetable/jobs"_s;
// The client turns to this path when kJobs answers 404; failureIsTold relies on that to get a real
// failure.
const QString kChat = u"/v1/chat/completions"_s;
// Compared whole, typographic apostrophe included, with the failure kept by the centre, the toast
// behind its "Couldn’t import: " and the notification's body.
const QString kUnreadable = u"We couldn’t read this photo. Try a clearer photo or a different file (shoot straight "
                            u"on, even light, readable text)."_s;
// Name of the environment variable that marks the child process. Without it,
// TimetableImportNotificationTest skips itself; notificationsOnAPrivateBus passes it on when it
// starts the child.
constexpr auto kPrivateBusFlag = "PELKO_TEST_PRIVATE_TIMETABLE_IMPORT";

using test::kThreeClasses;
using test::kTwoExams;

// Three weekly classes of a spring term, as a calendar program exports them.
QByteArray termCalendar()
{
    // The times carry neither a zone nor a Z, so they are local wall-clock times. Tests that
    // compare dates from this calendar therefore set the time zone themselves.
    const auto event = [](const char *title, const char *start, const char *end) -> QByteArray {
        return QByteArray("BEGIN:VEVENT\r\nSUMMARY:") + title + "\r\nDTSTART:" + start + "\r\nDTEND:" + end
               + "\r\nRRULE:FREQ=WEEKLY;COUNT=16\r\nEND:VEVENT\r\n";
    };
    // The first class, on Monday 2 March 2026, is what an import takes as the start of term when
    // the dates were not set by hand. With 16 weekly repeats Physics ends on 15 June.
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + event("Physics", "20260302T080000", "20260302T094000")
           + event("Optics", "20260303T100000", "20260303T114000")
           + event("Algebra", "20260304T140000", "20260304T154000") + "END:VCALENDAR\r\n";
}

// A real PNG, although what it shows does not matter to the scripted recogniser, which answers the
// same line for every picture.
QByteArray photo(const QString &word)
{
    return test::encodedImage(test::textImage(QSize(480, 320), {{word, QPoint(20, 120)}}), "png");
}

// The index goes into the name alone and the pixels are the same each time, so a test tells
// sources apart by names such as photo-7.png.
TimetableImporter::Source photoSource(int index)
{
    return {photo(u"Week"_s), u"photo-%1.png"_s.arg(index), false, false};
}

// Names on disk, in the order the job lists them, as opposed to the user's file names; a
// comparison checks the order too.
QStringList storedNames(const QList<TimetableImportPending::StoredFile> &files)
{
    QStringList names;
    for (const auto &file : files)
        names.append(file.stored);
    return names;
}

// Folders are listed as well as files because storedSources puts a folder where a source should go
// and expects to find it afterwards. Sorting by name makes the list comparable.
QStringList sourceFilesOnDisk()
{
    return QDir(TimetableImportFiles::folder()).entryList({u"source-*"_s}, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                                                          QDir::Name);
}

// Empty when no toast is showing, so a comparison with QString() says that the user was told
// nothing.
QString toastText()
{
    const auto &current = SnackbarCenter::shared().current();
    return current ? current->message : QString();
}

// A week's timetable as a student photographs or screenshots it: the weekdays across the top, the times of three
// periods down the left, a class in some cells (its title over its room), and ruling lines around every cell; on a
// picture large enough to be read as it is, without enlarging.
struct GridClass {
    // Day and period index GridTimetable's lists directly, both to draw the cell and to check its
    // place, so they must lie within them.
    int day; // 0: the first column of days
    int period;
    QString title;
    QString room;
};

// One description serves twice: gridImage draws it, and photoOfATimetable then checks the
// recognised boxes against the same lists.
struct GridTimetable {
    QStringList days;
    QStringList periods;
    QList<GridClass> classes;
    QString fontFamily;
    int pixelSize;
    // Pixels per day column. Five days of 200 after the margin of 60 and the times' 260 end at x =
    // 1320, inside the canvas of 1600.
    int dayWidth = 200;
};

// Titles and rooms are all different, since a class is later found by its words alone. No two
// classes stand next to each other in a row, so a title's neighbours left and right are empty
// cells or a time.
GridTimetable englishWeek()
{
    return {{u"Monday"_s, u"Tuesday"_s, u"Wednesday"_s, u"Thursday"_s, u"Friday"_s},
            {u"08:00-09:30"_s, u"11:00-12:30"_s, u"14:00-15:30"_s},
            {{0, 0, u"Physics"_s, u"Room A1"_s},
             {1, 1, u"Chemistry"_s, u"Room B2"_s},
             {2, 0, u"Algebra"_s, u"Room C3"_s},
             {3, 2, u"Biology"_s, u"Room D4"_s},
             {4, 1, u"History"_s, u"Room E5"_s}},
            u"Liberation Sans"_s,
            30};
}

// Larger letters: Tesseract's Chinese model takes a 一 of 30 pixels for a dash, ruled or not.
GridTimetable chineseWeek()
{
    // The rooms stay in Latin letters, so this picture needs two languages at once; the test asks
    // the recogniser for Chinese and English.
    return {{u"周一"_s, u"周二"_s, u"周三"_s, u"周四"_s, u"周五"_s},
            {u"08:00-09:30"_s, u"11:00-12:30"_s, u"14:00-15:30"_s},
            {{0, 0, u"物理"_s, u"Room B2"_s}, {2, 1, u"数学"_s, u"Room C3"_s}, {4, 2, u"化学"_s, u"Room E5"_s}},
            u"Noto Sans CJK SC"_s,
            40};
}

// Much larger than the table, which ends at (1320, 480) at the standard column width; the rest
// stays white.
constexpr QSize kGridCanvas(1600, 1200);
constexpr int kGridLeft = 60, kGridTop = 60, kTimeWidth = 260, kHeaderHeight = 60, kPeriodHeight = 120;

// Example: column 1, row 1 starts at x = 60 + 260 + 200 = 520 and y = 60 + 60 + 120 = 240 and
// measures 200 by 120. A column or row one past the last is allowed too: its left or top edge is
// the table's outer border, which gridImage uses.
QRect gridCell(const GridTimetable &week, int column, int row)
{
    // Column and row -1 are the times and the weekdays.
    const int left = column < 0 ? kGridLeft : kGridLeft + kTimeWidth + column * week.dayWidth;
    const int top = row < 0 ? kGridTop : kGridTop + kHeaderHeight + row * kPeriodHeight;
    // Width depends on the column alone and height on the row alone, so the empty corner cell (-1,
    // -1) is 260 by 60.
    return QRect(left, top, column < 0 ? kTimeWidth : week.dayWidth, row < 0 ? kHeaderHeight : kPeriodHeight);
}

// Words and rules both take their places from gridCell, so with or without lines the words stand
// at the same pixels and the two pictures differ in the ruling alone.
QImage gridImage(const GridTimetable &week, bool ruled)
{
    QImage image(kGridCanvas, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so the paper must be painted before anything else.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(test::fixtureFont(week.fontFamily, week.pixelSize));
    painter.setPen(Qt::black);
    for (int day = 0; day < week.days.size(); ++day)
        painter.drawText(gridCell(week, day, -1), Qt::AlignCenter, week.days[day]);
    for (int period = 0; period < week.periods.size(); ++period)
        painter.drawText(gridCell(week, -1, period), Qt::AlignCenter, week.periods[period]);
    // The line break puts the room under the title, and both are centred as one block. The test
    // later relies on the room lying lower than the title.
    for (const GridClass &lesson : week.classes)
        painter.drawText(gridCell(week, lesson.day, lesson.period), Qt::AlignCenter,
                         lesson.title + u'\n' + lesson.room);
    if (ruled) {
        painter.setPen(QPen(Qt::black, 3));
        // Top left cell joined with bottom right cell gives the whole table: with five days of 200
        // and three periods, 1260 by 420 pixels from (60, 60).
        const QRect table =
            gridCell(week, -1, -1).united(gridCell(week, int(week.days.size()) - 1, int(week.periods.size()) - 1));
        // Running from -1 up to and including the number of days gives seven lines for five days:
        // left of the times, left of each day, and the right border at x = 1320.
        for (int column = -1; column <= week.days.size(); ++column) {
            const int x = column < 0 ? table.left() : gridCell(week, column, 0).left();
            // QRect::bottom() is top + height - 1, here 479. The added 1 takes the line to 480,
            // where the lowest horizontal rule runs, so the corners close.
            painter.drawLine(x, table.top(), x, table.bottom() + 1);
        }
        // Five lines for three periods, at y = 60, 120, 240, 360 and 480; the last comes from the
        // row one past the end.
        for (int row = -1; row <= week.periods.size(); ++row) {
            const int y = row < 0 ? table.top() : gridCell(week, 0, row).top();
            painter.drawLine(table.left(), y, table.right() + 1, y);
        }
    }
    // Painting is ended before the picture is handed on, so no painter is still active on it when
    // it is encoded.
    painter.end();
    return image;
}

// The ruled timetable as a phone photographs a printout: turned 4 degrees, grey on grey under light that falls
// off across the page, kept as a JPEG.
QByteArray phonePhoto(const QImage &ruled)
{
    // Left unfilled here because the gradient below covers every pixel.
    QImage photo(ruled.size(), QImage::Format_RGB32);
    QPainter painter(&photo);
    // Runs from corner to corner and loses 50 levels in each colour on the way, so one fixed
    // threshold for ink meets different greys across the page.
    QLinearGradient light(QPointF(0, 0), QPointF(photo.width(), photo.height()));
    light.setColorAt(0, QColor(215, 212, 205));
    light.setColorAt(1, QColor(165, 162, 155));
    painter.fillRect(photo.rect(), light);
    // Without smoothing, the rotation would pick single nearest pixels and leave letters and rules
    // jagged instead of softly blurred.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Qt applies the last of these transforms to a point first: the middle moves to the origin,
    // turns there and moves back. Turned about the middle, the table's top left corner goes from
    // (60, 60) to about (99, 10), still on the picture; turning about (0, 0) would shift the table
    // further.
    painter.translate(photo.width() / 2.0, photo.height() / 2.0);
    painter.rotate(4);
    painter.translate(-photo.width() / 2.0, -photo.height() / 2.0);
    // At 0.55, black ink over the light corner's red of 215 becomes about 97 and white paper about
    // 237. In the dark corner, at 165, they are about 74 and 214, so the contrast shrinks from 255
    // to about 140 levels.
    painter.setOpacity(0.55);
    painter.drawImage(QPoint(0, 0), ruled);
    painter.end();
    // Quality 60 adds JPEG's block noise around the letters, which a PNG would not have.
    return test::encodedImage(photo, "jpeg", 60);
}

// One line of the recognised text: its box and its words.
struct ReadBox {
    // The numbers are kept as printed in the text: left and right edge, upper edge and height. y
    // grows downwards, so a larger y is lower on the page.
    double x0 = 0;
    double x1 = 0;
    double y = 0;
    double h = 0;
    QString text;

    // The two centres share one signature so that nearest() can take either as a pointer to a
    // member function and work along x or y.
    double centreX() const { return (x0 + x1) / 2; }
    double centreY() const { return y + h / 2; }
};

// A line such as "[x 0.10-0.60, y 0.20, h 0.100] Monday" becomes a box with x0 0.1, x1 0.6, y 0.2,
// h 0.1 and the text "Monday". The order of the lines is kept.
QList<ReadBox> readBoxes(const QString &text)
{
    // Two decimals for x and y, three for h, one digit before the point: a change in how the
    // importer prints its boxes must be followed here, or no line matches and every lookup comes
    // back empty.
    static const QRegularExpression pattern(
        u"^\\[x (\\d\\.\\d\\d)-(\\d\\.\\d\\d), y (\\d\\.\\d\\d), h (\\d\\.\\d\\d\\d)\\] (.*)$"_s);
    QList<ReadBox> boxes;
    for (const QString &line : text.split(u'\n', Qt::SkipEmptyParts)) {
        // Lines of another form are passed over without an error. A box lost this way shows up
        // later, when boxReading finds nothing and the test prints the whole text.
        const QRegularExpressionMatch match = pattern.match(line);
        if (match.hasMatch())
            boxes.append({match.captured(1).toDouble(), match.captured(2).toDouble(), match.captured(3).toDouble(),
                          match.captured(4).toDouble(), match.captured(5)});
    }
    return boxes;
}

// The box that reads `words`; a box that also holds one of `others` (a neighbouring cell's words) does not count.
std::optional<ReadBox> boxReading(const QList<ReadBox> &boxes, const QString &words, const QStringList &others = {})
{
    // The first match in the order of the text wins. With no `others` given, containing the words
    // is enough.
    for (const ReadBox &box : boxes) {
        if (!box.text.contains(words))
            continue;
        // Callers pass the full list, the wanted words included, hence the exception for `words`
        // itself. Looking for Monday among all weekdays, a box "Monday Tuesday" is passed over,
        // because the recogniser ran two cells together.
        const bool alone = std::none_of(others.begin(), others.end(), [&](const QString &other) {
            return other != words && box.text.contains(other);
        });
        if (alone)
            return box;
    }
    return std::nullopt;
}

// The index of the box among `candidates` whose centre lies nearest to `value` along one axis.
qsizetype nearest(const QList<ReadBox> &candidates, double value, double (ReadBox::*centre)() const)
{
    // Stays -1 for an empty list, which equals no day or period index, so a check against it
    // fails.
    qsizetype best = -1;
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        // The test for best < 0 comes first so that candidates[-1] is never read. On a tie the
        // earlier box stays: centres 0.30 and 0.45 with a value of 0.36 give distances 0.06 and
        // 0.09, so index 0.
        if (best < 0 || std::abs((candidates[i].*centre)() - value) < std::abs((candidates[best].*centre)() - value))
            best = i;
    }
    return best;
}

// Everything a job needs, made fresh for each test: folders, settings, clock, server, stores and the centre.
struct Fixture {
    // Optional so that each setUp can make a new folder in place and tearDown can delete it with
    // its files.
    std::optional<QTemporaryDir> folder;
    std::shared_ptr<Settings> settings;
    std::shared_ptr<ManualClock> clock;
    std::unique_ptr<test::FakeServer> server;
    // The centre gets bare pointers to this store and to the events below, so both must outlive
    // it.
    std::unique_ptr<TimetableStore> timetables;
    std::unique_ptr<EventsState> events;
    // Each recognition takes one permit before it answers. Shared with the recogniser's function,
    // so it still exists for a recognition that ends late.
    std::shared_ptr<QSemaphore> gate;
    // Atomic because recognition runs off the test's thread: it can block on the gate while the
    // event loop goes on.
    std::shared_ptr<std::atomic<int>> recognized;
    std::shared_ptr<test::ScriptedRecognizer> recognizer;
    // What the centre recognises photos with: the scripted recogniser unless a test asks for the system's.
    std::optional<TimetableImporter::Recognition> recognition;
    // Read through the centre's callback at the moment it asks, so a test may change it after the
    // centre was made.
    bool visible = true;
    // The last member, so even without tearDown it is destroyed before the stores it points to.
    std::unique_ptr<TimetableImportCenter> center;

    // Number of permits in an open gate. holdRecognition takes all of them in one blocking call,
    // so it must come before any recognition of the same test has used one: with 999 left it would
    // wait for ever.
    static constexpr int kOpen = 1000;

    // The order matters: folder, settings, clock, server address and session have to be in place
    // before the stores load and before the centre is made, since the centre reads the saved job
    // as it is created.
    void setUp()
    {
        folder.emplace();
        // Points the data folder, and with it the job files, into the temporary folder, so tests
        // neither read nor leave anything in the user's own.
        qputenv("XDG_DATA_HOME", folder->filePath(u"data"_s).toUtf8());
        settings = std::make_shared<Settings>(folder->filePath(u"settings.json"_s));
        Settings::setStandard(settings);
        // 20 February 2026, before the terms used in the tests. It moves only when a test advances
        // it, which makes ages and retry delays exact.
        clock = std::make_shared<ManualClock>(test::atOffset(2026, 2, 20, 10, 0, 1));
        Clock::setShared(clock);
        server = std::make_unique<test::FakeServer>();
        QVERIFY(server->start());
        // Possible only after start(), when the server has an address.
        qputenv(kAPIBaseURLVariable, server->baseUrl().toString().toUtf8());
        // Keeps the session in memory, so the desktop's own key store is not touched.
        KeychainStore::setStorage(std::make_shared<InMemoryKeyStorage>());
        QVERIFY(KeychainStore::save(u"{\"user\":{\"id\":\"U1\"},\"session_token\":\"token-9\"}"_s,
                                    KeychainStore::Key::accountSession));
        // The tests compare whole English messages, whatever language the desktop runs in.
        AppLanguage::applyLive(AppLanguage::en);
        timetables = std::make_unique<TimetableStore>();
        // The same account as in the session above. New jobs carry its id, and a result is applied
        // only while it is still the loaded one.
        timetables->load(u"U1"_s);
        events = std::make_unique<EventsState>();
        events->load(u"U1"_s);
        gate = std::make_shared<QSemaphore>(kOpen);
        recognized = std::make_shared<std::atomic<int>>(0);
        // The gate and the counter are captured by value, as shared pointers, so the function does
        // not depend on the fixture still holding them.
        recognizer = std::make_shared<test::ScriptedRecognizer>(
            QStringList{u"en-US"_s}, [gate = gate, recognized = recognized](int) {
                // Waiting comes before counting, so `recognized` counts the recognitions that were
                // let through and not those that merely began.
                gate->acquire();
                ++*recognized;
                return std::expected<QList<TextObservation>, TextRecognitionError>(
                    QList<TextObservation>{test::observation(0.1, 0.2, 0.5, 0.1, u"Monday 08:00 Physics A1"_s)});
            });
        recognition = TimetableImporter::Recognition{recognizer, {u"en-US"_s}};
        visible = true;
        // Comes last because makeCenter copies the recognition and takes the stores' pointers as
        // they are now.
        makeCenter();
    }

    // Undoes setUp roughly backwards: first whatever may still be working, then what it works on,
    // then the process-wide settings.
    void tearDown()
    {
        // A recognition still held by a test would otherwise wait for ever. Extra permits do no
        // harm, since the next setUp makes a new semaphore.
        gate->release(kOpen);
        // Must go before the stores, which it knows by bare pointers.
        center.reset();
        // The toast centre is shared by the whole process, so a toast left here would appear in
        // the next test's toastText().
        SnackbarCenter::shared().dismiss(SnackbarCenter::shared().current() ? SnackbarCenter::shared().current()->id
                                                                              : std::optional<QUuid>());
        events.reset();
        timetables.reset();
        server.reset();
        Clock::setShared(nullptr);
        Settings::setStandard(nullptr);
        qunsetenv(kAPIBaseURLVariable);
        AppLanguage::resetForTesting();
        // Deletes the settings and job files, after the shared settings and the stores have been
        // let go.
        folder.reset();
        qunsetenv("XDG_DATA_HOME");
    }

    // A centre as the program makes one: it reads the saved job.
    void makeCenter()
    {
        // Tests call this again after writing a job file, to play a restart, or after changing
        // `recognition`. The new centre has no review handler, so a test that needs one must set
        // it afterwards.
        TimetableImportCenter::Services services;
        services.isAppVisible = [this] { return visible; };
        services.recognition = recognition;
        services.model = LocalLanguageModel::system();
        services.timetables = timetables.get();
        services.events = events.get();
        center = std::make_unique<TimetableImportCenter>(std::move(services));
    }

    // The photos' recogniser waits until the test lets it go.
    void holdRecognition() { gate->acquire(kOpen); }
    // Gives back all that holdRecognition took. Each waiting recognition then takes one permit and
    // goes on.
    void releaseRecognition() { gate->release(kOpen); }

    // Runs the event loop until the job's task has ended; with `moveClock`, waits on the clock pass a second at a
    // time (the server job's polls).
    bool settle(bool moveClock = false)
    {
        // The limit turns a job that never ends into a failed check instead of a hanging test run.
        const QDeadlineTimer deadline(test::kHangLimit);
        while (center->hasTask() && !deadline.hasExpired()) {
            // The clock moves only while something waits on it; otherwise a real millisecond
            // passes in the event loop so that network replies and finished recognitions can
            // arrive. Without `moveClock` the manual time stands still and a job that polls will
            // not finish.
            if (moveClock && clock->pendingCalls() > 0)
                clock->advance(1s);
            else
                QTest::qWait(1);
        }
        // False means the limit ran out with the task still there, so callers wrap this in
        // QVERIFY.
        return !center->hasTask();
    }

    // The POST itself brings the finished answer, so there is no polling and settle() works
    // without moving the clock.
    void answerClasses() { server->route("POST", kJobs, test::completionReply(QString::fromUtf8(kThreeClasses))); }

    // Calendar data is read without the server, so no route is needed. The term passed in starts
    // on 1 March, a day before the first class, which lets a test see whose start date won.
    void startCalendar(bool datesTouched = false)
    {
        center->start(Kind::classes, {{termCalendar(), u"term.ics"_s, true, false}}, test::atOffset(2026, 3, 1, 0, 0, 1),
                      test::atOffset(2026, 7, 31, 0, 0, 2), datesTouched);
    }

    // Typed text skips recognition and goes straight to the server, so this works even while the
    // gate is held.
    void startTypedText(Kind kind = Kind::classes)
    {
        center->startText(kind, u"Mon 8:00 Physics A1"_s, test::atOffset(2026, 3, 1, 0, 0, 1),
                          test::atOffset(2026, 7, 31, 0, 0, 2), false);
    }

    // A job saved by an earlier run of the program.
    TimetableImportPending savedJob(const std::optional<QString> &userID = u"U1"_s)
    {
        // Neither files, text nor a server job are set; each test adds the part whose resumption
        // it checks.
        TimetableImportPending job;
        job.kind = u"classes"_s;
        job.userID = userID;
        job.termStart = test::atOffset(2026, 3, 1, 0, 0, 1);
        job.termEnd = test::atOffset(2026, 7, 31, 0, 0, 2);
        job.fileName = u"week.png"_s;
        // Ten minutes old by the manual clock, well within the day after which jobAge expects a
        // job to be dropped.
        job.started = clock->now().addingTimeInterval(-600);
        return job;
    }
};

} // namespace tst_timetable_import_center_detail

// Jobs are driven in two ways: started and run to the end with settle(), or written to disk with
// savePending, picked up by a second centre and set going with resumePending.
class TimetableImportCenterTest : public QObject
{
    Q_OBJECT

    tst_timetable_import_center_detail::Fixture f;

private Q_SLOTS:
    // Qt Test calls init and cleanup around every data row as well as every test, so no row sees
    // the files, stores or toasts of the one before.
    void init() { f.setUp(); }
    void cleanup() { f.tearDown(); }

    void startsThatDoNotGoAhead()
    {
        using namespace tst_timetable_import_center_detail;
        // Shows that an empty start does not even signal a change, besides leaving the state as it
        // was.
        QSignalSpy running(f.center.get(), &TimetableImportCenter::runningChanged);
        f.center->start(Kind::classes, {}, Date(), Date(), false);
        QCOMPARE(f.center->running(), std::nullopt);
        QVERIFY(!f.center->pending());
        QCOMPARE(running.size(), 0);

        // Photos loading for exams: an empty start keeps that state, another kind is refused, the same kind goes.
        QVERIFY(f.center->beginLoading(Kind::exams));
        // The refusal matters because the kind that is loading already owns the state; only a
        // start of that same kind may take it over.
        QVERIFY(!f.center->beginLoading(Kind::classes));
        f.center->start(Kind::exams, {}, Date(), Date(), false);
        QCOMPARE(f.center->running(), Kind::exams);
        // The kind counts as running although there is neither a task nor a saved job yet: this is
        // the stage in which photos are still being loaded.
        QVERIFY(!f.center->hasTask() && !f.center->pending());
        // Keeps the exam job in its reading stage, so that the next start really meets a running
        // task.
        f.holdRecognition();
        f.center->start(Kind::classes, {photoSource(0)}, Date(), Date(), false);
        f.center->startText(Kind::classes, u"Mon Physics"_s, Date(), Date(), false);
        QVERIFY(!f.center->pending());
        f.center->start(Kind::exams, {photoSource(0)}, Date(), Date(), false);
        QVERIFY(f.center->hasTask());
        QCOMPARE(f.center->pending()->kind, u"exams"_s);
        // While it runs, nothing else starts, not even the same kind.
        f.center->startText(Kind::exams, u"Quiz Friday"_s, Date(), Date(), false);
        // Still the photo's name: the typed text neither replaced the running job nor was queued
        // behind it.
        QCOMPARE(f.center->pending()->fileName, u"photo-0.png"_s);
        // Both calls are needed: cancelTask alone leaves the job waiting with its kind running,
        // and discard then drops it.
        f.center->cancelTask();
        f.center->discard();

        // Waiting after an interruption: another kind is refused.
        f.server->route("POST", kJobs, test::FakeResponse::dropped());
        // The gate is still shut from above, but typed text needs no recognition. The dropped
        // connection ends the task and keeps the job.
        f.startTypedText(Kind::exams);
        QVERIFY(f.settle());
        QCOMPARE(f.center->running(), Kind::exams);
        QVERIFY(f.center->pending());
        f.center->startText(Kind::classes, u"Mon Physics"_s, Date(), Date(), false);
        QCOMPARE(f.center->pending()->kind, u"exams"_s);
        QVERIFY(!f.center->hasTask());
        // fail() belongs to a begun import without a job; here it changes nothing.
        f.center->fail(Kind::exams, u"no photo"_s);
        // The interrupted job still owns the kind, so a failure reported from outside must neither
        // end it nor show an error.
        QCOMPARE(f.center->running(), Kind::exams);
        QVERIFY(f.center->failed().isEmpty());
    }

    // Covers an import that ends before it has a job, when the photos cannot be loaded. A failure
    // counts only for the kind that is loading, here finals.
    void beginLoadingThenFail()
    {
        using namespace tst_timetable_import_center_detail;
        QVERIFY(f.center->beginLoading(Kind::finals));
        f.center->fail(Kind::classes, u"x"_s);
        QCOMPARE(f.center->running(), Kind::finals);
        f.center->fail(Kind::finals, u"None of the photos could be loaded."_s);
        QCOMPARE(f.center->running(), std::nullopt);
        // Failures are kept per kind, so each sheet can show its own.
        QCOMPARE(f.center->failed().value(Kind::finals), u"None of the photos could be loaded."_s);
        // A new import of the kind clears its failure.
        QVERIFY(f.center->beginLoading(Kind::finals));
        QVERIFY(f.center->failed().isEmpty());
    }

    void storedSources_data()
    {
        QTest::addColumn<int>("sources");
        QTest::addColumn<int>("failingWrite"); // -1: none
        QTest::addColumn<QStringList>("stored");
        // Seven sources are kept of the nine given, numbered 0 to 6; the last two are not stored.
        QTest::newRow("nine sources") << 9 << -1
                                      << QStringList{u"source-0"_s, u"source-1"_s, u"source-2"_s, u"source-3"_s,
                                                     u"source-4"_s, u"source-5"_s, u"source-6"_s};
        // The number follows the place in the list: after source-1 fails, the third source is
        // still source-2 and does not move up.
        QTest::newRow("second of three fails") << 3 << 1 << QStringList{u"source-0"_s, u"source-2"_s};
    }
    void storedSources()
    {
        using namespace tst_timetable_import_center_detail;
        QFETCH(int, sources);
        QFETCH(int, failingWrite);
        QFETCH(QStringList, stored);
        // A folder in the file's place makes its write fail.
        if (failingWrite >= 0)
            QVERIFY(QDir(TimetableImportFiles::folder()).mkdir(u"source-%1"_s.arg(failingWrite)));
        // The folder made above stands in the way of exactly one write; the other sources must be
        // stored all the same.
        QList<TimetableImporter::Source> list;
        QStringList names;
        for (int i = 0; i < sources; ++i) {
            list.append(photoSource(i));
            names.append(list.last().name);
        }
        // Holds the job before its text is known. Once reading ends the sources are deleted, and
        // there would be nothing left to compare.
        f.holdRecognition();
        f.center->start(Kind::classes, list, Date(), Date(), false);
        QCOMPARE(f.center->stage(), TimetableImportCenter::Stage::reading);
        QCOMPARE(storedNames(f.center->pending()->files), stored);
        // The job's name lists every source given, even those that were not stored.
        QCOMPARE(f.center->pending()->fileName, names.join(u", "_s));
        // The file on disk must match the job in memory from the start, since a restart has
        // nothing else to go on.
        QCOMPARE(TimetableImportFiles::loadPending(), f.center->pending());

        // Once read, the text is saved and the sources are gone.
        f.answerClasses();
        // The route is set first because the POST may follow as soon as the gate opens.
        f.releaseRecognition();
        QVERIFY(f.settle());
        // All photos together make one server job, not one each.
        QCOMPARE(f.server->requests("POST", kJobs).size(), 1);
        QVERIFY(f.server->requests("POST", kJobs).first().json()[u"text"_s].toString().contains(u"Physics"_s));
        // The folder is the test's own obstacle. It stays, while the source files of the job are
        // gone.
        QCOMPARE(sourceFilesOnDisk(), failingWrite >= 0 ? QStringList{u"source-1"_s} : QStringList());
        QCOMPARE(f.timetables->timetable()->courses.size(), 3);
    }

    void savedSourcesThatDoNotRead_data()
    {
        // Names are separated by "|", and a leading "@" is replaced by the real path of the folder
        // that holds the job folder.
        QTest::addColumn<QString>("stored");
        QTest::newRow("missing files") << u"source-0|source-3"_s;
        QTest::newRow("outside the job folder") << u"../x"_s;
        QTest::newRow("absolute path") << u"@/x"_s;
        // Only source-0 to source-6 are names the centre gives. These three files do exist on
        // disk, so it is the name that must stop them from being read.
        QTest::newRow("name of another shape") << u"source-7|source-00|Source-1"_s;
    }
    void savedSourcesThatDoNotRead()
    {
        using namespace tst_timetable_import_center_detail;
        // Every row has to end as an unreadable import, whether the file is absent, lies elsewhere
        // or has a wrong name.
        QFETCH(QString, stored);
        // A calendar file that would import at once if it were read.
        const QString outside = QDir(TimetableImportFiles::folder()).absoluteFilePath(u"../x"_s);
        QFile file(outside);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(termCalendar());
        // Closing writes the buffered bytes out, so the calendar is complete on disk before the
        // job runs.
        file.close();
        for (const QString &name : {u"source-7"_s, u"source-00"_s, u"Source-1"_s}) {
            QFile same(TimetableImportFiles::folder() + u'/' + name);
            QVERIFY(same.open(QIODevice::WriteOnly));
            same.write(termCalendar());
        }
        TimetableImportPending job = f.savedJob();
        for (QString name : stored.split(u'|')) {
            // cleanPath removes the "..", and section drops the last part: /a/b/x becomes /a/b, so
            // "@/x" turns into the absolute path /a/b/x.
            name.replace(u"@"_s, QDir::cleanPath(outside).section(u'/', 0, -2));
            // Marked as a calendar, so a file that was read would give classes without the server.
            // The missing timetable at the end therefore proves that none was.
            job.files.append({name, u"term.ics"_s, true, false});
        }
        TimetableImportFiles::savePending(job);
        f.makeCenter();
        // Loading keeps the job unchanged, odd names included; the names are refused when the job
        // runs.
        QCOMPARE(f.center->pending(), job);
        f.center->resumePending();
        QVERIFY(f.settle());
        QCOMPARE(f.center->failed().value(Kind::classes), kUnreadable);
        QCOMPARE(toastText(), u"Couldn’t import: "_s + kUnreadable);
        QVERIFY(!f.timetables->timetable());
        QCOMPARE(f.recognized->load(), 0);
        // A failed job is removed from disk, or each later start would fail on it again.
        QVERIFY(!QFile::exists(TimetableImportFiles::pendingPath()));
    }

    void resumedJobOrganisesItsSavedText()
    {
        using namespace tst_timetable_import_center_detail;
        TimetableImportPending job = f.savedJob();
        // With the text saved, no source files are needed, and the id says that the server already
        // has the job.
        job.text = u"Monday 08:00 Physics A1"_s;
        job.jobID = u"T5"_s;
        job.usedServerJob = true;
        TimetableImportFiles::savePending(job);
        f.server->route("GET", kJobs + u"/T5"_s, test::completionReply(QString::fromUtf8(kThreeClasses)));
        f.makeCenter();
        // Made, the centre holds the job but runs nothing.
        QVERIFY(!f.center->hasTask());
        QCOMPARE(f.center->running(), std::nullopt);
        f.center->resumePending();
        QCOMPARE(f.center->stage(), TimetableImportCenter::Stage::organizing);
        QCOMPARE(f.center->running(), Kind::classes);
        // Polling waits on the manual clock, so it has to be moved.
        QVERIFY(f.settle(true));
        // One poll of the old server job and no new POST: the resumed job picks up the answer
        // instead of asking for the reading twice.
        QCOMPARE(f.server->requests("GET", kJobs + u"/T5"_s).size(), 1);
        QCOMPARE(f.server->requests("POST", kJobs).size(), 0);
        QCOMPARE(f.recognized->load(), 0);
        QCOMPARE(f.timetables->timetable()->courses.size(), 3);
        QVERIFY(!f.center->pending());
    }

    void serverJobIsRemembered()
    {
        using namespace tst_timetable_import_center_detail;
        f.server->route("POST", kJobs, test::jobAccepted(u"T8"_s));
        // The job is accepted, but each question about it loses its connection, as if the network
        // went away after the upload.
        f.server->route("GET", kJobs + u"/T8"_s, test::FakeResponse::dropped());
        f.startTypedText();
        QVERIFY(f.server->waitForRequests(1));
        // Read from disk, not from the centre: the id must be saved as soon as the server gives
        // it, or a restart in the middle of a poll would lose it.
        QTRY_COMPARE_WITH_TIMEOUT(TimetableImportFiles::loadPending()->jobID, std::optional(u"T8"_s), test::kHangLimitMs);
        QCOMPARE(TimetableImportFiles::loadPending()->usedServerJob, std::optional(true));
        // The polls fail until the client gives up: the job waits with its id for a later run.
        QVERIFY(f.settle(true));
        // Lost polls count as an interruption, so there is no failure and the id stays for the
        // next run.
        QCOMPARE(f.center->pending()->jobID, std::optional(u"T8"_s));
        QVERIFY(f.center->failed().isEmpty());
    }

    void jobAge_data()
    {
        QTest::addColumn<double>("age");
        QTest::addColumn<bool>("runs");
        // The limit is 86400 seconds: 86399 still runs, exactly 86400 does not. A job from the
        // future, after the clock was set back, counts as fresh.
        QTest::newRow("a second short of a day") << 86399.0 << true;
        QTest::newRow("a day") << 86400.0 << false;
        QTest::newRow("made in the future") << -3600.0 << true;
    }
    void jobAge()
    {
        using namespace tst_timetable_import_center_detail;
        QFETCH(double, age);
        QFETCH(bool, runs);
        TimetableImportPending job = f.savedJob();
        job.text = u"Mon Physics"_s;
        // A negative age adds time: -3600 puts the start an hour ahead of the clock.
        job.started = f.clock->now().addingTimeInterval(-age);
        TimetableImportFiles::savePending(job);
        f.answerClasses();
        f.makeCenter();
        f.center->resumePending();
        QCOMPARE(f.center->hasTask(), runs);
        QVERIFY(f.settle());
        QCOMPARE(f.timetables->timetable().has_value(), runs);
        // Gone either way: the fresh job because it finished, the old one because it was dropped.
        QVERIFY(!QFile::exists(TimetableImportFiles::pendingPath()));
        // A job that is too old goes without a word; the toast belongs to the import that ran.
        QCOMPARE(toastText().isEmpty(), !runs);
    }

    void jobBelongsToItsAccount()
    {
        using namespace tst_timetable_import_center_detail;
        TimetableImportPending job = f.savedJob(u"A"_s);
        job.files = {{u"source-0"_s, u"week.png"_s, false, false}};
        TimetableImportFiles::savePending(job);
        QVERIFY(TimetableImportFiles::storeSource(0, photoSource(0)));
        // Another account signs in before the restart, while the files of account A are still on
        // disk.
        f.timetables->load(u"B"_s);
        f.makeCenter();
        f.center->resumePending();
        QVERIFY(!f.center->hasTask());
        // Kept rather than deleted: A may sign in again and still get the import.
        QVERIFY(f.center->pending());
        // Discarding names an account. B does not own the job, so neither the job file nor the
        // source may go.
        f.center->discardPending(u"B"_s);
        QVERIFY(QFile::exists(TimetableImportFiles::pendingPath()));
        QCOMPARE(sourceFilesOnDisk(), QStringList{u"source-0"_s});

        // Signed out, it does not run either.
        f.timetables->load(std::nullopt);
        // With no account loaded there is nobody the result could belong to.
        f.center->resumePending();
        QVERIFY(!f.center->hasTask());

        // The owner's own discard removes the job from memory and disk, sources included.
        f.center->discardPending(u"A"_s);
        QVERIFY(!f.center->pending());
        QVERIFY(!QFile::exists(TimetableImportFiles::pendingPath()));
        QCOMPARE(sourceFilesOnDisk(), QStringList());
    }

    void resultForAnotherAccountIsDropped()
    {
        using namespace tst_timetable_import_center_detail;
        f.server->route("POST", kJobs, test::jobAccepted(u"T3"_s));
        f.server->route("GET", kJobs + u"/T3"_s, test::completionReply(QString::fromUtf8(kThreeClasses)));
        f.startTypedText();
        // The account changes while the server reads.
        f.timetables->load(u"B"_s);
        // The task runs to its end; the account is compared with the job's owner when the result
        // arrives.
        QVERIFY(f.settle(true));
        QVERIFY(!f.timetables->timetable());
        // Dropped with its job, unlike an interruption: nothing waits, nothing is running and no
        // toast tells B about another's import.
        QVERIFY(!f.center->pending());
        QCOMPARE(f.center->running(), std::nullopt);
        QCOMPARE(toastText(), QString());
    }

    void newImportReplacesSavedJob()
    {
        using namespace tst_timetable_import_center_detail;
        TimetableImportPending job = f.savedJob(u"A"_s);
        // Two sources with a gap, so that a leftover of the old job can be told from the new job's
        // single source-0.
        job.files = {{u"source-0"_s, u"a.png"_s, false, false}, {u"source-4"_s, u"b.png"_s, false, false}};
        TimetableImportFiles::savePending(job);
        QVERIFY(TimetableImportFiles::storeSource(0, photoSource(0)));
        QVERIFY(TimetableImportFiles::storeSource(4, photoSource(4)));
        f.makeCenter();
        f.holdRecognition();
        f.center->start(Kind::classes, {photoSource(7)}, Date(), Date(), false);
        // If the old files were not cleared, source-4 would still be listed here.
        QCOMPARE(sourceFilesOnDisk(), QStringList{u"source-0"_s});
        QCOMPARE(TimetableImportFiles::loadPending()->userID, std::optional(u"U1"_s));
        // Both jobs have a source-0, so the user's file name shows that the saved job is the new
        // one.
        QCOMPARE(TimetableImportFiles::loadPending()->fileName, u"photo-7.png"_s);
    }

    void interruptionRetries_data()
    {
        QTest::addColumn<bool>("visible");
        QTest::newRow("visible") << true;
        QTest::newRow("hidden") << false;
    }
    void interruptionRetries()
    {
        using namespace tst_timetable_import_center_detail;
        QFETCH(bool, visible);
        f.visible = visible;
        bool serverUp = false;
        // The function looks at serverUp on each request, so the server comes back without a new
        // route.
        f.server->route("POST", kJobs, [&serverUp](const test::RecordedRequest &) {
            return serverUp ? test::completionReply(QString::fromUtf8(kThreeClasses)) : test::FakeResponse::dropped();
        });
        f.startTypedText();
        QVERIFY(f.settle());
        // Nothing is said; the job waits with its kind still running.
        QCOMPARE(f.center->running(), Kind::classes);
        QVERIFY(f.center->pending());
        QVERIFY(f.center->failed().isEmpty());
        QCOMPARE(toastText(), QString());
        // Remembered rather than assumed to be 1, since the client may try more than once by
        // itself. Below, only growth counts.
        const qsizetype posts = f.server->requests("POST", kJobs).size();

        serverUp = true;
        // The retry is due 20 seconds after the interruption: 19 must not start it, the 20th
        // second must.
        f.clock->advance(19s);
        QVERIFY(!f.center->hasTask());
        f.clock->advance(1s);
        // A hidden program lets the moment pass without a task.
        QCOMPARE(f.center->hasTask(), visible);
        QVERIFY(f.settle());
        QCOMPARE(f.server->requests("POST", kJobs).size() > posts, visible);
        QCOMPARE(f.timetables->timetable().has_value(), visible);
        // While hidden, the kind stays running, because its job still waits.
        QCOMPARE(f.center->running(), visible ? std::nullopt : std::optional<Kind>(Kind::classes));
        if (visible)
            return;
        // Hidden, it waits for the next resume.
        f.center->resumePending();
        QVERIFY(f.settle());
        QCOMPARE(f.timetables->timetable()->courses.size(), 3);
    }

    void failureIsTold_data()
    {
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("sheetOpen");
        QTest::addColumn<bool>("toast");
        QTest::newRow("sheet open, visible") << true << true << false;
        QTest::newRow("sheet closed, visible") << true << false << true;
        // While hidden there is no toast, even with the sheet closed to it; the notification for
        // this case is checked in TimetableImportNotificationTest.
        QTest::newRow("sheet open, hidden") << false << true << false;
    }
    void failureIsTold()
    {
        using namespace tst_timetable_import_center_detail;
        QFETCH(bool, visible);
        QFETCH(bool, sheetOpen);
        QFETCH(bool, toast);
        f.visible = visible;
        int reviewed = 0;
        // An open sheet is one that has set a review handler.
        if (sheetOpen)
            f.center->setReviewHandler([&reviewed](auto, const auto &, const auto &) { ++reviewed; });
        // The 404 sends the client on to kChat, and the 500 from there is an answer, not a lost
        // connection. So the job fails at once instead of waiting for a retry.
        f.server->route("POST", kJobs, test::FakeResponse::json(404, QJsonObject()));
        f.server->route("POST", kChat, test::FakeResponse::json(500, QJsonObject()));
        // Has to come before the request. It keeps the expected message out of the log and also
        // fails the test if the message never appears.
        QTest::ignoreMessage(QtCriticalMsg, "http 500: {}");
        f.startTypedText();
        QVERIFY(f.settle());
        QVERIFY(!f.center->failed().value(Kind::classes).isEmpty());
        QCOMPARE(f.center->running(), std::nullopt);
        QVERIFY(!f.center->pending());
        QVERIFY(!QFile::exists(TimetableImportFiles::pendingPath()));
        // With the sheet open the failure is shown there, so a toast would say it twice.
        QCOMPARE(toastText(), toast ? u"Couldn’t import: "_s + f.center->failed().value(Kind::classes) : QString());
        // The handler is for results; a failure must not reach it.
        QCOMPARE(reviewed, 0);
    }

    void cancelledJobLeavesTheNextAlone()
    {
        using namespace tst_timetable_import_center_detail;
        // Keeps the first job's recognition blocked on its thread, so that it outlives its own
        // cancelling.
        f.holdRecognition();
        f.center->start(Kind::classes, {photoSource(0)}, Date(), Date(), false);
        QVERIFY(f.center->hasTask());
        QCOMPARE(sourceFilesOnDisk(), QStringList{u"source-0"_s});
        f.center->cancelTask();
        f.center->discard();
        QVERIFY(!QFile::exists(TimetableImportFiles::pendingPath()));
        QCOMPARE(sourceFilesOnDisk(), QStringList());
        QCOMPARE(f.center->running(), std::nullopt);

        // A new import runs while the cancelled one still waits on its recognition.
        f.server->route("POST", kJobs, test::jobAccepted(u"T2"_s));
        // Job T2 answers 202 and the manual clock is not moved, so the exam import stays
        // unfinished for the rest of the test.
        f.server->route("GET", kJobs + u"/T2"_s, test::FakeResponse::json(202, QJsonObject()));
        f.startTypedText(Kind::exams);
        QTRY_COMPARE_WITH_TIMEOUT(f.center->pending()->jobID, std::optional(u"T2"_s), test::kHangLimitMs);
        // Only now does the cancelled photo get its text, while another job owns the centre.
        f.releaseRecognition();
        QTRY_COMPARE_WITH_TIMEOUT(f.recognized->load(), 1, test::kHangLimitMs);
        // The cancelled body comes back on the event loop and must find nothing of its own.
        QTest::qWait(100);
        QVERIFY(f.center->hasTask());
        QCOMPARE(f.center->running(), Kind::exams);
        QCOMPARE(f.center->pending()->jobID, std::optional(u"T2"_s));
        QCOMPARE(f.center->pending()->text, std::optional(u"Mon 8:00 Physics A1"_s));
        // The late text must not be written over the new job, neither in memory nor in the file.
        QCOMPARE(TimetableImportFiles::loadPending(), f.center->pending());
        QCOMPARE(f.center->stage(), TimetableImportCenter::Stage::organizing);
        QVERIFY(f.center->failed().isEmpty());
        QCOMPARE(toastText(), QString());
        // The one POST is the exam import's; the cancelled job did not go on to the server.
        QCOMPARE(f.server->requests("POST", kJobs).size(), 1);
    }

    void cancelledTaskLeavesTheJobWaiting()
    {
        using namespace tst_timetable_import_center_detail;
        f.server->route("POST", kJobs, test::jobAccepted(u"T4"_s));
        f.server->route("GET", kJobs + u"/T4"_s, test::completionReply(QString::fromUtf8(kThreeClasses)));
        f.startTypedText();
        QTRY_COMPARE_WITH_TIMEOUT(f.center->pending()->jobID, std::optional(u"T4"_s), test::kHangLimitMs);
        // Cancelled once the id is known, so that there is a server job to come back to.
        f.center->cancelTask();
        // hasTask() turns false only when the cancelled task has come to its end, hence the wait.
        QVERIFY(f.settle(true));
        // The answer that came is dropped; the job waits with its server job for the next run.
        QVERIFY(!f.timetables->timetable());
        // Cancelling the task is not discarding the job: without discard() the kind stays running
        // and the job stays saved.
        QCOMPARE(f.center->running(), Kind::classes);
        QCOMPARE(f.center->pending()->jobID, std::optional(u"T4"_s));
        QVERIFY(f.center->failed().isEmpty());
        QCOMPARE(toastText(), QString());
        f.center->resumePending();
        QVERIFY(f.settle(true));
        QCOMPARE(f.timetables->timetable()->courses.size(), 3);
        QCOMPARE(f.server->requests("POST", kJobs).size(), 1);
        // One poll per run, both for T4: the second run asks for the same server job again and
        // sends no new text.
        QCOMPARE(f.server->requests("GET", kJobs + u"/T4"_s).size(), 2);
    }

    // A photo of a ruled timetable goes to the reading job as a table: every weekday and every time as written, in
    // boxes of their own, and each class under its day and beside its time, as the reading needs them to place it.
    void photoOfATimetable_data()
    {
        using namespace tst_timetable_import_center_detail;
        QTest::addColumn<QByteArray>("photo");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("chinese");
        // Passed as a column because the test builds the same week again and has to know how it
        // was drawn.
        QTest::addColumn<int>("dayWidth");
        const GridTimetable english = englishWeek();
        QTest::newRow("ruled") << test::encodedImage(gridImage(english, true), "png") << u"week.png"_s << false
                               << english.dayWidth;
        QTest::newRow("without lines") << test::encodedImage(gridImage(english, false), "png") << u"week.png"_s
                                       << false << english.dayWidth;
        QTest::newRow("phone photo: turned, dim, JPEG")
            << phonePhoto(gridImage(english, true)) << u"week.jpg"_s << false << english.dayWidth;
        // Columns so narrow that only the rules between them tell one day's words from the next day's.
        GridTimetable narrow = english;
        // Columns of 165 instead of 200 pixels leave little white between neighbouring weekdays,
        // which a recogniser may run together into one box.
        narrow.dayWidth = 165;
        QTest::newRow("ruled, narrow columns") << test::encodedImage(gridImage(narrow, true), "png") << u"week.png"_s
                                               << false << narrow.dayWidth;
        const GridTimetable chinese = chineseWeek();
        QTest::newRow("Chinese, ruled") << test::encodedImage(gridImage(chinese, true), "png") << u"课表.png"_s
                                        << true << chinese.dayWidth;
    }
    void photoOfATimetable()
    {
        using namespace tst_timetable_import_center_detail;
        QFETCH(QByteArray, photo);
        QFETCH(QString, name);
        QFETCH(bool, chinese);
        QFETCH(int, dayWidth);
        // Built again from the row's flags; it must match what was drawn, since its lists are what
        // the boxes are checked against.
        GridTimetable week = chinese ? chineseWeek() : englishWeek();
        week.dayWidth = dayWidth;
        f.recognition = TimetableImporter::Recognition{
            TextRecognizer::system(), chinese ? QStringList{u"zh-Hans-CN"_s, u"en-US"_s} : QStringList{u"en-US"_s}};
        // setUp's centre already holds a copy of the scripted recogniser, so the change needs a
        // new centre.
        f.makeCenter();
        f.answerClasses();
        f.center->start(Kind::classes, {{photo, name, false, false}}, Date(), Date(), false);
        QVERIFY(f.settle());
        QCOMPARE(f.server->requests("POST", kJobs).size(), 1);
        // What counts is the text that was sent. The server's answer is fixed and says nothing
        // about the picture.
        const QString text = f.server->requests("POST", kJobs).first().json()[u"text"_s].toString();
        const QList<ReadBox> boxes = readBoxes(text);

        // Filled in the order of the week, so that the index nearest() returns is the index of the
        // day; the periods below work the same way.
        QList<ReadBox> days;
        for (const QString &day : week.days) {
            // All weekdays are passed as `others`, so a box that runs two days together fails
            // here.
            const std::optional<ReadBox> box = boxReading(boxes, day, week.days);
            QVERIFY2(box, qPrintable(day + u" is not read in a box of its own:\n"_s + text));
            days.append(*box);
        }
        QList<ReadBox> periods;
        for (const QString &period : week.periods) {
            const std::optional<ReadBox> box = boxReading(boxes, period, week.periods);
            QVERIFY2(box, qPrintable(period + u" is not read as written:\n"_s + text));
            periods.append(*box);
        }
        for (const GridClass &lesson : week.classes) {
            // No other words are excluded here; a title merged with something else would show in
            // its centre, checked next.
            const std::optional<ReadBox> title = boxReading(boxes, lesson.title);
            const std::optional<ReadBox> room = boxReading(boxes, lesson.room);
            QVERIFY2(title && room, qPrintable(lesson.title + u", "_s + lesson.room + u" is not read:\n"_s + text));
            // Carries the whole recognised text, so a failure can be understood without drawing
            // the picture again.
            const QString place = lesson.title + u" on "_s + week.days[lesson.day] + u" at "_s
                                  + week.periods[lesson.period] + u":\n"_s + text;
            // Distance decides, not exact position, which allows for the turned photo. As drawn,
            // Chemistry is centred at x = 620 and the days at 420, 620, 820, 1020 and 1220, so
            // index 1 is nearest.
            QVERIFY2(nearest(days, title->centreX(), &ReadBox::centreX) == lesson.day, qPrintable(place));
            QVERIFY2(nearest(periods, title->centreY(), &ReadBox::centreY) == lesson.period, qPrintable(place));
            // Its room under its title, in its column.
            QVERIFY2(nearest(days, room->centreX(), &ReadBox::centreX) == lesson.day, qPrintable(place));
            // y grows downwards, so the larger value is the lower line.
            QVERIFY2(room->y > title->y, qPrintable(place));
        }
    }

    void typedText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("saved"); // null: read as a calendar file
        const QString calendar = QString::fromUtf8(tst_timetable_import_center_detail::termCalendar());
        // Blank lines and spaces before BEGIN:VCALENDAR do not hide the calendar. It gets a file
        // name of its own and needs no server.
        QTest::newRow("calendar after blank lines") << u"\n\n  "_s + calendar << u"text.ics"_s << QString();
        // In small letters it is not taken for a calendar but sent to the server like any typed
        // text.
        QTest::newRow("calendar in lower case") << calendar.toLower() << u"typed text"_s << calendar.toLower();
        // 2 spaces and 1000 times 21 characters make 21002. The saved text is the first 20000 with
        // the two spaces still in front, so nothing is trimmed before the cut.
        const QString longText = u"  "_s + u"Physics Monday 08:00 "_s.repeated(1000);
        QTest::newRow("longer than 20000") << longText << u"typed text"_s << longText.left(20000);
    }
    void typedText()
    {
        using namespace tst_timetable_import_center_detail;
        QFETCH(QString, text);
        QFETCH(QString, fileName);
        QFETCH(QString, saved);
        std::optional<TimetableImporter::Result> result;
        std::optional<TimetableImportPending> job;
        // The handler gets the result together with its job, which by then is no longer the
        // centre's pending one; copies are kept to look at afterwards.
        f.center->setReviewHandler([&](Kind, const TimetableImporter::Result &r, const TimetableImportPending &j) {
            result = r;
            job = j;
        });
        f.answerClasses();
        f.center->startText(Kind::classes, text, Date(), Date(), false);
        QVERIFY(f.settle());
        QVERIFY(result && job);
        QCOMPARE(job->fileName, fileName);
        // A calendar job passes with no text or with an empty one; the null in the data row also
        // decides below that neither AI nor a POST was used.
        QCOMPARE(job->text.value_or(QString()), saved);
        QCOMPARE(result->usedAI, !saved.isNull());
        QCOMPARE(f.server->requests("POST", kJobs).size(), saved.isNull() ? 0 : 1);
        // Reviewed, not applied.
        QVERIFY(!f.timetables->timetable());
        QCOMPARE(toastText(), QString());
    }

    void classImportAndUndo()
    {
        using namespace tst_timetable_import_center_detail;
        // The calendar's local times need a known zone: in Berlin, midnight on 2 March is at
        // offset +1, as expected below.
        const test::TimeZoneOverride zone(u"Europe/Berlin"_s);
        f.startCalendar();
        QVERIFY(f.settle());
        const Timetable first = *f.timetables->timetable();
        QCOMPARE(first.courses.size(), 3);
        QCOMPARE(first.name, u"This Term"_s);
        QCOMPARE(first.calendar, u"none"_s);
        QCOMPARE(first.leadMinutes, std::optional<qint64>(10));
        // The first class's day, not the 1 March that startCalendar passed, because the dates
        // count as untouched.
        QCOMPARE(first.termStart, test::atOffset(2026, 3, 2, 0, 0, 1));
        QCOMPARE(toastText(), u"Timetable imported (3 classes)"_s);
        // There was no timetable before, so undo removes it altogether.
        SnackbarCenter::shared().undo();
        QVERIFY(!f.timetables->timetable());

        // A second import keeps what the user made of the first.
        Timetable mine = first;
        mine.name = u"Spring"_s;
        mine.calendar = u"apple"_s;
        mine.leadMinutes = 25;
        // One class fewer than the import brings, so the count of 3 further down shows that the
        // classes are replaced by the new ones.
        mine.courses.removeLast();
        f.timetables->save(mine);
        f.startCalendar(true);
        QVERIFY(f.settle());
        const Timetable second = *f.timetables->timetable();
        // The same id: the import updates the user's timetable and does not put a second one
        // beside it.
        QCOMPARE(second.id, mine.id);
        QCOMPARE(second.name, u"Spring"_s);
        QCOMPARE(second.calendar, u"apple"_s);
        QCOMPARE(second.leadMinutes, std::optional<qint64>(25));
        QCOMPARE(second.courses.size(), 3);
        // The dates set in the sheet win.
        QCOMPARE(second.termStart, test::atOffset(2026, 3, 1, 0, 0, 1));
        // Undo brings back the edited timetable, two classes and all, not the first import.
        SnackbarCenter::shared().undo();
        QCOMPARE(f.timetables->timetable(), std::optional(mine));
    }

    void buildTimetable_data()
    {
        QTest::addColumn<bool>("previous");
        QTest::addColumn<int>("previousLead"); // -1: none
        QTest::addColumn<bool>("touched");
        QTest::addColumn<bool>("resultDates");
        QTest::addColumn<int>("jobEndDay"); // day of June of the job's term end
        QTest::addColumn<QString>("start"); // "job" or "result"
        QTest::addColumn<QString>("end");   // "job", "result", "start+111" or "start"
        QTest::addColumn<int>("lead");
        // Each row changes one thing against this one: a lead of 10 minutes, and the dates that
        // were read win over the job's own.
        QTest::newRow("first import") << false << -1 << false << true << 30 << u"result"_s << u"result"_s << 10;
        QTest::newRow("previous lead kept") << true << 25 << false << true << 30 << u"result"_s << u"result"_s << 25;
        QTest::newRow("previous without lead") << true << -1 << false << true << 30 << u"result"_s << u"result"_s << 10;
        QTest::newRow("dates set in the sheet") << false << -1 << true << true << 30 << u"job"_s << u"job"_s << 10;
        QTest::newRow("no dates read") << false << -1 << false << false << 30 << u"job"_s << u"job"_s << 10;
        // The job's term starts 1 March 2026: an end before it moves 111 days on, to 20 June (after the clock
        // change, still midnight).
        QTest::newRow("end before start") << false << -1 << false << false << -1 << u"job"_s << u"start+111"_s << 10;
        // Only an end before the start is moved; one equal to it stays.
        QTest::newRow("end equal to start") << false << -1 << false << false << 0 << u"job"_s << u"start"_s << 10;
    }
    void buildTimetable()
    {
        using namespace tst_timetable_import_center_detail;
        QFETCH(bool, previous);
        QFETCH(int, previousLead);
        QFETCH(bool, touched);
        QFETCH(bool, resultDates);
        QFETCH(int, jobEndDay);
        // Makes the clock change on 29 March fall within the term: 111 fixed days of 86400 seconds
        // would end at 01:00 on 20 June, while the result must be midnight.
        const test::TimeZoneOverride zone(u"Europe/Berlin"_s);
        Timetable held;
        held.id = QUuid::createUuid();
        held.name = u"Autumn"_s;
        held.calendar = u"google"_s;
        // Left unset for -1, which checks that the default of 10 applies also when an earlier
        // timetable has no lead.
        if (previousLead >= 0)
            held.leadMinutes = previousLead;
        if (previous)
            f.timetables->save(held);

        TimetableImportPending job = f.savedJob();
        job.datesTouched = touched;
        job.termStart = test::atOffset(2026, 3, 1, 0, 0, 1);
        // Zero gives the start itself, and -1 gives 28 February, one day before it.
        job.termEnd = jobEndDay > 0 ? test::atOffset(2026, 6, jobEndDay, 0, 0, 2)
                                    : job.termStart.addingTimeInterval(jobEndDay * 86400.0);
        TimetableImporter::Result result;
        result.courses = {TimetableCourse()};
        result.courses[0].title = u"Physics"_s;
        // Both dates lie apart from the job's, so the comparison shows which pair was taken.
        if (resultDates) {
            result.termStart = test::atOffset(2026, 2, 23, 0, 0, 1);
            result.termEnd = test::atOffset(2026, 7, 10, 0, 0, 2);
        }
        const Timetable made = f.center->buildTimetable(result, job);
        QCOMPARE(made.v, 1);
        QCOMPARE(made.courses, result.courses);
        QCOMPARE(made.id == held.id, previous);
        // A first timetable gets a new id of its own, not a null one.
        QVERIFY(!made.id.isNull());
        QCOMPARE(made.name, previous ? u"Autumn"_s : u"This Term"_s);
        QCOMPARE(made.calendar, previous ? u"google"_s : u"none"_s);
        QTEST(int(made.leadMinutes.value_or(-1)), "lead");
        QFETCH(QString, start);
        QFETCH(QString, end);
        QCOMPARE(made.termStart, start == u"job" ? job.termStart : *result.termStart);
        // The result's dates are read only in rows that set them, so the optionals are not empty
        // here.
        const Date expectedEnd = end == u"job"      ? job.termEnd
                                 : end == u"result" ? *result.termEnd
                                 : end == u"start"  ? job.termStart
                                                    : test::atOffset(2026, 6, 20, 0, 0, 2);
        QCOMPARE(made.termEnd, expectedEnd);
        // Building changes nothing.
        QCOMPARE(f.timetables->timetable().has_value(), previous);
    }

    void examEventsSkipDuplicates_data()
    {
        QTest::addColumn<QString>("existing"); // "title|minutes from 22 June 00:00|timed or allday"; empty: none
        QTest::addColumn<QStringList>("exams"); // "title|day of June|start minutes or -1"
        QTest::addColumn<QStringList>("added");
        // Duplicates are looked for within one import too, by title and day; the different hour
        // does not make a second exam.
        QTest::newRow("one title twice on one day") << QString() << QStringList{u"Calculus|22|540"_s, u"Calculus|22|840"_s}
                                                    << QStringList{u"Calculus"_s};
        // Titles are trimmed: the one with spaces is the same title, added only because its day
        // differs.
        QTest::newRow("one title on two days") << QString() << QStringList{u"Calculus|22|540"_s, u" Calculus |23|-1"_s}
                                               << QStringList{u"Calculus"_s, u"Calculus"_s};
        // Upper and lower case make two titles, so this one is added although title, day and time
        // otherwise agree.
        QTest::newRow("letter case differs") << u"calculus|540|timed"_s << QStringList{u"Calculus|22|540"_s}
                                             << QStringList{u"Calculus"_s};
        QTest::newRow("all-day event of the day") << u"Calculus|0|allday"_s << QStringList{u"Calculus|22|-1"_s}
                                                  << QStringList();
        // -30 minutes is 21 June, 23:30: less than ten hours before the exam but on another day,
        // so it is no duplicate.
        QTest::newRow("timed event the evening before") << u"Calculus|-30|timed"_s
                                                        << QStringList{u"Calculus|22|540"_s}
                                                        << QStringList{u"Calculus"_s};
        // Spaces and line breaks alone leave nothing after trimming, and an exam without a title
        // is not added.
        QTest::newRow("blank title") << QString() << QStringList{u" \n |22|540"_s} << QStringList();
    }
    void examEventsSkipDuplicates()
    {
        using namespace tst_timetable_import_center_detail;
        QFETCH(QString, existing);
        QFETCH(QStringList, exams);
        QFETCH(QStringList, added);
        // Which day an event falls on depends on the zone; in Berlin june22 is exactly midnight.
        const test::TimeZoneOverride zone(u"Europe/Berlin"_s);
        const Date june22 = test::atOffset(2026, 6, 22, 0, 0, 2);
        if (!existing.isEmpty()) {
            const QStringList parts = existing.split(u'|');
            ManualEvent event;
            event.id = QUuid::createUuid();
            event.title = parts[0];
            event.date = june22.addingTimeInterval(parts[1].toInt() * 60.0);
            event.hasTime = parts[2] == u"timed";
            event.remind = true;
            // An all-day event also carries its day as text, as the ones made by the import do.
            if (!event.hasTime)
                event.day = u"2026-06-22"_s;
            f.events->addManualEvent(event);
        }
        QList<TimetableImporter::ExamItem> items;
        for (const QString &text : exams) {
            const QStringList parts = text.split(u'|');
            TimetableImporter::ExamItem item;
            item.title = parts[0];
            item.day = test::atOffset(2026, 6, parts[1].toInt(), 0, 0, 2);
            // With -1 the start stays unset, which makes the exam an all-day one.
            if (parts[2].toInt() >= 0)
                item.start = parts[2].toInt();
            items.append(item);
        }
        const qsizetype before = f.events->manual().size();
        const QList<QUuid> ids = f.center->addExamEvents(items, Kind::exams);
        QStringList titles;
        // Looked up in the store by id, so this checks what was saved and that the ids belong to
        // it.
        for (const QUuid &id : ids)
            titles.append(f.events->manualEvent(id)->title);
        QCOMPARE(titles, added);
        // Counts the whole store, which would show an event that was added without its id being
        // returned.
        QCOMPARE(f.events->manual().size(), before + added.size());
    }

    void examEventFields()
    {
        using namespace tst_timetable_import_center_detail;
        const test::TimeZoneOverride zone(u"Europe/Berlin"_s);
        const Date june22 = test::atOffset(2026, 6, 22, 0, 0, 2);
        // Times are minutes after midnight: 540 is 9:00 and 660 is 11:00. The spaces around title,
        // place and notes are there to be trimmed.
        TimetableImporter::ExamItem timed{QUuid::createUuid(), u" Algebra "_s, june22, 540, 660, u" Hall 2 "_s,
                                          u" Bring ID "_s};
        // An end equal to the start is no length at all; the event must keep its time and go
        // without an end.
        TimetableImporter::ExamItem endBeforeStart{QUuid::createUuid(), u"Optics"_s, june22, 600, 600, u""_s, u""_s};
        TimetableImporter::ExamItem allDay{QUuid::createUuid(), u"Physics"_s, june22.addingTimeInterval(86400), {},
                                           {}, u"  "_s, u""_s};
        // The ids come back in the order of the items, which the checks below rely on.
        const QList<QUuid> ids = f.center->addExamEvents({timed, endBeforeStart, allDay}, Kind::finals);
        QCOMPARE(ids.size(), 3);
        const ManualEvent a = *f.events->manualEvent(ids[0]);
        QCOMPARE(a.title, u"Algebra"_s);
        QVERIFY(a.hasTime);
        QCOMPARE(a.date, test::atOffset(2026, 6, 22, 9, 0, 2));
        QCOMPARE(a.endDate, std::optional(test::atOffset(2026, 6, 22, 11, 0, 2)));
        // The kind's name comes first and the exam's own notes follow on the next line; with empty
        // notes, as for b, there is no line break at the end.
        QCOMPARE(a.notes, u"Final exam\nBring ID"_s);
        QCOMPARE(a.location, u"Hall 2"_s);
        QVERIFY(a.remind && !a.undated);
        // 1440 minutes: the reminder comes a day ahead.
        QCOMPARE(a.leadMinutes, 1440);
        QCOMPARE(a.day, std::nullopt);
        // Empty but not null. A comparison with QString() would not tell the two apart, hence the
        // two checks.
        QVERIFY(!a.sourceTitle.isNull() && a.sourceTitle.isEmpty());
        QCOMPARE(a.categoryID, std::nullopt);
        QCOMPARE(a.sourceProjectID, std::nullopt);

        const ManualEvent b = *f.events->manualEvent(ids[1]);
        QVERIFY(b.hasTime);
        QCOMPARE(b.endDate, std::nullopt);
        QCOMPARE(b.notes, u"Final exam"_s);

        const ManualEvent c = *f.events->manualEvent(ids[2]);
        QVERIFY(!c.hasTime);
        QCOMPARE(c.date, test::atOffset(2026, 6, 23, 0, 0, 2));
        // Only the all-day event carries its day as text; for the timed one above it is unset.
        QCOMPARE(c.day, std::optional(u"2026-06-23"_s));
        QCOMPARE(c.endDate, std::nullopt);
        QVERIFY(c.location.isEmpty());

        // Already there from the finals import: a duplicate is judged without regard to the kind.
        QCOMPARE(f.center->addExamEvents({timed}, Kind::exams), QList<QUuid>());
        // A new title gets past the duplicate check, so that the label for Kind::exams can be
        // seen.
        TimetableImporter::ExamItem quiz = timed;
        quiz.title = u"Quiz"_s;
        QCOMPARE(f.events->manualEvent(f.center->addExamEvents({quiz}, Kind::exams).value(0))->notes,
                 u"Exam\nBring ID"_s);
    }

    void examImportAndUndo()
    {
        using namespace tst_timetable_import_center_detail;
        f.server->route("POST", kJobs, test::completionReply(QString::fromUtf8(kTwoExams)));
        f.startTypedText(Kind::exams);
        QVERIFY(f.settle());
        QCOMPARE(f.events->manual().size(), 2);
        QCOMPARE(toastText(), u"Added 2 exams to Events"_s);
        QVERIFY(!f.timetables->timetable());
        SnackbarCenter::shared().undo();
        // One undo takes back all the exams of the import together.
        QCOMPARE(f.events->manual().size(), 0);

        f.startTypedText(Kind::exams);
        QVERIFY(f.settle());
        QCOMPARE(f.events->manual().size(), 2);
        // Cleared so that an empty toast after the third import means that it said nothing, not
        // that an old message was still there.
        SnackbarCenter::shared().dismiss(SnackbarCenter::shared().current()->id);
        // The same exams again, all of them already there: nothing is said.
        f.startTypedText(Kind::exams);
        QVERIFY(f.settle());
        QCOMPARE(f.events->manual().size(), 2);
        QCOMPARE(toastText(), QString());
    }

    void reviewWhileVisible_data()
    {
        QTest::addColumn<bool>("visible");
        QTest::newRow("visible: the sheet reviews") << true;
        QTest::newRow("hidden: applied at once") << false;
    }
    void reviewWhileVisible()
    {
        using namespace tst_timetable_import_center_detail;
        QFETCH(bool, visible);
        f.visible = visible;
        QList<Kind> reviewed;
        // Set in both rows, which shows that an open sheet alone is not enough: while hidden, the
        // result is applied without review.
        f.center->setReviewHandler([&reviewed](Kind kind, const auto &, const auto &) { reviewed.append(kind); });
        f.startCalendar();
        QVERIFY(f.settle());
        QCOMPARE(reviewed, visible ? QList<Kind>{Kind::classes} : QList<Kind>());
        QCOMPARE(f.timetables->timetable().has_value(), !visible);
        QCOMPARE(toastText(), visible ? QString() : u"Timetable imported (3 classes)"_s);
        // Handed over or applied, the job is finished for the centre in both cases.
        QVERIFY(!f.center->pending());
        QCOMPARE(f.center->running(), std::nullopt);
    }

    // The notifications need the desktop's bus: the class below runs in a child with a bus of its own.
    void notificationsOnAPrivateBus()
    {
        // A desktop notification goes over the session bus, so a child process with its own bus
        // keeps the test off the user's desktop.
        const QByteArray output = test::runClassOnPrivateBus(u"TimetableImportNotificationTest"_s,
                                                             tst_timetable_import_center_detail::kPrivateBusFlag);
        // Output starting with "!needs" tells that something for the private bus is absent here,
        // which skips the test; any other "!" is a failure, shown with its text.
        if (output.startsWith("!needs"))
            QSKIP(output.constData());
        QVERIFY2(!output.startsWith('!'), output.constData());
    }
};

// Registered like any other class but skipped in a normal run; its test does its work in the child
// process that has the private bus.
class TimetableImportNotificationTest : public QObject
{
    Q_OBJECT

    tst_timetable_import_center_detail::Fixture f;
    // Collects the calls over the whole test, so the indices below count notifications in the
    // order they were sent.
    test::FakeNotificationService m_service;

private Q_SLOTS:
    void initTestCase()
    {
        // A skip in initTestCase skips every test of the class.
        if (qEnvironmentVariableIsEmpty(tst_timetable_import_center_detail::kPrivateBusFlag))
            QSKIP("runs in the child that TimetableImportCenterTest starts on a bus of its own");
        QVERIFY(m_service.registerOnSessionBus());
    }
    void init() { f.setUp(); }
    void cleanup() { f.tearDown(); }
    void cleanupTestCase() { test::FakeNotificationService::unregister(); }

    void postedOnlyWhileHidden()
    {
        using namespace tst_timetable_import_center_detail;
        // Set up before the first import, so that no notification goes unnoticed.
        QSignalSpy posted(&DesktopNotifications::shared(), &DesktopNotifications::posted);
        // Visible: a toast and no notification.
        f.startCalendar();
        QVERIFY(f.settle());
        QCOMPARE(toastText(), u"Timetable imported (3 classes)"_s);

        f.visible = false;
        f.server->route("POST", kJobs, test::completionReply(QString::fromUtf8(kTwoExams)));
        f.startTypedText(Kind::exams);
        QVERIFY(f.settle());
        // Posting ends only when the bus has answered, some time after the job itself, so it is
        // waited for separately.
        QVERIFY(posted.wait(test::kHangLimitMs));
        // A count of 1 also proves that the import before it, while visible, posted nothing.
        QCOMPARE(m_service.calls.size(), 1);
        QCOMPARE(m_service.calls[0].title, u"Exams imported"_s);
        QCOMPARE(m_service.calls[0].body, u"2 exams were added to Events"_s);
        // The same identifier goes with every import, whatever its kind, which lets a later one
        // replace an earlier one.
        QCOMPARE(m_service.calls[0].hints.value(u"x-pelko-identifier"_s).toString(), u"timetable-import"_s);
        QCOMPARE(toastText(), u"Added 2 exams to Events"_s);

        // The next one takes its place.
        f.startCalendar();
        QVERIFY(f.settle());
        QVERIFY(posted.wait(test::kHangLimitMs));
        QCOMPARE(m_service.calls.size(), 2);
        QCOMPARE(m_service.calls[1].title, u"Timetable imported"_s);
        QCOMPARE(m_service.calls[1].body, u"3 classes are in your timetable. Tap to check them."_s);
        // The second argument of the first signal is the id given to that notification; the new
        // one names it and so takes its place on the desktop.
        QCOMPARE(m_service.calls[1].replaces, posted[0][1].toUInt());
        // The toast is there too, with its undo.
        SnackbarCenter::shared().undo();
        // Undo goes back to the timetable of the first, visible import, which has three classes
        // too, so the timetable is still there.
        QCOMPARE(f.timetables->timetable()->courses.size(), 3);

        // A failure while hidden, with the sheet open: the notification, no toast.
        SnackbarCenter::shared().dismiss(SnackbarCenter::shared().current() ? SnackbarCenter::shared().current()->id
                                                                              : std::optional<QUuid>());
        TimetableImportPending job = f.savedJob();
        // No such file was stored, so the resumed job fails as unreadable without any picture or
        // server.
        job.files = {{u"source-3"_s, u"week.png"_s, false, false}};
        TimetableImportFiles::savePending(job);
        f.makeCenter();
        // Set on the new centre, as the handler does not carry over from the one before.
        f.center->setReviewHandler([](auto, const auto &, const auto &) {});
        f.center->resumePending();
        QVERIFY(f.settle());
        QVERIFY(posted.wait(test::kHangLimitMs));
        QCOMPARE(m_service.calls.size(), 3);
        QCOMPARE(m_service.calls[2].title, u"Couldn’t import your timetable"_s);
        QCOMPARE(m_service.calls[2].body, kUnreadable);
        // Cleared before the failure, so empty means the failure brought no toast.
        QCOMPARE(toastText(), QString());
    }
};

// Both classes are registered by name. The .moc file is included after them because the code it
// holds needs their full definitions.
PELKO_TEST(TimetableImportCenterTest)
PELKO_TEST(TimetableImportNotificationTest)
#include "tst_timetable_import_center.moc"
