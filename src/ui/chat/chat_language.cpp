/*
 * Runs a callback at once, then again from the shared hub's signal, filtered by name; connecting
 * through the context object ends the calls with it.
 */
#include "ui/chat/chat_language.h"

#include "core/notification_hub.h"

namespace pelko {

void retranslateOn(QObject *context, std::function<void()> apply)
{
    apply();
    QObject::connect(&NotificationHub::shared(), &NotificationHub::posted, context,
                     [apply = std::move(apply)](const QString &name) {
                         if (name == QLatin1StringView(kLanguageChangedNotification))
                             apply();
                     });
}

} // namespace pelko
