/*
 * Builds a one-column page of a review set's key points, either from the set's cram sections or,
 * when it has none to show, from the summaries of its recordings. Showing the page loads the
 * summaries into lectures and rebuilds the column; a new set or a change in the translator's shown
 * texts rebuilds it too. Sections are queued and built in steps as the page is filled, with the
 * lectures' due tasks in one block after the last section. Lectures are built all at once, each
 * with its own due tasks. Clicks on point rows go to the UI object, which opens the recording.
 */
#include "ui/study/review_cram_mode.h"

#include "core/bilingual_text.h"
#include "core/clock.h"
#include "library/library_store.h"
#include "model/meeting_project.h"
#include "processing/review_translator.h"
#include "review/review_dates.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/theme_colors.h"
#include "ui/review/cram_point_kind.h"
#include "ui/review/review_text_label.h"
#include "ui/review/review_ui.h"
#include "ui/study/scrolling_page_fill.h"

#include <QAbstractScrollArea>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMetaObject>
#include <QPainter>
#include <QSet>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko {

namespace review_cram_mode_detail {

// Holds a view, not a copy, of the marker text; the table below is filled from string literals,
// which live as long as the program, so the views stay valid.
struct Marker {
    QStringView text;
    bool exam;
};

// Matched in this order, exactly, at the start of the trimmed key point.
constexpr std::array<Marker, 6> kMarkers{{{u"考试重点：", true},
                                         {u"考试重点:", true},
                                         {u"Exam focus:", true},
                                         {u"重点：", false},
                                         {u"重点:", false},
                                         {u"Key point:", false}}};

// The static local is built on the first call and shared afterwards, so the returned reference
// stays valid for callers.
const AdaptiveColor &systemOrange()
{
    static const AdaptiveColor color = AdaptiveColor::fromValues(0xFF9500, 0xFF9F0A);
    return color;
}

// Narrower than QString::trimmed(): just spaces and tabs go, while line breaks or a full-width
// space stay. For "  a" followed by a tab, start stops at 2 and end at 3, leaving "a". If all is
// blank, start meets end, the second loop ends at once and the result is empty.
QString trimSpacesAndTabs(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && (text.at(start) == u' ' || text.at(start) == u'\t'))
        ++start;
    while (end > start && (text.at(end - 1) == u' ' || text.at(end - 1) == u'\t'))
        --end;
    return text.mid(start, end - start).toString();
}

QLabel *wrappedLabel(const QString &text, qreal size, FontWeight weight, const AdaptiveColor &colour, QWidget *parent)
{
    QLabel *label = makeReviewTextLabel(text, size, weight, colour, parent);
    label->setWordWrap(true);
    return label;
}

QLabel *heading(const QString &text, QWidget *parent)
{
    return makeReviewTextLabel(text, 13, FontWeight::semibold, secondaryTextColor(), parent);
}

// The column is installed on the block, so widgets added to it later become the block's children,
// which the findChildren lookups further down depend on. Its spacing of 12 keeps a block's rows
// closer together than the 22 between blocks.
QVBoxLayout *blockColumn(QWidget *block)
{
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    return column;
}

// A small round dot or a symbol, drawn in a fixed frame.
class Glyph : public QWidget
{
public:
    // An empty symbol name selects the round dot; any other name is drawn as a symbol. The fixed
    // size is also the whole drawing area.
    Glyph(const QString &symbol, const AdaptiveColor &colour, QSize size, QWidget *parent)
        : QWidget(parent), m_symbol(symbol), m_colour(colour)
    {
        setFixedSize(size);
        // Mouse events pass through to the widget underneath, so a press on the dot of a point row
        // isn't swallowed here.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (m_symbol.isEmpty()) {
            painter.setPen(Qt::NoPen);
            // The colour is resolved at each paint rather than kept as a plain colour from
            // construction.
            painter.setBrush(m_colour.color());
            painter.drawEllipse(QRectF(rect()));
        } else {
            paintSymbol(painter, QRectF(rect()), m_symbol, m_colour.color());
        }
    }

private:
    QString m_symbol;
    AdaptiveColor m_colour;
};

} // namespace review_cram_mode_detail

using namespace review_cram_mode_detail;

