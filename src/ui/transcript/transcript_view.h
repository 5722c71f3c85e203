#pragma once
// The transcript tab of a recording's page: one row per line (bare acknowledgements left out), speaker tags where
// the speaker changes, translations of the recording's language under the lines, the playing line marked and
// followed, jumps centred and briefly highlighted, and lines selected with a marquee or their handles for the
// chat and the clipboard.
//
// Rows stand on an estimate of their height until they come within a page of the visible area, where they are
// measured once per width and painted (the rows above the view that grow move the view with them, so nothing on
// screen jumps), so ten thousand lines open and scroll like a hundred; the playing and jumped-to marks repaint
// only the two rows whose mark changes. The list follows the playing line except within four seconds of the
// user's own scrolling (wheel or scroll bar); jumps always run. A screen reader reads the lines as a list
// (accessible_lines.h).
#include "model/transcript_segment.h"
#include "model/translation_segment.h"
#include "ui/transcript/accessible_lines.h"
#include "ui/transcript/transcript_line_marks.h"
#include "ui/transcript/transcript_line_row.h"
#include "ui/transcript/transcript_quote_source.h"
#include "ui/transcript/transcript_text_picker.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pelko {

class FormatToolbar;
class MeetingProject;
class PlaybackLineFollower;
class ScheduledCall;
class SpringAnimation;
class TranscriptPlayer;
class TranscriptSelectionModel;
struct TranscriptLineRow;

class TranscriptView : public QAbstractScrollArea, public TranscriptTextLines, public AccessibleLineSource
{
    Q_OBJECT
public:
    static constexpr qreal kRowSpacing = 2;
    static constexpr qreal kSideInset = 18;
    static constexpr qreal kTopInset = 14;
    static constexpr qreal kMaxWidth = 1180;
    static constexpr double kJumpDelaySeconds = 0.15;
    static constexpr double kHighlightSeconds = 2.5;
    // The handle sits this far left of and below its row's top-left corner.
    static constexpr qreal kHandleLeft = 22;
    static constexpr qreal kHandleDown = 6;

    // `player`: the shared player (none in views that never play).
    TranscriptView(MeetingProject &project, TranscriptPlayer *player, QWidget *parent = nullptr);
    ~TranscriptView() override;

    // The host's copy of the recording's lines, in display order.
    void setSegments(const QList<TranscriptSegment> &segments);
    const QList<TranscriptSegment> &segments() const { return m_segments; }
    // A jump the host asks for; the view clears it once it has scrolled (scrollTargetChanged).
    std::optional<qint64> scrollTarget() const { return m_scrollTarget; }
    void setScrollTarget(std::optional<qint64> line);
    // Room above the list for what the host lays over its top (its title and tab bar).
    void setTopMargin(qreal margin);
    // Find in page: the page's query and its current match's anchor.
    void setSearch(const QString &query, const std::optional<QString> &activeAnchor);

    // Wiring to the services the host owns: translating lines again (the processing coordinator), saving the
    // recording, and the page's scroll sink, which hears how far the list is scrolled from its top.
    std::function<void(const QList<TranscriptSegment> &)> retranslate;
    std::function<void()> saveProject;
    std::function<void(qreal)> detailScrollSink;

    // The recording's translation blob or language changed.
    void refreshTranslations();
    void retryTranslation(const TranscriptSegment &line);
    void playLine(const TranscriptSegment &line);
    void followPlayingLine(std::optional<qint64> line);
    // The user moved the list (wheel, scroll bar): following pauses for a while.
    void noteUserScroll();

    TranscriptLineMarks &marks() const { return *m_marks; }
    TranscriptSelectionModel &selection() const { return *m_selection; }
    const QHash<qint64, TranslationSegment> &translations() const { return m_translations; }
    // The rows as they stand: the shown lines and their frames in content coordinates.
    const QList<TranscriptSegment> &shownLines() const;
    std::optional<QRectF> rowFrame(qint64 line) const;
    QString emptyText() const;
    bool showsEmptyText() const;
    FormatToolbar *toolbarView() const { return m_toolbarView; }
    // The row value a line is drawn from.
    TranscriptLineRow lineRow(const TranscriptSegment &segment) const;
    double contentTop() const;
    // Ends a running scroll animation at its target.
    void settleScrolling();

