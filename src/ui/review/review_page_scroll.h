#pragma once
// The scroll context a page hands down to the study views inside it when the page scrolls as a whole (the
// recording's page with its review pane): its scroll area and the height of what is visible of it. A study view
// finds it among its ancestors; outside such a page there is none.
#include <QObject>
#include <QPointer>
#include <QScrollArea>
#include <optional>

class QWidget;

namespace pelko {

struct ReviewPageScroll {
    // Scroll requests of the views inside go here.
    QPointer<QScrollArea> proxy;
    // Of the visible part of the page.
    int viewportHeight = 0;
};

// Attached to the page's scroll area, whose child it becomes; the page's views find it from there.
class ReviewPageScrollKey : public QObject
{
    Q_OBJECT
public:
    explicit ReviewPageScrollKey(QScrollArea *page);

    // The context as it is now: the viewport's height is read at each call.
    ReviewPageScroll value() const;
    // The context of the nearest ancestor of `view` that hands one down.
    static std::optional<ReviewPageScroll> find(const QWidget *view);

private:
    QPointer<QScrollArea> m_page;
};

} // namespace pelko
