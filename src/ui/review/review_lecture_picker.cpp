/*
 * Lets the user search, filter and pick recordings for a review set and start making it. Clicks
 * and typing go to the NewReviewSetState, whose changed signal brings control back to refresh(),
 * which copies the state into the search field, chips, rows and footer. Library changes come in
 * through refresh() as well, while generator errors touch only the footer. Rows, chips and the
 * error text are reused between refreshes as long as what they show still applies. The state is
 * held by reference and has to outlive the view.
 */
#include "ui/review/review_lecture_picker.h"

#include "ai/review_generator.h"
#include "core/bilingual_text.h"
#include "library/library_store.h"
#include "model/course_category.h"
#include "model/meeting_project.h"
#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/dynamic_color.h"
#include "ui/kit/exclusive_chip.h"
#include "ui/kit/spring.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/surfaces.h"
#include "ui/kit/theme_colors.h"
#include "ui/recording/recording_fades.h"
#include "ui/review/new_review_set_state.h"
#include "ui/review/review_capsule_style.h"
#include "ui/review/review_error_text.h"
#include "ui/review/review_language_menu.h"
#include "ui/review/review_lecture_row.h"
#include "ui/review/review_make_button_style.h"
#include "ui/review/review_text_label.h"
#include "ui/shell/symbol_glyph.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace review_lecture_picker_detail {

std::unique_ptr<ButtonStyle> chipStyle(bool chosen)
{
    return std::make_unique<ReviewCapsuleStyle>(TextStyle{13.5, FontWeight::semibold}, 12, 32,
                                                chosen ? themeOnBrandColor() : primaryTextColor(),
                                                chosen ? themeBrandColor() : themePanelFill());
}

// Clear while not pressed: the clear button of the search row, its mark in the secondary colour (3:1 and more
// against the field, as a symbol that has to be seen keeps).
class PlainIconStyle : public PlainBounceStyle
{
public:
    std::optional<TextStyle> textStyle() const override { return TextStyle{14, FontWeight::regular}; }
    std::optional<QColor> foreground(const ButtonState &) const override { return secondaryTextColor().color(); }
    std::optional<qreal> height() const override { return 24; }
    std::optional<qreal> fixedWidth() const override { return 24; }
};

const AdaptiveColor &orange()
{
    static const AdaptiveColor color = dynamicColor(0xFF9500, 0xFF9F0A);
    return color;
}

// WCAG contrast of two opaque colours.
double contrast(const QColor &first, const QColor &second)
{
    // Each channel is made linear before the weighted sum, as the formula works on light and not
    // on stored values. The lighter colour goes on top below, so the order of the arguments does
    // not matter: black and white give 1.05 / 0.05 = 21, two equal colours give 1.
    const auto luminance = [](const QColor &color) {
        const auto channel = [](float value) {
            return value <= 0.03928f ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
    };
    const double a = luminance(first);
    const double b = luminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// `over` seen through `color` (which may be translucent).
QColor composed(const QColor &color, const QColor &over)
{
    // A channel of 0.2 at alpha 0.25 over 1.0 gives 0.05 + 0.75 = 0.8. The result is opaque, which
    // contrast() needs; the alpha of `over` is ignored, so it has to be opaque too.
    const float alpha = color.alphaF();
    return QColor::fromRgbF(color.redF() * alpha + over.redF() * (1 - alpha),
                            color.greenF() * alpha + over.greenF() * (1 - alpha),
                            color.blueF() * alpha + over.blueF() * (1 - alpha));
}

// Select All: the brand's label on a faint tint of it, as the capsules of the page are, taken deeper (lighter in
// the dark look) until it reads as text must, 4.5:1 against the tint over the sheet, in every colour theme. Off
// (nothing to select), the tint fades and the label is the colour of text that is off, at full strength.
class SelectAllStyle : public ReviewCapsuleStyle
{
public:
    SelectAllStyle()
        : ReviewCapsuleStyle(TextStyle{13.5, FontWeight::semibold}, 12, 32, themeBrandColor(),
                             themeBrandColor().withOpacity(0.12))
    {
    }

    static constexpr double kTextContrast = 4.5;

    std::optional<QColor> foreground(const ButtonState &state) const override
    {
        if (!state.enabled)
            return disabledTextColor().color();
        // The fill is a translucent tint, so it is flattened onto the sheet's colour before it can
        // be measured. This is worked out on each call, so the label follows a change of theme.
        const QColor behind = composed(fill().color(), themeSurfaceColor().color());
        const bool dark = Appearance::currentColorScheme() == ColorScheme::dark;
        QColor label = foregroundColor().color();
        // Each step changes the colour's brightness by a factor of 1.08 and stops as soon as the
        // ratio is reached; a label that already reads well keeps the plain brand colour. The cap
        // of 20 steps, about 4.7 times in all, ends the loop for a colour that cannot get there.
        for (int step = 0; step < 20 && contrast(label, behind) < kTextContrast; ++step)
            label = dark ? label.lighter(108) : label.darker(108);
        return label;
    }
    // Full in both states: the off look comes from the label colour above and the halved tint
    // below, and dimming the whole button would weaken the label as well.
    qreal opacity(const ButtonState &) const override { return 1.0; }
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &state) const override
    {
        // Without save and restore, the 0.5 would stay on the painter for whatever is drawn next.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        if (!state.enabled)
            painter.setOpacity(0.5);
        painter.fillPath(contentShape(rect), fill().color());
        painter.restore();
    }
};

} // namespace review_lecture_picker_detail

