/*
 * Shows two pages of equal width, the courses and the chapters of the chosen course, laid side by
 * side on one wide strip that moves behind the widget. The flag m_onChapters decides which page is
 * in view: slidePages turns it into the strip's offset and fitHeight into the widget's height,
 * each at once or along a spring. A new set of parameters goes through update into rebuild, which
 * discards both pages and makes them again, so pointers to rows, the back button or the chapter
 * list hold only until the next rebuild. Clicks leave through the callbacks in the parameters, and
 * a callback may itself bring on a rebuild, which is why old pages are deleted late and callbacks
 * are copied before they run.
 */
#include "ui/notes/notes_outline_pages.h"

#include "core/bilingual_text.h"
#include "model/course_category.h"
#include "platform/reduce_motion.h"
#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/painted_text.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/spring.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/tabular_text.h"
#include "ui/kit/text_label.h"
#include "ui/kit/theme_colors.h"
#include "ui/notes/notes_category_menu.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {
namespace notes_outline_pages_detail {

// The spring of toggles and selections: mass 1, stiffness 320, damping 44.
const Spring &slideSpring()
{
    // Made on the first call and shared by the slide and the height change, so both move with the
    // same character. Critical damping here is 2·√320, about 35.8, so 44 is overdamped and a
    // motion started from rest settles without overshooting.
    static const Spring spring = Spring::interpolating(1, 320, 44);
    return spring;
}

QScrollArea *makeScrollArea(QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    // The column takes the viewport's width and at least its height, so the stretch at the end of
    // each column has spare room to absorb when the rows are few.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    // The type selector limits the rule to the scroll area, so the rows and labels inside don't
    // inherit it. The viewport is a separate widget, and its own fill is turned off above.
    scroll->setStyleSheet(u"QScrollArea { background: transparent; }"_s);
    return scroll;
}

QWidget *makeColumn(QScrollArea *scroll, qreal top, qreal bottom)
{
    // Made without a parent because setWidget below hands it to the scroll area, which then owns
    // it. The layout has to be in place before that call, while rows may be added to it
    // afterwards.
    auto *column = new QWidget;
    column->setAutoFillBackground(false);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, int(top), 0, int(bottom));
    layout->setSpacing(0);
    scroll->setWidget(column);
    return column;
}

// A course row: a check mark on the chosen one, the name, and a chevron on real courses.
class CourseRow : public QAbstractButton
{
public:
    // The title is moved into the button, so the accessible name is read back from text().
    // Checkability is switched on later by buildCoursePage for the selected row; painting goes by
    // m_chosen, so the checked state has no influence on the look.
    CourseRow(QString title, bool chosen, bool chevron, const NotesOutlinePages::Params &params, QWidget *parent)
        : QAbstractButton(parent), m_chosen(chosen), m_chevron(chevron), m_height(params.rowHeight),
          m_titleSize(params.titleSize), m_smallSize(params.smallSize)
    {
        setText(std::move(title));
        setAccessibleName(text());
        setCheckable(false);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(int(std::lround(m_height)));
        repaintOnColorChange(this);
    }
    bool chosen() const { return m_chosen; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal mid = height() / 2.0;
        qreal x = 16;
        if (m_chosen)
            paintSymbol(painter, QRectF(x, mid - m_smallSize / 2, m_smallSize, m_smallSize), u"checkmark"_s,
                        themeBrandColor().color());
        // The check mark's room is kept on rows without one, so all names start at the same x:
        // with a small size of 12 that is 16 + 12 + 10 = 38.
        x += m_smallSize + 10;
        const qreal chevron = m_chevron ? m_smallSize - 1 : 0;
        // The name ends 8 before the chevron, or 24 from the edge when there is none. With a small
        // size of 12 the chevron is 11 wide and the name ends at width - 16 - 19, that is width -
        // 35.
        const qreal right = width() - 16 - (m_chevron ? chevron + 8 : 8);
        const QFont font = appFont(m_titleSize, m_chosen ? FontWeight::semibold : FontWeight::regular);
        painter.setFont(font);
        painter.setPen(primaryTextColor().color());
        // A very narrow row would give a negative width, so it is held at zero.
        const QRectF textRect(x, 0, std::max<qreal>(0, right - x), height());
        PaintedText::drawLine(painter, textRect, Qt::AlignVCenter | Qt::AlignLeft, text());
        if (m_chevron)
            paintSymbol(painter, QRectF(width() - 16 - chevron, mid - chevron / 2, chevron, chevron),
                        u"chevron.forward"_s, secondaryTextColor().withOpacity(0.6).color());
    }

private:
    bool m_chosen;
    bool m_chevron;
    qreal m_height;
    qreal m_titleSize;
    qreal m_smallSize;
};

