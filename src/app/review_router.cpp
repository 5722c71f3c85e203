/*
 * Forwards the review area's page requests to the shared app router, and drops a request when
 * there is none.
 */
#include "app/review_router.h"

#include "app/app_router.h"

#include <memory>

namespace pelko {

void ReviewRouter::showSet(const QUuid &setID)
{
    if (AppRouter *router = AppRouter::shared())
        router->navigate(Route::reviewSet(setID));
}

void ReviewRouter::showRecording(const QUuid &recordingID)
{
    if (AppRouter *router = AppRouter::shared())
        router->navigate(Route::detail(recordingID));
}

void ReviewRouter::setPageQuery(const QString &query)
{
    if (AppRouter *router = AppRouter::shared())
        router->setPageQuery(query);
}

ReviewUI::RouterLookup ReviewRouter::sharedLookup()
{
    // The returned function shares ownership, so the router lives as long as any copy of the
    // lookup; callers get a plain pointer they do not own.
    auto router = std::make_shared<ReviewRouter>();
    return [router]() -> ReviewUI::Router * { return AppRouter::shared() ? router.get() : nullptr; };
}

} // namespace pelko
