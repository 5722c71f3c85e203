#pragma once
// An activity the process holds so that the system neither throttles it nor ends it on its own while the user is
// waiting on its work. Linux schedules a background process like any other and ends none by itself, so holding
// one changes nothing for the scheduler there; the activities held are counted so that callers can be checked.
#include <QString>

namespace pelko {

class ProcessActivity
{
public:
    explicit ProcessActivity(const QString &reason);
    ~ProcessActivity();

    QString reason() const { return m_reason; }
    // Activities currently held by the process.
    static int heldCount();

private:
    Q_DISABLE_COPY_MOVE(ProcessActivity)
    QString m_reason;
};

} // namespace pelko
