/*
 * Defers a generation to the generator's event loop, then runs it as a detached coroutine that no
 * caller waits for.
 */
#include "ui/review/review_generation_start.h"

#include "core/detached_task.h"

#include <QPointer>

namespace pelko {

namespace review_generation_start_detail {

// Both parameters are taken by value: the coroutine's frame keeps its own copies, where references
// could dangle once it suspends.
QCoro::Task<> generate(QPointer<ReviewGenerator> generator, ReviewGenerationRequest request)
{
    if (!generator)
        co_return;
    co_await generator->generate(request.setID, request.title, request.kind, request.sources, request.categoryID,
                                 request.regenerate, request.language);
}

} // namespace review_generation_start_detail

void startReviewGeneration(ReviewGenerator *generator, const ReviewGenerationRequest &request)
{
    if (!generator)
        return;
    // With the generator as context, Qt drops the queued call if the generator is destroyed first.
    QMetaObject::invokeMethod(
        generator,
        [guarded = QPointer<ReviewGenerator>(generator), request] {
            runDetached(review_generation_start_detail::generate(guarded, request));
        },
        Qt::QueuedConnection);
}

} // namespace pelko
