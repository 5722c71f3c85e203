#pragma once
// When a sign-in code was last asked for, per address, for this run of the program: it keeps the 60-second wait
// before the next request across a closed and reopened sign-in page. Addresses are keyed as typed less the spaces
// and line breaks around them, in lower case. Entries are never removed; nothing is stored on disk. Main thread only.
#include "core/clock.h"

#include <QHash>
#include <QString>

namespace pelko {

class CodeSendRegister
{
public:
    static constexpr int kResendSeconds = 60;

    static CodeSendRegister &shared();

    static QString key(const QString &email);
    bool contains(const QString &email) const { return m_sentAt.contains(key(email)); }
    // Records a request for `email` at the clock's monotonic now.
    void record(const QString &email);
    // Whole seconds left of the wait for `email`: 60 less the whole seconds since the recorded request, never below
    // 0; 0 for an address never recorded.
    int resendIn(const QString &email) const;

    void resetForTesting() { m_sentAt.clear(); }

private:
    QHash<QString, Milliseconds> m_sentAt;
};

} // namespace pelko
