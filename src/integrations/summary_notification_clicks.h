#pragma once
// Clicks on the summary notifications this process posted. The desktop's service reports a click by its own id of
// the notification; the ids come from the posts, each naming its recording. Main thread.
#include <QHash>
#include <QObject>
#include <QString>
#include <QUuid>

namespace pelko {

class SummaryNotificationClicks : public QObject
{
    Q_OBJECT
public:
    static constexpr auto kIdentifierPrefix = "summary|";

    // Listens on the session bus from now on.
    SummaryNotificationClicks();

private Q_SLOTS:
    // A click on the notification itself is the "default" action: its recording waits to be opened.
    void actionInvoked(uint serviceID, const QString &action);

private:
    QHash<uint, QUuid> m_recordings;
};

} // namespace pelko
