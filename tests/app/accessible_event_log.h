#pragma once
// What a screen reader is told while a test runs: assistive technology is switched on and every accessibility
// event the application sends is written down as it is sent (its kind, the object, and the object's role and name
// at that moment, read through the same interface a screen reader reads), until the log goes. Only one log at a
// time.
#include "support/accessibility_switch.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTest>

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
        QVERIFY(switchPlatformAccessibility(true));
        QVERIFY(QAccessible::isActive());
        m_previous = QAccessible::installUpdateHandler(&AccessibleEventLog::record);
    }
    ~AccessibleEventLog()
    {
        QAccessible::installUpdateHandler(m_previous);
        (void)switchPlatformAccessibility(m_wasActive);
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
    QList<Entry> m_entries;
};

} // namespace pelko::test
