#pragma once
// The mock home page: a greeting, the AI chat card that a scene drives step by step (the field is tapped, a
// question types itself in, send is tapped, the question is sent and the answer comes in below it), and two faded
// columns of placeholder blocks. A pure function of its inputs, laid out in the shell's page (538 × 432).
#include "ui/onboarding/tutorial_node.h"

namespace pelko {

struct TutorialMacHome {
    // −1: at rest, nothing to tap; 0: tap the field; 1: the question types in; 2: tap send; 3: sent, the reply
    // waits; 4 and on: the reply answers.
    int step = -1;
    QString question;
    QString answer;

    // In page coordinates, from the page's top-left corner.
    TutorialNodes nodes() const;
};

} // namespace pelko