// The widgets made here without a parent get one when their layout takes them in. m_list starts as
// null because its layout needs the scroll page, which is built further down. refresh() comes
// last, as it uses the finished layouts, the fade and m_state.
ReviewLecturePicker::ReviewLecturePicker(NewReviewSetState &state, const ReviewViewContext &context, QWidget *parent)
    : QWidget(parent), m_state(state), m_context(context), m_search(new QLineEdit),
      m_clear(new StyledButton(std::make_unique<review_lecture_picker_detail::PlainIconStyle>())),
      m_filterRow(new QHBoxLayout),
      m_selectAll(new StyledButton(std::make_unique<review_lecture_picker_detail::SelectAllStyle>())),
      m_scroll(new QScrollArea(this)), m_list(nullptr),
      m_hint(makeReviewTextLabel({}, 12.5, FontWeight::regular, secondaryTextColor())),
      m_empty(makeReviewTextLabel({}, 14, FontWeight::regular, secondaryTextColor())), m_footer(new QVBoxLayout),
      m_overLimit(makeReviewTextLabel({}, 12.5, FontWeight::medium, review_lecture_picker_detail::orange())),
      m_make(new StyledButton(std::make_unique<ReviewMakeButtonStyle>(16, 0, false))), m_languageHost(new QWidget)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    // Search row.
    auto *searchRow = new ThemedGlassBackground(22);
    searchRow->setFixedHeight(44);
    auto *searchLayout = new QHBoxLayout(searchRow);
    searchLayout->setContentsMargins(14, 0, 14, 0);
    searchLayout->setSpacing(8);
    searchLayout->addWidget(new SymbolGlyph(u"magnifyingglass"_s, 14, secondaryTextColor()));
    m_search->setFrame(false);
    m_search->setPlaceholderText(bilingualText(u"搜索录音"_s, u"Search recordings"_s));
    m_search->setAccessibleName(m_search->placeholderText());
    m_search->setStyleSheet(u"QLineEdit { background: transparent; }"_s);
    new AppFontModifier(m_search, 16, FontWeight::regular);
    searchLayout->addWidget(m_search, 1);
    m_clear->setSymbolName(u"xmark.circle.fill"_s);
    m_clear->setAccessibleName(bilingualText(u"清除"_s, u"Clear"_s));
    searchLayout->addWidget(m_clear);
    auto *top = new QVBoxLayout;
    top->setContentsMargins(20, 0, 20, 0);
    top->setSpacing(10);
    top->addWidget(searchRow);
    m_filterRow->setSpacing(8);
    m_filterRow->addStretch(1);
    m_selectAll->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_filterRow->addWidget(m_selectAll);
    top->addLayout(m_filterRow);
    column->addLayout(top);

    // The lecture area.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *listPage = new QWidget;
    listPage->setAutoFillBackground(false);
    m_list = new QVBoxLayout(listPage);
    m_list->setContentsMargins(20, 4, 20, 8);
    m_list->setSpacing(10);
    m_hint->setWordWrap(true);
    m_list->addWidget(m_hint);
    m_empty->setAlignment(Qt::AlignHCenter);
    m_empty->setContentsMargins(0, 20, 0, 20);
    m_list->addWidget(m_empty);
    m_list->addStretch(1);
    m_scroll->setWidget(listPage);
    m_scroll->viewport()->setAutoFillBackground(false);
    listPage->setStyleSheet(u"background: transparent;"_s);
    column->addWidget(m_scroll, 1);

    // Footer.
    m_footer->setContentsMargins(20, 12, 20, 12);
    m_footer->setSpacing(6);
    m_footer->setAlignment(Qt::AlignHCenter);
    m_overLimit->setAlignment(Qt::AlignHCenter);
    m_footer->addWidget(m_overLimit, 0, Qt::AlignHCenter);
    m_make->setSymbolName(u"sparkles"_s);
    m_make->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The label's fit depends on the button's width, so eventFilter() has to hear of each resize.
    m_make->installEventFilter(this);
    m_footer->addWidget(m_make);
    auto *languageLayout = new QVBoxLayout(m_languageHost);
    languageLayout->setContentsMargins(0, 4, 0, 0);
    languageLayout->setAlignment(Qt::AlignHCenter);
    m_footer->addWidget(m_languageHost, 0, Qt::AlignHCenter);
    m_languageHost->hide();
    // The language menu fades in and out along the standard spring; a menu that went is let go of once faded.
    m_languageFade = new FadeTransition(m_languageHost);
    m_languageFade->setSpring(standardSpring());
    // A fade that ends with the menu shown must delete nothing, hence the check of shown() first.
    connect(m_languageFade, &FadeTransition::settled, this, [this] {
        if (!m_languageFade->shown() && m_leavingLanguage)
            m_leavingLanguage->deleteLater();
    });
    column->addLayout(m_footer);

    // textEdited fires for the user's typing only, so the setText() in refresh() does not come
    // back here as a new search.
    connect(m_search, &QLineEdit::textEdited, &m_state, &NewReviewSetState::setSearch);
    connect(m_clear, &StyledButton::clicked, &m_state, &NewReviewSetState::clearSearch);
    connect(m_selectAll, &StyledButton::clicked, &m_state, &NewReviewSetState::toggleSelectAll);
    connect(m_make, &StyledButton::clicked, this, [this] { m_state.makeReview(); });
    connect(&m_state, &NewReviewSetState::changed, this, &ReviewLecturePicker::refresh);
    if (m_context.library) {
        connect(m_context.library, &LibraryStore::contentsChanged, this, &ReviewLecturePicker::refresh);
        // Recordings are edited often while they are processed; only what the list shows matters here.
        connect(m_context.library, &LibraryStore::recordEdited, this, [this](StoredRecord *record, int property) {
            using Property = MeetingProject::Property;
            static constexpr std::array kShown{Property::title, Property::createdAt, Property::summaryData,
                                               Property::summaryDocData, Property::categoryID, Property::deletedAt};
            // An edited course refreshes whatever the property was. The number is compared with
            // MeetingProject's properties only once the cast has shown that the record is a
            // recording.
            if (qobject_cast<CourseCategory *>(record)
                || (qobject_cast<MeetingProject *>(record)
                    && std::find(kShown.begin(), kShown.end(), Property(property)) != kShown.end()))
                refresh();
        });
    }
    // An error changes nothing in the list, so the rows are left alone.
    if (m_context.generator)
        connect(m_context.generator, &ReviewGenerator::errorsChanged, this, qOverload<>(&ReviewLecturePicker::refreshFooter));
    refresh();
}

