#pragma once
// The sync client's calls on the maker's sync endpoints, as far as the bin needs them: the fetch of chosen items,
// and the estimate of the server's clock that every reply with a "Date" header updates. Durations several devices
// must agree on are measured on that clock.
#include "core/async_result.h"
#include "core/date.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonValue>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace pelko {

class SyncAPI
{
public:
    // One synced item as the server sends it.
    struct Item {
        QString kind;
        QString id;
        qint64 rev = 0;
        std::optional<Date> modifiedAt;
        bool deleted = false;
        // The item's payload as compact JSON; nothing for a missing key or a null.
        std::optional<QByteArray> data;

        // Nothing when a required key is missing or of the wrong type; a date that does not read is absent.
        static std::optional<Item> fromJson(const QJsonValue &value);
    };
    struct FetchRef {
        QString kind;
        QString id;
    };
    struct FetchPage {
        QList<Item> items;
        QList<FetchRef> missing;
    };
    enum class Failure { transport, http, decoding };

    // The offset to add to a local time to get the server's time, and whether any reply has told it yet. Guarded
    // by a lock: replies arrive on the main thread, the audio-hold maintenance reads it from a worker.
    class ClockState
    {
    public:
        double offset() const;
        bool isKnown() const;
        // The current time plus the offset; nothing while no reply has set it.
        std::optional<Date> serverNow() const;
        // The server's "Date" header of a reply to a request sent at `requestStart` and answered at `replyTime`. A
        // difference of 5 seconds or less counts as none; a header that does not parse changes nothing.
        void recordServerDate(const QByteArray &dateHeader, Date requestStart, Date replyTime);
        // Back to the state of a new process. For tests.
        void reset();

    private:
        mutable QMutex m_lock;
        double m_offset = 0.0;
        bool m_known = false;
    };
    static ClockState &clock();

    // At most this many references go into one fetch request.
    static constexpr qsizetype kFetchLimit = 50;

    // POST "/v1/sync/fetch" with {"items": [{"kind", "id"}, ...]} for `ids` of `kind`. Main thread.
    static QCoro::Task<AsyncResult<FetchPage, Failure>> fetch(QString token, QString kind, QStringList ids,
                                                               QUrl baseURL);
};

} // namespace pelko
