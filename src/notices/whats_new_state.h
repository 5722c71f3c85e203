#pragma once
// The what's-new flow: whether its sheet is on screen and whether a check for a new version is running. Other
// sheets wait while either holds.
#include "core/observable_flag.h"

namespace pelko {

class WhatsNewState : public QObject
{
    Q_OBJECT
public:
    static WhatsNewState &shared();

    ObservableFlag isShowing;
    ObservableFlag checking;

    // A link or a tapped notification wins over the sheet: the flow is marked as yielded and the sheet closes.
    void yield();
    bool hasYielded() const { return m_yielded; }

private:
    WhatsNewState() = default;
    bool m_yielded = false;
};

} // namespace pelko
