/*
 * Builds the accessibility elements for a list that paints its own rows. expose records the list's
 * class name and installs a factory, through which Qt gets a ListAccessible for widgets of that
 * class; this hands out a LineAccessible per line id and puts the ordinary child widgets after the
 * lines. A line element looks up its index, text and rectangle through AccessibleLineSource when
 * asked, so rows can move without elements being rebuilt. Qt's registry holds the line elements
 * under the ids kept in m_ids, so an entry removed there needs its element deleted too.
 */
#include "ui/transcript/accessible_lines.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QAccessibleInterface>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace pelko {

namespace accessible_lines_detail {

AccessibleLineSource *sourceOf(const QWidget *list)
{
    // Crosses from QWidget to an unrelated base, hence dynamic_cast: null for a null list or a
    // widget that is no line source.
    return list ? dynamic_cast<AccessibleLineSource *>(const_cast<QWidget *>(list)) : nullptr;
}

// One line as a screen reader reads it. It holds the line's id and reads the list each time it is asked.
class LineAccessible : public QAccessibleInterface, public QAccessibleTextInterface
{
public:
    LineAccessible(QWidget *list, qint64 id) : m_list(list), m_id(id) {}

    qint64 id() const { return m_id; }
    qsizetype index() const
    {
        // The id is resolved anew each time, as the index shifts when earlier lines come or go. A
        // destroyed list (m_list is null then) and a vanished line both give -1, so an index of 0
        // or more also tells the other methods that the list and its source can be used.
        const AccessibleLineSource *source = sourceOf(m_list.data());
        return source ? source->accessibleLineIndex(m_id) : -1;
    }

    bool isValid() const override { return index() >= 0; }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_list ? m_list->window()->windowHandle() : nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_list.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text kind) const override { return kind == QAccessible::Name ? lineText() : QString(); }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        const qsizetype at = index();
        if (at < 0)
            return {};
        const QRect local = sourceOf(m_list.data())->accessibleLineRect(at);
        // Only the corner is mapped: a row at (0, 40), 300 by 20, in a list whose origin is at
        // (100, 200) on screen gives (100, 240), still 300 by 20.
        return QRect(m_list->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.readOnly = true;
        state.selectableText = true;
        const qsizetype at = index();
        if (at < 0) {
            state.invalid = true;
        } else if (!m_list->isVisible() || !m_list->rect().intersects(sourceOf(m_list.data())->accessibleLineRect(at))) {
            // A line in a hidden list, or scrolled fully out of the widget's rectangle, is
            // offscreen but still valid.
            state.offscreen = true;
        }
        return state;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The pointer travels as void *, so it must already point to the text base; `this` passed
        // on unconverted would be the address of the whole object, not of that base.
        return type == QAccessible::TextInterface ? static_cast<QAccessibleTextInterface *>(this) : nullptr;
    }

