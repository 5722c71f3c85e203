#pragma once
// Chooses what each scene draws at a beat. Every mock screen of the tutorial is the Mac one.
#include "onboarding/tutorial_script.h"
#include "ui/onboarding/tutorial_node.h"

namespace pelko {

enum class TutorialDevice : quint8 { phone, pad, mac };

namespace TutorialSceneView {

// The nodes of `scene` at `beat`.
TutorialNodes nodes(TutorialScene scene, int beat, TutorialDevice device);

} // namespace TutorialSceneView

} // namespace pelko
