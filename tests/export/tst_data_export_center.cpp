// The library export job from start to archive: phases, folder naming, cancellation and failures, over a real
// (in-memory SQLite) library with real part files, checked with unzip and json.tool; toasts on the manual clock.
#include "audio/audio_buffer.h"
#include "audio/caf_part_file.h"
#include "core/app_language.h"
#include "core/clock.h"
#include "core/snackbar_center.h"
#include "export/library/data_export_center.h"
#include "export/library/export_files.h"
#include "export_tools.h"
#include "library/library_store.h"
#include "model/meeting_project.h"
#include "recording/recording_store.h"
#include "support/hang_limit.h"
#include "support/test_registry.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QCoreApplication>
#include <QTest>
#include <QThreadPool>
#include <QTimeZone>

#include <cerrno>

using namespace pelko;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// Qt Test runs every slot on one object, so init() has to rebuild the clock, store, center and
// phase list each time, and cleanup() has to undo the process-wide settings. A test calls start()
// on the center and then lets Qt's event loop run in a QTRY macro until the job reaches an end
// phase. It then judges the recorded phases, the toast and the archive on disk.
class DataExportCenterTest : public QObject
{
    Q_OBJECT

    std::shared_ptr<ManualClock> m_clock;
    std::unique_ptr<LibraryStore> m_store;
    std::unique_ptr<DataExportCenter> m_center;
    QList<DataExportCenter::Phase> m_phases;

    // The store owns the project, so the returned pointer is good only until m_store is reset. All
    // projects share one creation time, so two with the same title compete for the same folder
    // name.
    MeetingProject *project(const QString &title, bool binned = false)
    {
        MeetingProject *p = m_store->insert(std::make_unique<MeetingProject>(title, SourceKind(SourceKind::recording)));
        p->setCreatedAt(Date::fromDateTime(QDateTime(QDate(2026, 11, 5), QTime(9, 7), QTimeZone::utc())));
        // A deletion date is all that marks a project as binned here; foldersAndData() expects
        // such a project under Trash.
        if (binned)
            p->setDeletedAt(p->createdAt());
        return p;
    }

    // A failed or canceled run also ends in idle, so a caller that needs an archive must check for
    // it. On a timeout the macro returns from this helper only, and the calling test goes on. The
    // wait ends at once if the center is still in an end phase, so start() must have left it
    // before this is called.
    void waitForEnd()
    {
        QTRY_VERIFY_WITH_TIMEOUT(m_center->phase().kind == DataExportCenter::Phase::Kind::ready
                                     || m_center->phase().kind == DataExportCenter::Phase::Kind::idle,
                                 test::kHangLimitMs);
    }

    // The exit code is dropped, so a broken archive shows up as a listing without the expected
    // names.
    static QString unzipList(const QString &archive)
    {
        return QString::fromUtf8(test::runExportTool(u"unzip"_s, {u"-l"_s, archive}).output);
    }

    static QString toast()
    {
        const auto &current = SnackbarCenter::shared().current();
        return current ? current->message : QString();
    }

private Q_SLOTS:
    void init()
    {
        // The language is fixed because the tests compare toasts word for word.
        AppLanguage::applyLive(AppLanguage::en);
        m_clock = std::make_shared<ManualClock>(
            Date::fromDateTime(QDateTime(QDate(2026, 12, 1), QTime(10, 0), QTimeZone::utc())));
        Clock::setShared(m_clock);
        m_store = std::move(LibraryStore::openInMemory().value());
        m_center = std::make_unique<DataExportCenter>();
        m_center->setAccountData([] { return DataExportCenter::AccountData(); });
        m_phases.clear();
        // The shares of the archive written while packing follow its start; they are checked where they matter.
        connect(m_center.get(), &DataExportCenter::phaseChanged, this, [this] {
            const DataExportCenter::Phase &phase = m_center->phase();
            // The packing phase with packed at 0 is kept and later shares are dropped, so the list
            // has the same length however often progress is signalled. Qt runs slots in connection
            // order, so this recorder sees a phase before any slot a test connects later.
            if (phase.kind != DataExportCenter::Phase::Kind::packing || phase.packed == 0)
                m_phases.append(phase);
        });
    }
    // The failure hook, clock, language and toast are shared by the whole process, and whatever
    // stays set here would reach the next test.
    void cleanup()
    {
        ExportFiles::setFailureHook({});
        // The center goes before the store because start() was handed a raw pointer to that store.
        m_center.reset();
        m_store.reset();
        DataExportCenter::clearExportTemp();
        if (const auto &current = SnackbarCenter::shared().current())
            SnackbarCenter::shared().dismiss(current->id);
        Clock::setShared(nullptr);
        AppLanguage::resetForTesting();
    }

