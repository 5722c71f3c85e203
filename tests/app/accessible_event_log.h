#pragma once
// What a screen reader is told while a test runs: assistive technology is switched on and every accessibility
// event the application sends is written down as it is sent (its kind, the object, and the object's role and name
// at that moment, read through the same interface a screen reader reads), until the log goes. Only one log at a
// time.
#include <QAccessible>
#include <QAccessibleInterface>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTest>

// Qt tells assistive technology nothing (and no update handler hears anything) until the platform's accessibility
// is switched on, which a screen reader does through the desktop's bus and the offscreen platform the tests run on
// never does. The switch is part of Qt's platform interface, whose headers the build does not have: these two
// declarations name the exported functions a test needs, the platform integration's accessibility (the offscreen
// platform keeps Qt's own) and its switch.
class QPlatformAccessibility
{
public:
    void setActive(bool active);
};
class QPlatformIntegration
{
public:
    QPlatformAccessibility *accessibility() const;
};
class QGuiApplicationPrivate
{
public:
    static QPlatformIntegration *platform_integration;
};

namespace pelko::test {

class AccessibleEventLog
{
public:
    struct Entry {
        QAccessible::Event type = QAccessible::InvalidEvent;
        QPointer<QObject> object;
        QAccessible::Role role = QAccessible::NoRole;
        QString name;
        // The text a text insertion carries.
        QString inserted;
        // The interface was valid when the event was sent.
        bool valid = false;
    };

    AccessibleEventLog()
    {
        QVERIFY(!current());
        current() = this;
        m_wasActive = QAccessible::isActive();
        QVERIFY(QGuiApplicationPrivate::platform_integration);
        m_platform = QGuiApplicationPrivate::platform_integration->accessibility();
        QVERIFY(m_platform);
        m_platform->setActive(true);
        QVERIFY(QAccessible::isActive());
        m_previous = QAccessible::installUpdateHandler(&AccessibleEventLog::record);
    }
    ~AccessibleEventLog()
    {
        QAccessible::installUpdateHandler(m_previous);
        if (m_platform)
            m_platform->setActive(m_wasActive);
        current() = nullptr;
    }
    AccessibleEventLog(const AccessibleEventLog &) = delete;
    AccessibleEventLog &operator=(const AccessibleEventLog &) = delete;

    const QList<Entry> &entries() const { return m_entries; }
    void clear() { m_entries.clear(); }

    // The events of `type` sent for `object` (any object when null).
    QList<Entry> of(QAccessible::Event type, const QObject *object = nullptr) const
    {
        QList<Entry> found;
        for (const Entry &entry : m_entries) {
            if (entry.type == type && (!object || entry.object == object))
                found.append(entry);
        }
        return found;
    }

    // Every event sent for an interface that was no longer valid.
    QList<Entry> invalid() const
    {
        QList<Entry> found;
        for (const Entry &entry : m_entries) {
            if (!entry.valid)
                found.append(entry);
        }
        return found;
    }

private:
    static AccessibleEventLog *&current()
    {
        static AccessibleEventLog *log = nullptr;
        return log;
    }
    static void record(QAccessibleEvent *event)
    {
        AccessibleEventLog *log = current();
        if (!log)
            return;
        Entry entry;
        entry.type = event->type();
        entry.object = event->object();
        if (QAccessibleInterface *element = event->accessibleInterface()) {
            entry.valid = element->isValid();
            if (entry.valid) {
                entry.role = element->role();
                entry.name = element->text(QAccessible::Name);
            }
        }
        if (event->type() == QAccessible::TextInserted)
            entry.inserted = static_cast<QAccessibleTextInsertEvent *>(event)->textInserted();
        log->m_entries.append(entry);
    }

    QAccessible::UpdateHandler m_previous = nullptr;
    bool m_wasActive = false;
    QPlatformAccessibility *m_platform = nullptr;
    QList<Entry> m_entries;
};

} // namespace pelko::test