void ReviewLecturePicker::refresh()
{
    // setText() moves the cursor to the end and drops the undo history, so it is skipped while the
    // field already matches, as it does when the user is typing.
    if (m_search->text() != m_state.search())
        m_search->setText(m_state.search());
    m_clear->setVisible(!m_state.search().isEmpty());
    rebuildChips();
    // The lists are read from the library once for the whole view.
    const QList<MeetingProject *> offered = m_state.offeredLectures();
    const QList<MeetingProject *> visible = m_state.visibleOf(offered);
    m_selectAll->setText(m_state.allPicked(visible) ? bilingualText(u"全不选"_s, u"Deselect All"_s)
                                                    : bilingualText(u"全选"_s, u"Select All"_s));
    // The rows get the lectures that pass the filters, the footer the picks out of the whole
    // offer, so its count does not depend on what is listed.
    refreshRows(visible);
    refreshFooter(m_state.pickedOf(offered));
}

// Builds the wanted chips as two parallel lists and compares them with those on screen. Courses A
// and B give three entries, All, A and B; with no courses both lists are empty and the strip goes
// away.
void ReviewLecturePicker::rebuildChips()
{
    QStringList filters;
    QStringList names;
    const QList<CourseCategory *> categories = m_state.categories();
    if (!categories.isEmpty()) {
        filters.append(QString());
        names.append(bilingualText(u"全部"_s, u"All"_s));
        for (const CourseCategory *course : categories) {
            filters.append(NewReviewSetState::uuidText(course->id()));
            names.append(course->name());
        }
    }
    // Names are compared as well as ids, so a renamed course gets a new chip. A mere change of the
    // chosen category skips the rebuild and keeps the strip's scroll position.
    if (filters != m_chipFilters || names != m_chipNames) {
        if (m_chipScroll) {
            // A click on a chip in this very strip may be what led here, so the strip is hidden
            // now and deleted later, once that click has been dealt with.
            m_chipScroll->hide();
            m_chipScroll->deleteLater();
            m_chipScroll = nullptr;
        }
        m_chips.clear();
        m_chipFilters = filters;
        m_chipNames = names;
        if (!filters.isEmpty()) {
            auto *scroll = new QScrollArea;
            scroll->setFrameShape(QFrame::NoFrame);
            scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            scroll->setWidgetResizable(true);
            scroll->setFixedHeight(32);
            scroll->setStyleSheet(u"QScrollArea { background: transparent; }"_s);
            auto *row = new QWidget;
            auto *layout = new QHBoxLayout(row);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(8);
            for (qsizetype i = 0; i < filters.size(); ++i) {
                // Made as not chosen; the loop at the end styles new and kept chips alike.
                auto *chip = new StyledButton(review_lecture_picker_detail::chipStyle(false), names.at(i), row);
                makeExclusiveChip(chip);
                const QString filter = filters.at(i);
                connect(chip, &StyledButton::clicked, &m_state, [this, filter] { m_state.setCategory(filter); });
                layout->addWidget(chip);
                m_chips.append(chip);
            }
            layout->addStretch(1);
            scroll->setWidget(row);
            scroll->viewport()->setAutoFillBackground(false);
            row->setStyleSheet(u"background: transparent;"_s);
            // Position 0 is ahead of the stretch and Select All, which stay in the row when the
            // strip is replaced.
            m_filterRow->insertWidget(0, scroll, 1);
            scroll->show();
            m_chipScroll = scroll;
        }
    }
    // Chip i belongs to filter i: both lists are filled in the same order and emptied together.
    for (qsizetype i = 0; i < m_chips.size(); ++i) {
        const bool chosen = m_chipFilters.at(i) == m_state.category();
        m_chips.at(i)->setButtonStyle(review_lecture_picker_detail::chipStyle(chosen));
        setChipChosen(m_chips.at(i), chosen);
    }
}

