#pragma once
// The whole-library export: one run at a time turns the library, the events and the timetable into a ZIP archive
// in the application's temporary folder. The settings section starts it, shows its phase, cancels it and, once
// the archive is ready, saves it and calls finish(). Main thread only; the file work runs on worker threads.
#include "core/cancel_token.h"
#include "events/event_records.h"
#include "timetable/timetable.h"

#include <QCoroTask>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUuid>
#include <expected>
#include <functional>
#include <optional>
#include <system_error>

namespace pelko {

class LibraryStore;

class DataExportCenter : public QObject
{
    Q_OBJECT
public:
    struct Phase {
        enum class Kind { idle, working, packing, ready };
        Kind kind = Kind::idle;
        qint64 finished = 0; // working
        qint64 total = 0;    // working
        QString archive;     // ready
        double packed = 0;   // packing: the share of the archive written, 0 to 1

        static Phase idle() { return {}; }
        static Phase working(qint64 finished, qint64 total) { return {Kind::working, finished, total, {}}; }
        static Phase packing(double packed = 0) { return {Kind::packing, 0, 0, {}, packed}; }
        static Phase ready(const QString &archive) { return {Kind::ready, 0, 0, archive}; }
        bool operator==(const Phase &) const = default;
    };

    // What the export takes from the account besides its library.
    struct AccountData {
        QList<ManualEvent> manual;
        QSet<QString> done;
        QSet<QString> hidden;
        std::optional<Timetable> timetable;
    };

    static DataExportCenter &shared();
    explicit DataExportCenter(QObject *parent = nullptr);

    const Phase &phase() const { return m_phase; }

    // Nothing while working or packing; otherwise a new run (from ready, the earlier archive goes first).
    void start(LibraryStore *library);
    // Ends any run at once, removes the export area and says so.
    void cancel();
    // After the section dealt with a ready archive.
    void finish(bool exported);
    // The section's own ends after ready (dialog dismissed, saving failed): the export area goes, phase idle.
    void reset();

    // "<temporary folder>/Export": every run's folder lies inside it.
    static QString exportArea();
    static void clearExportTemp();

    // Reads the events and timetable stores unless replaced (tests hand in their own data).
    void setAccountData(std::function<AccountData()> provider);

    // One run into `runFolder`: the archive's path, or the error that ended it (ECANCELED when `cancel` was set).
    // `onPacking` is called with 0 when the archive's writing begins and then with the share written as it grows,
    // on the main thread.
    static QCoro::Task<std::expected<QString, std::error_code>>
    runExport(QPointer<LibraryStore> library, QString runFolder, AccountData account,
              std::function<void(qint64 finished, qint64 total)> onProgress,
              std::function<void(double packed)> onPacking, CancelToken cancel);

Q_SIGNALS:
    void phaseChanged();

private:
    void setPhase(const Phase &phase);
    static QCoro::Task<> job(QPointer<DataExportCenter> center, QPointer<LibraryStore> library, QString runFolder,
                             QUuid runID, AccountData account, CancelToken cancel);

    Phase m_phase;
    std::optional<QUuid> m_runID;
    std::optional<CancelToken> m_cancel;
    std::function<AccountData()> m_accountData;
};

} // namespace pelko

Q_DECLARE_METATYPE(pelko::DataExportCenter::Phase)
