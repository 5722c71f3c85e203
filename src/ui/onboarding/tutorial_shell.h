#pragma once
// The mock application window around a tutorial scene's page: a sidebar with the window dots, the application's
// name, the navigation rows and the course categories, and a main panel with a toolbar over the page. Without
// state: the same inputs always give the same nodes, and the stage animates every change between steps. Its only
// interactive parts are the targets it is asked to mark; a click on one calls the stage's tap.
#include "ui/onboarding/tutorial_node.h"
#include "ui/onboarding/tutorial_scene_view.h"

#include <optional>

namespace pelko {

enum class TutorialTab : quint8 { home, record, review, events };

struct TutorialShell {
    TutorialDevice device = TutorialDevice::mac;
    // The selected navigation row; `record` has no row, so it selects nothing.
    std::optional<TutorialTab> tab;
    // The navigation row that carries the tap hint and target.
    std::optional<TutorialTab> target;
    // The toolbar offers Pause and End instead of search, Upload and Record.
    bool recording = false;
    // While recording, End carries the tap hint and target.
    bool stopTarget = false;

    static constexpr qreal kSidebarWidth = 164;
    static constexpr qreal kToolbarHeight = 46;
    static constexpr qreal kRowHeight = 32;
    // Where the page lies on the 720 × 490 canvas: 538 × 432.
    static QRectF pageRect();

    // The window's nodes with `content` (laid out in page coordinates from the page's top-left corner) moved into
    // the page and cut at its edges.
    TutorialNodes nodes(const TutorialNodes &content = {}) const;
};

} // namespace pelko
