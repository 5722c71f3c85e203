#pragma once
// How a view hands a set to the generator: the generation starts once the view's action has returned and belongs
// to the generator from then on, so it goes on when the view closes. The view follows it only through the
// generator's running marks and errors for the set id.
#include "ai/review_generator.h"

namespace pelko {

struct ReviewGenerationRequest {
    QUuid setID;
    QString title;
    QString kind;
    QList<ReviewGenerator::Source> sources;
    std::optional<QString> categoryID;
    bool regenerate = false;
    QString language;
};

void startReviewGeneration(ReviewGenerator *generator, const ReviewGenerationRequest &request);

} // namespace pelko
