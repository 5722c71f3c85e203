#pragma once
// The round More button of an open review set: History (when the host offers one), Regenerate, Rename and Delete.
// The host decides what History and Rename do and what happens just before the set is deleted; the menu keeps no
// state, and its Regenerate follows the generator's running marks.
#include "review/review_set.h"
#include "ui/review/review_view_context.h"

#include <QToolButton>
#include <functional>

class QAction;
class QMenu;

namespace pelko {

class ReviewMoreMenu : public QToolButton
{
    Q_OBJECT
public:
    static constexpr int kSide = 34;

    struct Actions {
        std::function<void()> onHistory; // empty: no History item
        std::function<void()> onRename;
        std::function<void()> onDeleted; // empty: nothing runs before the deletion
    };

    ReviewMoreMenu(const ReviewViewContext &context, const ReviewSet &set, bool canRegenerate, Actions actions,
                   QWidget *parent = nullptr);

    void setSet(const ReviewSet &set) { m_set = set; }
    QMenu *itemsMenu() const { return m_menu; }
    QAction *historyAction() const { return m_history; }
    QAction *regenerateAction() const { return m_regenerate; }
    QAction *renameAction() const { return m_rename; }
    QAction *deleteAction() const { return m_delete; }

    QSize sizeHint() const override { return QSize(kSide, kSide); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void updateRegenerate();
    void regenerate();
    void deleteSet();

    ReviewViewContext m_context;
    ReviewSet m_set;
    bool m_canRegenerate;
    Actions m_actions;
    QMenu *m_menu;
    QAction *m_history = nullptr;
    QAction *m_regenerate;
    QAction *m_rename;
    QAction *m_delete;
};

} // namespace pelko
