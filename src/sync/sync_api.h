#pragma once
// The sync client of the maker's sync endpoints: the records that travel on the wire, the one request routine every
// call goes through, and the estimate of the server's clock that every reply with a "Date" header updates.
// Durations several devices must agree on are measured on that clock.
#include "account/account_error.h"
#include "core/async_result.h"
#include "core/date.h"
#include "core/stored_json.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

namespace pelko {

class SyncAPI
{
public:
    // Every reader below gives nothing when a required key is missing, null or of another type, and lists are
    // unreadable when one element is: a reply that breaks a rule is never partly used. Dates are lenient.

    // One synced item as the server sends it.
    struct Item {
        QString kind;
        QString id;
        qint64 rev = 0;
        std::optional<Date> modifiedAt;
        bool deleted = false;
        // The item's payload as compact JSON; nothing for a missing key or a null. The payloads of a page share a
        // few large blocks (core/shared_blocks.h), each given back once the last of its payloads is let go.
        std::optional<QByteArray> data;

        static std::optional<Item> fromJson(const QJsonValue &value);
    };
    // The reply of the changes call.
    struct Page {
        QList<Item> items;
        qint64 next = 0;
        bool more = false;
        std::optional<qint64> total;

        static std::optional<Page> decode(const QByteArray &body);
        // The same, from a body it takes: when nothing else shares the body, its text goes back to the system
        // behind the items as they are read, so that a large page and its items are not held whole together.
        static std::optional<Page> decodeTaking(QByteArray body);
    };
    // One row of the index: an item without its payload.
    struct IndexItem {
        QString kind;
        QString id;
        bool deleted = false;
        std::optional<Date> modifiedAt;
        // Only true means the server holds a summary of the recording.
        std::optional<bool> summary;

        static std::optional<IndexItem> fromJson(const QJsonValue &value);
    };
    struct IndexPage {
        QList<IndexItem> items;

        static std::optional<IndexPage> decode(const QByteArray &body);
    };
    struct FetchRef {
        QString kind;
        QString id;

        static std::optional<FetchRef> fromJson(const QJsonValue &value);
        QJsonObject toJson() const;
        bool operator==(const FetchRef &) const = default;
    };
    struct FetchPage {
        QList<Item> items;
        // Lenient: absent, null or unreadable in any way reads as empty.
        QList<FetchRef> missing;

        static std::optional<FetchPage> decode(const QByteArray &body);
    };
    // The body of a 409: the server's current copy of the item.
    struct Conflict {
        std::optional<Item> item;

        static std::optional<Conflict> decode(const QByteArray &body);
    };
    // {"error": {"code": "…"}}; both levels optional.
    struct ErrorBody {
        struct E {
            std::optional<QString> code;
        };
        std::optional<E> error;

        static std::optional<ErrorBody> decode(const QByteArray &body);
    };
    // The reply of an item upload.
    struct SyncRev {
        qint64 rev = 0;

        static std::optional<SyncRev> decode(const QByteArray &body);
    };

    // The sync-specific failures; every other one is an AccountError.
    struct Failure {
        enum Kind { conflict, tooLarge };
        Kind kind = tooLarge;
        // The server's copy of the item, for a conflict.
        std::optional<Item> item;
    };
    using Error = std::variant<Failure, AccountError>;
    template<typename T>
    using Result = AsyncResult<T, Error>;

    // The offset to add to a local time to get the server's time, and whether any reply has told it yet. Guarded
    // by a lock: replies arrive on the main thread, the audio-hold maintenance reads it from a worker.
    class ClockState
    {
    public:
        double offset() const;
        bool isKnown() const;
        // The current time plus the offset; nothing while no reply has set it.
        std::optional<Date> serverNow() const;
        // `date` plus the offset; unchanged while no reply has set it.
        Date serverTime(Date date) const;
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
    static Date serverTime(Date date) { return clock().serverTime(date); }
    static std::optional<Date> serverNow() { return clock().serverNow(); }
    static bool isClockKnown() { return clock().isKnown(); }

    // At most this many references go into one fetch request.
    static constexpr qsizetype kFetchLimit = 50;
    static constexpr int kTimeoutSeconds = 60;

    // The API root, checked by the network policy before every request.
    explicit SyncAPI(QString baseURL) : m_baseURL(std::move(baseURL)) {}
    const QString &baseURL() const { return m_baseURL; }

    // `method` on the root joined with `path` (absolute, query included), with `body` as a finished JSON document
    // when given. The body of a 2xx reply, or the one failure the reply stands for. Main thread; the value may
    // go away while the request runs.
    QCoro::Task<Result<QByteArray>> send(QString method, QString path, std::optional<QByteArray> body,
                                         QString token) const;
    // GET "/v1/sync/index": every item of the account, in one reply. A reply that does not read, one unreadable
    // row included, fails as unexpected.
    QCoro::Task<Result<QList<IndexItem>>> index(QString token) const;
    // POST "/v1/sync/fetch" with {"items": [{"kind", "id"}, ...]} for the first kFetchLimit of `ids` of `kind`;
    // an empty list is still asked for.
    QCoro::Task<Result<FetchPage>> fetch(QString token, QString kind, QStringList ids) const;
    // GET "/v1/sync/changes?since=<since>": one page of the change feed after the cursor.
    QCoro::Task<Result<Page>> changes(QString token, qint64 since) const;
    // PUT the item with the shared payload coder's body; the revision of the reply, or 0 when it names none.
    // Every failure of the request, conflicts and refusals as too large included, goes to the caller.
    QCoro::Task<Result<qint64>> put(QString token, QString kind, QString id, Date modifiedAt, bool deleted,
                                    std::optional<JsonValue> data) const;
    // "/v1/sync/items/<kind>/<id>", each half percent-encoded as one path segment: a key read from a damaged
    // state file cannot change which path the bearer token goes to.
    static QString itemPath(const QString &kind, const QString &id);

private:
    static QCoro::Task<Result<QByteArray>> sendTo(QString baseURL, QString method, QString path,
                                                  std::optional<QByteArray> body, QString token);
    static QCoro::Task<Result<FetchPage>> fetchFrom(QString baseURL, QString token, QString kind, QStringList ids);
    // `path` asked with GET, its reply read by `decode`; a reply that does not read fails as unexpected.
    template<typename T>
    static QCoro::Task<Result<T>> getFrom(QString baseURL, QString path, QString token,
                                          std::optional<T> (*decode)(QByteArray));
    static QCoro::Task<Result<qint64>> putTo(QString baseURL, QString token, QString path,
                                             std::optional<QByteArray> body);

    QString m_baseURL;
};

} // namespace pelko
