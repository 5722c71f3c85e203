#pragma once
// The chat's views show catalogue texts in the in-app language, which the user can change while they are open.
#include <QObject>
#include <functional>

namespace pelko {

// Runs `apply` now and again after every change of the in-app language, while `context` lives.
void retranslateOn(QObject *context, std::function<void()> apply);

} // namespace pelko
