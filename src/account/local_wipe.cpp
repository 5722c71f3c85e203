#include "account/local_wipe.h"

#include "core/settings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace pelko {

void LocalWipe::dropPending(const QString &userID)
{
    Settings &settings = Settings::standard();
    const std::optional<QByteArray> saved = settings.bytesValue(kPendingKey);
    if (!saved)
        return;
    const QJsonDocument document = QJsonDocument::fromJson(*saved);
    if (!document.isArray())
        return;
    QJsonArray kept;
    bool matched = false;
    for (const QJsonValue &plan : document.array()) {
        if (plan.toObject().value(QLatin1String("userID")) == QJsonValue(userID))
            matched = true;
        else
            kept.append(plan);
    }
    if (matched)
        settings.setBytes(kPendingKey, QJsonDocument(kept).toJson(QJsonDocument::Compact));
}

} // namespace pelko
