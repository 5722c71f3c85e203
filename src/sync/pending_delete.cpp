#include "sync/pending_delete.h"

#include "core/clock.h"
#include "core/settings.h"
#include "core/stored_json.h"

#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace pelko {

QHash<QString, PendingDelete::Entry> PendingDelete::entries(const QString &userID)
{
    const auto stored = Settings::standard().dictValue(QLatin1String(kKeyPrefix) + userID);
    if (!stored)
        return {};
    QHash<QString, Entry> result;
    for (auto it = stored->cbegin(); it != stored->cend(); ++it) {
        const QVariantMap entry = it->toMap();
        const QVariant at = entry.value(u"at"_s);
        const QVariant automatic = entry.value(u"auto"_s);
        // Both members are required; one undecodable member spoils the whole dictionary.
        if (it->typeId() != QMetaType::QVariantMap || !at.canConvert<double>() || at.typeId() == QMetaType::Bool
            || at.typeId() == QMetaType::QString || automatic.typeId() != QMetaType::Bool)
            return {};
        result.insert(it.key(), Entry{Date::fromReferenceSeconds(at.toDouble()), automatic.toBool()});
    }
    return result;
}

void PendingDelete::mark(const QList<QUuid> &ids, const QString &userID, Date at, bool automatic)
{
    if (ids.isEmpty())
        return;
    QHash<QString, Entry> all = entries(userID);
    for (const QUuid &id : ids)
        all.insert(uuidText(id), Entry{at, automatic});
    save(all, userID);
}

void PendingDelete::save(const QHash<QString, Entry> &entries, const QString &userID)
{
    const QString key = QLatin1String(kKeyPrefix) + userID;
    if (entries.isEmpty()) {
        Settings::standard().remove(key);
        return;
    }
    QVariantMap stored;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        stored.insert(it.key(), QVariantMap{{u"at"_s, it->at.timeIntervalSinceReferenceDate()},
                                            {u"auto"_s, it->automatic}});
    Settings::standard().setDict(key, stored);
}

std::optional<Date> PendingDelete::restoredAt(const QUuid &id)
{
    const QVariant mark = Settings::standard().dictValue(QLatin1String(kRestoredAtKey)).value_or(QVariantMap())
                              .value(uuidText(id));
    if (!mark.isValid() || mark.typeId() == QMetaType::QString || !mark.canConvert<double>())
        return std::nullopt;
    return Date::fromUnixSeconds(mark.toDouble());
}

void PendingDelete::markRestored(const QList<QUuid> &ids)
{
    const QString key = QLatin1String(kRestoredAtKey);
    const double now = Clock::shared().now().timeIntervalSince1970();
    QVariantMap marks = Settings::standard().dictValue(key).value_or(QVariantMap());
    for (auto it = marks.begin(); it != marks.end();) {
        if (now - it->toDouble() >= kRestoreMarkLifetime)
            it = marks.erase(it);
        else
            ++it;
    }
    for (const QUuid &id : ids)
        marks.insert(uuidText(id), now);
    Settings::standard().setDict(key, marks);
}

void PendingDelete::clearRestoreMark(const QUuid &id)
{
    const QString key = QLatin1String(kRestoredAtKey);
    std::optional<QVariantMap> marks = Settings::standard().dictValue(key);
    if (!marks || !marks->contains(uuidText(id)))
        return;
    marks->remove(uuidText(id));
    Settings::standard().setDict(key, *marks);
}

} // namespace pelko
