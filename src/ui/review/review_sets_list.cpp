/*
 * Lists the review sets as a grid of cards, in one run or under course headings, and keeps card
 * widgets only for the part near the visible area. reload filters and sorts the store's sets, then
 * goes on to relayout, directly or through animateChange. layoutFor computes rectangles without
 * touching widgets, and realize creates, moves and drops cards to match them. Cards of listed sets
 * live in m_cards, those fading out in m_leaving, and m_motions holds the movement of either kind
 * while a change is animated.
 */
#include "ui/review/review_sets_list.h"

#include "ai/review_generator.h"
#include "core/bilingual_text.h"
#include "model/course_category.h"
#include "platform/reduce_motion.h"
#include "review/review_store.h"
#include "ui/kit/folder_palette.h"
#include "ui/kit/app_font.h"
#include "ui/kit/painted_text.h"
#include "ui/kit/spring.h"
#include "ui/kit/theme_colors.h"
#include "ui/review/review_sets_empty_state.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <utility>

using namespace Qt::StringLiterals;

namespace pelko {

namespace review_sets_list_detail {

// Shared by layoutFor, which reserves the heading's height, and paintEvent, which draws it; the
// two must use the same font.
QFont headerFont() { return appFont(15, FontWeight::semibold); }

QList<QUuid> idsOf(const QList<ReviewSet> &sets)
{
    QList<QUuid> ids;
    ids.reserve(sets.size());
    for (const ReviewSet &set : sets)
        ids.append(set.id);
    return ids;
}

// The list's own spring for a change of the listed sets: quick, barely past its mark.
const Spring &changeSpring()
{
    static const Spring spring = Spring::fromResponse(0.42, 0.88);
    return spring;
}

// Rounds to whole pixels: from x 10 to x 20 at progress 0.25 gives 12.5, so 13. Progress is not
// clamped, so a spring that overshoots carries the card slightly past its target.
QPoint between(QPoint from, QPoint to, qreal progress)
{
    return QPoint(qRound(from.x() + (to.x() - from.x()) * progress), qRound(from.y() + (to.y() - from.y()) * progress));
}

} // namespace review_sets_list_detail

ReviewSetsList::ReviewSetsList(const ReviewViewContext &context, QWidget *parent)
    : QWidget(parent), m_context(context), m_empty(new ReviewSetsEmptyState(context, this))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Tells the parent layout to ask heightForWidth, as the number of rows' pixels depends on how
    // titles wrap at a given width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_empty->hide();
    m_change = new SpringAnimation(this);
    m_change->setSpring(review_sets_list_detail::changeSpring());
    connect(m_change, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { applyMotion(value.toReal()); });
    connect(m_change, &QAbstractAnimation::finished, this, &ReviewSetsList::finishMotion);
    if (m_context.store) {
        connect(m_context.store, &ReviewStore::setsChanged, this, &ReviewSetsList::reload);
        // Progress only changes what a card paints. Heights are measured as if each card had a due
        // badge, so a repaint is enough and nothing is laid out again.
        connect(m_context.store, &ReviewStore::progressChanged, this, [this] {
            for (ReviewSetCardView *card : std::as_const(m_cards))
                card->update();
        });
    }
    if (m_context.generator)
        connect(m_context.generator, &ReviewGenerator::runningChanged, this, [this] {
            for (ReviewSetCardView *card : std::as_const(m_cards))
                card->update();
        });
    reload();
}

ReviewSetsList::~ReviewSetsList() = default;

void ReviewSetsList::setCategories(const QList<CourseCategory *> &categories)
{
    m_categories = categories;
    reload();
}

void ReviewSetsList::setCategoryFilter(const QString &filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    m_empty->setCategoryFilter(filter);
    reload();
}

void ReviewSetsList::setColumns(int columns)
{
    if (columns == m_columns)
        return;
    m_columns = columns;
    relayout();
}

void ReviewSetsList::setRecordingCourses(const ReviewOrder::RecordingCourses &courses)
{
    m_recordingCourses = courses;
    reload();
}

