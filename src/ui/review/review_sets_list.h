#pragma once
// The body of the Review page: every review set of the store, narrowed by the page's course filter or divided
// into course sections, as a grid of cards. Only the cards near the visible part of the enclosing scroll area are
// built; the rest of the grid is measured, not made. With no set listed, the empty state offers a new set.
#include "review/review_order.h"
#include "ui/review/review_set_card_view.h"
#include "ui/review/review_view_context.h"

#include <QHash>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QUuid>
#include <QWidget>

class QScrollArea;

namespace pelko {

class CourseCategory;
class ReviewSetsEmptyState;
class SpringAnimation;

class ReviewSetsList : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kGridSpacing = 14;
    static constexpr int kHeaderAbove = 24;
    static constexpr int kHeaderBelow = 12;
    static constexpr int kSectionsTopInset = -12;
    static constexpr int kFlatTopInset = 16;
    static constexpr int kEmptyStateMargin = 40;

    explicit ReviewSetsList(const ReviewViewContext &context, QWidget *parent = nullptr);
    ~ReviewSetsList() override;

    // The courses of the library in any order; the pointers must live until the next call.
    void setCategories(const QList<CourseCategory *> &categories);
    void setCategoryFilter(const QString &filter);
    QString categoryFilter() const { return m_filter; }
    void setColumns(int columns);
    int columns() const { return m_columns; }
    int effectiveColumns() const { return std::max(m_columns, 1); }
    // The recordings' courses (ReviewOrder::recordingCourses of the library's recordings).
    void setRecordingCourses(const ReviewOrder::RecordingCourses &courses);
    // Both at once, drawn once.
    void setLibrary(const QList<CourseCategory *> &categories, const ReviewOrder::RecordingCourses &courses);

    // What the list shows now.
    const QList<ReviewSet> &listedSets() const { return m_listed; }
    bool isShowingEmptyState() const;
    ReviewSetsEmptyState *emptyState() const { return m_empty; }
    // The header texts of the sections, in order; empty for a flat list.
    QStringList sectionTitles() const;
    // The cards built now, by set id; a card far from the visible area is not built.
    QList<ReviewSetCardView *> builtCards() const;
    ReviewSetCardView *cardFor(const QUuid &setID) const;
    // Where the card of `setID` goes, in list coordinates; null when the set is not listed.
    QRect cardRect(const QUuid &setID) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return QSize(0, 0); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    struct Header {
        QRect rect;
        QString text;
        std::optional<qint64> colorIndex;
        bool hasCourse = false;
    };
    struct Placement {
        QRect rect;
        ReviewSet set;
        std::optional<ReviewCardCourse> course;
    };
    struct Layout {
        QList<Header> headers;
        QList<Placement> cards;
        int height = 0;
    };

    void reload();
    Layout layoutFor(int width) const;
    // The layout at the present width; a hidden widget is resized without a resize event.
    const Layout &currentLayout() const;
    void relayout();
    // Builds the cards inside the visible area and a screen's height around it; drops the others.
    void realize();
    QRect visibleArea() const;
    void attachScrollArea();
    // Springs the cards on show into the change just listed: those that stay glide to their new places, new ones
    // grow from 96 % as they fade in, those no longer listed shrink and fade out before they go. At once with
    // reduce motion on or unseen. Whether it laid the list out.
    bool animateChange(const QList<QUuid> &before, const QList<QUuid> &after);
    void applyMotion(qreal progress);
    void finishMotion();

    ReviewViewContext m_context;
    QList<CourseCategory *> m_categories;
    QString m_filter;
    int m_columns = 2;
    ReviewOrder::RecordingCourses m_recordingCourses;

    QList<ReviewSet> m_listed;
    std::optional<QList<ReviewSetSection>> m_sections;
    mutable Layout m_layout;
    mutable int m_layoutWidth = -1;
    // Heights by width: layouts ask for the height many times during one pass.
    mutable QHash<int, int> m_heights;
    // Each title's advances, measured once for every width asked.
    mutable QHash<QString, ReviewSetCardView::TitleMeasure> m_titleMeasures;
    QHash<QUuid, ReviewSetCardView *> m_cards;
    // A card in the change under way: where it started and where it goes, how present it was and will be.
    struct Motion {
        QPoint from;
        QPoint to;
        qreal presenceFrom = 1;
        qreal presenceTo = 1;
    };
    QHash<ReviewSetCardView *, Motion> m_motions;
    // Cards of sets no longer listed, fading out.
    QHash<QUuid, ReviewSetCardView *> m_leaving;
    SpringAnimation *m_change = nullptr;
    ReviewSetsEmptyState *m_empty = nullptr;
    QPointer<QScrollArea> m_scrollArea;
    bool m_everListed = false;
};

} // namespace pelko