// The first rebuild runs before the summaries are read: it can show the set's own sections, while
// lectures and the message for an empty page wait for the first show event.
ReviewCramMode::ReviewCramMode(const ReviewSet &set, LibraryStore *library, ReviewTranslator *translator,
                               ReviewUI *ui, QWidget *parent)
    : QWidget(parent), m_set(set), m_library(library), m_translator(translator), m_ui(ui),
      m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(20, 14, 20, 14);
    m_column->setSpacing(22);
    if (m_translator)
        connect(m_translator, &ReviewTranslator::shownChanged, this, &ReviewCramMode::rebuild);
    rebuild();
}

ReviewCramMode::Lecture ReviewCramMode::lectureFrom(const QUuid &id, const QString &recordingTitle,
                                                     const MeetingSummary &summary, const QString &today)
{
    Lecture lecture;
    lecture.id = id;
    lecture.title = summary.basicInfo.topic.isEmpty() ? recordingTitle : summary.basicInfo.topic;
    lecture.conclusion = summary.conclusion.trimmed();
    for (const TopicSection &section : summary.sections) {
        for (const KeyPoint &keyPoint : section.keyPoints) {
            const QString trimmed = keyPoint.text.trimmed();
            // The first marker that fits ends the search, so a key point is added at most once.
            // Matching is case-sensitive and limited to the start: "Key point: x" gives "x", while
            // "key point: x" counts as unmarked.
            for (const Marker &marker : kMarkers) {
                if (!trimmed.startsWith(marker.text))
                    continue;
                // The id is the count of points so far, taken before appending, so it numbers them
                // in summary order across all sections. The section title is kept as the chapter
                // to open on a click.
                lecture.points.append({QString::number(lecture.points.size()),
                                       trimSpacesAndTabs(QStringView(trimmed).mid(marker.text.size())), marker.exam,
                                       section.title});
                break;
            }
        }
    }
    // One marked point anywhere in the summary turns this fallback off for all its sections. The
    // text is taken as written, and the section's title serves as both id and chapter.
    if (lecture.points.isEmpty()) {
        // Summaries written without markers: the first key point of each section stands for it.
        for (const TopicSection &section : summary.sections)
            if (!section.keyPoints.isEmpty())
                lecture.points.append({section.title, section.keyPoints.first().text, false, section.title});
    }
    // Exam points move to the front and both groups keep their order. With "Key point: A" and then
    // "Exam focus: B", the ids are 0 and 1 and the list becomes B, A, so after this an id no
    // longer equals the position.
    std::stable_partition(lecture.points.begin(), lecture.points.end(), [](const Point &point) { return point.exam; });
    for (const ActionItem &item : summary.actionItems)
        if (item.important && item.dueDate.value_or(QString()) >= today)
            lecture.due.append(item);
    // A stable sort keeps tasks due on the same day in the summary's order.
    std::stable_sort(lecture.due.begin(), lecture.due.end(), [](const ActionItem &a, const ActionItem &b) {
        return a.dueDate.value_or(QString()) < b.dueDate.value_or(QString());
    });
    return lecture;
}

// An equal set returns early and keeps the blocks already built. For a different one the row count
// goes back to 0, so rebuild() starts from a single step instead of the depth reached in the old
// set.
void ReviewCramMode::setSet(const ReviewSet &set)
{
    if (set == m_set)
        return;
    m_set = set;
    m_built = 0;
    rebuild();
}

// Loading at each show picks up summaries that were written or changed while the page was hidden.
void ReviewCramMode::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    load();
    fillToView();
}

// Reads the summaries of the set's recordings, keeping the order of the set's ids rather than that
// of the library. Texts that don't parse as an id, recordings no longer in the library and those
// without a summary are left out.
void ReviewCramMode::load()
{
    QList<QUuid> ids;
    for (const QString &text : m_set.recordingIDs) {
        const QUuid id = QUuid::fromString(text);
        if (!id.isNull())
            ids.append(id);
    }
    const QSet<QUuid> wanted(ids.cbegin(), ids.cend());
    QHash<QUuid, MeetingProject *> records;
    if (m_library && !wanted.isEmpty()) {
        // A failed fetch reads as no recordings.
        for (MeetingProject *project : m_library->fetchProjects().value_or(QList<MeetingProject *>()))
            if (wanted.contains(project->id()) && !records.contains(project->id()))
                records.insert(project->id(), project);
    }
    // Taken once, so all lectures of this load are filtered against the same day.
    const QString today = reviewDayText(Clock::shared().now());
    QList<Lecture> lectures;
    for (const QUuid &id : std::as_const(ids)) {
        const MeetingProject *project = records.value(id);
        if (!project)
            continue;
        if (const std::optional<MeetingSummary> summary = project->summary())
            lectures.append(lectureFrom(id, project->title(), *summary, today));
    }
    m_lectures = lectures;
    // Must be set before rebuild(), which holds back the message for an empty page until a load
    // has finished.
    m_loaded = true;
    rebuild();
}