// Takes both values before a single reload. Two setters in a row would list the sets once with new
// courses and old recordings, and could start a motion towards that passing state.
void ReviewSetsList::setLibrary(const QList<CourseCategory *> &categories,
                                const ReviewOrder::RecordingCourses &courses)
{
    m_categories = categories;
    m_recordingCourses = courses;
    reload();
}

bool ReviewSetsList::isShowingEmptyState() const
{
    return m_listed.isEmpty();
}

QStringList ReviewSetsList::sectionTitles() const
{
    QStringList titles;
    for (const Header &header : currentLayout().headers)
        titles.append(header.text);
    return titles;
}

QList<ReviewSetCardView *> ReviewSetsList::builtCards() const
{
    return m_cards.values();
}

// Null for a set that is not listed, and also for a listed one whose card is too far from the
// visible area to have been built.
ReviewSetCardView *ReviewSetsList::cardFor(const QUuid &setID) const
{
    return m_cards.value(setID);
}

// Read from the layout rather than from a widget, so it also answers for sets without a built
// card, and during a motion it gives the place a card is heading for. An unlisted set gives an
// empty rectangle.
QRect ReviewSetsList::cardRect(const QUuid &setID) const
{
    for (const Placement &placement : currentLayout().cards)
        if (placement.set.id == setID)
            return placement.rect;
    return {};
}

void ReviewSetsList::reload()
{
    // Taken before m_listed is replaced. Only ids and their order are compared, so a renamed set
    // or a new result inside a set leads to a plain relayout without motion.
    const QList<QUuid> before = review_sets_list_detail::idsOf(m_listed);
    const QSet<QUuid> known = ReviewOrder::courseIDs(m_categories);
    const QList<ReviewSet> all = m_context.store ? m_context.store->sets() : QList<ReviewSet>();
    m_listed = ReviewOrder::setsNewestFirst(ReviewOrder::setsForFilter(all, m_filter, m_recordingCourses, known));
    m_sections = m_listed.isEmpty() ? std::nullopt
                                    : ReviewOrder::sections(m_filter, m_listed, ReviewOrder::courses(m_categories),
                                                            m_recordingCourses, known);
    m_empty->setVisible(m_listed.isEmpty());
    const QList<QUuid> after = review_sets_list_detail::idsOf(m_listed);
    const bool laidOut = after != before && m_everListed && animateChange(before, after);
    // Updated after the test above, so the first filling of a list not yet shown is not animated.
    // A list that was visible while empty counts as listed, and its first new set does fade in.
    m_everListed = m_everListed || !m_listed.isEmpty() || isVisible();
    if (!laidOut)
        relayout();
}

