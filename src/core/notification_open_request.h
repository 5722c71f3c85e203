#pragma once
// The hand-over between a clicked notification and the main window: the click leaves the recording's id here, and
// the root view takes it as soon as it can (at once when it exists, else when it is built). It also remembers which
// recordings were opened from a notification in this run, so their page knows the summary is on its way. One
// process-wide instance. Main thread only.
#include <QObject>
#include <QSet>
#include <QUuid>
#include <optional>

namespace pelko {

class NotificationOpenRequest : public QObject
{
    Q_OBJECT
public:
    static NotificationOpenRequest &shared();

    // The recording of a clicked notification that waits to be opened; cleared when the window takes it.
    const std::optional<QUuid> &projectID() const { return m_projectID; }
    // Announces only a change: the same recording asked for twice in a row opens once.
    void setProjectID(const std::optional<QUuid> &projectID);

    // Recordings opened from a notification in this run; it only grows.
    const QSet<QUuid> &awaiting() const { return m_awaiting; }
    void insertAwaiting(const QUuid &projectID);

    // For tests: back to the state at launch.
    void resetForTesting();

Q_SIGNALS:
    // Each only when the value really changed.
    void projectIDChanged();
    void awaitingChanged();

private:
    std::optional<QUuid> m_projectID;
    QSet<QUuid> m_awaiting;
};

} // namespace pelko