// "‹ Courses" in the brand colour.
class BackButton : public QAbstractButton
{
public:
    BackButton(qreal titleSize, QWidget *parent) : QAbstractButton(parent), m_titleSize(titleSize)
    {
        setText(bilingualText(u"课程"_s, u"Courses"_s));
        setAccessibleName(bilingualText(u"返回课程"_s, u"Back to Courses"_s));
        setCursor(Qt::PointingHandCursor);
        repaintOnColorChange(this);
    }
    // Adds up the same parts paintEvent draws: the symbol, a gap of 3, the text, and 1 to spare
    // for rounding. At a title size of 14 that is 13 + 3 + text + 1 wide and 22.4 rounded up to 23
    // high. Change the gap or the symbol size in both places.
    QSize sizeHint() const override
    {
        // The local variable hides the button's text(), hence the explicit this.
        const qreal text = QFontMetricsF(appFont(m_titleSize, FontWeight::regular)).horizontalAdvance(this->text());
        return QSize(int(std::ceil(m_titleSize - 1 + 3 + text + 1)), int(std::ceil(m_titleSize * 1.6)));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor brand = themeBrandColor().color();
        const qreal symbol = m_titleSize - 1;
        paintSymbol(painter, QRectF(0, (height() - symbol) / 2, symbol, symbol), u"chevron.backward"_s, brand);
        painter.setFont(appFont(m_titleSize, FontWeight::regular));
        painter.setPen(brand);
        painter.drawText(QRectF(symbol + 3, 0, width() - symbol - 3, height()), Qt::AlignVCenter | Qt::AlignLeft,
                         text());
    }

private:
    qreal m_titleSize;
};

} // namespace notes_outline_pages_detail

// The chapter argument is moved into m_chapter, so the body reads only the member. Title and date
// are painted by hand, so they are also given as the accessible name and description.
NotesChapterRow::NotesChapterRow(ChainedNotes::Chapter chapter, Measures measures, QWidget *parent)
    : QAbstractButton(parent), m_chapter(std::move(chapter)), m_measures(measures)
{
    setText(m_chapter.title);
    setAccessibleName(m_chapter.title);
    setAccessibleDescription(m_chapter.date);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(int(std::lround(m_measures.height)));
    repaintOnColorChange(this);
}

void NotesChapterRow::setCurrent(bool current)
{
    if (m_current == current)
        return;
    m_current = current;
    // Checkable has to come first, because a button that isn't checkable ignores setChecked(true).
    // When the row stops being current, switching checkable off already clears the check.
    setCheckable(current);
    setChecked(current);
    update();
}

QSize NotesChapterRow::sizeHint() const
{
    return QSize(NotesOutlinePages::kPageWidth, int(std::lround(m_measures.height)));
}

void NotesChapterRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Measures &m = m_measures;
    const QColor brand = themeBrandColor().color();
    qreal x = m.padding;
    if (m_current) {
        const QRectF marker(x, (height() - m.markerHeight) / 2, m.markerWidth, m.markerHeight);
        painter.fillPath(capsulePath(marker), brand);
        // Only the current row has a marker, so its title starts further right than the others'.
        x += m.markerWidth + 2 + m.spacing;
    }
    // Chapter titles come from recordings: plain text, never markup.
    const QFont dateFont = appFont(m.dateSize, FontWeight::regular);
    const qreal dateWidth = tabularTextWidth(QFontMetricsF(dateFont), m_chapter.date);
    // The date is measured first and set against the right padding, and the title gets what
    // remains, less a gap of 8. With a width of 280, a padding of 16 and a date 40 wide, the date
    // starts at 224 and an unmarked title runs from 16 to 216.
    const qreal dateLeft = width() - m.padding - dateWidth;
    const QFont titleFont = appFont(m.titleSize, m_current ? FontWeight::semibold : FontWeight::regular);
    const QRectF titleRect(x, 0, std::max<qreal>(0, dateLeft - 8 - x), height());
    painter.setFont(titleFont);
    painter.setPen(m_current ? brand : primaryTextColor().color());
    PaintedText::drawLine(painter, titleRect, Qt::AlignVCenter | Qt::AlignLeft, m_chapter.title);
    QColor dateColor = m_current ? brand : secondaryTextColor().color();
    if (m_current)
        dateColor.setAlphaF(0.8);
    painter.setFont(dateFont);
    painter.setPen(dateColor);
    // One extra unit of width keeps a fractional measurement from cutting into the last digit.
    drawTabularText(painter, QRectF(dateLeft, 0, dateWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft,
                    m_chapter.date);
}

NotesChapterList::NotesChapterList(const std::vector<ChainedNotes::Chapter> &chapters,
                                   NotesChapterRow::Measures measures, qreal verticalPadding,
                                   std::function<void(const ChainedNotes::Chapter &)> onChapter, QWidget *parent)
    : QWidget(parent), m_scroll(notes_outline_pages_detail::makeScrollArea(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);
    QWidget *column = notes_outline_pages_detail::makeColumn(m_scroll, verticalPadding, verticalPadding);
    for (const ChainedNotes::Chapter &chapter : chapters) {
        auto *row = new NotesChapterRow(chapter, measures, column);
        column->layout()->addWidget(row);
        m_rows.append(row);
        // Each row's connection holds its own copies of the callback and the chapter, so the
        // caller's vector needn't outlive the constructor. An empty callback makes the click do
        // nothing.
        connect(row, &QAbstractButton::clicked, this, [onChapter, chapter] {
            if (onChapter)
                onChapter(chapter);
        });
    }
    // The cast holds because makeColumn gives the column a QVBoxLayout; a plain QLayout has no
    // addStretch. The stretch keeps the fixed-height rows together at the top when the list is
    // taller than they are.
    static_cast<QVBoxLayout *>(column->layout())->addStretch(1);
}

// Matches the chapter's own index, not its position in the list. A value that no chapter has
// leaves no row marked, and it is remembered for centreCurrent.
void NotesChapterList::setCurrent(qint64 index)
{
    m_current = index;
    for (NotesChapterRow *row : std::as_const(m_rows))
        row->setCurrent(row->chapter().index == index);
}

// Scrolls so the current row sits in the middle of the viewport, or as near as the ends of the
// list allow. Does nothing when no row matches m_current, so setCurrent has to run first.
void NotesChapterList::centreCurrent()
{
    const auto found = std::find_if(m_rows.cbegin(), m_rows.cend(),
                                    [this](const NotesChapterRow *row) { return row->chapter().index == m_current; });
    if (found == m_rows.cend())
        return;
    // The rows may have been made a moment ago and not laid out yet. Sizing the column and
    // activating its layout gives them real positions before the geometry is read.
    m_scroll->widget()->adjustSize();
    if (QLayout *layout = m_scroll->widget()->layout())
        layout->activate();
    const QRect row = (*found)->geometry();
    QScrollBar *bar = m_scroll->verticalScrollBar();
    const int target = row.center().y() - m_scroll->viewport()->height() / 2;
    // With rows 40 high and 6 of padding, the sixth row's centre is at 225, so a viewport 300 high
    // scrolls to 75. The first row's centre at 25 would give -125, which is clamped to the start.
    bar->setValue(std::clamp(target, bar->minimum(), bar->maximum()));
}

