#pragma once
// The one animation a cursor move of the tutorial runs in; the stage plays every change of the beat under it.
#include "onboarding/tutorial_script.h"
#include "ui/kit/spring.h"

#include <QEasingCurve>
#include <optional>

namespace pelko {

struct TutorialMotion {
    // A spring when set, else `easing` over `duration`.
    std::optional<Spring> spring;
    QEasingCurve easing = QEasingCurve::InOutQuad;
    Milliseconds duration{0};

    static TutorialMotion easeInOut(Milliseconds duration);
    // With motion reduced a short fade; within a scene a spring that never overshoots; between scenes a slower ease.
    static TutorialMotion forMove(const TutorialCursor &from, const TutorialCursor &to, bool reduceMotion);
    // Whether this is the within-a-scene spring.
    bool isSpring() const { return spring.has_value(); }
};

} // namespace pelko
