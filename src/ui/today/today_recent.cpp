/*
 * Builds the recent-recordings column of the Today page, from choosing the recordings to painting
 * each card. The list rule in TodayView filters the projects, puts lately opened ones first, caps
 * the number and only then applies the search; RecentColumn turns that result into cards, or into
 * one line of text when nothing is left. A column is a snapshot: filter, counts and texts are read
 * while it is constructed, and the setters only emit recentChanged so that a new one can be made.
 * Within a card, one number from 0 to 1, moved by a spring or set at once, drives the fill, the
 * "View notes" label and the quick actions together.
 */
#include "ui/today/today_recent.h"

#include "core/bilingual_text.h"
#include "core/clock.h"
#include "events/event_records.h"
#include "model/color_theme.h"
#include "model/course_category.h"
#include "model/meeting_project.h"
#include "model/transcript_segment.h"
#include "platform/reduce_motion.h"
#include "ui/chat/chat_panel_state.h"
#include "ui/homepage/recording_hover_preview.h"
#include "ui/kit/app_font.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/dynamic_color.h"
#include "ui/kit/fitted_text.h"
#include "ui/kit/painted_text.h"
#include "ui/kit/plain_text_label.h"
#include "ui/kit/press_bounce.h"
#include "ui/kit/script_line_height.h"
#include "ui/kit/shape_effect.h"
#include "ui/kit/spring.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/text_label.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/theme_store.h"
#include "ui/kit/tinted_symbol.h"
#include "ui/today/hover_scope.h"
#include "ui/today/recent_opened.h"
#include "ui/today/today_view.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace today_recent_detail {

// What the card shows under the title: the overview of the summary, else the card's text, else, for a recording
// with no summary yet (one cut off while it was recorded, or ended without one), the start of its transcript.
QString cardOverview(const MeetingProject &recording)
{
    QString text = TodayView::overviewText(recording);
    if (text.trimmed().isEmpty()) {
        QStringList words;
        // Counts the characters of the kept segments, without the spaces that join them.
        qsizetype length = 0;
        // Four lines of the card hold far less than this.
        for (const TranscriptSegment &line : recording.transcript()) {
            const QString said = line.text.trimmed();
            if (said.isEmpty())
                continue;
            words.append(said);
            length += said.size();
            // The segment that crosses the limit is kept whole: at 390, a segment of 50 characters
            // brings the length to 440 and ends the loop.
            if (length > 400)
                break;
        }
        text = words.join(u' ');
    }
    // OverviewText lays the text out as a single run, so line breaks become spaces, one for one,
    // and only the width decides where lines end.
    return text.replace(u'\n', u' ');
}

// Used for painting, for measuring the whole text and for the height a card reserves; the three
// agree only while they share this value.
constexpr qreal kOverviewLineSpacing = 4;

// One segment of the All / With to-dos pill.
class FilterSegment : public QAbstractButton
{
public:
    // Dips while held and springs back past its size, as the plain bounce buttons do (not with reduce motion).
    FilterSegment(const QString &text, bool selected) : m_selected(selected), m_bounce(PressBounce::follow(this))
    {
        setText(text);
        setCursor(Qt::PointingHandCursor);
        // One of an exclusive choice: the chosen one is checked, which assistive technologies read, and a click on
        // it leaves it chosen.
        setCheckable(true);
        setAutoExclusive(true);
        setChecked(selected);
    }
    bool selected() const { return m_selected; }
    PressBounce *pressBounce() const { return m_bounce; }
    QSize sizeHint() const override
    {
        // 12 points are left at each end of the text; rounding up keeps a fractional width from
        // being cut.
        const QFontMetricsF metrics(font());
        return QSize(int(std::ceil(metrics.horizontalAdvance(text()) + 24)), 24);
    }
    // Hides QWidget::font(), so that measuring and painting use the same weight. The weight
    // follows m_selected, which is fixed at construction, and not the checked state: a click
    // changes the look only once the column is made again.
    QFont font() const { return appFont(12.5, m_selected ? FontWeight::semibold : FontWeight::medium); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The bottom row is left to the shadow: in a height of 24 the capsule is 23 tall, and its
        // copy moved down by 1 ends exactly at the widget's edge.
        const QRectF capsule = QRectF(rect()).adjusted(0, 0, 0, -1);
        if (m_selected) {
            QPainterPath shadow;
            shadow.addRoundedRect(capsule.translated(0, 1), capsule.height() / 2, capsule.height() / 2);
            painter.fillPath(shadow, QColor(0, 0, 0, int(255 * 0.08)));
            QPainterPath path;
            path.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
            painter.fillPath(path, themeSurfaceColor().color());
        }
        painter.setFont(font());
        painter.setPen(m_selected ? themeBrandColor().color() : secondaryTextColor().color());
        painter.drawText(capsule, Qt::AlignCenter, text());
    }

private:
    bool m_selected;
    PressBounce *m_bounce;
};


