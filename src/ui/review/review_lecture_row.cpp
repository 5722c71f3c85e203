/*
 * Builds one lecture row and keeps its look in step with the sheet's state. The constructor
 * creates the widgets once and wires the two buttons to the state; a tap changes only the state,
 * so the row looks different only after refresh() has run again. refresh() works out whether the
 * lecture is picked and its chapters are open, stores the picked flag that paintEvent() reads, and
 * creates or lets go of the chips. The recording is held by a guarded pointer, and taps and
 * refreshes do nothing once it is gone.
 */
#include "ui/review/review_lecture_row.h"

#include "ai/review_generator.h"
#include "core/bilingual_text.h"
#include "core/calendar.h"
#include "core/clock.h"
#include "core/date_formatters.h"
#include "model/meeting_project.h"
#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/spring.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/text_label.h"
#include "ui/kit/theme_colors.h"
#include "ui/review/flow_chips.h"
#include "ui/review/new_review_set_state.h"
#include "ui/recording/recording_fades.h"
#include "ui/review/review_text_label.h"
#include "ui/shell/symbol_glyph.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {

namespace review_lecture_row_detail {

// The round chapter button: the symbol on a circle of 32 points, brand on a soft brand fill while the chips are open.
class ChapterButtonStyle : public CircleBounceStyle
{
public:
    explicit ChapterButtonStyle(bool open) : m_open(open) {}
    std::optional<qreal> height() const override { return 32; }
    std::optional<qreal> fixedWidth() const override { return 32; }
    std::optional<QColor> foreground(const ButtonState &) const override
    {
        return (m_open ? themeBrandColor() : secondaryTextColor()).color();
    }
    std::optional<TextStyle> textStyle() const override { return TextStyle{13, FontWeight::semibold}; }
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &) const override
    {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush((m_open ? themeBrandColor().withOpacity(0.14) : primaryTextColor().withOpacity(0.05)).color());
        painter.drawEllipse(rect);
        painter.restore();
    }

private:
    bool m_open;
};

// The row's whole top line takes the tap.
class RowButtonStyle : public PlainBounceStyle
{
public:
    qreal pressedScale() const override { return 0.985; }
};

} // namespace review_lecture_row_detail