    void emptyLibrary()
    {
        m_center->start(m_store.get());
        waitForEnd();
        using Phase = DataExportCenter::Phase;
        QCOMPARE(m_phases.size(), 3);
        QCOMPARE(m_phases.at(0), Phase::working(0, 0));
        QCOMPARE(m_phases.at(1), Phase::packing());
        QCOMPARE(m_phases.at(2).kind, Phase::Kind::ready);
        const QString archive = m_center->phase().archive;
        QVERIFY(QFileInfo(archive).fileName().startsWith(u"Pelko Export "_s));
        const QString list = unzipList(archive);
        QVERIFY2(list.contains(u"/data.json"_s) && list.contains(u"/events.md"_s) && list.contains(u"/README.txt"_s),
                 qPrintable(list));
        // Optional parts leave no trace when there is nothing to put in them: no account
        // timetable, no recordings, nothing binned.
        QVERIFY(!list.contains(u"timetable.md"_s) && !list.contains(u"Recordings"_s) && !list.contains(u"Trash"_s));

        // With a timetable, and from ready: a new run, and the earlier archive is gone.
        m_center->setAccountData([] {
            // A default-constructed timetable is enough to bring timetable.md into the archive; it
            // is its presence that counts, not its content.
            DataExportCenter::AccountData data;
            data.timetable = Timetable();
            return data;
        });
        m_phases.clear();
        // Both phases are compared before any event loop runs, so start() itself must have
        // signalled them.
        m_center->start(m_store.get());
        // An empty library reaches packing before the first wait.
        QCOMPARE(m_phases, QList<Phase>({Phase::working(0, 0), Phase::packing()}));
        m_center->start(m_store.get()); // while packing: nothing
        // A second run would have added its own working and packing phases; the size staying at 2
        // shows that the call was ignored.
        QCOMPARE(m_phases.size(), 2);
        waitForEnd();
        QCOMPARE(m_phases.size(), 3);
        // The new archive can be listed while the old path is gone, so the two runs use different
        // paths even though the manual clock has not moved.
        QVERIFY(!QFile::exists(archive));
        QVERIFY(unzipList(m_center->phase().archive).contains(u"/timetable.md"_s));
        // The archive has to be read before this call, since finishing removes the whole export
        // area.
        m_center->finish(true);
        QCOMPARE(toast(), u"Exported"_s);
        QVERIFY(!QDir(DataExportCenter::exportArea()).exists());
    }

    void foldersAndData()
    {
        // Three recordings share title and time. The two live ones become "… Heat" and "… Heat 2"
        // under Recordings, while the binned one keeps the plain name under Trash, so numbering
        // starts afresh in each parent folder.
        MeetingProject *live = project(u"Heat"_s);
        project(u"Heat"_s);
        project(u"Heat"_s, true);
        const QString part = QDir(RecordingStore::directory(live->id())).filePath(u"part-1.caf"_s);
        {
            // The inner scope destroys the writer before the export and the size check below look
            // at the part file.
            auto file = CafPartFile::create(part);
            QVERIFY(file.has_value());
            (*file)->write(AudioBuffer(std::vector<qint16>(8000, 100)));
        }
        live->setRecordingParts({RecordingPart{u"part-1.caf"_s, 0, 0.5}});
        m_center->start(m_store.get());
        waitForEnd();
        const QString archive = m_center->phase().archive;
        QVERIFY(!archive.isEmpty());
        // With -t unzip reads each entry and checks its checksum, so exit code 0 covers the
        // content and not just the directory.
        QCOMPARE(test::runExportTool(u"unzip"_s, {u"-tq"_s, archive}).exitCode, 0);
        const QString list = unzipList(archive);
        const QString name = u"2026-11-05 09.07 Heat"_s;
        // Everything in the archive sits in one root folder named after it. completeBaseName()
        // cuts only the last suffix, so dots earlier in the name survive.
        const QString prefix = QFileInfo(archive).completeBaseName() + u'/';
        for (const QString &folder : QStringList{u"Recordings/"_s + name, u"Recordings/"_s + name + u" 2"_s, u"Trash/"_s + name})
            QVERIFY2(list.contains(prefix + folder + u'/'), qPrintable(folder));
        QVERIFY(!list.contains(u"Trash/"_s + name + u" 2"_s));
        // unzip -l prints the uncompressed length before the name. Finding the part's own size on
        // the audio.caf row shows that a single part arrives with its length unchanged.
        QVERIFY2(QRegularExpression(u"\\s%1\\s.*Recordings/%2/audio.caf"_s.arg(QFileInfo(part).size()).arg(name))
                     .match(list)
                     .hasMatch(),
                 qPrintable(list));

        const QByteArray data =
            test::runExportTool(u"unzip"_s, {u"-p"_s, archive, prefix + u"data.json"_s}).output;
        QVERIFY(test::readsBackAsJson(data));
        // The layout is held to the byte: entries start and end at column zero, the closing
        // bracket of the list is indented by two spaces, and a line feed ends the file.
        QVERIFY(data.endsWith("\n  ]\n}\n"));
        QVERIFY(data.contains("\n},\n{"));
        const QJsonArray recordings = QJsonDocument::fromJson(data).object().value(u"recordings"_s).toArray();
        QCOMPARE(recordings.size(), 3);
        for (const auto &entry : recordings) {
            // The folder in each JSON entry is relative to the archive's root, so a numbered name
            // such as "… Heat 2" must be the same in both places.
            const QString folder = entry.toObject().value(u"folder"_s).toString();
            QVERIFY2(list.contains(prefix + folder + u'/'), qPrintable(folder));
        }
    }