NotesOutlinePages::NotesOutlinePages(Params params, QWidget *parent)
    : QWidget(parent), m_params(std::move(params)), m_onChapters(m_params.onChapters), m_row(new QWidget(this)),
      m_slide(new SpringAnimation(this)), m_grow(new SpringAnimation(this))
{
    setObjectName(u"NotesOutlinePages"_s);
    m_slide->setSpring(notes_outline_pages_detail::slideSpring());
    m_grow->setSpring(notes_outline_pages_detail::slideSpring());
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) { setOffset(value.toReal()); });
    // At the end of a slide the unanimated path puts the strip on its exact target and hides the
    // page that has left the view.
    connect(m_slide, &QAbstractAnimation::finished, this, [this] { slidePages(false); });
    connect(m_grow, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) { setHeight(value.toReal()); });
    rebuild();
}

void NotesOutlinePages::update(Params params)
{
    // Taken before the parameters are replaced, since the old count is gone after the move.
    const size_t chaptersBefore = m_params.chapters.size();
    // The user stays on the page they are on: the incoming onChapters is overwritten, so only the
    // constructor's value ever picks the page.
    params.onChapters = m_onChapters;
    m_params = std::move(params);
    // New chapters (after a course pick) grow or shrink the chapter page along the spring.
    rebuild(m_params.chapters.size() != chaptersBefore);
    if (m_params.chapters.size() != chaptersBefore && m_onChapters && m_chapterList)
        m_chapterList->centreCurrent();
}

// Asking for the page already chosen returns early, so a slide under way isn't restarted.
// Otherwise the flag is set before placePages, which reads it for both offset and height.
void NotesOutlinePages::setOnChapters(bool onChapters)
{
    if (m_onChapters == onChapters)
        return;
    m_onChapters = onChapters;
    placePages(true);
    if (onChapters && m_chapterList)
        m_chapterList->centreCurrent();
}

// Counts one row more than the courses, for the row without a course, plus the column's bottom
// margin of 6. Three courses with rows 40 high need 4 × 40 + 6 = 166; a sum above kListCap is cut
// to it and the list scrolls.
qreal NotesOutlinePages::courseListHeight(int courses, qreal rowHeight)
{
    return std::min(kListCap, (courses + 1) * rowHeight + 6);
}

// The 12 is the padding of 6 above and below that buildChapterPage passes to the list, so five
// rows of 40 need 212 before the cap. Without chapters the note's height is used and the cap
// doesn't apply.
qreal NotesOutlinePages::chapterListHeight(int chapters, qreal rowHeight, qreal emptyNoteHeight)
{
    return chapters > 0 ? std::min(kListCap, chapters * rowHeight + 12) : emptyNoteHeight;
}

// The header is rowHeight - 8 high with a space of 4 below it in buildCoursePage, which makes
// rowHeight - 4. Three courses at 40 give 36 + 166 = 202. These figures and the layout must change
// together.
qreal NotesOutlinePages::coursePageHeight(int courses, qreal rowHeight)
{
    return rowHeight - 4 + courseListHeight(courses, rowHeight);
}

// One row for the header and 1 for the divider come before the list: five chapters at 40 give 41 +
// 212 = 253.
qreal NotesOutlinePages::chapterPageHeight(int chapters, qreal rowHeight, qreal emptyNoteHeight)
{
    return rowHeight + 1 + chapterListHeight(chapters, rowHeight, emptyNoteHeight);
}

qreal NotesOutlinePages::shownHeight() const
{
    const Params &p = m_params;
    return m_onChapters ? chapterPageHeight(int(p.chapters.size()), p.rowHeight, p.emptyNoteHeight)
                        : coursePageHeight(int(p.categories.size()), p.rowHeight);
}

