#pragma once
// How the Help command reaches the root view: the command raises helpPending, the root view shows the help
// centre and lowers it again. One process-wide instance, main thread only.
#include <QObject>

namespace pelko {

class MacMenuRequest : public QObject
{
    Q_OBJECT
public:
    static MacMenuRequest &shared();

    bool helpPending() const { return m_helpPending; }
    void setHelpPending(bool pending);

Q_SIGNALS:
    void helpPendingChanged(bool pending);

private:
    MacMenuRequest() = default;
    bool m_helpPending = false;
};

} // namespace pelko