// The library link's face: the text and an arrow 4 points after it, in the secondary colour.
class LinkFace : public QWidget
{
public:
    explicit LinkFace(const QString &text) : m_text(text) {}
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(appFont(12.5, FontWeight::medium));
        // The text, the gap of 4, the arrow of 13 and 18 points left free after it. paintEvent
        // places the arrow by the same 4 and 13, so change them together.
        return QSize(int(std::ceil(metrics.horizontalAdvance(m_text) + 4 + 13 + 18)), 24);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QFont font = appFont(12.5, FontWeight::medium);
        const QFontMetricsF metrics(font);
        const QColor color = secondaryTextColor().color();
        painter.setFont(font);
        painter.setPen(color);
        const qreal textWidth = metrics.horizontalAdvance(m_text);
        painter.drawText(QRectF(0, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, m_text);
        paintSymbol(painter, QRectF(textWidth + 4, (height() - 13) / 2.0, 13, 13), u"arrow.forward"_s, color);
    }

private:
    QString m_text;
};

// The overview: one run of text at 14 points with 4 points between lines, cut after four lines with "…".
class OverviewText : public QLabel
{
public:
    static constexpr int kLines = 4;
    explicit OverviewText(const QString &text)
    {
        setObjectName(u"TodayRecentOverview"_s);
        setTextFormat(Qt::PlainText);
        setText(text);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }
    // It takes the width it is given and wraps in it; the text never widens the card.
    QSize sizeHint() const override { return QSize(0, height()); }
    // Both hints report the present height, so the owner has to fix it; RecentCard does so with
    // setFixedHeight.
    QSize minimumSizeHint() const override { return QSize(0, height()); }

protected:
    // Replaces QLabel's own painting, which has no limit on lines. The text is first broken into
    // at most kLines lines, then drawn line by line so that the last one can be cut.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QFont font = TodayView::overviewFont();
        const QFontMetricsF metrics(font);
        painter.setFont(font);
        painter.setPen(primaryTextColor().withOpacity(0.72).color());
        QTextLayout layout(text(), font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        qreal y = 0;
        int lines = 0;
        // Ends after four lines, or earlier when the text runs out and createLine returns an
        // invalid line.
        while (lines < kLines) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width());
            line.setPosition(QPointF(0, y));
            y += line.height() + kOverviewLineSpacing;
            ++lines;
        }
        layout.endLayout();
        QString shown = text();
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            // True only when text remains after the fourth line. If that line starts at 120 and
            // holds 38 characters, a text of 200 is cut, while one of 158 ends there and is drawn
            // whole.
            const bool last = i == kLines - 1 && line.textStart() + line.textLength() < text().size();
            if (last) {
                // Everything from the start of the fourth line is elided, not just the wrapped
                // line: the line alone fits the width and would get no "…".
                const QString rest = text().mid(line.textStart());
                const QString cut = metrics.elidedText(rest, Qt::ElideRight, width());
                // drawText with a point takes the baseline, hence the ascent added to the top of
                // the line.
                painter.drawText(QPointF(0, line.y() + line.ascent()), cut);
                shown = text().left(line.textStart()) + cut;
            } else {
                line.draw(&painter, QPointF(0, 0));
            }
        }
        // The whole text is laid out a second time only when painted texts are being kept, so
        // ordinary painting doesn't pay for it.
        if (PaintedText::kept())
            PaintedText::noteWrapped(painter, QRectF(rect()), font, text(), shown, wholeHeight(font));
    }

