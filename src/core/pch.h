#pragma once
// Precompiled for pelko_core and the tests: the Qt headers nearly every file includes.
#include <QtCore>
#include <QtNetwork>
#include <QCoroTask>
#include <expected>
#include <optional>
#include <functional>
#include <memory>
#include <vector>
