#pragma once
#include "core/pch.h"
#include <QtGui>
#include <QtWidgets>
