#include "ui/today/recent_opened.h"

#include "core/settings.h"

#include <QStringList>

namespace pelko {

RecentOpened::RecentOpened(Settings &settings, QObject *parent) : QObject(parent), m_settings(settings)
{
    const QString key(kKey);
    if (const auto strings = settings.stringListValue(key))
        m_ids = parse(QVariant(*strings));
    else if (const auto list = settings.listValue(key))
        m_ids = parse(QVariant(*list));
}

RecentOpened &RecentOpened::shared()
{
    static RecentOpened *instance = new RecentOpened(Settings::standard());
    return *instance;
}

QList<QUuid> RecentOpened::parse(const QVariant &stored)
{
    QList<QUuid> ids;
    if (stored.typeId() != QMetaType::QStringList && stored.typeId() != QMetaType::QVariantList)
        return ids;
    for (const QVariant &entry : stored.toList()) {
        if (entry.typeId() != QMetaType::QString)
            continue;
        const QUuid id = QUuid::fromString(entry.toString());
        if (!id.isNull())
            ids.append(id);
    }
    return ids;
}

void RecentOpened::setIds(const QList<QUuid> &ids)
{
    if (ids == m_ids)
        return;
    m_ids = ids;
    Q_EMIT idsChanged();
}

void RecentOpened::touch(const QUuid &id)
{
    QList<QUuid> ids = m_ids;
    ids.removeAll(id);
    ids.prepend(id);
    if (ids.size() > kLimit)
        ids.resize(kLimit);
    setIds(ids);
    QStringList texts;
    for (const QUuid &entry : std::as_const(m_ids))
        texts.append(entry.toString(QUuid::WithoutBraces).toUpper());
    m_settings.setStringList(QString(kKey), texts);
}

} // namespace pelko