private:
    // The height the whole text needs at the present width, all its lines laid out.
    qreal wholeHeight(const QFont &font) const
    {
        // Has to wrap as paintEvent does, with the same font, option and width, but without the
        // limit of four lines.
        QTextLayout layout(text(), font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        qreal y = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width());
            y += line.height() + kOverviewLineSpacing;
        }
        layout.endLayout();
        // Takes off the spacing added after the last line: five lines of 18 give 5 × 22 − 4 = 106.
        // The lower bound covers a layout without lines.
        return std::max<qreal>(0, y - kOverviewLineSpacing);
    }
};

QString cssColor(const QColor &color)
{
    // The channels are written as 0 to 255 and the alpha as a fraction, so the 12 % fill of a chip
    // ends in about 0.12.
    return u"rgba(%1,%2,%3,%4)"_s.arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alphaF());
}

QWidget *courseChip(const CourseCategory &folder)
{
    // Text and fill share the folder's tint, the fill at 12 %. Both are written into the style
    // sheet as fixed values, so another tint needs a new chip.
    const QColor tint = TodayView::folderTint(folder).color();
    QColor fill = tint;
    fill.setAlphaF(0.12);
    auto *chip = new TextLabel;
    chip->setTextFormat(Qt::PlainText);
    chip->setText(folder.name());
    chip->setFont(appFont(11.5, FontWeight::semibold));
    chip->setFixedHeight(20);
    chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    chip->setStyleSheet(u"QLabel { color: %1; background: %2; border-radius: 5px; padding: 0 7px; }"_s.arg(
        cssColor(tint), cssColor(fill)));
    return chip;
}

QWidget *countItem(const QString &symbol, qint64 count, const AdaptiveColor &color)
{
    // The item has no parent until the caller adds it to a layout. It shows whatever count it
    // gets; the card leaves out zero itself.
    auto *item = new QWidget;
    auto *layout = new QHBoxLayout(item);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    layout->addWidget(new TintedSymbol(symbol, color, 12.5));
    QLabel *number = makePlainTextLabel(QString::number(count), 12.5, FontWeight::medium, color);
    layout->addWidget(number);
    return item;
}

} // namespace today_recent_detail

// MARK: the list rule

void TodayView::setRecentFilter(int filter)
{
    // A click on the segment already chosen ends here, so the column isn't made again for nothing.
    if (filter == m_recentFilter)
        return;
    m_recentFilter = filter;
    Q_EMIT recentChanged();
}

void TodayView::setSearchQuery(const QString &query)
{
    // Compares the query as typed: going from "abc" to "abc " still emits, although both give the
    // same search key.
    if (query == m_searchQuery)
        return;
    m_searchQuery = query;
    Q_EMIT recentChanged();
}

QString TodayView::searchKey(const QString &query)
{
    // Strips only spaces and tabs from the ends and keeps those inside: "  Linear Algebra\t"
    // becomes "linear algebra". A query of blanks gives an empty key, which callers treat as no
    // search.
    qsizetype begin = 0;
    qsizetype end = query.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (begin < end && blank(query.at(begin)))
        ++begin;
    while (end > begin && blank(query.at(end - 1)))
        --end;
    return query.mid(begin, end - begin).toLower();
}