// Falls back to a general word when the selected course isn't found among the categories.
QString NotesOutlinePages::chapterPageTitle() const
{
    if (CourseCategory *course = courseWithID(m_params.categories, m_params.selected))
        return course->name();
    return bilingualText(u"课程"_s, u"Course"_s);
}

// Follows the height as it grows or shrinks, so a host layout keeps up with the spring. Until a
// height has been set, the target height stands in.
QSize NotesOutlinePages::sizeHint() const
{
    return QSize(kPageWidth, int(std::lround(m_height > 0 ? m_height : shownHeight())));
}

// Replaces both pages but keeps m_row and the two animations. With growing set, the height may
// move along the spring, while the strip itself is always placed at once.
void NotesOutlinePages::rebuild(bool growing)
{
    // Later: a rebuild may come from a click on a row of the old pages.
    for (QWidget *old : {m_coursePage, m_chapterPage})
        if (old) {
            old->hide();
            // Detached straight away, so that the old page can't lie over the new one while it
            // waits for the event loop to delete it.
            old->setParent(nullptr);
            old->deleteLater();
        }
    // The list, the back button and the rows belong to the discarded pages and go with them. The
    // row list must be emptied because buildCoursePage only appends.
    m_chapterList = nullptr;
    m_back = nullptr;
    m_courseRows.clear();
    // The course page comes first because buildChapterPage ends by showing both. slidePages,
    // further down, needs both to exist.
    buildCoursePage();
    buildChapterPage();
    // The strip is as high as the taller page, so that neither is cut off while the widget's
    // height is still changing.
    m_row->setGeometry(0, 0, 2 * kPageWidth, int(std::ceil(std::max(
        coursePageHeight(int(m_params.categories.size()), m_params.rowHeight),
        chapterPageHeight(int(m_params.chapters.size()), m_params.rowHeight, m_params.emptyNoteHeight)))));
    slidePages(false);
    fitHeight(growing);
    if (m_chapterList) {
        // Sets the current index before centring, which looks the row up by it.
        m_chapterList->setCurrent(m_params.visibleChapter);
        if (m_onChapters)
            m_chapterList->centreCurrent();
    }
}

void NotesOutlinePages::buildCoursePage()
{
    const Params &p = m_params;
    m_coursePage = new QWidget(m_row);
    m_coursePage->setAccessibleName(bilingualText(u"课程"_s, u"Course"_s));
    const qreal pageHeight = coursePageHeight(int(p.categories.size()), p.rowHeight);
    m_coursePage->setGeometry(0, 0, kPageWidth, int(std::lround(pageHeight)));
    auto *layout = new QVBoxLayout(m_coursePage);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *header = new TextLabel(bilingualText(u"这条录音属于哪门课"_s, u"Which course is this recording for?"_s));
    header->setTextFormat(Qt::PlainText);
    header->setFont(appFont(p.smallSize, FontWeight::semibold));
    header->setForegroundRole(QPalette::PlaceholderText);
    // The HexArgb form writes the alpha channel too, so a translucent secondary colour stays
    // translucent in the style sheet.
    header->setStyleSheet(u"color: %1;"_s.arg(secondaryTextColor().color().name(QColor::HexArgb)));
    header->setContentsMargins(16, 0, 16, 0);
    header->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    header->setFixedHeight(int(std::lround(p.rowHeight - 8)));
    layout->addWidget(header);
    layout->addSpacing(4);
    QScrollArea *scroll = notes_outline_pages_detail::makeScrollArea(m_coursePage);
    scroll->setFixedHeight(int(std::lround(courseListHeight(int(p.categories.size()), p.rowHeight))));
    QWidget *column = notes_outline_pages_detail::makeColumn(scroll, 0, 6);
    // An empty id stands for the row without a course: it gets no chevron and leads to no chapter
    // page. Two empty optionals compare equal, so that row can be the chosen one as well.
    const auto addRow = [&](const QString &title, std::optional<QUuid> id) {
        auto *row = new notes_outline_pages_detail::CourseRow(title, id == p.selected, id.has_value(), p, column);
        // The row's constructor leaves it uncheckable, and setChecked would be ignored without
        // this.
        if (id == p.selected) {
            row->setCheckable(true);
            row->setChecked(true);
        }
        column->layout()->addWidget(row);
        m_courseRows.append(row);
        connect(row, &QAbstractButton::clicked, this, [this, id] {
            // Both callbacks are copied before either runs, because pick may lead to update, which
            // replaces m_params and would destroy the function being called. The captured id stays
            // valid through such a rebuild because the clicked row is only deleted later.
            const std::function<void(const std::optional<QUuid> &)> pick = m_params.onPick;
            const std::function<void()> dismiss = m_params.dismiss;
            if (pick)
                pick(id);
            // A real course leads on to its chapters. Choosing no course has nothing further to
            // show, so it dismisses instead.
            if (id)
                setOnChapters(true);
            else if (dismiss)
                dismiss();
        });
    };
    for (CourseCategory *course : p.categories)
        if (course)
            addRow(course->name(), course->id());
    addRow(bilingualText(u"不分类"_s, u"No Course"_s), std::nullopt);
    static_cast<QVBoxLayout *>(column->layout())->addStretch(1);
    layout->addWidget(scroll);
    layout->addStretch(1);
}

