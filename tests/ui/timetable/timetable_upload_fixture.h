#pragma once
// What the upload sheet tests share: the editor fixture (settings and library in a temporary folder, the manual
// clock, the fake maker's server, the shared timetable store of one user) with an import centre of their own that
// keeps its jobs in a temporary data folder, recognises photos with a recogniser held by the test, stores into the
// shared timetable store and an events store on the settings file; a holder of incoming files; and a file picker
// that hands over the files a test gives it.
#include "events/events_state.h"
#include "import/incoming_files.h"
#include "support/hang_limit.h"
#include "timetable/import/timetable_import_center.h"
#include "timetable/import_fixtures.h"
#include "ui/timetable/timetable_editor_fixture.h"
#include "ui/timetable/timetable_upload_sheet.h"
#include "ui/timetable/upload_pickers.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QTest>

namespace pelko::test {

// Answers every dialog with the next list the test queued, and remembers the filters it was asked with.
class ScriptedFilePicker final : public UploadFilePicker
{
public:
    QList<QList<QUrl>> answers;
    QList<QStringList> asked;

    void pickFiles(QWidget *, const QStringList &nameFilters, std::function<void(QList<QUrl>)> done) override
    {
        asked.append(nameFilters);
        done(answers.isEmpty() ? QList<QUrl>() : answers.takeFirst());
    }
};

struct TimetableUploadFixture : TimetableEditorFixture {
    static constexpr int kOpen = 1000;
    static constexpr auto kJobs = "/v1/timetable/jobs";

    std::unique_ptr<EventsState> events;
    std::unique_ptr<IncomingFiles> incoming;
    std::shared_ptr<ScriptedFilePicker> picker;
    std::shared_ptr<QSemaphore> gate;
    std::shared_ptr<ScriptedRecognizer> recognizer;
    std::unique_ptr<TimetableImportCenter> center;
    bool visible = true;

    void setUp()
    {
        TimetableEditorFixture::setUp();
        qputenv("XDG_DATA_HOME", folder->filePath(QStringLiteral("data")).toUtf8());
        events = std::make_unique<EventsState>();
        events->load(QStringLiteral("U1"));
        incoming = std::make_unique<IncomingFiles>();
        picker = std::make_shared<ScriptedFilePicker>();
        gate = std::make_shared<QSemaphore>(kOpen);
        recognizer = std::make_shared<ScriptedRecognizer>(QStringList{QStringLiteral("en-US")}, [gate = gate](int) {
            gate->acquire();
            return std::expected<QList<TextObservation>, TextRecognitionError>(
                QList<TextObservation>{observation(0.1, 0.2, 0.5, 0.1, QStringLiteral("Monday 08:00 Physics A1"))});
        });
        TimetableImportCenter::Services services;
        services.isAppVisible = [this] { return visible; };
        services.recognition = TimetableImporter::Recognition{recognizer, {QStringLiteral("en-US")}};
        services.timetables = &TimetableStore::shared();
        services.events = events.get();
        center = std::make_unique<TimetableImportCenter>(std::move(services));
        server.route("POST", QString::fromLatin1(kJobs), FakeResponse::text(404, "no"));
    }

    void tearDown()
    {
        gate->release(kOpen);
        if (center && center->hasTask()) {
            center->cancelTask();
            center->discard();
        }
        center.reset();
        incoming.reset();
        events.reset();
        qunsetenv("XDG_DATA_HOME");
        TimetableEditorFixture::tearDown();
    }

    TimetableUploadServices uploadServices()
    {
        TimetableUploadServices made;
        made.center = center.get();
        made.incoming = incoming.get();
        made.picker = picker;
        made.editor = services();
        return made;
    }

    std::unique_ptr<TimetableUploadSheet> openSheet()
    {
        auto sheet = std::make_unique<TimetableUploadSheet>(uploadServices());
        sheet->show();
        return sheet;
    }

    // Runs the event loop until the centre's task has ended.
    bool settle()
    {
        const QDeadlineTimer deadline(kHangLimit);
        while (center->hasTask() && !deadline.hasExpired())
            QTest::qWait(1);
        return !center->hasTask();
    }

    // A file of `bytes` in the temporary folder.
    QUrl file(const QString &name, const QByteArray &bytes)
    {
        const QString path = folder->filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly))
            return {};
        out.write(bytes);
        return QUrl::fromLocalFile(path);
    }

    // Weekly classes of a spring term, as a calendar program exports them; without `weekly`, two one-off exams.
    static QByteArray calendar(bool weekly)
    {
        const auto event = [weekly](const char *title, const char *start, const char *end) -> QByteArray {
            return QByteArray("BEGIN:VEVENT\r\nSUMMARY:") + title + "\r\nDTSTART:" + start + "\r\nDTEND:" + end
                   + (weekly ? "\r\nRRULE:FREQ=WEEKLY;COUNT=16" : "") + "\r\nEND:VEVENT\r\n";
        };
        return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + event("Physics", "20260302T080000", "20260302T094000")
               + event("Optics", "20260303T100000", "20260303T114000") + "END:VCALENDAR\r\n";
    }

    static QByteArray photo()
    {
        return encodedImage(textImage(QSize(480, 320), {{QStringLiteral("Week"), QPoint(20, 120)}}), "png");
    }
};

} // namespace pelko::test