QString TodayView::overviewText(const MeetingProject &recording)
{
    // A summary wins as soon as it exists, even when its overview is empty; the card text is used
    // only when there is no summary.
    if (const auto summary = recording.summary())
        return summary->overview;
    return recording.cardText().value_or(QString());
}

bool TodayView::matchesSearch(const MeetingProject &recording, const QString &key)
{
    // The key must already be in lower case, as searchKey returns it, since only the recording's
    // side is lowered here. The transcript excerpt that cardOverview may show isn't searched.
    return recording.displayTitle().toLower().contains(key) || overviewText(recording).toLower().contains(key);
}

// Picks in stages whose order matters: filter, lately opened, fill up, cap, search. With opened
// ids A, X, B and projects C, A, B, D, where X is no project, the order is A, B, C, D before the
// cap.
QList<MeetingProject *> TodayView::recentRecordings(const QList<StudyEvent> &openEvents) const
{
    QList<MeetingProject *> candidates;
    // The filter value is the index of the segment in the pill: 1 is "With to-dos", and any other
    // value leaves the projects unfiltered.
    if (m_recentFilter == 1) {
        QSet<QUuid> withToDos;
        for (const StudyEvent &event : openEvents) {
            // An event tied to no recording has no projectID and can't bring one into the list.
            if (event.projectID)
                withToDos.insert(*event.projectID);
        }
        for (MeetingProject *recording : m_projects) {
            if (withToDos.contains(recording->id()))
                candidates.append(recording);
        }
    } else {
        candidates = m_projects;
    }
    QList<MeetingProject *> list;
    for (const QUuid &id : m_recent->ids()) {
        const auto found = std::find_if(candidates.cbegin(), candidates.cend(),
                                        [&id](const MeetingProject *p) { return p->id() == id; });
        // Skips ids that the filter removed or that match no project, and a recording already
        // taken, so a repeated id can't give two cards.
        if (found != candidates.cend() && !list.contains(*found))
            list.append(*found);
    }
    // Places left over are filled in the order of m_projects.
    for (MeetingProject *recording : std::as_const(candidates)) {
        if (list.size() >= kRecentRows)
            break;
        if (!list.contains(recording))
            list.append(recording);
    }
    // The loop over the opened ids has no limit of its own, so a long history is cut here.
    if (list.size() > kRecentRows)
        list.resize(kRecentRows);
    // Searching after the cap looks only through the rows that would be shown; a match further
    // down doesn't move up into the list.
    const QString key = searchKey(m_searchQuery);
    if (!key.isEmpty())
        list.removeIf([&key](const MeetingProject *recording) { return !matchesSearch(*recording, key); });
    return list;
}

QString TodayView::recentEmptyText() const
{
    // The search is tested before the filter: with "With to-dos" chosen and a query typed, the
    // text speaks of the search.
    if (!searchKey(m_searchQuery).isEmpty())
        return bilingualText(u"最近学习里没有找到"_s, LocalizedText(u"Nothing in Recent matches"_s));
    if (m_recentFilter == 1)
        return bilingualText(u"最近的录音里没有待办"_s, LocalizedText(u"No to-dos in recent recordings"_s));
    return bilingualText(u"还没有录音"_s, LocalizedText(u"No recordings yet"_s));
}

QWidget *TodayView::makeRecentColumn(const QList<StudyEvent> &openEvents)
{
    // No parent is passed, so the caller has to place the column in a layout or delete it.
    return new RecentColumn(*this, openEvents);
}

// MARK: column

void PanelCapsule::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    painter.fillPath(path, themePanelFill().color());
}

