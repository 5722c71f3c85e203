/*
 * Shows the review sets under a row of course chips and keeps the two in step through m_category,
 * which is empty for all courses and otherwise a course id as text. A click goes to
 * chooseCategory, which stores the filter, passes it to the list and restyles the chips. Changes
 * in the library go to reloadLibrary, which hands fresh data to the list and then lets
 * rebuildChips decide whether the row has to be made again. m_chips, m_chipFilters and
 * m_chipColors run in parallel and must be changed together.
 */
#include "ui/review/mac_review_page.h"

#include "core/bilingual_text.h"
#include "library/library_store.h"
#include "model/course_category.h"
#include "model/meeting_project.h"
#include "review/review_order.h"
#include "ui/kit/folder_palette.h"
#include "ui/kit/dynamic_color.h"
#include "ui/kit/exclusive_chip.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/theme_colors.h"
#include "ui/onboarding/first_visit_tip.h"
#include "ui/review/review_capsule_style.h"
#include "ui/review/review_sets_list.h"
#include "ui/review/review_text_label.h"
#include "ui/review/review_ui.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {

namespace mac_review_page_detail {

// The chip of a course (or "All", without colour) in its chosen or plain state.
std::unique_ptr<ButtonStyle> chipStyle(const std::optional<qint64> &colorIndex, bool chosen)
{
    const std::optional<AdaptiveColor> deep = folderDeepColor(colorIndex);
    const std::optional<AdaptiveColor> color = folderColor(colorIndex);
    // A folder colour keeps the text the same in both states, so the fill alone tells a chosen
    // course apart. Without one the text changes as well, from the primary to the brand colour.
    const AdaptiveColor text = deep ? *deep : (chosen ? themeBrandColor() : primaryTextColor());
    AdaptiveColor fill;
    if (chosen)
        fill = color ? color->withOpacity(0.20) : themeBrandColor().withOpacity(0.12);
    else
        fill = themePanelFill();
    return std::make_unique<ReviewCapsuleStyle>(TextStyle{13.5, FontWeight::semibold}, 12, 30, text, fill);
}

} // namespace mac_review_page_detail

// m_column starts without a parent and gets one through the layout of the page, which setWidget
// then hands to the scroll area. Its layout is made from it in this list, so m_column has to be
// declared first.
MacReviewPage::MacReviewPage(const ReviewViewContext &context, QWidget *parent)
    : QScrollArea(parent), m_context(context), m_column(new QWidget), m_columnLayout(new QVBoxLayout(m_column))
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *page = new QWidget;
    auto *centre = new QHBoxLayout(page);
    centre->setContentsMargins(0, 0, 0, 0);
    // Only a vertical alignment is given: the column fills the width up to its maximum, and in a
    // wider window the layout centres it.
    centre->addWidget(m_column, 1, Qt::AlignTop);
    m_column->setMaximumWidth(kMaxWidth);
    m_columnLayout->setContentsMargins(30, 20, 30, 20);
    m_columnLayout->setSpacing(14);

    auto *header = new QWidget(m_column);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(12);
    headerRow->addWidget(makeReviewTextLabel(bilingualText(u"复习"_s, u"Review"_s), 26, FontWeight::bold,
                                             primaryTextColor(), header));
    headerRow->addStretch(1);
    m_newSet = new StyledButton(std::make_unique<ReviewCapsuleStyle>(TextStyle{13.5, FontWeight::semibold}, 14, 32,
                                                                     themeOnBrandColor(), themeBrandColor()),
                                bilingualText(u"新建复习集"_s, u"New Review Set"_s), header);
    m_newSet->setSymbolName(u"plus"_s);
    m_newSet->setToolTip(bilingualText(u"选几节课和章节，一起生成卡片和小测验"_s,
                                       u"Combine lectures and chapters into cards and a quiz"_s));
    new FirstVisitTipModifier(m_newSet, FirstVisitTipID::reviewMake,
                              bilingualText(u"点 + 选几节课，生成卡片和小测验。"_s,
                                            u"Tap + to pick lectures and make cards and quizzes."_s),
                              true, Qt::AlignRight);
    new FirstVisitTipLayer(header, {FirstVisitTipID::reviewMake});
    connect(m_newSet, &StyledButton::clicked, this, [this] {
        // The filter is read at the click, so the new set starts from the course being shown then.
        if (m_context.ui)
            m_context.ui->requestNewSet(m_category);
    });
    headerRow->addWidget(m_newSet);
    m_columnLayout->addWidget(header);

    m_list = new ReviewSetsList(m_context, m_column);
    m_list->setColumns(2);
    m_columnLayout->addWidget(m_list);
    m_columnLayout->addStretch(1);
    setWidget(page);

    if (m_context.library) {
        connect(m_context.library, &LibraryStore::contentsChanged, this, &MacReviewPage::reloadLibrary);
        // Recordings change often while they are processed; only a move to another course matters here.
        connect(m_context.library, &LibraryStore::recordEdited, this, [this](StoredRecord *record, int property) {
            // An edit of a course counts whatever the property, since its name and colour show on
            // the chips.
            if (qobject_cast<CourseCategory *>(record)
                || (qobject_cast<MeetingProject *>(record) && property == int(MeetingProject::Property::categoryID)))
                reloadLibrary();
        });
    }
    reloadLibrary();
}