// The id is copied out of the recording so that projectID() still answers after the recording is
// deleted and m_project has turned null. `state` is held by reference and must outlive the row.
ReviewLectureRow::ReviewLectureRow(NewReviewSetState &state, MeetingProject &project, QWidget *parent)
    : CardBackground(kCornerRadius, themePanelFill(), parent), m_state(state), m_project(&project), m_id(project.id()),
      m_button(new StyledButton(std::make_unique<review_lecture_row_detail::RowButtonStyle>(), {}, this)),
      m_glyph(new SymbolGlyph(u"circle"_s, 20, secondaryTextColor())),
      m_title(makeReviewTextLabel({}, 15.5, FontWeight::semibold, primaryTextColor())),
      m_detail(new TextLabel),
      m_chapterButton(new StyledButton(std::make_unique<review_lecture_row_detail::ChapterButtonStyle>(false), {},
                                       this))
{
    m_detail->setTextFormat(Qt::PlainText);
    // Inside the button the labels would take the button's text role; they keep their own colours.
    m_detail->setForegroundRole(QPalette::WindowText);
    m_title->setForegroundRole(QPalette::WindowText);
    new AppFontModifier(m_detail, 12, FontWeight::regular);
    // The detail line changes colour with its text, so it follows the look itself.
    connect(&Appearance::shared(), &Appearance::colorsChanged, this, &ReviewLectureRow::applyDetailColor);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    auto *label = new QWidget;
    auto *labelRow = new QHBoxLayout(label);
    labelRow->setContentsMargins(0, 0, 0, 0);
    labelRow->setSpacing(12);
    labelRow->addWidget(m_glyph, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title->setWordWrap(true);
    texts->addWidget(m_title);
    texts->addWidget(m_detail);
    labelRow->addLayout(texts, 1);
    m_button->setContent(label);
    m_button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    top->addWidget(m_button, 1);
    m_chapterButton->setSymbolName(u"list.bullet"_s);
    m_chapterButton->setAccessibleName(bilingualText(u"选章节"_s, u"Choose Chapters"_s));
    top->addWidget(m_chapterButton, 0, Qt::AlignVCenter);
    column->addLayout(top);

    connect(m_button, &StyledButton::clicked, this, [this] {
        if (m_project)
            m_state.toggleLecture(*m_project);
    });
    connect(m_chapterButton, &StyledButton::clicked, this, [this] {
        if (m_project)
            m_state.toggleChapterList(*m_project);
    });
    // The widgets start empty; this first call fills in the title, the detail line and the chapter
    // button.
    refresh();
}

StyledButton *ReviewLectureRow::chapterButton() const
{
    // isHidden() asks for the button's own hidden flag, not whether it is on screen, so the answer
    // is right even while the sheet itself is not shown yet.
    return m_chapterButton->isHidden() ? nullptr : m_chapterButton;
}

void ReviewLectureRow::refresh()
{
    if (!m_project)
        return;
    MeetingProject &project = *m_project;
    m_titles = ReviewGenerator::chapterTitles(project);
    m_picked = m_state.picked().contains(m_id);
    const QSet<QString> chosen = m_state.chapters().value(m_id);
    const bool hasChapters = !m_titles.isEmpty();
    // All three must hold: an id left in expanded() after the lecture was unpicked, or after its
    // chapters went away, opens nothing.
    const bool open = m_picked && hasChapters && m_state.expanded().contains(m_id);

    m_glyph->setName(m_picked ? u"checkmark.circle.fill"_s : u"circle"_s);
    m_glyph->setColor(m_picked ? themeBrandColor() : secondaryTextColor());
    m_title->setText(project.displayTitle());
    // Two lines at most.
    m_title->setMaximumHeight(m_title->fontMetrics().lineSpacing() * 2 + 2);
    // Counts only titles the recording has now: with five chapters and the chosen set {A, B, X},
    // where X is no longer a chapter, the line reads 2/5.
    qsizetype chosenCount = 0;
    for (const QString &title : std::as_const(m_titles))
        chosenCount += chosen.contains(title) ? 1 : 0;
    // With every chapter chosen the line falls back to the day; with none chosen it reads 0/5 for
    // five chapters.
    m_detailCounts = m_picked && hasChapters && chosenCount < m_titles.size();
    if (m_detailCounts) {
        const QString counts = QString::number(chosenCount);
        const QString total = QString::number(m_titles.size());
        m_detail->setText(bilingualText(counts + u"/"_s + total + u" 个章节"_s,
                                        LocalizedText(u"%@/%@ chapters"_s, {counts, total})));
    } else {
        m_detail->setText(dayLabel(project.createdAt(), Clock::shared().now(), Calendar::current()));
    }
    // Has to follow the branch above, since the colour depends on m_detailCounts.
    applyDetailColor();

    m_chapterButton->setVisible(m_picked && hasChapters);
    m_chapterButton->setButtonStyle(std::make_unique<review_lecture_row_detail::ChapterButtonStyle>(open));
    // Chips may go away from inside their own click, so they are let go of later. Chips that close fade out and
    // rise 6 points first; chips made anew for other titles take the old ones' place at once.
    if (m_chips && (!open || m_chips->items() != m_titles)) {
        // m_chips is cleared before the old chips leave, so the block below can make new ones and
        // a refresh during the fade does not start a second fade.
        FlowChips *leaving = m_chips;
        m_chips = nullptr;
        auto *fade = leaving->findChild<FadeTransition *>(QString(), Qt::FindDirectChildrenOnly);
        if (!open && fade) {
            // Chips on their way out take no more taps, which would otherwise still reach
            // toggleChapter().
            leaving->setAttribute(Qt::WA_TransparentForMouseEvents);
            connect(fade, &FadeTransition::settled, leaving, &QObject::deleteLater);
            fade->setShown(false);
        } else {
            leaving->hide();
            leaving->deleteLater();
        }
    }
    if (open && !m_chips) {
        // The chosen set is passed at creation; later refreshes with the same titles keep the
        // widget and only call setSelected().
        m_chips = new FlowChips(m_titles, chosen, [this](const QString &title) {
            if (m_project)
                m_state.toggleChapter(title, *m_project);
        });
        m_chips->setContentsMargins(32, 0, 0, 0);
        static_cast<QVBoxLayout *>(layout())->addWidget(m_chips);
        // Opened chips fade in from 6 points above, along the standard spring (at once with reduce motion).
        m_chips->hide();
        auto *fade = new FadeTransition(m_chips, 1.0, true);
        fade->setSpring(standardSpring());
        fade->setFromOffset(QPointF(0, -6));
        fade->setShown(true);
    }
    if (m_chips)
        m_chips->setSelected(chosen);
    // The tint and the outline depend on m_picked, and no child widget repaints them.
    update();
}

void ReviewLectureRow::applyDetailColor()
{
    QPalette palette = m_detail->palette();
    palette.setColor(QPalette::WindowText, (m_detailCounts ? themeBrandColor() : secondaryTextColor()).color());
    m_detail->setPalette(palette);
}

void ReviewLectureRow::paintEvent(QPaintEvent *event)
{
    // The card is painted first; the picked tint is translucent and lies over it.
    CardBackground::paintEvent(event);
    if (!m_picked)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a point in on each side keeps the 1-point pen inside the widget: on a row 300 wide the
    // outline runs from 0.5 to 299.5 and is not cut at the edge.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(card, kCornerRadius, kCornerRadius);
    painter.fillPath(shape, themeBrandColor().withOpacity(0.08).color());
    painter.setPen(QPen(themeBrandColor().withOpacity(0.35).color(), 1));
    painter.drawPath(shape);
}

} // namespace pelko
