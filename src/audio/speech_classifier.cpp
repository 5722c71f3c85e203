/*
 * Fits a preferred result interval to the window lengths a classifier accepts, then derives the
 * overlap from both; a constraint without usable lengths leaves the fallback in place.
 */
#include "audio/speech_classifier.h"

#include <algorithm>
#include <cmath>

namespace pelko {

AnalysisWindow chooseAnalysisWindow(const WindowDurationConstraint &constraint, double preferred)
{
    constexpr double kFallback = 0.975;
    double window = kFallback;
    switch (constraint.kind) {
    case WindowDurationConstraint::Kind::list: {
        std::vector<double> usable;
        std::copy_if(constraint.allowed.begin(), constraint.allowed.end(), std::back_inserter(usable),
                     [](double d) { return d > 0.0 && std::isfinite(d); });
        std::sort(usable.begin(), usable.end());
        if (!usable.empty()) {
            // Relies on the sort: the shortest length that reaches `preferred`, else the longest.
            // From 0.3, 0.975 and 2 with 0.5 wanted, that is 0.975.
            const auto first = std::find_if(usable.begin(), usable.end(), [&](double d) { return d >= preferred; });
            window = first != usable.end() ? *first : usable.back();
        }
        break;
    }
    case WindowDurationConstraint::Kind::range: {
        const double upper = constraint.lower + constraint.length;
        if (std::isfinite(constraint.lower) && std::isfinite(upper) && upper > 0.0)
            window = std::min(std::max(preferred, constraint.lower), upper);
        break;
    }
    case WindowDurationConstraint::Kind::other:
        break;
    }
    // A 2 s window at 0.5 s overlaps by 0.75; 10 s would need 0.95 and is held at 0.9.
    return AnalysisWindow{window, std::clamp(1.0 - preferred / window, 0.0, 0.9)};
}

} // namespace pelko