// No library and a failed fetch both end in empty lists, which clear the list's data and take the
// chip row away. m_categories has to be set before rebuildChips, which reads it.
void MacReviewPage::reloadLibrary()
{
    QList<CourseCategory *> categories;
    ReviewOrder::RecordingCourses recordings;
    if (m_context.library) {
        categories = ReviewOrder::courses(m_context.library->fetchCategories().value_or(QList<CourseCategory *>()));
        recordings = ReviewOrder::recordingCourses(
            m_context.library->fetchProjects().value_or(QList<MeetingProject *>()));
    }
    m_categories = categories;
    m_list->setLibrary(categories, recordings);
    rebuildChips();
}

// The list gets the filter before the chips are restyled, and a click on the chip already chosen
// ends at the first test.
void MacReviewPage::chooseCategory(const QString &category)
{
    if (category == m_category)
        return;
    m_category = category;
    m_list->setCategoryFilter(category);
    restyleChips();
}

// Searches by filter and not by a remembered index, so the answer holds after the chips were
// rebuilt in another order.
StyledButton *MacReviewPage::chosenChip() const
{
    for (qsizetype i = 0; i < m_chips.size(); ++i)
        if (m_chipFilters.at(i) == m_category)
            return m_chips.at(i);
    return nullptr;
}

// Works out what the row should hold, compares that with what it holds now, and replaces the whole
// row if anything differs.
void MacReviewPage::rebuildChips()
{
    QStringList filters;
    QStringList names;
    QList<std::optional<qint64>> colors;
    // Without courses not even the "All" chip is listed; the lists stay empty and no row is made.
    if (!m_categories.isEmpty()) {
        filters.append(QString());
        names.append(bilingualText(u"全部"_s, u"All"_s));
        colors.append(std::nullopt);
        for (CourseCategory *course : std::as_const(m_categories)) {
            // The text form matters, because filters are compared as strings: capitals and no
            // braces, so {1a2b…} becomes 1A2B….
            filters.append(course->id().toString(QUuid::WithoutBraces).toUpper());
            names.append(course->name());
            colors.append(course->colorIndex());
        }
    }
    QStringList shownNames;
    // The names are read back from the chips, which saves keeping a third list beside the filters
    // and colours.
    for (StyledButton *chip : std::as_const(m_chips))
        shownNames.append(chip->text());
    // The library reports many changes that leave the courses alone. Keeping the row then also
    // keeps its scroll position, which a new row would lose.
    if (filters == m_chipFilters && names == shownNames && colors == m_chipColors)
        return;
    // Takes the row and its chips along as children, so the pointers to them are cleared right
    // after. On the first call it is null, and deleting null does nothing.
    delete m_chipScroll;
    m_chipScroll = nullptr;
    m_chipRow = nullptr;
    m_chips.clear();
    m_chipFilters = filters;
    m_chipColors = colors;
    if (filters.isEmpty())
        return;
    m_chipScroll = new QScrollArea(m_column);
    m_chipScroll->setFrameShape(QFrame::NoFrame);
    m_chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chipScroll->setWidgetResizable(true);
    m_chipScroll->setFixedHeight(30);
    m_chipScroll->setStyleSheet(u"QScrollArea { background: transparent; }"_s);
    m_chipRow = new QWidget;
    m_chipRow->setAutoFillBackground(false);
    auto *row = new QHBoxLayout(m_chipRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    for (qsizetype i = 0; i < filters.size(); ++i) {
        // Made in the plain state; restyleChips at the end marks the chosen one, so that choice is
        // worked out in one place.
        auto *chip = new StyledButton(mac_review_page_detail::chipStyle(colors.at(i), false), names.at(i), m_chipRow);
        makeExclusiveChip(chip);
        const QString filter = filters.at(i);
        connect(chip, &StyledButton::clicked, this, [this, filter] { chooseCategory(filter); });
        row->addWidget(chip);
        m_chips.append(chip);
    }
    // Takes up the spare width, so a few chips stay together at the left.
    row->addStretch(1);
    m_chipScroll->setWidget(m_chipRow);
    m_chipScroll->viewport()->setAutoFillBackground(false);
    // Index 0 is the header, so the row goes between it and the list, wherever the list stood
    // before.
    m_columnLayout->insertWidget(1, m_chipScroll);
    restyleChips();
}

void MacReviewPage::restyleChips()
{
    for (qsizetype i = 0; i < m_chips.size(); ++i) {
        StyledButton *chip = m_chips.at(i);
        const bool chosen = m_chipFilters.at(i) == m_category;
        chip->setButtonStyle(mac_review_page_detail::chipStyle(m_chipColors.at(i), chosen));
        // The style changes the look; the chosen state is set apart from it and must follow the
        // same flag.
        setChipChosen(chip, chosen);
    }
}

} // namespace pelko