bool ReviewSetsList::animateChange(const QList<QUuid> &before, const QList<QUuid> &after)
{
    // Returning false leaves the relayout to reload. A motion under way is brought to its end
    // first, so that cards already fading out are removed and the others reach full presence.
    if (ReduceMotion::shared().isOn() || !isVisible()) {
        if (m_change->state() == QAbstractAnimation::Running) {
            m_change->stop();
            finishMotion();
        }
        return false;
    }
    // A change arriving mid-motion starts from where everything stands now.
    m_change->stop();
    m_motions.clear();
    const QSet<QUuid> old(before.cbegin(), before.cend());
    const QSet<QUuid> listed(after.cbegin(), after.cend());
    // Cards of sets that left the list stay where they stand and fade out; a set coming back takes its card back.
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        if (listed.contains(it.key())) {
            ++it;
            continue;
        }
        // A card on its way out takes no more clicks; the flag is cleared again below if its set
        // comes back before the fade ends.
        it.value()->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_leaving.insert(it.key(), it.value());
        it = m_cards.erase(it);
    }
    // Covers cards that have just left as well as those still fading from an earlier change. Each
    // starts from its present presence, so a card caught at 0.4 goes on from 0.4 instead of
    // jumping.
    for (auto it = m_leaving.begin(); it != m_leaving.end();) {
        ReviewSetCardView *card = it.value();
        if (listed.contains(it.key())) {
            card->setAttribute(Qt::WA_TransparentForMouseEvents, false);
            m_cards.insert(it.key(), card);
            m_motions.insert(card, Motion{card->pos(), card->pos(), card->presence(), 1});
            it = m_leaving.erase(it);
            continue;
        }
        card->raise();
        m_motions.insert(card, Motion{card->pos(), card->pos(), card->presence(), 0});
        ++it;
    }
    // Cards on show before the change start from where they stand; cards of sets new to the list from nothing.
    for (auto it = m_cards.cbegin(); it != m_cards.cend(); ++it)
        if (!m_motions.contains(it.value()))
            m_motions.insert(it.value(), Motion{it.value()->pos(), it.value()->pos(), it.value()->presence(), 1});
    // Runs once the motions of existing cards are in place: realize then only redirects their
    // targets, where it would otherwise put the cards at their new places at once. It also builds
    // the cards for new sets, which the next loop needs.
    relayout();
    for (const QUuid &id : after) {
        ReviewSetCardView *card = m_cards.value(id);
        // A set that was listed before but only now comes near the visible area gets no motion;
        // its card simply stands in place.
        if (card && !old.contains(id) && !m_motions.contains(card))
            m_motions.insert(card, Motion{card->pos(), card->pos(), 0, 1});
    }
    // Puts new cards at presence 0 before anything is painted, so they do not flash up at full
    // strength for a frame.
    applyMotion(0);
    m_change->animate(0.0, 1.0);
    return true;
}

void ReviewSetsList::applyMotion(qreal progress)
{
    for (auto it = m_motions.cbegin(); it != m_motions.cend(); ++it) {
        const Motion &motion = it.value();
        it.key()->move(review_sets_list_detail::between(motion.from, motion.to, progress));
        it.key()->setPresence(motion.presenceFrom + (motion.presenceTo - motion.presenceFrom) * progress);
    }
}

void ReviewSetsList::finishMotion()
{
    // Sets the exact end values, whatever the last animation step was. The motions are cleared
    // before the leaving cards are deleted, because those cards are keys in m_motions.
    applyMotion(1);
    m_motions.clear();
    for (ReviewSetCardView *card : std::as_const(m_leaving)) {
        card->hide();
        card->deleteLater();
    }
    m_leaving.clear();
}

