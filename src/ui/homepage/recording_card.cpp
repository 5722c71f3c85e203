/*
 * Draws one recording as a card in the homepage list and turns clicks, menu choices and in-place
 * renaming into changes on its project. The constructor builds fixed rows of widgets; afterwards
 * signals from the recorder and the project lead to refresh(), which reads the current state again
 * and rewrites texts, badge, folder slot, extras and hover actions. A project counts as live when
 * the active recorder holds the same id, and that check comes before the stored status in much of
 * the card. Edits go to the project first and are then written through the environment's save().
 * The painted background is kept in a small list shared by the cards, so equal cards reuse one
 * picture.
 */
#include "ui/homepage/recording_card.h"

#include "core/bilingual_text.h"
#include "core/calendar.h"
#include "core/clock.h"
#include "core/date_formatters.h"
#include "courses/course_auto_file.h"
#include "library/library_filtering.h"
#include "library/library_store.h"
#include "live/handoff/continued_elsewhere.h"
#include "live/handoff/live_ui.h"
#include "live/relay/live_relay.h"
#include "live/watcher/live_watcher.h"
#include "model/course_category.h"
#include "model/document/summary_document.h"
#include "model/meeting_project.h"
#include "model/meeting_summary.h"
#include "model/source_kind.h"
#include "model/transcript_segment.h"
#include "processing/processing_coordinator.h"
#include "recording/recording_controller.h"
#include "ui/courses/category_badge.h"
#include "ui/courses/category_drag.h"
#include "ui/courses/category_draggable.h"
#include "ui/editor/summary_status_views.h"
#include "ui/homepage/recording_card_export.h"
#include "ui/homepage/recording_hover_preview.h"
#include "ui/homepage/suggested_category_chip.h"
#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/dynamic_color.h"
#include "ui/kit/plain_tool_tip.h"
#include "ui/kit/press_bounce.h"
#include "ui/kit/shape_effect.h"
#include "ui/kit/spring.h"
#include "ui/kit/status_badge.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/theme_store.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleHints>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <QAbstractButton>
#include <QVBoxLayout>
#include <utility>

using namespace Qt::StringLiterals;

namespace pelko {

// An environment that carries its own watcher uses it; otherwise the process-wide one answers, so
// callers never have to check for null.
LiveWatcher &HomeEnvironment::liveWatcher() const
{
    return watcher ? *watcher : LiveWatcher::shared();
}

LiveRelay &HomeEnvironment::liveRelay() const
{
    return relay ? *relay : LiveRelay::shared();
}

// True also promises that `recorder` is not null. isLiveHere() relies on this when it dereferences
// the recorder right after the call.
bool HomeEnvironment::recorderActive() const
{
    return recorder && recorder->isActive();
}

void HomeEnvironment::save() const
{
    // A failed save leaves the change in memory; the next save carries it.
    if (context)
        (void)context->save();
}

namespace recording_card_detail {

// The "more" button: the ellipsis in the secondary colour, whatever the look.
class MoreButton : public QAbstractButton
{
public:
    explicit MoreButton(QWidget *parent) : QAbstractButton(parent)
    {
        setFixedSize(30, 26);
        setCursor(Qt::PointingHandCursor);
        // The symbol's colour is resolved while painting, so a change of look needs a repaint and
        // nothing else.
        repaintOnColorChange(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The 17-point square is centred in the 30 by 26 button: (30 - 17) / 2 = 6.5 and (26 - 17)
        // / 2 = 4.5. A new button size needs new offsets.
        paintSymbol(painter, QRectF(6.5, 4.5, 17, 17), u"ellipsis"_s, secondaryTextColor().color());
    }
};

// A card's painted surface (glow, fill and stroke) for one size, pixel ratio and set of colours.
struct Surface {
    QSize size;
    qreal ratio = 1;
    QColor fill;
    QColor stroke;
    QColor glow;
    QImage picture;

