#include "events/foreground_presenter.h"

namespace pelko {

ForegroundPresenter &ForegroundPresenter::shared()
{
    static ForegroundPresenter instance;
    return instance;
}

} // namespace pelko