// Takes the translator's sections when there is one, otherwise the set's own; a set without cram
// sections gives an empty list. Sections without points are dropped even if they have questions,
// and if none remain, rebuild() shows the lectures instead.
QList<ReviewCramSection> ReviewCramMode::shownSections() const
{
    QList<ReviewCramSection> sections = m_translator ? m_translator->cramSections(m_set)
                                                     : m_set.cram.value_or(QList<ReviewCramSection>());
    sections.removeIf([](const ReviewCramSection &section) { return section.points.isEmpty(); });
    return sections;
}

// Clears the column and builds it again from the current state. It runs for a new set, after a
// load and when the translator's shown texts change, so it must leave no pointer or queue from the
// earlier page behind.
void ReviewCramMode::rebuild()
{
    while (QLayoutItem *item = m_column->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Deletion waits for the event loop, which matters if a rebuild starts while a signal
            // of one of these widgets is still being handled. Until then the old widget would stay
            // on screen over the new page, so it is hidden first.
            widget->hide();
            widget->deleteLater();
        }
        // Deletes just the layout item, which the caller owns after takeAt(); the widget goes
        // separately. The closing stretch is an item without a widget.
        delete item;
    }
    // The label belonged to the column just cleared and is about to be deleted, so the pointer
    // must not outlive it.
    m_emptyMessage = nullptr;
    m_pending.clear();
    m_pendingDue.clear();
    const QList<ReviewCramSection> sections = shownSections();
    const bool anyLecture = std::any_of(m_lectures.cbegin(), m_lectures.cend(),
                                        [](const Lecture &lecture) { return lecture.hasContent(); });
    if (m_loaded && sections.isEmpty() && !anyLecture) {
        m_emptyMessage = wrappedLabel(bilingualText(u"这几节课还没有总结"_s, u"These lectures don’t have summaries yet"_s),
                                      14, FontWeight::regular, secondaryTextColor(), this);
        m_emptyMessage->setAlignment(Qt::AlignCenter);
        m_emptyMessage->setContentsMargins(0, 40, 0, 0);
        m_column->addWidget(m_emptyMessage);
    }
    if (sections.isEmpty()) {
        // A title helps tell lectures apart, so it is shown from two lectures on; a single one
        // goes without.
        for (const Lecture &lecture : std::as_const(m_lectures))
            m_column->addWidget(makeLecture(lecture, m_lectures.size() >= 2));
        m_column->addStretch(1);
        return;
    }
    // Queued rather than built at once. The lectures' points and conclusions aren't shown beside
    // cram sections; only their due tasks are carried over.
    m_pending = sections;
    for (const Lecture &lecture : std::as_const(m_lectures))
        m_pendingDue += lecture.due;
    // Has to be in place before the first buildStep(), which inserts each block just ahead of the
    // column's last item.
    m_column->addStretch(1);
    // As many as were built before, at least one step.
    const qsizetype wanted = std::max(m_built, kRowsPerStep);
    // The target was read above, so the count can restart; buildStep() adds to it again. This way
    // a page already filled far down doesn't shrink to one step when its texts are translated.
    m_built = 0;
    while (!m_pending.isEmpty() && m_built < wanted)
        buildStep();
    if (isVisible())
        fillToView();
}

// Sections are built whole, so a step can go past its limit by the rest of the last one. A section
// with 4 points and 2 questions counts as 7 rows: its header, the points and the questions.
void ReviewCramMode::buildStep()
{
    qsizetype rows = 0;
    while (!m_pending.isEmpty() && rows < kRowsPerStep) {
        const ReviewCramSection section = m_pending.takeFirst();
        // Before the closing stretch.
        m_column->insertWidget(m_column->count() - 1, makeSection(section));
        rows += 1 + section.points.size() + section.check.size();
    }
    // The due tasks close the page, so they wait until the last section is out of the queue.
    // Clearing the list keeps a later call from adding the block twice.
    if (m_pending.isEmpty() && !m_pendingDue.isEmpty()) {
        m_column->insertWidget(m_column->count() - 1, makeComingUp(m_pendingDue));
        m_pendingDue.clear();
    }
    m_built += rows;
}