    // Compares what paintSurface() draws from, and leaves out the picture itself. Anything new
    // that changes the drawing must be compared here too, or a card would be given a picture made
    // for other values.
    bool sameAs(const Surface &other) const
    {
        return size == other.size && ratio == other.ratio && fill == other.fill && stroke == other.stroke
               && glow == other.glow;
    }
};
// Enough for the resting and the hovered card in two widths.
constexpr qsizetype kKeptSurfaces = 4;

QList<Surface> &surfaces()
{
    // One list for the whole process, created on first use and touched only while painting, which
    // Qt Widgets does on the GUI thread. It has no lock.
    static QList<Surface> kept;
    return kept;
}

} // namespace recording_card_detail

RecordingCard::RecordingCard(MeetingProject *project, const QString &highlight,
                             const QList<CourseCategory *> &categories,
                             const CourseSuggestionSlot::Counts &suggestionCounts, HomeEnvironment environment,
                             QWidget *parent)
    : QWidget(parent)
    , m_project(project)
    , m_highlight(highlight)
    , m_counts(suggestionCounts)
    , m_env(std::move(environment))
{
    // Kept as guarded pointers: a category deleted while the card lives reads as null, which is
    // why the loops over this list skip null entries.
    for (CourseCategory *category : categories)
        m_categories.append(category);
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    setCursor(Qt::ArrowCursor);
    setAccessibleName(project ? project->displayTitle() : QString());
    repaintOnColorChange(this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(kRowSpacing);

    // Title row, exactly 30 high.
    auto *titleRow = new QWidget(this);
    // This row and the meta row have fixed heights because preferredHeight() adds up the same
    // constants without building a card.
    titleRow->setFixedHeight(kTitleRowHeight);
    auto *titleLayout = new QHBoxLayout(titleRow);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->setSpacing(8);
    m_title = new CardText({kTitleSize, FontWeight::semibold}, primaryTextColor(), 1, 0, titleRow);
    // The title's mouse events go through eventFilter(), which has to tell a single click from a
    // double-click before the card reacts.
    m_title->installEventFilter(this);
    // With an ignored width the layout alone decides how wide the title is, so a long title cannot
    // push the badge and the button out of the row.
    QSizePolicy titlePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Hidden while renaming, the title keeps its place for the editor lying over it.
    titlePolicy.setRetainSizeWhenHidden(true);
    m_title->setSizePolicy(titlePolicy);
    m_titleTap = new QTimer(this);
    m_titleTap->setSingleShot(true);
    // Waiting for the platform's own double-click time means the card opens only when a second
    // click can no longer turn the first into a rename.
    m_titleTap->setInterval(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    connect(m_titleTap, &QTimer::timeout, this, &RecordingCard::handleTap);
    // A child of the card and in no layout: placeRenameField() lays it over the title by hand, so
    // it can reach a little past the title on both sides.
    m_renameField = new QLineEdit(this);
    applyAppFont(m_renameField, 19, FontWeight::semibold);
    m_renameField->setPlaceholderText(appLocalized(u"标题"_s));
    m_renameField->setAccessibleName(m_renameField->placeholderText());
    m_renameField->setFrame(false);
    tintRenameField();
    // The fill is written into a style sheet as plain numbers, so it does not follow the theme by
    // itself and is written again on each change.
    connect(&Appearance::shared(), &Appearance::colorsChanged, this, &RecordingCard::tintRenameField);
    m_renameField->hide();
    m_renameField->installEventFilter(this);
    connect(m_renameField, &QLineEdit::returnPressed, this, [this] { endRename(true); });
    titleLayout->addWidget(m_title, 1);
    titleLayout->addSpacing(8);
    // This status is only a starting value; refresh() replaces it or hides the badge.
    m_badge = new StatusBadge(ProjectStatus(ProjectStatus::imported), titleRow);
    titleLayout->addWidget(m_badge);
    auto *more = new recording_card_detail::MoreButton(titleRow);
    more->setToolTip(appLocalized(u"更多操作"_s));
    more->setAccessibleName(more->toolTip());
    // Opens on the press, not on the release. Each press builds a new menu, so its check marks and
    // disabled entries match the present state, and the menu deletes itself once closed.
    connect(more, &QAbstractButton::pressed, this, [this, more] {
        QMenu *menu = makeMenu(more);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(more->mapToGlobal(QPoint(0, more->height())));
    });
    titleLayout->addWidget(more);
    column->addWidget(titleRow);

    // Meta row.
    auto *metaRow = new QWidget(this);
    metaRow->setFixedHeight(kMetaRowHeight);
    m_metaRow = new QHBoxLayout(metaRow);
    m_metaRow->setContentsMargins(0, 0, 0, 0);
    m_metaRow->setSpacing(8);
    m_meta = new CardText({kMetaSize, FontWeight::regular}, secondaryTextColor(), 1, 0, metaRow);
    // Lets a click on the text pass through to what lies behind it, so it reaches the card's own
    // release handler. The body text below does the same.
    m_meta->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_metaRow->addWidget(m_meta);
    // This stretch divides the row: the folder slot is inserted at index 1, before it, and the
    // extras are appended after it, which puts them at the trailing edge.
    m_metaRow->addStretch(1);
    column->addWidget(metaRow);

    // Text area: always four lines high.
    m_body = new CardText({kBodySize, FontWeight::regular}, secondaryTextColor(), kBodyLines, kBodyLineSpacing, this);
    m_body->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_body->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    column->addWidget(m_body);

    m_export = new RecordingCardExport(*project, this, this);
    m_bounce = new TapBounce(this);
    m_hoverActions = new RecordingCardHoverActions(false, [this](ChatPanelState::Mode mode) { open(mode); }, this);
    m_hoverActions->hide();
    // Hovering moves along the toast spring, the surface and the hover actions alike.
    m_hoverMotion = new SpringAnimation(this);
    m_hoverMotion->setSpring(bouncySpring());
    connect(m_hoverMotion, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_hoverAmount = value.toReal();
        update();
    });
    // Separate from the surface's motion because the two can differ: a hovered card that is not
    // completed changes its fill but shows no actions.
    m_actionsMotion = new SpringAnimation(this);
    m_actionsMotion->setSpring(bouncySpring());
    connect(m_actionsMotion, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { showHoverActionsAt(value.toReal()); });
    connect(m_actionsMotion, &QAbstractAnimation::finished, this, [this] {
        // The same animation also finishes at 1 when the actions have come in, so only an end
        // value of 0 may hide them.
        if (m_actionsMotion->endValue().toReal() == 0)
            m_hoverActions->hide();
    });
    // The rule is handed over as a function because its answer changes with renaming, recording
    // and status during the card's life.
    m_preview = new RecordingHoverPreview(this, project, [this] { return hoverExtrasAllowed(); });
    if (m_env.context)
        new CategoryDraggable(this, project, m_env.context, CategoryDrag::shared());

    // Connected for whichever project the card shows, not just the one being recorded, since a
    // card can become the live one or stop being it at any time.
    if (m_env.recorder) {
        connect(m_env.recorder, &RecordingController::phaseChanged, this, &RecordingCard::refresh);
        connect(m_env.recorder, &RecordingController::projectChanged, this, &RecordingCard::refresh);
        connect(m_env.recorder, &RecordingController::segmentsChanged, this, &RecordingCard::refresh);
        connect(m_env.recorder, &RecordingController::elapsedChanged, this, &RecordingCard::refresh);
    }
    // The record's own announcements: the library announces a page of server items only once, at its end.
    if (project)
        connect(project, &StoredRecord::changed, this, [this](int) { refresh(); });
    // Comes last because refresh() uses the badge, the rows, the hover actions and their
    // animation, which must all exist by then.
    refresh();
}

RecordingCard::~RecordingCard() = default;

void RecordingCard::setHighlight(const QString &highlight)
{
    if (highlight == m_highlight)
        return;
    m_highlight = highlight;
    // A keystroke of search marks other letters: only the three texts change.
    refreshTexts();
}

// Compares ids, not pointers, so a different object for the same record still counts. The recorder
// must also be active: one that merely holds the project does not make the card live.
bool RecordingCard::isLiveHere() const
{
    return m_project && m_env.recorderActive() && m_env.recorder->project()
        && m_env.recorder->project()->id() == m_project->id();
}

// Without a project the card counts as imported, a status that opens no special path in open() and
// allows no hover actions.
ProjectStatus RecordingCard::status() const
{
    return m_project ? m_project->status() : ProjectStatus(ProjectStatus::imported);
}

// A completed project has no badge, and that test comes first. For a live card the recorder's
// phase then replaces the stored status: paused shows as paused, any other phase as recording.
std::optional<ProjectStatus> RecordingCard::badgeStatus() const
{
    const ProjectStatus current = status();
    if (current == ProjectStatus::completed)
        return std::nullopt;
    if (isLiveHere())
        return ProjectStatus(m_env.recorder->phase() == RecordingController::Phase::paused ? ProjectStatus::paused
                                                                                            : ProjectStatus::recording);
    return current;
}

// Joins the date with at most one more part. A live card shows the running time, otherwise a
// stored duration above 0 is used, and without one the kind of source is named. A recording with a
// duration of 0 shows just its date.
QString RecordingCard::metaLine() const
{
    if (!m_project)
        return {};
    const Date now = Clock::shared().now();
    QStringList parts{dateTimeLine(m_project->createdAt(), now, Calendar::current())};
    const SourceKind kind = m_project->sourceKind();
    if (isLiveHere())
        parts.append(durationText(m_env.recorder->elapsed()));
    else if (m_project->durationSeconds() > 0)
        parts.append(durationText(m_project->durationSeconds()));
    else if (kind != SourceKind::recording)
        parts.append(kind.title());
    return parts.join(u" · "_s);
}

// Picks the first text that applies: the live transcript's last segment, then a line for statuses
// that need explaining, then the finished content. Statuses the switch does not name, completed
// among them, leave it and fall back from the summary to the card text, the first transcript
// segment and a fixed phrase.
QString RecordingCard::bodyText() const
{
    if (!m_project)
        return {};
    const MeetingProject &project = *m_project;
    if (isLiveHere()) {
        const QList<TranscriptSegment> &segments = m_env.recorder->segments();
        if (!segments.isEmpty())
            return appLocalized(CatalogueKey(u"正在录音 · %@"_s, {segments.last().text}));
        return appLocalized(u"正在录音，转录会实时出现在这里。"_s);
    }
    const ProjectStatus current = status();
    const auto statusLine = [&] {
        return project.statusMessage().value_or(current.title());
    };
    switch (current.value()) {
    case ProjectStatus::analyzing: {
        const SummaryWaitState wait = summaryWaitState(project, m_env.coordinator);
        // With no wait, or with the summary already being made, the project's own status line says
        // more; any other wait state has a text that explains it.
        if (wait == SummaryWaitState::summarizing || wait == SummaryWaitState::none)
            return statusLine();
        return summaryWaitText(wait);
    }
    case ProjectStatus::extracting:
    case ProjectStatus::transcribing:
        return statusLine();
    case ProjectStatus::failed:
        // Card text wins over the error, so a project that failed but has something to read still
        // shows it.
        if (const auto card = project.cardText())
            return *card;
        return appLocalized(CatalogueKey(u"处理失败：%@"_s, {project.errorMessage().value_or(appLocalized(u"未知错误"_s))}));
    case ProjectStatus::interrupted:
        return project.statusMessage().value_or(
            appLocalized(u"录音意外中断，已保存的内容都还在。可以继续录音或结束并生成总结。"_s));
    case ProjectStatus::handedOff:
        return continuedElsewhereText(project, m_env.liveWatcher());
    default:
        break;
    }
    // An overview of nothing but white space counts as missing. Line breaks become spaces so that
    // short paragraphs do not use up the few lines of the body.
    if (const auto summary = project.summary(); summary && !summary->overview.trimmed().isEmpty())
        return QString(summary->overview).replace(u'\n', u' ');
    if (const auto card = project.cardText())
        return *card;
    if (const QList<TranscriptSegment> transcript = project.transcript(); !transcript.isEmpty())
        return transcript.first().text;
    return appLocalized(u"暂无摘要"_s);
}

// Builds the list in display order: notes, terms, questions. Blank notes and counts of 0 add no
// entry, so an empty list means there is nothing to show.
QList<CardExtra> RecordingCard::extras() const
{
    QList<CardExtra> result;
    if (!m_project)
        return result;
    if (const auto notes = m_project->notesDocument(); notes && !notes->plainText().trimmed().isEmpty())
        result.append({CardExtra::Kind::notes, u"square.and.pencil"_s, bilingualText(u"有笔记"_s, u"Has notes"_s), {}});
    if (const qint64 terms = m_project->termCount(); terms >= 1)
        result.append({CardExtra::Kind::terms, u"character.book.closed"_s,
                       appLocalized(CatalogueKey(u"%lld 个术语"_s, {QString::number(terms)})), terms});
    if (const qint64 questions = m_project->questionCount(); questions > 0)
        result.append({CardExtra::Kind::chat, u"bubble.left.and.bubble.right"_s,
                       appLocalized(CatalogueKey(u"%lld 个问题"_s, {QString::number(questions)})), questions});
    return result;
}

// Returns the parts of `text` to mark, as start and length in the original string. With text
// "banana" and query "ana", letters that folding leaves alone, the match at 1 gives the range 1,
// 3. The search goes on at 4 and finds no more, so the overlapping "ana" at 3 is not marked.
QList<HighlightRange> RecordingCard::highlighted(const QString &text, const QString &query)
{
    // Trimmed so that a space typed after a word does not make its marks vanish. A query that is
    // blank, or folds to nothing, marks nothing; an empty needle would otherwise match everywhere.
    const QString needle = foldedForLibrarySearch(query.trimmed());
    if (needle.isEmpty() || text.isEmpty())
        return {};
    // Fold grapheme by grapheme, remembering which grapheme each folded character came from, so a match found in
    // the folded text maps back to whole graphemes of the original.
    QString folded;
    QList<qsizetype> owner;      // folded index → grapheme number
    QList<qsizetype> boundaries; // grapheme number → start in `text`, plus the end
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (true) {
        // The finder starts at position 0 and gives -1 once the end has been passed, which ends
        // the loop.
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            break;
        const QString piece = foldedForLibrarySearch(text.mid(start, next - start));
        boundaries.append(start);
        for (qsizetype i = 0; i < piece.size(); ++i)
            owner.append(boundaries.size() - 1);
        folded += piece;
        start = next;
    }
    // The closing entry makes `boundaries[last + 1]` valid when the match ends in the last
    // grapheme.
    boundaries.append(text.size());
    QList<HighlightRange> ranges;
    qsizetype from = 0;
    while (true) {
        const qsizetype at = folded.indexOf(needle, from);
        if (at < 0)
            break;
        const qsizetype first = owner[at];
        const qsizetype last = owner[at + needle.size() - 1];
        ranges.append({boundaries[first], boundaries[last + 1] - boundaries[first]});
        // Continue after the last grapheme touched, so marks never overlap.
        from = at + needle.size();
        // One grapheme can fold to several characters. If it folds to two and the needle matches
        // the first, the second still belongs to the grapheme just marked and is skipped, so it is
        // not marked twice.
        while (from < folded.size() && owner[from] <= last)
            ++from;
    }
    return ranges;
}

// One rule for both the hover actions and the preview. It depends on renaming, the recorder and
// the status, so a change to any of these has to be followed by placeHoverActions().
bool RecordingCard::hoverExtrasAllowed() const
{
    return !m_renaming && !isLiveHere() && status() == ProjectStatus::completed;
}

// Brings the whole card in line with the project and the recorder. It can run often, with every
// tick of the elapsed time, so the steps that would disturb an animation or the extras first check
// whether anything changed.
void RecordingCard::refresh()
{
    if (!m_project)
        return;
    refreshTexts();
    if (const auto badge = badgeStatus()) {
        m_badge->setStatus(*badge);
        m_badge->show();
    } else {
        m_badge->hide();
    }
    rebuildFolderSlot();
    rebuildExtras();
    placeHoverActions();
}

// The light part of a refresh: it sets texts and marks and leaves the widgets in place, which lets
// setHighlight() call it for each keystroke.
void RecordingCard::refreshTexts()
{
    if (!m_project)
        return;
    const QString title = m_project->displayTitle();
    setAccessibleName(title);
    m_title->setText(title, highlighted(title, m_highlight));
    const QString meta = metaLine();
    m_meta->setText(meta, highlighted(meta, m_highlight));
    const QString body = bodyText();
    m_body->setText(body, highlighted(body, m_highlight));
    m_body->setColor(m_project->cardText() ? primaryTextColor().withOpacity(0.85) : secondaryTextColor());
}

// Fills the place after the meta text with one of three widgets: the badge of the folder the
// project is in, a chip for a suggested folder, or the slot that may offer a new course. The
// caller must have checked that the project exists.
void RecordingCard::rebuildFolderSlot()
{
    // Deleting a widget also takes it out of its layout, so the row is back to text and stretch
    // before the new slot goes in at index 1.
    delete m_folderSlot;
    m_folderSlot = nullptr;
    const std::optional<QUuid> filed = m_project->categoryID();
    const std::optional<QUuid> suggested = m_project->suggestedCategoryID();
    CourseCategory *folder = nullptr;
    CourseCategory *suggestion = nullptr;
    for (const QPointer<CourseCategory> &category : std::as_const(m_categories)) {
        if (!category)
            continue;
        // The first category with the id wins. A stored id that matches none of the card's
        // categories leaves `folder` null, and the card then goes on to the suggestion.
        if (!folder && filed && category->id() == *filed)
            folder = category;
        if (!suggestion && suggested && category->id() == *suggested)
            suggestion = category;
    }
    QWidget *row = m_meta->parentWidget();
    if (folder) {
        QList<CourseCategory *> all;
        for (const QPointer<CourseCategory> &category : std::as_const(m_categories))
            if (category)
                all.append(category);
        m_folderSlot = new CategoryBadge(m_project, folder, all, m_env.context, row);
        m_folderSlot->setToolTip(plainToolTip(appLocalized(CatalogueKey(u"分类：%@"_s, {folder->name()}))));
    } else if (suggestion) {
        // The chip can outlive the category it names, so its callback holds a guarded pointer and
        // does nothing once the category is gone.
        QPointer<CourseCategory> target = suggestion;
        m_folderSlot = new SuggestedCategoryChip(
            suggestion->name(), false, 1, [this, target] { if (target) acceptSuggestion(target); },
            [this] { dismissSuggestion(); }, row);
    } else {
        m_folderSlot = new CourseSuggestionSlot(m_project, m_env.context, m_counts,
                                                SuggestedCategoryChip::courseChipFactory(), row);
    }
    m_metaRow->insertWidget(1, m_folderSlot);
}

// Replaces the icons only when the list differs, so the frequent refreshes leave an unchanged row
// alone. A live card has none.
void RecordingCard::rebuildExtras()
{
    const QList<CardExtra> list = isLiveHere() ? QList<CardExtra>() : extras();
    if (m_extrasView) {
        // The cast holds because m_extrasView is only ever given a CardExtraIcons, a few lines
        // below.
        if (static_cast<CardExtraIcons *>(m_extrasView)->extras() == list)
            return;
        delete m_extrasView;
        m_extrasView = nullptr;
    }
    if (list.isEmpty())
        return;
    m_extrasView = new CardExtraIcons(list, [this](ChatPanelState::Mode mode) { open(mode); }, m_meta->parentWidget());
    m_metaRow->addWidget(m_extrasView);
}

// Decides whether the hover actions belong on screen and starts their motion. They are placed and
// shown before moving in; on the way out they stay visible until the animation's finished handler
// hides them.
void RecordingCard::placeHoverActions()
{
    const bool shown = m_hovering && hoverExtrasAllowed();
    const qreal target = shown ? 1 : 0;
    if (shown) {
        m_hoverActions->adjustSize();
        // Keeps 10 points to the right and bottom edges: in a card of 400 by 180, actions of 120
        // by 32 go to 270, 138. refresh() runs on every resize, which keeps this up to date.
        m_hoverActions->move(width() - m_hoverActions->width() - 10, height() - m_hoverActions->height() - 10);
        m_hoverActions->raise();
        m_hoverActions->show();
    }
    const bool running = m_actionsMotion->state() == QAbstractAnimation::Running;
    // While moving, the current amount lies somewhere between the ends, so the goal is compared;
    // at rest the amount itself is. Without this test each refresh would start the spring again.
    if (running ? m_actionsMotion->endValue().toReal() == target : m_actionsAmount == target)
        return;
    m_actionsMotion->animate(m_actionsAmount, target);
}

// Turns the animation's amount into opacity, scale and offset. At 0.5 the scale is 0.9, and
// actions of 120 by 32 move by 6 and 1.6: the right edge, 60 from the centre, is now 54 + 6, where
// it was.
void RecordingCard::showHoverActionsAt(qreal amount)
{
    m_actionsAmount = amount;
    ShapeEffect *effect = ShapeEffect::of(m_hoverActions);
    const qreal scale = 0.8 + 0.2 * amount;
    // A spring can run past its ends, and opacity has to stay within 0 to 1. The scale is left
    // free to follow it.
    effect->setOpacity(std::clamp(amount, 0.0, 1.0));
    effect->setScale(scale);
    // The effect scales about the centre; moving the centre keeps the bottom trailing corner in place.
    const QSizeF half = QSizeF(m_hoverActions->size()) / 2;
    effect->setOffset(QPointF(half.width(), half.height()) * (1 - scale));
}

// Announces the opening first, then picks the destination: the workspace for a recording held
// here, the live view for one running on another device, the workspace again to resume an
// interrupted one, and the detail page for the rest.
void RecordingCard::open()
{
    if (!m_project)
        return;
    Q_EMIT opened();
    const ProjectStatus current = status();
    RecordingController *recorder = m_env.recorder;
    const auto workspace = [this] {
        if (m_env.openWorkspace)
            m_env.openWorkspace();
    };
    if (isLiveHere())
        return workspace();
    // Catches a recorder that still holds this project but is not active, which isLiveHere()
    // answers with false.
    if ((current == ProjectStatus::recording || current == ProjectStatus::paused) && recorder && recorder->project()
        && recorder->project()->id() == m_project->id())
        return workspace();
    // When the watcher finds no other session, nothing is presented and the project opens in the
    // detail page like any other.
    if (current == ProjectStatus::handedOff) {
        if (const auto session = m_env.liveWatcher().otherSession(*m_project)) {
            LiveUI::shared().present(*session);
            return;
        }
    }
    // Resuming is prepared only while the recorder is idle, so a recording in progress is left
    // alone; the interrupted project then opens in the detail page instead.
    if (current == ProjectStatus::interrupted && recorder && !recorder->isActive()) {
        recorder->prepareResume(m_project, m_env.context, m_env.translationCenter);
        return workspace();
    }
    if (m_env.openDetail)
        m_env.openDetail(m_project->id());
}

// The shared panel state is set before navigating, so the page that opens already finds the chosen
// mode and an open panel.
void RecordingCard::open(ChatPanelState::Mode panel)
{
    ChatPanelState &state = ChatPanelState::shared();
    state.setFormatSheetOpen(false);
    state.setMode(panel);
    if (!state.isOpen())
        state.setOpen(true);
    open();
}

void RecordingCard::handleTap()
{
    if (m_renaming)
        return;
    // The count grows with each tap, so the bounce is given a new value every time, even for taps
    // in a row.
    m_tapTick += 1;
    m_bounce->setTrigger(m_tapTick);
    open();
}

void RecordingCard::startRename()
{
    if (!m_project)
        return;
    m_renaming = true;
    m_titleTap->stop();
    // Edits the stored title; the card itself shows displayTitle(), which need not be the same
    // text.
    m_renameField->setText(m_project->title());
    m_title->hide();
    placeRenameField();
    m_renameField->show();
    m_renameField->raise();
    // Needs m_renaming to be set already: hoverExtrasAllowed() now answers no, so the hover
    // actions move out.
    placeHoverActions();
    // The field must be on screen before it can take the focus.
    QTimer::singleShot(0, this, [this] {
        // Renaming can end before this queued call runs, and a hidden field should not be given
        // the focus.
        if (m_renaming)
            m_renameField->setFocus(Qt::OtherFocusReason);
    });
}

// A blank entry keeps the old title and saves nothing. Otherwise the title is marked as no longer
// automatic, and the search text is refreshed after the title is set so that it can take in the
// new one.
void RecordingCard::commitRename()
{
    if (!m_project)
        return;
    const QString trimmed = m_renameField->text().trimmed();
    if (trimmed.isEmpty())
        return;
    m_project->setTitle(trimmed);
    m_project->setIsAutoTitle(false);
    m_project->refreshSearchText();
    m_project->setUpdatedAt(Clock::shared().now());
    m_env.save();
}

void RecordingCard::cancelRename()
{
    endRename(false);
}

// Return, Escape and the loss of focus all end here, and one can set off another. The first call
// clears m_renaming and the later ones return at once, so Escape stays a cancel although hiding
// the field takes its focus.
void RecordingCard::endRename(bool commit)
{
    if (!m_renaming)
        return;
    m_renaming = false; // first, so the focus loss of hiding the field commits nothing twice
    if (commit)
        commitRename();
    m_renameField->hide();
    m_title->show();
    // Shows the new title and, if the pointer is still over the card, brings the hover actions
    // back.
    refresh();
}

QString RecordingCard::renameText() const
{
    return m_renameField->text();
}

void RecordingCard::setRenameText(const QString &text)
{
    m_renameField->setText(text);
}

// Files the project under `category`, or under none for nullopt. Either choice settles the
// suggestion, so that is cleared even when the folder stays the same; the update time moves only
// when the folder really changes.
void RecordingCard::moveTo(const std::optional<QUuid> &category)
{
    if (!m_project)
        return;
    m_project->setSuggestedCategoryID(std::nullopt);
    if (m_project->categoryID() != category) {
        m_project->setCategoryID(category);
        m_project->setUpdatedAt(Clock::shared().now());
    }
    m_env.save();
}

void RecordingCard::acceptSuggestion(CourseCategory *category)
{
    if (!m_project || !category)
        return;
    const QUuid id = m_project->id();
    moveTo(category->id());
    // Reads the stored state, changes one field and writes it back, so whatever else the state
    // holds is kept.
    CourseAutoFile::SuggestState state = CourseAutoFile::suggestState(id);
    state.filedInto = category->id();
    CourseAutoFile::setSuggestState(state, id);
}

// Clears the suggestion on the project and also records the refusal under its id. The update time
// stays as it was, since the project's content and folder have not changed.
void RecordingCard::dismissSuggestion()
{
    if (!m_project)
        return;
    m_project->setSuggestedCategoryID(std::nullopt);
    CourseAutoFile::dismissSuggestion(m_project->id());
    m_env.save();
}

void RecordingCard::deleteRecording()
{
    if (m_project && m_env.coordinator && m_env.context)
        m_env.coordinator->moveToBin({m_project.data()}, *m_env.context);
}

// Builds the menu from the state at this moment and gives it to the caller, who shows it and sets
// it to delete itself. The card is the context of the actions made here, so they are disconnected
// if it is destroyed while the menu is open.
QMenu *RecordingCard::makeMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->addAction(appLocalized(u"打开"_s), this, [this] { open(); });
    menu->addAction(appLocalized(u"重命名"_s), this, [this] { startRename(); });
    QMenu *move = menu->addMenu(appLocalized(u"移到分类"_s));
    const QIcon check = symbolIcon(u"checkmark"_s);
    const std::optional<QUuid> filed = m_project ? m_project->categoryID() : std::nullopt;
    QAction *none = move->addAction(appLocalized(u"不分类"_s), this, [this] { moveTo(std::nullopt); });
    if (!filed)
        none->setIcon(check);
    QList<CourseCategory *> folders;
    for (const QPointer<CourseCategory> &category : std::as_const(m_categories))
        if (category)
            folders.append(category);
    if (folders.isEmpty()) {
        move->addAction(appLocalized(u"在左侧「分类」旁点 + 新建"_s))->setEnabled(false);
    } else {
        move->addSeparator();
        for (CourseCategory *folder : folders) {
            // The action keeps the id, not the pointer, so a folder deleted while the menu is open
            // is never dereferenced.
            const QUuid id = folder->id();
            // A menu reads "&" as the mark of a shortcut letter; a folder's name is shown as written.
            QAction *entry = move->addAction(QString(folder->name()).replace(u'&', u"&&"_s), this,
                                             [this, id] { moveTo(id); });
            if (filed == id)
                entry->setIcon(check);
        }
    }
    QMenu *exportMenu = menu->addMenu(appLocalized(u"导出"_s));
    m_export->addEntries(exportMenu);
    menu->addSeparator();
    QAction *remove = menu->addAction(appLocalized(u"删除"_s), this, [this] { deleteRecording(); });
    // The recorder still writes to a live project, so it cannot be deleted from here until the
    // recording has ended.
    remove->setEnabled(!isLiveHere());
    return menu;
}

void RecordingCard::setHovering(bool hovering)
{
    if (hovering == m_hovering)
        return;
    m_hovering = hovering;
    // Starts from the amount reached so far, so a pointer that leaves halfway through turns the
    // motion round without a jump.
    m_hoverMotion->animate(m_hoverAmount, hovering ? 1.0 : 0.0);
    placeHoverActions();
}

void RecordingCard::paintEvent(QPaintEvent *)
{
    const ColorTheme &theme = ThemeStore::shared().current();
    const QColor resting = dynamicColor(theme.tinted(0xF4F5F7, 0x26272B)).color();
    const QColor hovered = dynamicColor(theme.tinted(0xEEF0F3, 0x2E2F34)).color();
    const QColor stroke = ThemeStore::shared().cardStrokeColor().color();
    const QColor glow = ThemeStore::shared().cardGlowColor().color();
    QPainter painter(this);
    // Values past either end count as that end, so an overshooting spring uses the kept picture
    // instead of mixing colours outside the two fills.
    const qreal amount = std::clamp(m_hoverAmount, 0.0, 1.0);
    // The fills in between differ from frame to frame; keeping them would push the resting and
    // hovered pictures out of the short list.
    if (amount > 0 && amount < 1) {
        // On the way between the two fills: painted as it is, not kept.
        const auto mix = [amount](int a, int b) { return int(std::lround(a + (b - a) * amount)); };
        const QColor fill(mix(resting.red(), hovered.red()), mix(resting.green(), hovered.green()),
                          mix(resting.blue(), hovered.blue()), mix(resting.alpha(), hovered.alpha()));
        paintSurface(painter, fill, stroke, glow);
        return;
    }
    const recording_card_detail::Surface wanted{size(), devicePixelRatioF(), amount == 1 ? hovered : resting, stroke,
                                                glow, {}};
    // Every card of the grid has the same surface: painted once and drawn as a picture, since filling and stroking
    // an antialiased outline costs far more than copying it.
    QList<recording_card_detail::Surface> &kept = recording_card_detail::surfaces();
    qsizetype index = 0;
    while (index < kept.size() && !kept[index].sameAs(wanted))
        ++index;
    if (index == kept.size()) {
        recording_card_detail::Surface made = wanted;
        // Sized in device pixels: a card of 300 by 180 at ratio 2 gets 600 by 360. Setting the
        // ratio on the picture lets paintSurface() go on working in widget coordinates.
        made.picture = QImage((QSizeF(size()) * wanted.ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        made.picture.setDevicePixelRatio(wanted.ratio);
        made.picture.fill(Qt::transparent);
        QPainter surface(&made.picture);
        paintSurface(surface, made.fill, made.stroke, made.glow);
        // Ended before the picture goes into the list, because copying a QImage that is still
        // being painted on duplicates all its pixels instead of sharing them.
        surface.end();
        kept.prepend(made);
        // New pictures go in front and a hit does not move its entry, so the one dropped is the
        // oldest made, not the least used.
        if (kept.size() > recording_card_detail::kKeptSurfaces)
            kept.removeLast();
        index = 0;
    }
    painter.drawImage(QPointF(0, 0), kept[index].picture);
}

void RecordingCard::paintSurface(QPainter &painter, const QColor &fill, const QColor &stroke, const QColor &glow)
{
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a point in from each side, a stroke of width 1 centred on the outline runs exactly from
    // the widget's edge to 1 inside it instead of being cut in half.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(frame, kCornerRadius, kCornerRadius);
    if (glow.alpha() > 0) {
        // Six filled shapes, reaching from 6 points down to 1 past the frame, each with a sixth of
        // the glow's alpha. They overlap, so the glow thickens towards the card: 5.5 points out
        // only one layer lies there, half a point out all six do.
        for (int ring = 6; ring > 0; --ring) {
            QColor layer = glow;
            layer.setAlphaF(glow.alphaF() / 6.0);
            QPainterPath halo;
            halo.addRoundedRect(frame.adjusted(-ring, -ring, ring, ring), kCornerRadius + ring, kCornerRadius + ring);
            painter.fillPath(halo, layer);
        }
    }
    // The fill covers the inner part of the glow layers and the stroke goes on last, so its inner
    // half is not painted over.
    painter.fillPath(shape, fill);
    painter.setPen(QPen(stroke, 1));
    painter.drawPath(shape);
}

void RecordingCard::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    setHovering(true);
}

void RecordingCard::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    setHovering(false);
}

void RecordingCard::mouseReleaseEvent(QMouseEvent *event)
{
    // A press that is dragged off the card and released outside opens nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        handleTap();
    QWidget::mouseReleaseEvent(event);
}

void RecordingCard::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = makeMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// Sorts out the title's clicks and the rename field's keys. Qt sends a double-click as press,
// release, double-click, release: the first release starts the timer, the double-click stops it
// and begins renaming, and the last release must not start it again.
bool RecordingCard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_title) {
        // A single click on the title opens the card once no second click has followed; a double-click renames.
        if (event->type() == QEvent::MouseButtonDblClick) {
            m_titleTap->stop();
            m_releaseEndsDoubleClick = true;
            startRename();
            return true;
        }
        if (event->type() == QEvent::MouseButtonPress)
            m_releaseEndsDoubleClick = false; // a new click, whether or not the double-click's release came

        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            if (!std::exchange(m_releaseEndsDoubleClick, false)
                && m_title->rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint()))
                m_titleTap->start();
            // Swallowed so that the release does not travel up to the card, whose own handler
            // would open it without waiting for a second click.
            return true;
        }
        return false;
    }
    if (watched == m_renameField) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            endRename(false);
            return true;
        }
        // Clicking elsewhere keeps what was typed. The event still goes on to the field, which
        // needs it for its own focus handling.
        if (event->type() == QEvent::FocusOut && m_renaming)
            endRename(true);
    }
    return QWidget::eventFilter(watched, event);
}

void RecordingCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Moves the hover actions to the new corner, which depends on the card's size.
    refresh();
    if (m_renaming)
        placeRenameField();
}

void RecordingCard::placeRenameField()
{
    // The editor's fill reaches 6 points past the title on either side; its text starts where the title's did
    // (the padding plus the field's own two-point margin).
    m_renameField->setGeometry(QRect(m_title->mapTo(this, QPoint(0, 0)), m_title->size()).adjusted(-6, 0, 6, 0));
}

// Writes the theme's text colour at 6 % into the style sheet. The alpha goes in as a fraction with
// three decimals, so a value that small is not rounded away.
void RecordingCard::tintRenameField()
{
    const QColor fill = primaryTextColor().withOpacity(0.06).color();
    m_renameField->setStyleSheet(u"QLineEdit { background: rgba(%1,%2,%3,%4); border: none; border-radius: 7px; "
                                 u"padding: 0 4px; }"_s.arg(fill.red())
                                     .arg(fill.green())
                                     .arg(fill.blue())
                                     .arg(fill.alphaF(), 0, 'f', 3));
}

// The height of a card without building one: padding above and below, three rows and the two gaps
// between them. It repeats the constructor's layout, so a row or spacing changed there has to be
// changed here.
int RecordingCard::preferredHeight()
{
    return 2 * kPadding + kTitleRowHeight + kRowSpacing + kMetaRowHeight + kRowSpacing
           + CardText::reservedHeight(appFont(kBodySize, FontWeight::regular), kBodyLines, kBodyLineSpacing);
}

// Asks for the measurements of the three fonts and line settings the constructor gives its texts.
// The two must stay alike, or the work done ahead would be for lines no card shows.
void RecordingCard::measureLinesInBackground()
{
    CardText::measureAhead(appFont(kTitleSize, FontWeight::semibold), 1, 0);
    CardText::measureAhead(appFont(kMetaSize, FontWeight::regular), 1, 0);
    CardText::measureAhead(appFont(kBodySize, FontWeight::regular), kBodyLines, kBodyLineSpacing);
}

} // namespace pelko