// Matches rows to recordings by id. With rows A, B, C and visible B, C, D, the rows B and C are
// taken out of m_rows and refreshed, D is made, and A, the one left over, is removed. This relies
// on an id appearing once in `visible`. Lectures past kLectureListCap get no row, though they
// still count for Select All's label.
void ReviewLecturePicker::refreshRows(const QList<MeetingProject *> &visible)
{
    const QString limit = QString::number(NewReviewSetState::kMaxLecturesPerSet);
    m_hint->setText(bilingualText(u"选了课以后，章节默认全选，不要的点掉。一次最多 "_s + limit + u" 节课。"_s,
                                  LocalizedText(u"Chapters are all selected once you pick a lecture. Tap to remove "
                                                u"what you don’t need. Up to %@ lectures at a time."_s,
                                                {limit})));
    m_hint->setVisible(!visible.isEmpty());
    m_empty->setText(m_state.search().isEmpty()
                         ? bilingualText(u"这里还没有有总结的录音。"_s, u"No summarized recordings here yet."_s)
                         : bilingualText(u"没有找到。"_s, u"No matches."_s));
    m_empty->setVisible(visible.isEmpty());
    m_selectAll->setEnabled(!visible.isEmpty());

    // Rows are made only for what shows, and kept for the next refresh while their recording still shows.
    QList<ReviewLectureRow *> shown;
    QHash<QUuid, ReviewLectureRow *> kept;
    const qsizetype count = std::min(visible.size(), NewReviewSetState::kLectureListCap);
    for (qsizetype i = 0; i < count; ++i) {
        MeetingProject *project = visible.at(i);
        ReviewLectureRow *row = m_rows.take(project->id());
        if (!row)
            row = new ReviewLectureRow(m_state, *project);
        else
            row->refresh();
        kept.insert(project->id(), row);
        shown.append(row);
    }
    // What is left in m_rows was not taken above and no longer shows. Deletion waits for the event
    // loop, as a row's own click may have led here.
    for (ReviewLectureRow *row : std::as_const(m_rows)) {
        m_list->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    m_rows = kept;
    // The comparison covers order as well as membership, so a refresh that changes neither leaves
    // the layout untouched.
    if (shown != m_shownRows) {
        // Rows go out first, so that the hint is at 0, the empty text at 1 and the stretch at 2,
        // and the positions below come out right. For a new row, which is not in the layout yet,
        // removeWidget() does nothing.
        for (ReviewLectureRow *row : std::as_const(shown))
            m_list->removeWidget(row);
        // After the hint and the empty text, before the closing stretch.
        for (qsizetype i = 0; i < shown.size(); ++i) {
            m_list->insertWidget(int(2 + i), shown.at(i));
            shown.at(i)->show();
        }
        m_shownRows = shown;
    }
}

// For callers without a list at hand; refresh() passes the picks it has already worked out and
// saves a second reading.
void ReviewLecturePicker::refreshFooter()
{
    refreshFooter(m_state.pickedLectures());
}

void ReviewLecturePicker::refreshFooter(const QList<MeetingProject *> &pickedLectures)
{
    const qsizetype picked = pickedLectures.size();
    const std::optional<QString> failure =
        m_context.generator && m_context.generator->errors().contains(m_state.setID())
            ? std::optional(m_context.generator->errors().value(m_state.setID()))
            : std::nullopt;
    // The same message keeps its widget. A changed one passes through both blocks, deleted here
    // and made anew below; a cleared one is only deleted.
    if (m_error && (!failure || m_error->message() != *failure)) {
        delete m_error;
        m_error = nullptr;
    }
    if (failure && !m_error) {
        m_error = new ReviewErrorText(*failure, dynamicColor(0xD93025, 0xFF5A4F), std::nullopt);
        m_footer->insertWidget(0, m_error);
        m_error->show();
    }

    const QString limit = QString::number(NewReviewSetState::kMaxLecturesPerSet);
    m_overLimit->setText(bilingualText(u"一次最多 "_s + limit + u" 节课，请取消几节。"_s,
                                       LocalizedText(u"Up to %@ lectures at a time. Deselect a few."_s, {limit})));
    // Exactly the limit is allowed: the notice stays hidden and the button is on. One more pick
    // shows the notice and turns the button off.
    m_overLimit->setVisible(picked > NewReviewSetState::kMaxLecturesPerSet);

    m_make->setText(picked > 0 ? bilingualText(u"生成复习"_s, u"Make Review"_s)
                               : bilingualText(u"先选课"_s, u"Pick Lectures First"_s));
    // The text may just have changed length without a resize, so the event filter alone would not
    // refit it.
    m_make->fitLabelToWidth(kMakeLabelMinimumScale);
    const bool enabled = picked >= 1 && picked <= NewReviewSetState::kMaxLecturesPerSet;
    m_make->setEnabled(enabled);

    // Three cases: no picks fades the menu out, the first pick brings in a new one, and further
    // changes only hand the present menu the new recordings, so it keeps its choice.
    if (picked == 0) {
        if (m_language) {
            // The menu is still visible while it fades, but must not open any more. Clearing
            // m_language below makes the next pick build a new one.
            m_language->setAttribute(Qt::WA_TransparentForMouseEvents);
            m_leavingLanguage = m_language;
            m_language = nullptr;
        }
        m_languageFade->setShown(false);
    } else if (!m_language) {
        // A pick made during the fade finds the old menu still in the host; it goes first, so that
        // the two do not stand there together.
        delete m_leavingLanguage;
        // Made anew each time it comes back, so it reads the stored choice again.
        m_language = new ReviewLanguageMenu(pickedLectures);
        m_languageHost->layout()->addWidget(m_language);
        m_language->show();
        m_languageFade->setShown(true);
    } else {
        m_language->setProjects(pickedLectures);
    }
}

bool ReviewLecturePicker::eventFilter(QObject *watched, QEvent *event)
{
    // The button already has its new size when this event arrives. The event is passed on, so the
    // button still handles its own resize.
    if (watched == m_make && event->type() == QEvent::Resize)
        m_make->fitLabelToWidth(kMakeLabelMinimumScale);
    return QWidget::eventFilter(watched, event);
}

} // namespace pelko