// Hands the shared helper a test for waiting sections, a way to build one more step, and this
// method itself as the call to repeat.
void ReviewCramMode::fillToView()
{
    fillScrollingPageToView(
        this, m_followed, [this] { return !m_pending.isEmpty(); }, [this] { buildStep(); }, [this] { fillToView(); });
}

// Builds a clickable row with a dot, an optional kind label, the text and an optional detail line.
// Exam points differ by tint. Callers connect the click and decide whether the row is enabled.
QAbstractButton *ReviewCramMode::makePointRow(QWidget *parent, bool exam, const std::optional<QString> &kindLabel,
                                              const QString &text, FontWeight weight, const QString &detail)
{
    const AdaptiveColor tint = exam ? systemOrange() : themeBrandColor();
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto *dotHolder = new QVBoxLayout;
    // Centres the dot roughly on the first line, which is the small kind label if there is one and
    // the larger point text if not, hence the lower start of 8 without a label.
    dotHolder->setContentsMargins(0, kindLabel ? 5 : 8, 0, 0);
    dotHolder->addWidget(new Glyph(QString(), tint, QSize(6, 6), content));
    dotHolder->addStretch(1);
    row->addLayout(dotHolder);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(3);
    if (kindLabel)
        lines->addWidget(makeReviewTextLabel(*kindLabel, 11, FontWeight::semibold, tint, content));
    QLabel *main = wrappedLabel(text, 15, weight, primaryTextColor(), content);
    main->setObjectName(u"pointText"_s);
    lines->addWidget(main);
    if (!detail.isEmpty())
        lines->addWidget(wrappedLabel(detail, 14.5, FontWeight::regular, primaryTextColor().withOpacity(0.8), content));
    row->addLayout(lines, 1);
    auto *button = new StyledButton(std::make_unique<PlainBounceStyle>(), QString(), parent);
    button->setContent(content);
    // pointButtons() finds the rows by this name, so both must change together.
    button->setObjectName(u"cramPoint"_s);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return button;
}

// Header, point rows and self-check questions of one cram section. All its points share the
// section's source, so they open the same place.
QWidget *ReviewCramMode::makeSection(const ReviewCramSection &section)
{
    auto *block = new QWidget(this);
    QVBoxLayout *column = blockColumn(block);
    auto *header = new QVBoxLayout;
    header->setSpacing(4);
    if (!section.title.isEmpty())
        header->addWidget(wrappedLabel(section.title, 17, FontWeight::bold, primaryTextColor(), block));
    if (!section.gist.isEmpty())
        header->addWidget(wrappedLabel(section.gist, 14.5, FontWeight::regular, secondaryTextColor(), block));
    column->addLayout(header);
    for (const ReviewCramSection::Point &point : section.points) {
        QAbstractButton *row = makePointRow(block, point.kind == u"exam", cramPointKindLabel(point.kind), point.text,
                                            FontWeight::semibold, point.detail);
        // Without a source there is nothing to open, so the row stays visible but can't be
        // clicked.
        row->setEnabled(section.source.has_value());
        if (section.source) {
            // Copied for the click handler, which runs long after the section, a local of
            // buildStep(), is gone.
            const ReviewSource source = *section.source;
            const std::optional<QString> chapter = section.chapter;
            connect(row, &QAbstractButton::clicked, this, [this, source, chapter] {
                if (m_ui)
                    m_ui->openSource(source.recordingID, source.atMs, chapter);
            });
        }
        column->addWidget(row);
    }
    if (!section.check.isEmpty()) {
        column->addWidget(heading(bilingualText(u"问问自己"_s, u"Ask yourself"_s), block));
        for (const QString &question : section.check) {
            auto *line = new QHBoxLayout;
            line->setSpacing(8);
            auto *mark = new QVBoxLayout;
            mark->setContentsMargins(0, 4, 0, 0);
            mark->addWidget(new Glyph(u"questionmark"_s, secondaryTextColor(), QSize(10, 12), block));
            mark->addStretch(1);
            line->addLayout(mark);
            line->addWidget(wrappedLabel(question, 15, FontWeight::regular, primaryTextColor(), block), 1);
            column->addLayout(line);
        }
    }
    return block;
}

