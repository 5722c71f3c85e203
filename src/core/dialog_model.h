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
    // The card's width; most dialogs keep this one, the two with the longest text ask for 520.
    double width = 400.0;

    // The closure of the action `actionId`; empty when none of the actions has that id.
    std::function<void()> actionFor(const QUuid &actionId) const
    {
        for (const DialogAction &candidate : actions) {
            if (candidate.id == actionId)
                return candidate.action;
        }
        return {};
    }
};

} // namespace pelko
