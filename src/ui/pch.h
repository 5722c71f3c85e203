#pragma once
// Precompiled for pelko_ui and the view tests: the core set and the widget base most views derive from.
#include "core/pch.h"
#include <QWidget>