// Each part is left out together with its heading when it has no content.
QWidget *ReviewCramMode::makeLecture(const Lecture &lecture, bool titled)
{
    auto *block = new QWidget(this);
    QVBoxLayout *column = blockColumn(block);
    if (titled) {
        QLabel *title = wrappedLabel(lecture.title, 17, FontWeight::bold, primaryTextColor(), block);
        title->setObjectName(u"lectureTitle"_s);
        column->addWidget(title);
    }
    if (!lecture.points.isEmpty()) {
        column->addWidget(heading(bilingualText(u"必记重点"_s, u"Must Know"_s), block));
        for (const Point &point : lecture.points) {
            const std::optional<QString> label = point.exam ? std::optional(bilingualText(u"考试重点"_s, u"Exam focus"_s))
                                                            : std::nullopt;
            QAbstractButton *row = makePointRow(block, point.exam, label, point.text, FontWeight::regular, QString());
            const QString id = lecture.id.toString(QUuid::WithoutBraces);
            const std::optional<QString> chapter = point.chapter;
            connect(row, &QAbstractButton::clicked, this, [this, id, chapter] {
                // Opened by chapter with no time, because points taken from a summary carry just
                // their section's title.
                if (m_ui)
                    m_ui->openSource(id, std::nullopt, chapter);
            });
            column->addWidget(row);
        }
    }
    if (!lecture.conclusion.isEmpty()) {
        column->addWidget(heading(bilingualText(u"结论"_s, u"Takeaways"_s), block));
        column->addWidget(wrappedLabel(lecture.conclusion, 15, FontWeight::regular, primaryTextColor(), block));
    }
    if (!lecture.due.isEmpty())
        column->addWidget(makeComingUp(lecture.due));
    return block;
}

// Used both as a block of the page itself and nested in a lecture's block; in the second case
// adding it to that block's column moves it under the block.
QWidget *ReviewCramMode::makeComingUp(const QList<ActionItem> &items)
{
    auto *block = new QWidget(this);
    block->setObjectName(u"comingUp"_s);
    QVBoxLayout *column = blockColumn(block);
    column->addWidget(heading(bilingualText(u"别忘了"_s, u"Coming Up"_s), block));
    for (const ActionItem &item : items) {
        auto *line = new QHBoxLayout;
        line->setSpacing(8);
        line->addWidget(new Glyph(u"calendar"_s, themeBrandColor(), QSize(13, 13), block));
        QLabel *task = wrappedLabel(item.task, 15, FontWeight::regular, primaryTextColor(), block);
        task->setObjectName(u"dueTask"_s);
        line->addWidget(task, 1);
        line->addSpacing(8);
        line->addWidget(makeReviewTextLabel(item.dueDate.value_or(QString()), 13, FontWeight::regular,
                                            secondaryTextColor(), block));
        column->addLayout(line);
    }
    return block;
}

// Lists the rows in page order. Sections still waiting in the queue have no rows yet and aren't
// included.
QList<QAbstractButton *> ReviewCramMode::pointButtons() const
{
    QList<QAbstractButton *> out;
    // The blocks in the column are the page; replaced ones may still wait for deletion.
    for (int i = 0; i < m_column->count(); ++i)
        if (QWidget *block = m_column->itemAt(i)->widget())
            out += block->findChildren<QAbstractButton *>(u"cramPoint"_s);
    return out;
}

QList<QStringList> ReviewCramMode::comingUpBlocks() const
{
    QList<QStringList> out;
    for (int i = 0; i < m_column->count(); ++i) {
        QWidget *block = m_column->itemAt(i)->widget();
        if (!block)
            continue;
        // findChildren() looks below a widget but not at the widget itself, so a due block placed
        // directly in the column needs the name check that follows, while one nested in a lecture
        // is found here.
        QList<QWidget *> blocks = block->findChildren<QWidget *>(u"comingUp"_s);
        if (block->objectName() == u"comingUp"_s)
            blocks.prepend(block);
        for (QWidget *comingUp : std::as_const(blocks)) {
            QStringList tasks;
            for (const QLabel *task : comingUp->findChildren<QLabel *>(u"dueTask"_s))
                tasks.append(task->text());
            out.append(tasks);
        }
    }
    return out;
}

// Gives an empty list when fewer than two lectures are shown, since makeLecture() then adds no
// title label, and also when the page shows cram sections.
QStringList ReviewCramMode::lectureTitles() const
{
    QStringList out;
    for (int i = 0; i < m_column->count(); ++i)
        if (QWidget *block = m_column->itemAt(i)->widget())
            for (const QLabel *title : block->findChildren<QLabel *>(u"lectureTitle"_s))
                out.append(title->text());
    return out;
}

} // namespace pelko