RecentColumn::RecentColumn(TodayView &page, const QList<StudyEvent> &openEvents, QWidget *parent) : QWidget(parent)
{
    setObjectName(u"TodayRecentColumn"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto *header = new QHBoxLayout;
    header->setSpacing(14);
    QLabel *title = makePlainTextLabel(bilingualText(u"最近学习"_s, LocalizedText(u"Recent"_s)), 20,
                                       FontWeight::bold, primaryTextColor());
    header->addWidget(title);
    auto *pill = new PanelCapsule;
    auto *pillLayout = new QHBoxLayout(pill);
    pillLayout->setContentsMargins(3, 3, 3, 3);
    pillLayout->setSpacing(2);
    const QStringList names{bilingualText(u"全部"_s, LocalizedText(u"All"_s)),
                            bilingualText(u"有待办"_s, LocalizedText(u"With to-dos"_s))};
    // A pointer that the click handlers copy. The page is also their receiver, so they are
    // disconnected when it goes.
    TodayView *view = &page;
    // The index is the filter value passed to setRecentFilter, so the order of the names has to
    // match the values tested in recentRecordings.
    for (int value = 0; value < names.size(); ++value) {
        auto *segment = new today_recent_detail::FilterSegment(names.at(value), page.recentFilter() == value);
        // Queued: the column (and this segment) is made again by the change.
        connect(segment, &QAbstractButton::clicked, view, [view, value] { withStandardAnimation([view, value] { view->setRecentFilter(value); }); },
                Qt::QueuedConnection);
        pillLayout->addWidget(segment);
        m_segments.append(segment);
    }
    header->addWidget(pill);
    header->addStretch(1);
    auto *link = new StyledButton(std::make_unique<PlainBounceStyle>());
    link->setObjectName(u"TodayAllRecordingsLink"_s);
    const QString linkTitle = bilingualText(u"全部录音"_s, LocalizedText(u"All recordings"_s));
    auto *face = new today_recent_detail::LinkFace(linkTitle);
    link->setContent(face);
    // The words are drawn by the face, not held as the button's text: a screen reader reads them from here.
    link->setAccessibleName(linkTitle);
    link->setFixedSize(face->sizeHint());
    connect(link, &QAbstractButton::clicked, view, [view] { view->openLibrary(); });
    header->addWidget(link);
    auto *headerBox = new QWidget;
    headerBox->setLayout(header);
    header->setContentsMargins(0, 0, 0, 0);
    headerBox->setFixedHeight(30);
    column->addWidget(headerBox);

    const QList<MeetingProject *> list = page.recentRecordings(openEvents);
    // The empty column ends with its label, without cards or the stretch that follows them.
    if (list.isEmpty()) {
        m_empty = makePlainTextLabel(page.recentEmptyText(), 13, FontWeight::regular,
                                     secondaryTextColor().withOpacity(0.6));
        m_empty->setAlignment(Qt::AlignCenter);
        m_empty->setMinimumHeight(120);
        column->addWidget(m_empty);
        return;
    }
    for (MeetingProject *recording : list) {
        // Counts the open events of this one recording; an event without a projectID never equals
        // an id.
        const auto toDos = std::count_if(openEvents.cbegin(), openEvents.cend(), [recording](const StudyEvent &e) {
            return e.projectID == recording->id();
        });
        // Filled by the builder below and read right after, so the scope has to call the builder
        // before its constructor returns. The builder captures locals by reference and mustn't be
        // called later.
        RecentCard *card = nullptr;
        auto *scope = new HoverScope(
            [&](bool) -> QWidget * {
                card = new RecentCard(page, *recording, int(toDos));
                return card;
            },
            {});
        RecentCard *made = card;
        connect(scope, &HoverScope::hoveringChanged, made, &RecentCard::setHovering);
        made->holdSurfaceIn(scope);
        column->addWidget(scope);
    }
    // The row is as high as the taller of the two columns: what this one does not fill stays below its cards
    // instead of stretching them (a single search result was pulled apart with an empty middle).
    column->addStretch(1);
}

QList<RecentCard *> RecentColumn::cards() const
{
    // Each card sits inside a HoverScope, so the search has to go deeper than the direct children.
    // It returns an empty list when the column shows its empty text.
    return findChildren<RecentCard *>();
}

// MARK: card

RecentCard::RecentCard(TodayView &page, MeetingProject &recording, int toDoCount, QWidget *parent)
    : QWidget(parent), m_id(recording.id()), m_completed(recording.status() == ProjectStatus::completed)
{
    setObjectName(u"TodayRecentCard"_s);
    setCursor(Qt::PointingHandCursor);
    // The card opens the recording it shows, and is announced by its title.
    setAccessibleName(recording.displayTitle());
    // The handlers keep the page and the id rather than the reference to the recording, so opening
    // goes by id.
    TodayView *view = &page;
    const QUuid id = m_id;
    m_open = [view, id] { view->openRecording(id); };

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 14, 18, 11);
    layout->setSpacing(9);

    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    const QList<CourseCategory *> &folders = page.categories();
    const auto course = std::find_if(folders.cbegin(), folders.cend(), [&recording](const CourseCategory *c) {
        return recording.categoryID() == c->id();
    });
    // A recording without a folder, or whose folder isn't among the page's categories, gets no
    // chip, and the title starts at the left edge.
    if (course != folders.cend())
        top->addWidget(today_recent_detail::courseChip(**course), 0, Qt::AlignTop);
    auto *title = new FittedText(TextStyle{17, FontWeight::semibold}, primaryTextColor(), 2);
    title->setText(recording.displayTitle());
    title->setExtraLineSpacing(3);
    top->addWidget(title, 1, Qt::AlignTop);
    top->addSpacing(8);
    // The time is read once here, so wording that depends on it stays as it is until the card is
    // made again.
    QLabel *meta = makePlainTextLabel(TodayView::recordingMetaLine(recording, Clock::shared().now()), 12,
                                      FontWeight::regular, secondaryTextColor());
    // The meta line keeps its width, and the title, which has the stretch, takes what is left.
    meta->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    top->addWidget(meta, 0, Qt::AlignTop);
    layout->addLayout(top);

    // Always four lines tall, as four lines of the tallest glyphs take, so cards line up with or without text.
    const qreal lineHeight = bothScriptsLineHeight(TodayView::overviewFont());
    // Four lines have three gaps: a line height of 19.3 gives 77.2 + 12 = 89.2, rounded up to 90
    // so that the last line isn't clipped.
    const int reserved = int(std::ceil(4 * lineHeight + 3 * today_recent_detail::kOverviewLineSpacing));
    m_overview = new today_recent_detail::OverviewText(today_recent_detail::cardOverview(recording));
    m_overview->setFixedHeight(reserved);
    layout->addWidget(m_overview);

    auto *divider = new QWidget;
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette palette = divider->palette();
    palette.setColor(QPalette::Window, hairlineColor().color());
    divider->setPalette(palette);
    layout->addWidget(divider);

    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(16);
    if (toDoCount > 0)
        bottom->addWidget(today_recent_detail::countItem(u"checklist"_s, toDoCount,
                                                         dynamicColor(0xC27C0E, 0xE8A93A)));
    if (const qint64 questions = recording.questionCount(); questions > 0)
        bottom->addWidget(today_recent_detail::countItem(u"bubble.left.and.bubble.right"_s, questions,
                                                         themeBrandColor()));
    bottom->addStretch(1);
    if (hasNotes(recording)) {
        m_viewNotes = makePlainTextLabel(bilingualText(u"查看笔记"_s, LocalizedText(u"View notes"_s)), 12.5,
                                         FontWeight::medium, secondaryTextColor());
        QSizePolicy keep = m_viewNotes->sizePolicy();
        // The label keeps its place in the row if it is hidden.
        keep.setRetainSizeWhenHidden(true);
        m_viewNotes->setSizePolicy(keep);
        bottom->addWidget(m_viewNotes);
    }
    auto *bottomBox = new QWidget;
    bottomBox->setFixedHeight(16);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottomBox->setLayout(bottom);
    layout->addWidget(bottomBox);

    // Uses the status read at construction: a recording completed later gets its actions only with
    // a new card. Otherwise there are no actions, which is why the other methods test m_actions.
    if (m_completed) {
        m_actions = new RecordingCardHoverActions(
            true,
            [view, id](ChatPanelState::Mode mode) {
                // The shared chat panel is prepared before the recording is opened: format sheet
                // closed, mode switched, and the panel opened if it isn't yet.
                ChatPanelState &panel = ChatPanelState::shared();
                panel.setFormatSheetOpen(false);
                panel.switchMode(mode, false);
                if (!panel.isOpen())
                    panel.setOpen(true);
                view->openRecording(id);
            },
            this);
        // The actions are in no layout; they float over the card, and placeActions positions them
        // on hover and on resize.
        m_actions->hide();
    }
    // The preview's condition reads the status through this pointer each time it is asked, unlike
    // m_completed, so the recording has to outlive the preview.
    MeetingProject *record = &recording;
    m_preview = new RecordingHoverPreview(this, record, [record] {
        return record->status() == ProjectStatus::completed;
    });

    m_hoverMotion = new SpringAnimation(this);
    m_hoverMotion->setSpring(bouncySpring());
    connect(m_hoverMotion, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { showHoverAt(value.toReal()); });
    // The actions stay visible while they fade and are hidden at the end. The test of m_hovering
    // keeps them if the pointer has come back meanwhile.
    connect(m_hoverMotion, &QAbstractAnimation::finished, this, [this] {
        if (!m_hovering && m_actions)
            m_actions->hide();
    });
    // Sets the resting look, so it has to come after the label and the actions have been made.
    showHoverAt(0);
}

