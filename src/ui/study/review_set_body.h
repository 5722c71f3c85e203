#pragma once
// The content of an open review set: the mode tabs and the set's menu on top, the view of the chosen mode below.
// The study views themselves are not here yet; each mode shows its name in their place.
#include "review/review_set.h"

#include <QWidget>
#include <array>
#include <functional>

class QLabel;

namespace pelko {

class LiveSegmented;
class ReviewSetModeModel;
class ReviewStore;

class ReviewSetBody : public QWidget
{
    Q_OBJECT
public:
    // Builds the set's more-menu, given the body's history action.
    using MenuBuilder = std::function<QWidget *(std::function<void()> history)>;

    ReviewSetBody(ReviewStore *store, const ReviewSet &set, bool startWithQuiz, const MenuBuilder &menu,
                  QWidget *parent = nullptr);

    const ReviewSet &set() const { return m_set; }
    ReviewSetModeModel *modes() const { return m_modes; }
    // The tab control in use at the present width.
    LiveSegmented *tabs() const;
    QWidget *menu() const { return m_menu; }
    bool isLoaded() const { return m_loaded; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showMode();
    void chooseTabs();

    ReviewSet m_set;
    ReviewSetModeModel *m_modes;
    // The three sizes of the tabs, largest first; the first that fits is shown.
    std::array<LiveSegmented *, 3> m_tabs{};
    QWidget *m_menu = nullptr;
    QLabel *m_modeView;
    bool m_loaded = false;
};

} // namespace pelko
