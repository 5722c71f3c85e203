#pragma once
// What a viewer of another device's recording shows, for one live session: it long-polls the session's events,
// keeps the final captions in time order and the one interim line, runs a clock of the recording's time, reveals
// the backlog line by line when first opened, says when requests keep failing, and holds the local copy of the
// session's shared notes that the notes model keeps in step with the server. Main thread; every wait goes through
// the Clock. The owner stops the feed before dropping it.
#include "core/cancel_token.h"
#include "live/watcher/live_clock.h"
#include "live/wire/live_wire.h"
#include "model/document/summary_document.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>
#include <chrono>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

namespace pelko {

class LiveNotesModel;
class LiveWatcher;

class LiveFeed : public QObject
{
    Q_OBJECT
public:
    static constexpr double kEventsTimeout = 40.0;
    static constexpr double kActiveTimeout = 10.0;
    static constexpr std::chrono::milliseconds kRevealStep{28};
    static constexpr std::chrono::milliseconds kResyncEvery{10'000};
    // A longer backlog shows all but this many lines at once.
    static constexpr int kRevealedLines = 40;

    // Sends a course change of the session; true when the server took it.
    using CategorySender = std::function<QCoro::Task<bool>(QString sessionID, std::optional<QUuid> category)>;

    // No network work. `watcher` counts the feed as a viewer while it runs; none: the process-wide one.
    explicit LiveFeed(const LiveSession &session, LiveWatcher *watcher = nullptr, QObject *parent = nullptr);
    ~LiveFeed() override;

    // True when `sessionID` can name a session in a request path: not empty and free of "/".
    static bool pathCarries(const QString &sessionID);

    const QString &sessionID() const { return m_sessionID; }
    // Observed properties; each has its changed-signal.
    const LiveSession &session() const { return m_session; }
    const LiveClock &clock() const { return m_clock; }
    const QList<LiveSegment> &segments() const { return m_segments; }
    // Counts the changes to segments(). A viewer that keeps the revision it last read redoes only what changed
    // since: from firstChangedSince(revision) on (segments().size() when nothing changed), 0 when it cannot tell.
    quint64 segmentsRevision() const { return m_segmentsRevision; }
    qsizetype firstChangedSince(quint64 revision) const;
    const std::optional<LiveSegment> &volatileSegment() const { return m_volatile; }
    bool loaded() const { return m_loaded; }
    int revealCount() const { return m_revealCount; }
    bool offline() const { return m_offline; }
    const SummaryDocument &notesDoc() const { return m_notesDoc; }
    void setNotesDoc(const SummaryDocument &document);

    LiveNotesModel &notes() const { return *m_notes; }
    qint64 next() const { return m_next; }
    double latency() const { return m_latency; }
    // Each segment's place in segments(), by id.
    const QHash<QString, qsizetype> &index() const;
    // How many places index() has written so far: a caption placed before others moves them all, and their
    // places are written again only when one of them is next looked up.
    quint64 renumberings() const { return m_renumberings; }
    // A loop was started and not yet stopped (it may have ended by itself).
    bool started() const { return m_loop.has_value(); }

    void start();
    void stop();
    void setCategory(std::optional<QUuid> category);
    void setCategorySender(CategorySender sender) { m_categorySender = std::move(sender); }

    // The first `revealCount` segments, without those of blank text.
    QList<LiveSegment> visibleSegments() const;
    static bool blankText(const QString &text);
    // The last segment's text followed by the interim line's.
    QString tailText() const;
    // Some segment carries a translation, or the session names a target language (even an empty one).
    bool hasTranslation() const;

    // Takes in one events reply.
    void apply(const LiveEvents &events, double latency);

Q_SIGNALS:
    void sessionChanged();
    void clockChanged();
    void segmentsChanged();
    void volatileSegmentChanged();
    void loadedChanged();
    void revealCountChanged();
    void offlineChanged();
    void notesDocChanged();

private:
    QCoro::Task<> eventLoop(CancelToken token, bool loadedAtStart);
    QCoro::Task<> reveal(CancelToken token);
    QCoro::Task<> resyncLoop(CancelToken token);
    QCoro::Task<> changeCategory(std::optional<QUuid> category, std::optional<QString> set,
                                 std::optional<QString> previous);
    // The server says the session is gone: everything shows and the feed ends.
    void endSession();
    // Returns whether `segments` changed.
    bool place(const LiveSegment &segment);
    // Where a new segment with `key` goes: after the last held segment whose start (0 when it has none) is not
    // later, else first.
    qsizetype insertionPoint(double key) const;
    // Writes the places of index() from the first one a placement moved on.
    void renumber() const;
    // Keeps the sorted tail and the lower bound of the part before it true after the segment at `at` was
    // placed or changed.
    void noteOrder(qsizetype at, bool inserted);
    void noteChanged(qsizetype index);
    void setLoaded(bool loaded);
    void setRevealCount(int count);
    void setOffline(bool offline);
    void setVolatile(const std::optional<LiveSegment> &segment);
    void updateClock(std::optional<double> elapsedMs, bool running, double latency);
    LiveWatcher &watcher() const;

    QString m_sessionID;
    LiveSession m_session;
    LiveClock m_clock;
    QList<LiveSegment> m_segments;
    quint64 m_segmentsRevision = 0;
    // The latest changes, oldest first: the revision each made and the first index it touched.
    QList<std::pair<quint64, qsizetype>> m_changes;
    std::optional<LiveSegment> m_volatile;
    bool m_loaded = false;
    int m_revealCount = 0;
    bool m_offline = false;
    std::shared_ptr<LiveNotesModel> m_notes;
    SummaryDocument m_notesDoc;
    qint64 m_next = 0;
    std::optional<CancelToken> m_loop;
    std::optional<CancelToken> m_resync;
    double m_latency = 0.05;
    // Places from m_staleFrom on may lie behind by the segments placed before them since; renumber() sets them.
    mutable QHash<QString, qsizetype> m_index;
    mutable qsizetype m_staleFrom = 0;
    mutable quint64 m_renumberings = 0;
    // The segments from m_sortedFrom on are in order of their starts (a missing one counted as 0), so the place of
    // a new one among them is found by halving; m_unsortedMinimum is at most the least start before that.
    qsizetype m_sortedFrom = 0;
    double m_unsortedMinimum = std::numeric_limits<double>::max();
    LiveWatcher *m_watcher;
    CategorySender m_categorySender;
    // Cancelled when the feed goes, so that no task of it touches it afterwards.
    CancelToken m_lifetime;
};

} // namespace pelko
