#pragma once
// The request to open a recording that a click on a notification leaves for the window: the root view follows
// it and opens the recording once the library is ready. Main thread.
#include <QObject>
#include <QUuid>
#include <optional>

namespace pelko {

class NotificationOpenRequest : public QObject
{
    Q_OBJECT
public:
    static NotificationOpenRequest &shared();

    const std::optional<QUuid> &projectID() const { return m_projectID; }
    // Announces only a change: the same recording asked for twice in a row opens once.
    void setProjectID(const std::optional<QUuid> &projectID);

Q_SIGNALS:
    void projectIDChanged();

private:
    std::optional<QUuid> m_projectID;
};

} // namespace pelko
