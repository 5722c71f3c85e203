#pragma once
// A screen reader's side of Qt's accessibility, for a test in the application's window. Qt sends its accessibility
// events only while an assistive technology has switched accessibility on through the platform's bridge; the
// offscreen platform the tests run on has no bridge, so the listener switches it on the way the bridge does (the
// platform's accessibility object, reached by its exported name) and takes the events through Qt's update handler
// instead of the desktop's bus. Like a screen reader it reads an element once and then holds what it read until an
// event says it changed: a description the program changed without saying so stays stale here as it does there.
#include "support/accessibility_switch.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

namespace pelko::test {

class ScreenReaderListener
{
public:
    struct Heard {
        QAccessible::Event type;
        QPointer<QObject> object;
    };

    ScreenReaderListener()
    {
        m_wasActive = QAccessible::isActive();
        switchAccessibility(true);
        s_current = this;
        m_previous = QAccessible::installUpdateHandler(&ScreenReaderListener::handle);
    }
    ~ScreenReaderListener()
    {
        QAccessible::installUpdateHandler(m_previous);
        s_current = nullptr;
        if (!m_wasActive)
            switchAccessibility(false);
    }
    ScreenReaderListener(const ScreenReaderListener &) = delete;
    ScreenReaderListener &operator=(const ScreenReaderListener &) = delete;

    // Whether Qt now sends its events (false when this Qt cannot be switched on from here).
    static bool listening() { return QAccessible::isActive(); }

    // Reads `object`'s description now, as the reader does when it first meets the element.
    void read(QObject *object) { m_descriptions.insert(object, describe(object)); }
    // The description the reader holds for `object`: what it read, renewed by each DescriptionChanged since.
    QString description(QObject *object) const { return m_descriptions.value(object); }

    const QList<Heard> &events() const { return m_events; }
    int count(QAccessible::Event type, const QObject *object) const
    {
        int found = 0;
        for (const Heard &heard : m_events)
            found += heard.type == type && heard.object == object;
        return found;
    }
    // The object of the last Focus event: where the reader says the keyboard is.
    QObject *lastFocus() const
    {
        for (qsizetype i = m_events.size() - 1; i >= 0; --i)
            if (m_events.at(i).type == QAccessible::Focus)
                return m_events.at(i).object;
        return nullptr;
    }
    void clear() { m_events.clear(); }

private:
    static inline ScreenReaderListener *s_current = nullptr;

    static QString describe(QObject *object)
    {
        QAccessibleInterface *element = object ? QAccessible::queryAccessibleInterface(object) : nullptr;
        return element ? element->text(QAccessible::Description) : QString();
    }
    static void handle(QAccessibleEvent *event)
    {
        ScreenReaderListener *self = s_current;
        if (!self)
            return;
        QObject *object = event->object();
        if (!object)
            if (QAccessibleInterface *element = event->accessibleInterface())
                object = element->object();
        self->m_events.append(Heard{event->type(), object});
        if (event->type() == QAccessible::DescriptionChanged && object && self->m_descriptions.contains(object))
            self->m_descriptions.insert(object, describe(object));
    }
    static void switchAccessibility(bool on) { (void)switchPlatformAccessibility(on); }

    QAccessible::UpdateHandler m_previous = nullptr;
    bool m_wasActive = false;
    QList<Heard> m_events;
    QHash<QObject *, QString> m_descriptions;
};

} // namespace pelko::test
