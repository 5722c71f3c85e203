#pragma once
// The frame of a study mode's page. Standing alone it scrolls its content itself; inside a page that scrolls as a
// whole (one that hands down a ReviewPageScroll) it shows the content at full height with no scroll area of its
// own, and the content's scroll requests go to the page. Which of the two it is follows where it sits when it is
// first shown; when that changes later, the content is built anew for its new scroll area.
#include "ui/review/review_page_scroll.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QScrollArea;

namespace pelko {

class ReviewVerticalScroll : public QWidget
{
    Q_OBJECT
public:
    // Builds the content for the scroll area it will be shown in, to which it can direct its scroll requests
    // (QScrollArea::ensureWidgetVisible).
    using Content = std::function<QWidget *(QScrollArea *proxy)>;

    explicit ReviewVerticalScroll(Content content, QWidget *parent = nullptr);

    // The surrounding page's context; none while standing alone.
    const std::optional<ReviewPageScroll> &page() const { return m_page; }
    // None until first shown.
    QWidget *content() const { return m_content; }
    // The scroll area of its own; none inside a page.
    QScrollArea *ownScroll() const { return m_ownScroll; }
    // Where the content's scroll requests go.
    QScrollArea *proxy() const;

protected:
    bool event(QEvent *event) override;

private:
    // Looks for the page again; builds the content when there is none yet or the answer changed.
    void follow();

    Content m_build;
    std::optional<ReviewPageScroll> m_page;
    bool m_built = false;
    QPointer<QScrollArea> m_ownScroll;
    QPointer<QWidget> m_content;
};

} // namespace pelko
