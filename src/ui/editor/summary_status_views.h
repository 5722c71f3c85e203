#pragma once
// What stands in for a recording's summary until it is on this device: why it is not here yet, a pulsing
// placeholder with that line, and the line that shows how far a pull from the server got.
#include <QSet>
#include <QUuid>
#include <QWidget>
#include <optional>

class QLabel;

namespace pelko {

class AnimationTimeline;
class MeetingProject;
class PelkoLoader;
class ProcessingCoordinator;
class ProjectStatus;
class SyncEngine;

enum class SummaryWaitState : quint8 { readyLoading, fetching, otherDevice, summarizing, none };

// Why `project` has no summary yet. `awaiting` holds the recordings opened from a summary-ready notification before
// their summary arrived; the sync engine's knowledge of summaries on the server is read from the shared engine. A
// missing coordinator counts as this device doing the summarizing.
SummaryWaitState summaryWaitState(const MeetingProject &project, const ProcessingCoordinator *coordinator,
                                  const QSet<QUuid> &awaiting = {});
// The same from the values it reads.
SummaryWaitState summaryWaitState(ProjectStatus status, bool hasSummary, const QUuid &id, const QSet<QUuid> &awaiting,
                                  const QSet<QUuid> &summarizedOnServer, const ProcessingCoordinator *coordinator);
// The status line of a wait; `none` reads as ready.
QString summaryWaitText(SummaryWaitState state);

// A loader with the status line above grey bars shaped like a heading and paragraphs, pulsing gently at no more
// than 12 frames a second, still with motion reduced and paused while it cannot be seen.
class SummarySkeleton : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kFramesPerSecond = 12;

    explicit SummarySkeleton(const QString &text, QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduceMotion);

    // The bars' opacity at `seconds` since the reference date.
    static qreal pulseOpacity(double seconds, bool reduceMotion);
    // The opacity the bars are drawn with now.
    qreal barsOpacity() const;
    // Whether the pulse is being driven now.
    bool isPulsing() const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void updatePause();

    PelkoLoader *m_loader;
    QLabel *m_label;
    QWidget *m_bars;
    AnimationTimeline *m_timeline;
    bool m_reduceMotion = false;
};

// "Syncing 12/40" with a loader while the sync engine pulls; hidden otherwise.
class SyncProgressLine : public QWidget
{
    Q_OBJECT
public:
    explicit SyncProgressLine(QWidget *parent = nullptr);
    explicit SyncProgressLine(SyncEngine &sync, QWidget *parent = nullptr);

    // The line's text; a total below 1 counts as none.
    static QString label(qint64 done, std::optional<qint64> total);
    // The text shown now; empty while no pull runs.
    QString text() const;

private:
    void refresh();

    SyncEngine &m_sync;
    QLabel *m_label;
    bool m_hiddenForNoPull = false;
};

} // namespace pelko
