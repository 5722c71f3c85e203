#include "ui/today/recent_opened.h"

#include "core/settings.h"

#include <QStringList>

namespace pelko {

RecentOpened::RecentOpened(Settings &settings, QObject *parent)
    : QObject(parent)
    , m_settings(&settings)
    , m_ids(read(settings))
{
    watch();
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
    if (m_settings)
        disconnect(m_settings, &Settings::valueChanged, this, nullptr);
    m_settings = &current;
    setIds(read(current));
    watch();
}

void RecentOpened::watch()
{
    // Others change the list too (an account's wipe drops its recordings): the list held here follows, or the next
    // touch would write the dropped ones back.
    connect(m_settings, &Settings::valueChanged, this, [this](const QString &key) {
        if (key == kKey && m_settings)
            setIds(read(*m_settings));
    });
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