    // Text selected across the lines: a drag that starts on a line's text, Shift with the arrow keys, Ctrl-A.
    const LineTextSelection &textSelection() const { return m_textPicker.selection(); }
    QList<Line> selectedTextLines() const override;
    bool pressPickedWholeLines() const override { return m_pickedWholeLines; }

    // The shown lines as assistive technology reads them.
    qsizetype accessibleLineCount() const override { return qsizetype(m_rows.size()); }
    qint64 accessibleLineID(qsizetype index) const override;
    qsizetype accessibleLineIndex(qint64 id) const override { return rowOfLine(id).value_or(-1); }
    QString accessibleLineText(qsizetype index) const override;
    QRect accessibleLineRect(qsizetype index) const override;

Q_SIGNALS:
    void scrollTargetChanged(std::optional<qint64> line);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    struct Row {
        qsizetype line = 0; // index into the shown lines
        qreal top = 0;
        qreal height = 0;
        bool measured = false;
    };

    void rebuildRows();
    void relayout();
    // The index into m_rows (and the shown lines) of the line with this id.
    std::optional<qsizetype> rowOfLine(qint64 line) const;
    void updateScrollRange();
    // Measures the rows reaching into [from, to) (content coordinates) that stand on estimates and moves the
    // rows below them; returns what the rows wholly above `anchor` grew by.
    qreal measureRows(qreal from, qreal to, qreal anchor);
    void measureNear();
    // The scroll value that centres `line`.
    std::optional<double> centredValue(qint64 line) const;
    // The row value without its marks and actions: what its height depends on.
    TranscriptLineRow sizingRow(const TranscriptSegment &segment) const;
    qreal rowWidth() const;
    qreal rowLeft() const;
    // The row under a viewport point.
    std::optional<qsizetype> rowAt(const QPointF &viewportPoint) const;
    QRectF contentRect(const Row &row) const;
    QRectF handleRect(const QRectF &rowFrame) const;
    QPointF toContent(const QPointF &viewportPoint) const;
    TranscriptTextPicker::Rows textRows() const;
    // The pointing hand over a time that plays, the open hand over a handle, the text cursor over a line's text.
    Qt::CursorShape cursorAt(const QPointF &viewportPoint) const;
    void reportFrames();
    void repaintLine(std::optional<qint64> line);
    void placeToolbar();
    void selectionChanged(const QSet<qint64> &before);
    void runJump(qint64 line);
    void scrollLineToCentre(qint64 line);
    void followPlayerState();
    bool isFollowing() const;
    bool isPlayable() const;

    MeetingProject &m_project;
    QPointer<TranscriptPlayer> m_player;
    QList<TranscriptSegment> m_segments;
    TranscriptLineMarks *m_marks;
    TranscriptLineMemo m_memo;
    TranscriptSelectionModel *m_selection;
    QHash<qint64, TranslationSegment> m_translations;
    std::optional<qint64> m_scrollTarget;
    std::optional<double> m_userScrolledAt; // monotonic seconds
    QString m_query;
    std::optional<QString> m_activeAnchor;

    std::vector<Row> m_rows;
    // The row of each line by its id, kept only when the shown lines do not run in the order of their ids.
    QHash<qint64, qsizetype> m_rowOfLine;
    bool m_linesAscending = true;
    // What each shown line's estimate reads, kept while the lines and their translations stay: a new width or
    // margin lays the rows out again from these, without reading every text again.
    struct LineEstimate {
        TranscriptLineRow::TextCounts text;
        TranscriptLineRow::TextCounts translation;
        TranscriptLineRow::TranslationBlock block = TranscriptLineRow::TranslationBlock::none;
        bool speakerLabel = false;
    };
    std::vector<LineEstimate> m_estimates;
    bool m_estimatesValid = false;
    qreal m_contentHeight = 0;
    qreal m_topMargin = 0;
    qreal m_layoutWidth = -1;
    bool m_measuring = false;
    // The line a running scroll animation centres.
    std::optional<qint64> m_scrollingTo;

    std::optional<QPointF> m_dragStart;
    bool m_handlePressed = false;
    bool m_pickedWholeLines = false;
    std::optional<qint64> m_hoveredHandle;
    TranscriptTextPicker m_textPicker;
    TranscriptQuoteSource *m_quoteSource;
    FormatToolbar *m_toolbarView;
    PlaybackLineFollower *m_follower = nullptr;
    SpringAnimation *m_scroll;
    std::vector<std::unique_ptr<ScheduledCall>> m_pending;
};

} // namespace pelko
