#pragma once
// A dialog as data: what the application-wide dialog host draws. Core code builds one and hands it to
// DialogCenter; the buttons' closures run when the user picks them.
#include <QList>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

namespace pelko {

struct DialogAction {
    enum class Kind { cancel, normal, destructive };

    QUuid id;
    QString title;
    Kind kind = Kind::normal;
    std::function<void()> action;
};

struct DialogModel {
    QUuid id;
    QString title;
    QString message;
    QList<DialogAction> actions; // shown in order
    double width = 0.0;
};

} // namespace pelko
