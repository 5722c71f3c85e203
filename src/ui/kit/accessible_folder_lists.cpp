/*
 * List views get an accessibility element whose children are the rows under the view's root index.
 * The list element makes a row's item on first request, registers it with Qt and keeps its id by
 * persistent index, so asking again gives the same item. Before it counts or looks up rows it
 * compares the view's model and root with those it last saw, and lets the items go when either
 * differs. The items hold no copy of the data and read names, state and selection live from the
 * view and model.
 */
#include "ui/kit/accessible_folder_lists.h"

#include <QAbstractItemModel>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QItemSelectionModel>
#include <QList>
#include <QListView>
#include <QModelIndex>
#include <QObject>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace pelko {

namespace accessible_folder_lists_detail {

// One row of the folder a list shows, as Qt's list items tell it: named by the row's accessible text or else its
// text, with the list's selection and focus as its state and a toggle of its selection as its action.
class FolderItem final : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    FolderItem(QListView *view, const QModelIndex &index) : m_view(view), m_index(index) {}

    const QPersistentModelIndex &index() const { return m_index; }
    const QListView *view() const { return m_view; }

    // Both halves can go while a client still holds the item: the pointer turns null with the
    // view, the index turns invalid with its row. The methods that read the row's data test this
    // first.
    bool isValid() const override { return m_view && m_index.isValid(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override
    {
        return m_view ? QAccessible::queryAccessibleInterface(m_view.data()) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }

    QString text(QAccessible::Text kind) const override
    {
        if (!isValid())
            return {};
        if (kind == QAccessible::Description)
            return m_index.data(Qt::AccessibleDescriptionRole).toString();
        if (kind != QAccessible::Name)
            return {};
        const QString spoken = m_index.data(Qt::AccessibleTextRole).toString();
        return spoken.isEmpty() ? m_index.data(Qt::DisplayRole).toString() : spoken;
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        if (!isValid())
            return {};
        QRect place = m_view->visualRect(m_index);
        // A row the view does not lay out, such as a hidden one, has a null rectangle; state()
        // then finds no overlap with the viewport and reports the row invisible.
        if (place.isNull())
            return {};
        return place.translated(m_view->viewport()->mapToGlobal(QPoint(0, 0)));
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        // Both rectangles are in screen coordinates, so a row scrolled out of the viewport does
        // not meet it and counts as invisible, though it stays a child of the list.
        const QRect shown(m_view->viewport()->mapToGlobal(QPoint(0, 0)), m_view->viewport()->size());
        if (!m_view->isVisible() || !shown.intersects(rect()))
            state.invisible = true;
        if (const QItemSelectionModel *selection = m_view->selectionModel()) {
            state.selected = selection->isSelected(m_index);
            state.focused = selection->currentIndex() == m_index;
        }
        const Qt::ItemFlags flags = m_index.flags();
        if (flags & Qt::ItemIsSelectable) {
            state.selectable = true;
            state.focusable = true;
            state.multiSelectable = m_view->selectionMode() == QAbstractItemView::MultiSelection;
            state.extSelectable = m_view->selectionMode() == QAbstractItemView::ExtendedSelection;
        }
        state.disabled = !(flags & Qt::ItemIsEnabled);
        state.checkable = flags & Qt::ItemIsUserCheckable;
        // A row without a check state converts to 0 and a partly checked one is 1; only
        // Qt::Checked, 2, counts as checked.
        state.checked = m_index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The action interface is a second base class at its own address inside the object, so the
        // cast must be done here, where the type is known; a void pointer to the item itself would
        // be misread.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    QStringList actionNames() const override
    {
        // doAction() reuses this list as its gate, so a row that offers no action cannot be
        // toggled by name either.
        if (!isValid() || !(m_index.flags() & Qt::ItemIsSelectable)
            || m_view->selectionMode() == QAbstractItemView::NoSelection)
            return {};
        return {toggleAction()};
    }
    void doAction(const QString &name) override
    {
        if (name != toggleAction() || actionNames().isEmpty() || !m_view->selectionModel())
            return;
        QItemSelectionModel *selection = m_view->selectionModel();
        if (selection->isSelected(m_index)) {
            // Deselecting leaves the current index, and so the focus, where it is; selecting below
            // moves it to this row.
            selection->select(m_index, QItemSelectionModel::Deselect);
            return;
        }
        const bool alone = m_view->selectionMode() == QAbstractItemView::SingleSelection;
        // Single selection must clear the earlier row itself, as the selection model does not
        // enforce the view's mode; in the other modes the row joins those selected.
        selection->setCurrentIndex(m_index, alone ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Select);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<QListView> m_view;
    QPersistentModelIndex m_index;
};

// The list itself: its items are the rows under its root index, in the order the model has them, so an item's
// index is its row, as the list's own focus and selection events count it.
class FolderList final : public QAccessibleWidget
{
public:
    explicit FolderList(QListView *view) : QAccessibleWidget(view, QAccessible::List) {}
    ~FolderList() override
    {
        // The connected lambdas hold a raw pointer to this element while their context is the
        // view, which can outlive it; left connected, they would run on a deleted element.
        disconnectModel();
        forgetItems();
    }

    int childCount() const override
    {
        const QAbstractItemModel *model = followModel();
        return model ? model->rowCount(view()->rootIndex()) : 0;
    }

    QAccessibleInterface *child(int row) const override
    {
        if (row < 0 || row >= childCount())
            return nullptr;
        const QModelIndex index = view()->model()->index(row, view()->modelColumn(), view()->rootIndex());
        if (!index.isValid())
            return nullptr;
        // The stored id is checked against Qt's registry; if the item is gone from there, a new
        // one is made and its id replaces the old one.
        if (const auto known = m_items.constFind(QPersistentModelIndex(index)); known != m_items.constEnd()) {
            if (QAccessibleInterface *item = QAccessible::accessibleInterface(known.value()))
                return item;
        }
        auto *item = new FolderItem(view(), index);
        // Registering hands the item to Qt's cache, which owns it from here; forgetItems() deletes
        // it by id, never by pointer.
        m_items.insert(item->index(), QAccessible::registerAccessibleInterface(item));
        return item;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const auto *item = dynamic_cast<const FolderItem *>(child);
        if (!item || item->view() != view() || !item->isValid() || !followModel())
            return -1;
        const QModelIndex index = item->index();
        // With the root at a folder of three files, the second file answers 1; an item whose row
        // lies under another parent answers -1.
        return index.parent() == view()->rootIndex() ? index.row() : -1;
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        if (!followModel())
            return nullptr;
        const QModelIndex index = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
        return index.isValid() && index.parent() == view()->rootIndex() ? child(index.row()) : nullptr;
    }

    QAccessibleInterface *focusChild() const override
    {
        if (!view()->hasFocus() || !followModel())
            return nullptr;
        const QModelIndex current = view()->currentIndex();
        return current.isValid() && current.parent() == view()->rootIndex() ? child(current.row()) : nullptr;
    }

private:
    QListView *view() const { return static_cast<QListView *>(widget()); }

    // The view's model now, with the items of an earlier model or folder let go: an item names a row, and a row
    // that moved, went or belongs to another folder is not the item a screen reader was told about.
    const QAbstractItemModel *followModel() const
    {
        QAbstractItemModel *model = view()->model();
        if (model != m_model) {
            disconnectModel();
            forgetItems();
            m_model = model;
            if (model) {
                const auto forget = [this] { forgetItems(); };
                // These signals come before the change, so items go while their rows still stand
                // in the old order. An insertion counts too, since a row inserted at 0 turns row 3
                // into row 4. A change of data needs no connection, as items read it when asked.
                m_connections = {
                    QObject::connect(model, &QAbstractItemModel::modelAboutToBeReset, view(), forget),
                    QObject::connect(model, &QAbstractItemModel::layoutAboutToBeChanged, view(), forget),
                    QObject::connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, view(), forget),
                    QObject::connect(model, &QAbstractItemModel::rowsAboutToBeInserted, view(), forget),
                    QObject::connect(model, &QAbstractItemModel::rowsAboutToBeMoved, view(), forget),
                };
            }
        }
        // The root can change with the model unchanged, as when the view moves to another folder,
        // so it is compared on its own.
        if (QPersistentModelIndex(view()->rootIndex()) != m_root) {
            forgetItems();
            m_root = view()->rootIndex();
        }
        return model;
    }

    void disconnectModel() const
    {
        for (const QMetaObject::Connection &connection : std::as_const(m_connections))
            QObject::disconnect(connection);
        m_connections.clear();
    }

    void forgetItems() const
    {
        // The map is emptied before the first deletion, so a lookup made while items are being
        // deleted cannot find an id about to go.
        const QHash<QPersistentModelIndex, QAccessible::Id> items = std::exchange(m_items, {});
        for (const QAccessible::Id id : items)
            QAccessible::deleteAccessibleInterface(id);
    }

    mutable QPointer<QAbstractItemModel> m_model;
    mutable QPersistentModelIndex m_root;
    mutable QList<QMetaObject::Connection> m_connections;
    mutable QHash<QPersistentModelIndex, QAccessible::Id> m_items;
};

// A combo box's popup list (its own, or one handed to setView(), which then sits in Qt's popup container) is named
// by Qt's combo box element as its own child; it keeps Qt's element.
bool isComboBoxPopupList(const QObject *view)
{
    const QObject *container = view->parent();
    return view->inherits("QComboBoxListView") || (container && container->inherits("QComboBoxPrivateContainer"));
}

QAccessibleInterface *factory(const QString &, QObject *object)
{
    auto *view = qobject_cast<QListView *>(object);
    if (!view || isComboBoxPopupList(view))
        return nullptr;
    return new FolderList(view);
}

} // namespace accessible_folder_lists_detail

void exposeFolderListItems()
{
    static const bool installed = [] {
        QAccessible::installFactory(accessible_folder_lists_detail::factory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace pelko