ReviewSetsList::Layout ReviewSetsList::layoutFor(int width) const
{
    Layout layout;
    if (m_listed.isEmpty()) {
        // heightForWidth gives a value of 0 or less when the widget has no width-dependent height;
        // the size hint stands in then.
        layout.height = m_empty->heightForWidth(width) > 0 ? m_empty->heightForWidth(width)
                                                           : m_empty->sizeHint().height();
        return layout;
    }
    // Titles no longer listed are let go once they outnumber the listed ones.
    if (m_titleMeasures.size() > 2 * m_listed.size() + 64)
        m_titleMeasures.clear();
    const QSet<QUuid> known = ReviewOrder::courseIDs(m_categories);
    QHash<QUuid, CourseCategory *> byID;
    for (CourseCategory *course : m_categories)
        byID.insert(course->id(), course);
    const int columns = effectiveColumns();
    // The gaps between columns come off first: with a gap of 12, a width of 600 and 2 columns,
    // each gets 294. The column count must be at least 1, and the result is kept at 1 or more for
    // very narrow widths.
    const int columnWidth = std::max((width - kGridSpacing * (columns - 1)) / columns, 1);
    const auto placeGrid = [&](const QList<ReviewSet> &sets, int top) {
        int y = top;
        // Goes row by row: 5 sets in 2 columns start at 0, 2 and 4, and the last row ends at 5.
        // Cards enter with height 0 because the row's height is known only after its tallest card
        // has been measured.
        for (qsizetype start = 0; start < sets.size(); start += columns) {
            int rowHeight = 0;
            const qsizetype end = std::min(start + columns, sets.size());
            QList<Placement> row;
            for (qsizetype i = start; i < end; ++i) {
                const ReviewSet &set = sets.at(i);
                std::optional<ReviewCardCourse> course;
                if (const std::optional<QUuid> id = set.resolvedCategoryID(m_recordingCourses, known))
                    if (CourseCategory *category = byID.value(*id))
                        course = ReviewCardCourse{category->name(), category->colorIndex()};
                // Measured as if every card had a due badge: counting due cards for every set of a long list
                // costs more than the few points a badge-less card gives away.
                auto measure = m_titleMeasures.find(set.title);
                // A stored measure is used only while the title font is the one it was made with;
                // otherwise it is replaced.
                if (measure == m_titleMeasures.end() || !ReviewSetCardView::measureHolds(*measure))
                    measure = m_titleMeasures.insert(set.title, ReviewSetCardView::measureTitle(set.title));
                rowHeight = std::max(rowHeight, ReviewSetCardView::heightFor(set.title, *measure, true, columnWidth));
                const int x = int((i - start) * (columnWidth + kGridSpacing));
                row.append(Placement{QRect(x, y, columnWidth, 0), set, course});
            }
            for (Placement &placement : row) {
                placement.rect.setHeight(rowHeight);
                layout.cards.append(placement);
            }
            y += rowHeight + kGridSpacing;
        }
        // Takes off the gap added after the last row, so the result is the bottom edge of the
        // grid.
        return y - kGridSpacing;
    };
    if (!m_sections) {
        layout.height = placeGrid(m_listed, kFlatTopInset);
        return layout;
    }
    const QFontMetrics metrics(review_sets_list_detail::headerFont());
    int y = kSectionsTopInset;
    for (const ReviewSetSection &section : *m_sections) {
        Header header;
        if (section.categoryID) {
            if (CourseCategory *course = byID.value(*section.categoryID)) {
                header.text = course->name();
                header.colorIndex = course->colorIndex();
                header.hasCourse = true;
            }
        }
        // Sets without a course end up here, and so does a section whose course is no longer among
        // the categories.
        if (!header.hasCourse)
            header.text = bilingualText(u"未分类"_s, u"Uncategorized"_s);
        y += kHeaderAbove;
        header.rect = QRect(0, y, width, metrics.height());
        y += metrics.height() + kHeaderBelow;
        layout.headers.append(header);
        y = placeGrid(section.sets, y);
    }
    layout.height = y;
    return layout;
}

int ReviewSetsList::heightForWidth(int width) const
{
    // Layouts ask for heights at several widths in one pass. The current layout answers for its
    // own width, and other widths are computed once and kept until relayout clears them.
    if (width == m_layoutWidth)
        return std::max(m_layout.height, 0);
    if (const auto known = m_heights.constFind(width); known != m_heights.constEnd())
        return *known;
    const int height = std::max(layoutFor(width).height, 0);
    m_heights.insert(width, height);
    return height;
}

QSize ReviewSetsList::sizeHint() const
{
    return QSize(600, heightForWidth(width() > 0 ? width() : 600));
}

const ReviewSetsList::Layout &ReviewSetsList::currentLayout() const
{
    // Recomputes when the width differs, which includes the -1 that relayout leaves on a hidden
    // list. The reference points into m_layout, so a caller must not cause a relayout while
    // walking it.
    if (m_layoutWidth != width()) {
        m_layout = layoutFor(width());
        m_layoutWidth = width();
    }
    return m_layout;
}

void ReviewSetsList::relayout()
{
    // Must go first, since kept heights belong to the old sets, columns or font.
    m_heights.clear();
    if (!isVisible()) {
        // Measured when first asked for or shown: a page builds its list before it has its width.
        m_layoutWidth = -1;
        updateGeometry();
        return;
    }
    m_layout = layoutFor(width());
    m_layoutWidth = width();
    if (m_listed.isEmpty())
        m_empty->setGeometry(0, 0, width(), m_layout.height);
    // The height may have changed, so the parent layout has to ask for it again.
    updateGeometry();
    realize();
    update();
}