    void cancelDuringRun()
    {
        for (int i = 0; i < 5; ++i)
            project(u"R%1"_s.arg(i));
        // Canceling from inside the signal stops the job at a fixed point, midway through five
        // recordings, with no dependence on timing.
        connect(m_center.get(), &DataExportCenter::phaseChanged, this, [this] {
            if (m_center->phase() == DataExportCenter::Phase::working(2, 5))
                m_center->cancel();
        });
        m_center->start(m_store.get());
        QTRY_COMPARE_WITH_TIMEOUT(m_center->phase().kind, DataExportCenter::Phase::Kind::idle, test::kHangLimitMs);
        QCOMPARE(toast(), u"Export canceled"_s);
        // The run ends at its next check and stays silent; nothing remains.
        QThreadPool::globalInstance()->waitForDone(test::kHangLimitMs);
        // A worker's last calls to the main thread may still be queued after the pool is done.
        // Without this step a late phase or toast would go unnoticed by the checks below.
        QCoreApplication::processEvents();
        QVERIFY(!QDir(DataExportCenter::exportArea()).exists());
        QCOMPARE(toast(), u"Export canceled"_s);
        QCOMPARE(m_phases.last(), DataExportCenter::Phase::idle());
        m_clock->advance(3000ms);
        QCOMPARE(toast(), QString());
    }

    void fullDiskFails()
    {
        project(u"A"_s)->setCardSummary(u"x"_s);
        MeetingProject *p = project(u"B"_s);
        TranscriptSegment line;
        line.text = u"hello"_s;
        p->setTranscript({line});
        // Only paths ending in transcript.txt fail; the empty error code lets other files through,
        // so the error strikes in the middle of a run.
        ExportFiles::setFailureHook([](const QString &path) {
            return path.endsWith(u"transcript.txt"_s) ? std::error_code(ENOSPC, std::generic_category())
                                                      : std::error_code();
        });
        AppLanguage::applyLive(AppLanguage::zhHans);
        m_center->start(m_store.get());
        QTRY_COMPARE_WITH_TIMEOUT(m_center->phase().kind, DataExportCenter::Phase::Kind::idle, test::kHangLimitMs);
        QCOMPARE(toast(), u"导出失败：设备存储空间不够，清理一些空间后再试"_s);
        // Only the content of the export area is checked here, so an empty directory may remain.
        QCOMPARE(QDir(DataExportCenter::exportArea()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        // The failure toast is still there at 5999 ms and gone at 6000, while the cancel toast is
        // gone by 3000. The manual clock moves only when told, which makes the exact boundary
        // testable.
        m_clock->advance(5999ms);
        QVERIFY(!toast().isEmpty());
        m_clock->advance(1ms);
        QCOMPARE(toast(), QString());
    }
};

PELKO_TEST(DataExportCenterTest)
#include "tst_data_export_center.moc"
