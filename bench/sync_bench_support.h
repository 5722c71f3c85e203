#pragma once
// What the sync benchmarks share: a signed-in user with the events and timetable stores loaded for it, the
// process set up as the application's, and a meter of the main thread's stretches between two turns of the event
// loop while a coroutine runs to its end.
#include "account/account_session.h"
#include "core/app_identity.h"
#include "core/settings.h"
#include "events/events_state.h"
#include "library/library_store.h"
#include "platform/in_memory_key_storage.h"
#include "platform/keychain_store.h"
#include "review/review_store.h"
#include "sync/sync_engine.h"
#include "sync/sync_state_file.h"
#include "timetable/timetable_store.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <unistd.h>

namespace pelko::bench {

inline constexpr auto kSyncBenchUser = "bench-user";

// An empty library on the disk, without autosave, and an engine whose run belongs to the benchmark's user: what a
// first sync meets.
struct EmptyLibrary {
    QTemporaryDir folder;
    std::unique_ptr<LibraryStore> store =
        std::move(*LibraryStore::open(folder.filePath(QStringLiteral("library.sqlite"))));
    ReviewStore review;
    SyncEngine engine;
    SyncStateFile state;

    EmptyLibrary()
    {
        store->setAutosaveEnabled(false);
        review.load(QLatin1String(kSyncBenchUser));
        engine.setRunUserID(QLatin1String(kSyncBenchUser));
    }

    // The library's own size: the files of its folder (the database and what it keeps beside it) once its log is
    // copied into the database, the log left out (its size only tells how long ago it was last copied).
    double sizeMB() const
    {
        QFuture<bool> copied = store->checkpointLog();
        copied.waitForFinished();
        qint64 bytes = 0;
        QDirIterator files(folder.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QFileInfo file = files.nextFileInfo();
            if (!file.fileName().endsWith(QLatin1String("-wal")) && !file.fileName().endsWith(QLatin1String("-shm")))
                bytes += file.size();
        }
        return double(bytes) / (1024.0 * 1024.0);
    }
};

// The busy time (stretches over 1 ms, added up), the longest stretch, the stretches over 16 ms (a frame) and
// over 50 ms, and the most memory the process held meanwhile.
class MainThreadStretches
{
public:
    MainThreadStretches()
    {
        m_turns.setInterval(0);
        QObject::connect(&m_turns, &QTimer::timeout, [this] { turned(); });
    }
    // Runs the task to its end on this thread's event loop, measuring meanwhile. The task's last stretch (what it
    // does after the last turn, its own end and what it lets go then included) has no turn after it inside the run:
    // it is measured as the run ends.
    void run(QCoro::Task<> task)
    {
        m_sinceTurn.start();
        m_turns.start();
        while (!task.isReady())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        m_turns.stop();
        turned();
    }

    double busyMs = 0;
    double longestMs = 0;
    double over16 = 0; // longer than a frame
    double over50 = 0;
    // The most the process held in memory at a turn of the event loop while the task ran.
    double peakResidentMB = 0;

    static double residentMB()
    {
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (!statm.open(QIODevice::ReadOnly))
            return 0;
        const QList<QByteArray> fields = statm.readAll().split(' ');
        return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
    }

private:
    void turned()
    {
        const double stretch = double(m_sinceTurn.nsecsElapsed()) / 1e6;
        m_sinceTurn.restart();
        if (stretch > 1.0)
            busyMs += stretch;
        longestMs = std::max(longestMs, stretch);
        peakResidentMB = std::max(peakResidentMB, residentMB());
        over16 += stretch > 16.0 ? 1 : 0;
        over50 += stretch > 50.0 ? 1 : 0;
    }

    QTimer m_turns;
    QElapsedTimer m_sinceTurn;
};

// The benchmark program: a data folder of its own, the API at `apiBaseURL`, the user signed in with the
// events and timetable stores loaded; `App` is the application object (a QApplication for benchmarks with views).
template<typename App = QCoreApplication>
inline int runSyncBenchmarks(int argc, char **argv, const QByteArray &apiBaseURL = {})
{
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.filePath(QStringLiteral("data"))));
    if (!apiBaseURL.isEmpty())
        qputenv("PELKO_API_BASE_URL", apiBaseURL);
    App app(argc, argv);
    applyApplicationIdentity();
    Settings::setStandard(std::make_shared<Settings>(data.filePath(QStringLiteral("settings.json"))));
    KeychainStore::setStorage(std::make_shared<InMemoryKeyStorage>());
    const QJsonObject json{{QStringLiteral("session_token"), QStringLiteral("tok")},
                           {QStringLiteral("user"), QJsonObject{{QStringLiteral("id"), QLatin1String(kSyncBenchUser)},
                                                                 {QStringLiteral("providers"), QJsonArray()}}}};
    const AccountSession session = *AccountSession::fromJson(json, AccountDateRule::reply);
    KeychainStore::save(QString::fromUtf8(session.toStoredJson()), KeychainStore::Key::accountSession);
    EventsState::shared().load(QLatin1String(kSyncBenchUser));
    TimetableStore::shared().load(QLatin1String(kSyncBenchUser));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace pelko::bench