void NotesOutlinePages::buildChapterPage()
{
    const Params &p = m_params;
    m_chapterPage = new QWidget(m_row);
    const int count = int(p.chapters.size());
    // Placed in the right half of the strip, so it comes into view when the strip's offset is
    // -kPageWidth.
    m_chapterPage->setGeometry(kPageWidth, 0, kPageWidth,
                               int(std::lround(chapterPageHeight(count, p.rowHeight, p.emptyNoteHeight))));
    auto *layout = new QVBoxLayout(m_chapterPage);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new QWidget(m_chapterPage);
    header->setFixedHeight(int(std::lround(p.rowHeight)));
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(12, 0, 12, 0);
    headerRow->setSpacing(8);
    m_back = new notes_outline_pages_detail::BackButton(p.titleSize, header);
    // Going back only turns the page; the selected course stays as it was and no callback runs.
    connect(m_back, &QAbstractButton::clicked, this, [this] { setOnChapters(false); });
    headerRow->addWidget(m_back);
    headerRow->addStretch(1);
    auto *title = new TextLabel(header);
    title->setTextFormat(Qt::PlainText);
    const QFont titleFont = appFont(p.smallSize, FontWeight::semibold);
    title->setFont(titleFont);
    title->setStyleSheet(u"color: %1;"_s.arg(secondaryTextColor().color().name(QColor::HexArgb)));
    // Limited to half the page so a long course name leaves room for the back button. The
    // accessible name carries the title uncut.
    title->setText(QFontMetricsF(titleFont).elidedText(chapterPageTitle(), Qt::ElideRight, kPageWidth / 2.0));
    title->setAccessibleName(chapterPageTitle());
    headerRow->addWidget(title);
    layout->addWidget(header);

    auto *divider = new QWidget(m_chapterPage);
    divider->setFixedHeight(1);
    // A plain widget paints its palette's window colour only with this on; without it the line
    // would not show.
    divider->setAutoFillBackground(true);
    QPalette palette = divider->palette();
    palette.setColor(QPalette::Window, hairlineColor().withOpacity(0.5).color());
    divider->setPalette(palette);
    layout->addWidget(divider);

    if (count > 0) {
        NotesChapterRow::Measures measures;
        measures.height = p.rowHeight;
        // The marker scales with the row: a row 40 high has a marker of 16.8.
        measures.markerHeight = p.rowHeight * 0.42;
        measures.titleSize = p.titleSize;
        measures.dateSize = p.smallSize;
        m_chapterList = new NotesChapterList(p.chapters, measures, 6,
                                             [this](const ChainedNotes::Chapter &chapter) {
                                                 // Copied before use for the same reason as in the
                                                 // course rows: onChapter may replace m_params. The
                                                 // chapter is reported before dismiss runs.
                                                 const auto onChapter = m_params.onChapter;
                                                 const auto dismiss = m_params.dismiss;
                                                 if (onChapter)
                                                     onChapter(chapter);
                                                 if (dismiss)
                                                     dismiss();
                                             },
                                             m_chapterPage);
        m_chapterList->setFixedHeight(int(std::lround(chapterListHeight(count, p.rowHeight, p.emptyNoteHeight))));
        layout->addWidget(m_chapterList);
    } else {
        m_chapterList = nullptr;
        auto *note = new TextLabel(bilingualText(u"这门课目前只有这一节。之后录的课会接在这里。"_s,
                                                 u"This is the only class in this course so far. Later classes will appear here."_s),
                                   m_chapterPage);
        note->setTextFormat(Qt::PlainText);
        note->setWordWrap(true);
        note->setFont(appFont(p.smallSize, FontWeight::regular));
        note->setStyleSheet(u"color: %1;"_s.arg(secondaryTextColor().color().name(QColor::HexArgb)));
        note->setContentsMargins(16, 12, 16, 12);
        note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        note->setFixedHeight(int(std::lround(p.emptyNoteHeight)));
        layout->addWidget(note);
    }
    layout->addStretch(1);
    // Widgets created under a parent that is already visible stay hidden until shown, which is the
    // case in a later rebuild. slidePages then hides the one out of view.
    m_coursePage->show();
    m_chapterPage->show();
}

