#pragma once
// Chooses what each scene draws at a beat. Every mock screen of the tutorial is the Mac one.
#include "onboarding/tutorial_script.h"
#include "ui/onboarding/tutorial_node.h"

namespace pelko {

enum class TutorialDevice : quint8 { phone, pad, mac };

namespace TutorialSceneView {

// The nodes of `scene` at `beat`. A scene without its own view yet shows its title and beat on the canvas.
TutorialNodes nodes(TutorialScene scene, int beat, TutorialDevice device);
// The stand-in of a scene that has no view of its own.
TutorialNodes placeholder(TutorialScene scene, int beat);

} // namespace TutorialSceneView

} // namespace pelko