QRect ReviewSetsList::visibleArea() const
{
    if (!m_scrollArea || !m_scrollArea->viewport())
        return rect();
    QWidget *viewport = m_scrollArea->viewport();
    // Goes through window coordinates because mapFrom needs an ancestor of the list. With the list
    // at the top of the scrolled page and the page scrolled by 300, the viewport's corner maps to
    // y 300 here.
    const QPoint topLeft = mapFrom(viewport->window(), viewport->mapTo(viewport->window(), QPoint(0, 0)));
    return QRect(topLeft, viewport->size());
}

void ReviewSetsList::realize()
{
    QRect area = visibleArea();
    // A screen's height either way, so that a short scroll finds its cards ready.
    area.adjust(0, -area.height(), 0, area.height());
    QSet<QUuid> wanted;
    for (const Placement &placement : currentLayout().cards) {
        if (!placement.rect.intersects(area))
            continue;
        wanted.insert(placement.set.id);
        ReviewSetCardView *card = m_cards.value(placement.set.id);
        if (!card) {
            card = new ReviewSetCardView(m_context, placement.set, placement.course, this);
            m_cards.insert(placement.set.id, card);
            card->setGeometry(placement.rect);
        } else {
            // Existing cards are handed their set each time, which is how renamed sets and changed
            // courses reach them.
            card->setSet(placement.set, placement.course);
            // A card in motion keeps gliding, now towards where it goes at this width.
            if (auto motion = m_motions.find(card); motion != m_motions.end()) {
                motion->to = placement.rect.topLeft();
                card->resize(placement.rect.size());
            } else {
                card->setGeometry(placement.rect);
            }
        }
        // A child created after its parent was shown stays hidden until it is shown itself.
        card->show();
    }
    // Drops cards that were scrolled out of range or whose sets are gone; scrolling back builds
    // them anew. Their motions must go too, as m_motions is keyed by the widget pointer. Cards in
    // m_leaving are not touched here.
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        if (wanted.contains(it.key())) {
            ++it;
            continue;
        }
        // A card may be removed from inside its own menu's action; it goes once that action is over.
        m_motions.remove(it.value());
        it.value()->hide();
        it.value()->deleteLater();
        it = m_cards.erase(it);
    }
}

void ReviewSetsList::paintEvent(QPaintEvent *)
{
    if (m_layout.headers.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(review_sets_list_detail::headerFont());
    for (const Header &header : currentLayout().headers) {
        // A heading without a course, or with a colour index that yields no folder colour, is
        // drawn in the secondary text colour.
        const std::optional<AdaptiveColor> deep = header.hasCourse ? folderDeepColor(header.colorIndex) : std::nullopt;
        painter.setPen(deep ? deep->color() : secondaryTextColor().color());
        PaintedText::drawLine(painter, header.rect, Qt::AlignLeft | Qt::AlignVCenter, header.text);
    }
}

void ReviewSetsList::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

bool ReviewSetsList::event(QEvent *event)
{
    // This event comes only when the list itself gets a new parent. A scroll area put around one
    // of its ancestors later is found at the Show event below.
    if (event->type() == QEvent::ParentChange)
        attachScrollArea();
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::Show) {
        attachScrollArea();
        // Makes up for the layouts that relayout put off while the list was hidden.
        relayout();
    }
    return handled;
}

void ReviewSetsList::attachScrollArea()
{
    QScrollArea *area = nullptr;
    // Stops at the nearest enclosing scroll area; null is a valid result, and visibleArea then
    // takes the whole list as visible.
    for (QWidget *parent = parentWidget(); parent && !area; parent = parent->parentWidget())
        area = qobject_cast<QScrollArea *>(parent);
    if (area == m_scrollArea)
        return;
    // The old scroll bar must stop driving this list, or its movements would still call realize.
    if (m_scrollArea)
        disconnect(m_scrollArea->verticalScrollBar(), nullptr, this, nullptr);
    m_scrollArea = area;
    if (area)
        connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, &ReviewSetsList::realize);
    // The visible area is measured against another viewport now, so the set of built cards has to
    // be worked out again.
    realize();
}

} // namespace pelko