void RecentCard::holdSurfaceIn(QWidget *holder)
{
    // The glow reaches past the card and the press overshoots it, so both are drawn by the wrapper the card fills
    // (its own effect would be cut off at the wrapper's edges).
    ShapeEffect::of(holder)->setShadows(
        [] { return QList<Shadow>{Shadow{ThemeStore::shared().cardGlowColor(), 6, {}}}; }, 16);
    // Removing the earlier bounce first lets the card move to another holder without two bounces
    // at work.
    delete m_press;
    m_press = new PressBounce(holder, 0.96, 1.03);
}

bool RecentCard::hasNotes(const MeetingProject &recording)
{
    const auto notes = recording.notesDocument();
    // A notes document holding only white space counts as none.
    return notes && !notes->plainText().trimmed().isEmpty();
}

bool RecentCard::viewNotesShown() const
{
    // Hovering fades the label without hiding it, so the opacity has to be tested too. isHidden
    // looks at the label's own state, not at whether the window is on screen.
    return m_viewNotes && !m_viewNotes->isHidden() && ShapeEffect::of(m_viewNotes)->opacity() > 0;
}

bool RecentCard::quickActionsShown() const
{
    // True from the moment hovering starts, while the opacity is still 0, until the actions are
    // hidden after fading out.
    return m_actions && !m_actions->isHidden();
}

