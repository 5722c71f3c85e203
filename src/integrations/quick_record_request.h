#pragma once
// The start-recording request of the system integrations (the intent, the New Recording command on an empty
// workspace): a flag that the recording page consumes when it can start. Main thread only.
#include <QObject>

namespace pelko {

class QuickRecordRequest : public QObject
{
    Q_OBJECT
public:
    static QuickRecordRequest &shared();

    bool pending() const { return m_pending; }
    // Tells observers only when the value changes.
    void setPending(bool pending);

Q_SIGNALS:
    void pendingChanged(bool pending);

private:
    using QObject::QObject;
    bool m_pending = false;
};

} // namespace pelko