    // The line as read-only text without a caret or a selection of its own.
    void selection(int, int *startOffset, int *endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override
    {
        const QString whole = lineText();
        // Offsets outside the text are clamped, and a negative end means the end of the line. For
        // ten characters, (-3, 50) gives all ten, (4, -1) the last six, and (7, 3) nothing,
        // because the end is never let below the start.
        const int from = std::clamp(startOffset, 0, int(whole.size()));
        const int to = endOffset < 0 ? int(whole.size()) : std::clamp(endOffset, from, int(whole.size()));
        return whole.mid(from, to - from);
    }
    int characterCount() const override { return int(lineText().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        Q_UNUSED(offset);
        return {};
    }

private:
    QString lineText() const
    {
        const qsizetype at = index();
        return at < 0 ? QString() : sourceOf(m_list.data())->accessibleLineText(at);
    }

    QPointer<QWidget> m_list;
    qint64 m_id;
};

// The list: its lines, then the widgets inside it (the viewport with what floats over the lines, the scroll bar).
// The lines' elements are registered when first asked for and go with the list, or once their line has gone.
class ListAccessible : public QAccessibleWidget
{
public:
    explicit ListAccessible(QWidget *list) : QAccessibleWidget(list, QAccessible::List) {}
    ~ListAccessible() override
    {
        // Qt's registry owns the line elements and would keep them after the list's own element is
        // gone.
        for (QAccessible::Id id : std::as_const(m_ids))
            QAccessible::deleteAccessibleInterface(id);
    }

    // Lines take the first indexes and widgets follow. With 40 lines and 2 widgets there are 42
    // children: index 39 is the last line, index 40 the first widget.
    int childCount() const override { return lineCount() + QAccessibleWidget::childCount(); }
    QAccessibleInterface *child(int index) const override
    {
        const int lines = lineCount();
        if (index < 0)
            return nullptr;
        if (index >= lines)
            return QAccessibleWidget::child(index - lines);
        return line(source()->accessibleLineID(index));
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        // A control over the lines (on the viewport or beside it) comes first; the viewport itself, on which the
        // lines are drawn, gives way to the line there.
        QAccessibleInterface *widgetAt = QAccessibleWidget::childAt(x, y);
        const auto *area = qobject_cast<const QAbstractScrollArea *>(widget());
        if (!widgetAt || (area && widgetAt->object() == area->viewport() && !widgetAt->childAt(x, y))) {
            // Row rectangles are in the list's coordinates, not the viewport's, so the point is
            // mapped to the list. If no row contains it, the result found above is returned after
            // all, be it the viewport or null.
            const QPoint local = widget()->mapFromGlobal(QPoint(x, y));
            AccessibleLineSource *lines = source();
            for (qsizetype i = 0, count = lines->accessibleLineCount(); i < count; ++i) {
                if (lines->accessibleLineRect(i).contains(local))
                    return line(lines->accessibleLineID(i));
            }
        }
        return widgetAt;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (const auto *line = dynamic_cast<const LineAccessible *>(child))
            return int(line->index());
        const int widget = QAccessibleWidget::indexOfChild(child);
        // The -1 for a stranger must not be shifted: with 40 lines it would become 39, the last
        // line.
        return widget < 0 ? -1 : lineCount() + widget;
    }

    QAccessibleInterface *line(qint64 id) const
    {
        // An element is made on first use and found again by id later, so a reader keeps meeting
        // the same element for a line. m_ids is mutable because the const child and childAt fill
        // it through here.
        auto found = m_ids.constFind(id);
        if (found == m_ids.cend())
            found = m_ids.insert(id, QAccessible::registerAccessibleInterface(new LineAccessible(widget(), id)));
        return QAccessible::accessibleInterface(*found);
    }
    // Lets go of the elements of lines no longer in the list.
    void dropGoneLines()
    {
        // erase gives the next entry, so the iterator is advanced only when nothing was removed.
        for (auto it = m_ids.begin(); it != m_ids.end();) {
            if (source()->accessibleLineIndex(it.key()) < 0) {
                QAccessible::deleteAccessibleInterface(it.value());
                it = m_ids.erase(it);
            } else {
                ++it;
            }
        }
    }

private:
    AccessibleLineSource *source() const { return sourceOf(widget()); }
    int lineCount() const { return int(source()->accessibleLineCount()); }

    mutable QHash<qint64, QAccessible::Id> m_ids;
};

QSet<QString> &listClasses()
{
    static QSet<QString> classes;
    return classes;
}

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    // Qt tries the object's class name and then those of its base classes, so the name must also
    // be the object's own: a subclass of an exposed class is not matched through its base. Null
    // leaves the object to other factories.
    if (!object || !object->isWidgetType() || !listClasses().contains(className)
        || className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    auto *list = static_cast<QWidget *>(object);
    return sourceOf(list) ? new ListAccessible(list) : nullptr;
}

ListAccessible *listElement(QWidget *list)
{
    // The query makes the element if there is none yet; the cast gives null for an element of
    // another kind.
    return dynamic_cast<ListAccessible *>(QAccessible::queryAccessibleInterface(list));
}

} // namespace accessible_lines_detail

namespace accessible_lines {

void expose(QWidget *list)
{
    namespace d = accessible_lines_detail;
    static const bool installed = [] {
        QAccessible::installFactory(d::factory);
        return true;
    }();
    Q_UNUSED(installed);
    Q_ASSERT(d::sourceOf(list));
    // Must come before the query below, which may itself create the element and needs the factory
    // to recognise the class by then.
    d::listClasses().insert(QLatin1String(list->metaObject()->className()));
    // Qt makes a widget's element on the first event about it, accessibility on or not (a name set in a base's
    // constructor is enough): one made before is made again as the list.
    QAccessibleInterface *existing = QAccessible::queryAccessibleInterface(list);
    if (existing && !dynamic_cast<d::ListAccessible *>(existing))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(existing));
}

void announceLine(QWidget *list, qsizetype index)
{
    namespace d = accessible_lines_detail;
    if (!QAccessible::isActive())
        return;
    AccessibleLineSource *source = d::sourceOf(list);
    d::ListAccessible *element = d::listElement(list);
    if (!source || !element || index < 0 || index >= source->accessibleLineCount())
        return;
    QAccessibleInterface *line = element->line(source->accessibleLineID(index));
    // The new element is made known before text is reported on it; the second event then carries
    // the whole line as inserted at offset 0.
    QAccessibleEvent created(line, QAccessible::ObjectCreated);
    QAccessible::updateAccessibility(&created);
    QAccessibleTextInsertEvent inserted(line, 0, line->text(QAccessible::Name));
    QAccessible::updateAccessibility(&inserted);
}

void linesReplaced(QWidget *list)
{
    namespace d = accessible_lines_detail;
    if (!QAccessible::isActive())
        return;
    if (d::ListAccessible *element = d::listElement(list)) {
        // Elements of vanished lines leave Qt's registry before the reorder is reported; those of
        // remaining lines carry on under their old ids.
        element->dropGoneLines();
        QAccessibleEvent reordered(list, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&reordered);
    }
}

} // namespace accessible_lines

} // namespace pelko