void RecentCard::setHovering(bool hovering)
{
    if (hovering == m_hovering)
        return;
    m_hovering = hovering;
    // Shown before the animation starts, since opacity alone can't reveal a hidden widget, and
    // raised above the card's other children.
    if (m_actions && hovering) {
        m_actions->show();
        m_actions->raise();
        placeActions();
    }
    const qreal target = hovering ? 1 : 0;
    if (!ReduceMotion::shared().isOn() && isVisible()) {
        // Starts from the present amount: leaving at 0.6 runs back from 0.6 and doesn't jump to 1
        // first.
        m_hoverMotion->animate(m_hoverAmount, target);
        return;
    }
    // A spring still running would overwrite the value set next, so it is stopped first.
    m_hoverMotion->stop();
    showHoverAt(target);
    if (!hovering && m_actions)
        m_actions->hide();
}

void RecentCard::showHoverAt(qreal amount)
{
    m_hoverAmount = amount;
    // The spring can overshoot. Opacity needs the clamped value, while the scale takes the raw
    // one: an amount of 1.05 gives opacity 1 and scale 1.01.
    const qreal shown = std::clamp(amount, 0.0, 1.0);
    // The quick actions take the corner of "View notes" on a completed recording.
    if (m_viewNotes)
        ShapeEffect::of(m_viewNotes)->setOpacity(m_completed ? 1 - shown : 1);
    if (m_actions) {
        ShapeEffect *effect = ShapeEffect::of(m_actions);
        const qreal scale = 0.8 + 0.2 * amount;
        effect->setOpacity(shown);
        effect->setScale(scale);
        // The effect scales about the centre; moving the centre keeps the bottom trailing corner in place.
        const QSizeF half = QSizeF(m_actions->size()) / 2;
        // At amount 0 the scale is 0.8, so actions of 100 × 28 move by (50, 14) × 0.2 = (10, 2.8),
        // right and down.
        effect->setOffset(QPointF(half.width(), half.height()) * (1 - scale));
    }
    update();
}

