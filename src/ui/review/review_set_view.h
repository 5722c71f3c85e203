#pragma once
// The page of one review set: its title, the regeneration line and the set's content with its mode tabs; or, once
// the set is gone, a line saying so. The page owns the rename alert its menu opens and closes itself before the
// set is deleted from that menu.
#include "ui/review/review_view_context.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <functional>

class QInputDialog;
class QLabel;
class QVBoxLayout;

namespace pelko {

class ReviewMoreMenu;
class ReviewRegenerateStatus;
class ReviewSetBody;

class ReviewSetView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 720;
    static constexpr int kMaxBodyHeight = 720;

    ReviewSetView(const ReviewViewContext &context, const QUuid &setID, bool startWithQuiz,
                  std::function<void()> onClose, QWidget *parent = nullptr);

    const QUuid &setID() const { return m_setID; }
    // Null while the set is gone.
    QLabel *titleLabel() const { return m_title; }
    ReviewRegenerateStatus *regenerateStatus() const { return m_status; }
    ReviewSetBody *body() const { return m_body; }
    ReviewMoreMenu *moreMenu() const;
    QLabel *deletedLabel() const { return m_deleted; }
    QInputDialog *renameDialog() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Looks the set up again; builds the content the first time it is found, shows the deleted text once it is gone.
    void refresh();
    void buildContent();
    void startRename();

    ReviewViewContext m_context;
    QUuid m_setID;
    bool m_startWithQuiz;
    std::function<void()> m_onClose;
    QVBoxLayout *m_column;
    QWidget *m_content = nullptr;
    QLabel *m_title = nullptr;
    ReviewRegenerateStatus *m_status = nullptr;
    ReviewSetBody *m_body = nullptr;
    QPointer<ReviewMoreMenu> m_menu;
    QLabel *m_deleted = nullptr;
    QPointer<QInputDialog> m_rename;
};

} // namespace pelko
