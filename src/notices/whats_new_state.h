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

private:
    WhatsNewState() = default;
};

} // namespace pelko