void RecentCard::placeActions()
{
    if (!m_actions)
        return;
    m_actions->adjustSize();
    const QSize size = m_actions->sizeHint();
    // The right inset of 18 matches the card's margin. In a card of 600 × 180, actions of 120 × 28
    // go to (462, 145).
    m_actions->setGeometry(width() - 18 - size.width(), height() - 7 - size.height(), size.width(), size.height());
}

void RecentCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeActions();
}

void RecentCard::mousePressEvent(QMouseEvent *event)
{
    // Reduce motion is tested only on pressing. The release always lets go, so turning the setting
    // on meanwhile can't leave the card pressed.
    if (event->button() == Qt::LeftButton && m_press && !ReduceMotion::shared().isOn())
        m_press->setPressed(true);
    QWidget::mousePressEvent(event);
}

void RecentCard::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_press)
        m_press->setPressed(false);
    // Releasing outside the card cancels the click. The base handler still runs after m_open, so
    // the card has to outlive that call.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_open)
        m_open();
    QWidget::mouseReleaseEvent(event);
}

void RecentCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Theme and colours are read at each paint, so a repaint is enough to pick up a change.
    const ColorTheme &theme = ThemeStore::shared().current();
    const QColor resting = dynamicColor(theme.tinted(0xF4F5F7, 0x26272B)).color();
    const QColor hovered = dynamicColor(theme.tinted(0xEEF0F3, 0x2E2F34)).color();
    // Clamped so that an overshooting spring can't push a channel past either colour.
    const qreal amount = std::clamp(m_hoverAmount, 0.0, 1.0);
    // Blends one channel and rounds it: from 244 to 238 at 0.5 gives 241.
    const auto mix = [amount](int a, int b) { return int(std::lround(a + (b - a) * amount)); };
    const QColor fill(mix(resting.red(), hovered.red()), mix(resting.green(), hovered.green()),
                      mix(resting.blue(), hovered.blue()), mix(resting.alpha(), hovered.alpha()));
    // The half-point inset puts the one-point stroke wholly inside the widget.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(bounds, 16, 16);
    painter.fillPath(shape, fill);
    painter.setPen(QPen(ThemeStore::shared().cardStrokeColor().color(), 1));
    painter.drawPath(shape);
    QPainterPath inner;
    // One point further in with a radius of 15 instead of 16, so the corners of both outlines
    // share their centres.
    inner.addRoundedRect(bounds.adjusted(1, 1, -1, -1), 15, 15);
    painter.setPen(QPen(primaryTextColor().withOpacity(0.07).color(), 1));
    painter.drawPath(inner);
}

} // namespace pelko
