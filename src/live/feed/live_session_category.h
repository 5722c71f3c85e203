#pragma once
// Moving a live session that another device records into another course, or out of any.
#include <QCoroTask>
#include <QString>
#include <QUuid>
#include <optional>

namespace pelko {

inline constexpr double kLiveCategoryTimeout = 20.0;

// POST /v1/live/sessions/<id>/category with this device's id and the course (or null). True when the server took
// it; otherwise shows why in a toast and gives false. An id the path cannot carry is refused without a request.
QCoro::Task<bool> sendLiveSessionCategory(QString sessionID, std::optional<QUuid> category);

} // namespace pelko
