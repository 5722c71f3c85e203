#pragma once
// The pages of the main window live beside the library filter in the model, so that views below the shell can
// name them.
#include "model/route.h"
