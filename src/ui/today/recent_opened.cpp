#include "ui/today/recent_opened.h"

#include "core/settings.h"

#include <QStringList>

namespace pelko {

RecentOpened::RecentOpened(Settings &settings, QObject *parent)
    : QObject(parent)
    , m_settings(&settings)
    , m_ids(read(settings))
{
}

RecentOpened::RecentOpened() : m_followsStandard(true)
{
    followStandard();
}

RecentOpened &RecentOpened::shared()
{
    static RecentOpened *instance = new RecentOpened();
    instance->followStandard();
    return *instance;
}

void RecentOpened::followStandard()
{
    // Held weakly: the defaults it was read from may be gone, and a new store may stand at their address.
    Settings &current = Settings::standard();
    if (m_settings == &current)
        return;
    m_settings = &current;
    setIds(read(current));
}

QList<QUuid> RecentOpened::read(const Settings &settings)
{
    const QString key(kKey);
    if (const auto strings = settings.stringListValue(key))
        return parse(QVariant(*strings));
    if (const auto list = settings.listValue(key))
        return parse(QVariant(*list));
    return {};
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
    if (m_followsStandard)
        followStandard();
    QList<QUuid> ids = m_ids;
    ids.removeAll(id);
    ids.prepend(id);
    if (ids.size() > kLimit)
        ids.resize(kLimit);
    setIds(ids);
    QStringList texts;
    for (const QUuid &entry : std::as_const(m_ids))
        texts.append(entry.toString(QUuid::WithoutBraces).toUpper());
    if (m_settings)
        m_settings->setStringList(QString(kKey), texts);
}

} // namespace pelko