// An animation runs only if the caller asks for it, the widget is visible and the system's reduced
// motion setting is off. In the constructor the widget isn't visible yet, so everything is placed
// at once.
bool NotesOutlinePages::moves(bool animated) const
{
    return animated && isVisible() && !ReduceMotion::shared().isOn();
}

void NotesOutlinePages::placePages(bool animated)
{
    slidePages(animated);
    fitHeight(animated);
}

void NotesOutlinePages::slidePages(bool animated)
{
    const qreal target = m_onChapters ? -kPageWidth : 0;
    // The page out of sight takes no clicks and is left out of the accessibility tree; while sliding both show.
    QWidget *shown = m_onChapters ? m_chapterPage : m_coursePage;
    QWidget *other = m_onChapters ? m_coursePage : m_chapterPage;
    // The page coming in takes clicks from the start of the slide and the one leaving stops at
    // once, so a second click can't land on a page on its way out.
    shown->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    shown->show();
    other->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    if (moves(animated) && m_offset != target) {
        other->show();
        // Starts from the present offset, so turning back in mid-slide is smooth: at -120 on the
        // way to the chapters, it runs from -120 to 0.
        m_slide->animate(m_offset, target);
    } else {
        // Stopped before the offset is set, or a slide still running would move the strip away
        // again on its next step.
        m_slide->stop();
        setOffset(target);
        other->hide();
    }
}

void NotesOutlinePages::fitHeight(bool animated)
{
    const qreal height = shownHeight();
    // Animates only from a height already set and for a change of at least 0.5; a smaller one,
    // such as 202 to 202.3, wouldn't be worth a spring and is applied directly.
    if (moves(animated) && m_height > 0 && std::abs(m_height - height) >= 0.5) {
        m_grow->animate(m_height, height);
        return;
    }
    m_grow->stop();
    setHeight(height);
}

void NotesOutlinePages::setHeight(qreal height)
{
    // The exact value is kept for the next animation to start from, and only the widget's size is
    // rounded: 202.6 is shown as 203. The fixed size is what makes a surrounding layout follow.
    m_height = height;
    setFixedSize(kPageWidth, int(std::lround(height)));
}

void NotesOutlinePages::setOffset(qreal offset)
{
    m_offset = offset;
    // The strip moves in whole pixels while m_offset keeps the fraction. The widget clips its
    // child to its own width, which is why only one page's width shows at a time.
    m_row->move(int(std::lround(offset)), 0);
}

} // namespace pelko
