#pragma once
// Precompiled for pelko_core and the tests. Only the few headers that most files include anyway belong here:
// every translation unit loads this file, so a whole Qt module here costs more than it saves.
#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QString>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <vector>
