#pragma once
// The captions page of the live viewer: the followed session's caption lines, oldest at the top. It keeps the start
// of the live part (the first line not yet final) at two thirds of its height while following, so the settled lines
// stay readable above it and the lines still being corrected grow below it; offers "Jump to Latest" once the user
// scrolled away; shimmers a placeholder while the backlog loads; and shows a pill while the connection keeps
// failing. Rows are drawn, not made of widgets: they are laid out only near the viewport and keep their identity
// (the segment id, "live" for the interim line), so a list of thousands of lines costs its visible rows and an
// arriving caption the laying out of its own lines. Their text can be selected across rows and copied. Captions
// come from another device and are shown as plain text.
#include "core/clock.h"
#include "live/feed/live_feed.h"
#include "live/wire/live_wire.h"
#include "ui/transcript/transcript_text_picker.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QScrollArea>
#include <QSet>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>
#include <utility>

class QLabel;
class QPainter;

namespace pelko {

class LiveFeed;
class LiveFollow;
class LiveGlass;
class SpringAnimation;
class StyledButton;

// How a caption row shows original text and translation; the order is the mode switch's.
enum class LiveTranscriptMode : quint8 { both = 0, original = 1, translation = 2 };

// One caption line: its time and its text and translation by the mode, measured and drawn by the list (a value,
// not a widget, so that a caption costs the laying out of its own lines). Its lines are laid out once per width and
// kept while the row stands near the visible area. Changes redraw at once, never animated.
class LiveCaptionRow
{
public:
    static constexpr qreal kVolatilePrimaryOpacity = 0.42;
    static constexpr qreal kVolatileSecondaryOpacity = 0.32;
    static constexpr qreal kTranslationOpacity = 0.85;
    static constexpr qreal kLineSpacing = 4;

    // The texts a user can select: the caption and the line under it.
    enum class Part : quint8 { primary = 0, secondary = 1 };
    using Range = std::pair<qsizetype, qsizetype>;

    LiveCaptionRow(const LiveSegment &segment, LiveTranscriptMode mode, bool isVolatile);
    ~LiveCaptionRow();
    LiveCaptionRow(const LiveCaptionRow &) = delete;
    LiveCaptionRow &operator=(const LiveCaptionRow &) = delete;

    const LiveSegment &segment() const { return m_segment; }
    LiveTranscriptMode mode() const { return m_mode; }
    bool isVolatile() const { return m_volatile; }
    void set(const LiveSegment &segment, LiveTranscriptMode mode, bool isVolatile);

    // Empty when the segment has no start time.
    QString timeText() const;
    QString primaryText() const;
    // Empty when no second line shows.
    QString secondaryText() const;
    QString text(Part part) const { return part == Part::primary ? primaryText() : secondaryText(); }
    // What assistive technology reads for the row: its time and its lines.
    QString accessibleText() const;
    // The colours the lines are drawn in now.
    QColor timeColor() const;
    QColor primaryColor() const;
    QColor secondaryColor() const;

    int heightForWidth(int width) const;
    // Where a part's text lies in a row drawn in `frame` (empty when it does not show), and its character nearest
    // to `point`.
    QRectF textRect(Part part, const QRectF &frame) const;
    qsizetype offsetAt(Part part, const QRectF &frame, const QPointF &point) const;
    // Draws the row in `frame` with the selected parts of its lines marked.
    void paint(QPainter &painter, const QRectF &frame, const std::array<std::optional<Range>, 2> &selection) const;
    // The fonts changed (the look did): lay out again.
    void invalidate();

private:
    // Notes the lines drawn in `frame` for a check of the screen to read (ui/kit/painted_text.h).
    void noteLines(QPainter &painter, const QRectF &frame) const;
    struct Lines;
    const Lines &lines(int width) const;
    void drawLines(QPainter &painter, const QRectF &frame, const std::array<std::optional<Range>, 2> &selection) const;

    LiveSegment m_segment;
    LiveTranscriptMode m_mode;
    bool m_volatile;
    mutable std::unique_ptr<Lines> m_lines;
};

// Six rows of grey bars under a bright band that sweeps from left to right while the captions load. The band moves
// at most 30 frames a second on the given clock, stands still under reduce motion, and stops while the placeholder
// or the application is not visible.
class LiveSkeleton : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kSweepSeconds = 1.3;
    static constexpr int kFrameMilliseconds = 34;
    static constexpr std::array<qreal, 6> kWidths{0.92, 0.78, 0.86, 0.64, 0.90, 0.70};

    explicit LiveSkeleton(Clock &clock = Clock::shared(), QWidget *parent = nullptr);
    ~LiveSkeleton() override;

    // -1 ... 1: where the bright band lies.
    qreal phase() const { return m_phase; }
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduceMotion);
    bool isAnimating() const { return m_timer != nullptr; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void updateTimer();
    void tick();

    Clock &m_clock;
    qreal m_phase = -1;
    bool m_reduceMotion = false;
    Milliseconds m_start{0};
    std::unique_ptr<RepeatingTimer> m_timer;
};

class LiveCaptionList;

// What the caption rows are drawn on, inside the list's scroll area; it takes the pointer and the keys for the
// text selection, and tells assistive technology each row's text.
class LiveCaptionCanvas : public QWidget
{
    Q_OBJECT
public:
    explicit LiveCaptionCanvas(LiveCaptionList *list);
    LiveCaptionList *list() const { return m_list; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    LiveCaptionList *m_list;
};

class LiveCaptionList : public QScrollArea
{
    Q_OBJECT
public:
    static constexpr qreal kSpacing = 14;
    static constexpr qreal kSidePadding = 20;
    static constexpr qreal kTopPadding = 6;
    static constexpr qreal kBottomPadding = 30;
    static constexpr qreal kEmptyTextTop = 60;
    static constexpr qreal kSpacerFraction = 0.55;
    static constexpr qreal kLiveAnchor = 2.0 / 3.0;
    static constexpr int kEaseOutMilliseconds = 300;
    static constexpr qreal kEstimatedRowHeight = 46;
    // When the number of captions changes, rows glide to their new places and new rows fade in on this spring.
    static constexpr double kStackResponse = 0.42;
    static constexpr double kStackDamping = 0.9;

    enum class Motion : quint8 { none, easeOut, spring };

    LiveCaptionList(LiveFeed *feed, LiveTranscriptMode mode, Clock &clock = Clock::shared(),
                    QWidget *parent = nullptr);
    ~LiveCaptionList() override;

    LiveFeed *feed() const { return m_feed; }
    // Follows another feed (a session switch); following keeps its value.
    void setFeed(LiveFeed *feed);
    LiveTranscriptMode mode() const { return m_mode; }
    void setMode(LiveTranscriptMode mode);

    bool following() const;
    void setFollowing(bool following);
    bool bottomVisible() const { return m_bottomVisible; }
    LiveFollow *follow() const { return m_follow; }

    // Scrolls so that the start of the live part lies at two thirds of the visible height.
    void scrollToLive(Motion motion = Motion::none);
    // Number of leading final lines (they stand above the live part).
    int liveSplit() const { return m_split; }
    // Content positions of the anchors.
    qreal liveStartY() const { return m_liveStartY; }
    qreal bottomY() const { return m_bottomY; }
    // The identities of the rows in order ("live" for the interim line) and the rows built (laid out) now.
    QStringList rowIdentities() const;
    const LiveCaptionRow *row(const QString &identity) const;
    int builtRowCount() const;
    // Where a row lies in the content (estimated until built).
    QRectF rowRect(const QString &identity) const;
    // Where a built row is drawn now and how opaque (on the way to its place while the stack moves); none when
    // it is not built.
    std::optional<QRectF> drawnRect(const QString &identity) const;
    qreal drawnOpacity(const QString &identity) const;
    LiveCaptionCanvas *canvas() const { return m_content; }
    // The selected text, the rows' lines one a line; empty without a selection.
    QString selectedText() const;
    // The rows by their place in rowIdentities(): how many, which, where one stands (-1: none).
    qsizetype rowCount() const { return m_entries.size(); }
    QString rowIdentity(qsizetype index) const { return m_entries.at(index).identity; }
    qsizetype rowIndex(const QString &identity) const { return m_indexOf.value(identity, -1); }
    // The text assistive technology reads for row `index`.
    QString accessibleRowText(qsizetype index) const;
    // Where row `index` lies in the content.
    QRectF rowRectAt(qsizetype index) const;

    LiveSkeleton *skeleton() const { return m_skeleton; }
    QLabel *emptyLabel() const { return m_empty; }
    // The text shown while there is nothing to show; empty otherwise.
    QString emptyText() const;
    LiveGlass *offlinePill() const { return m_pill; }
    bool offlinePillShown() const { return m_pillShown; }
    StyledButton *jumpButton() const { return m_jump; }
    bool jumpShown() const { return m_jumpShown; }
    bool isScrollAnimating() const;
    bool isStackAnimating() const;
    // Follows the system's reduce-motion setting by itself; set here, it holds until the setting changes.
    void setReduceMotion(bool reduceMotion);

Q_SIGNALS:
    void followingChanged(bool following);
    void bottomVisibleChanged(bool visible);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    friend class LiveCaptionCanvas;
    struct Entry {
        QString identity;
        LiveSegment segment;
        bool isVolatile = false;
        qreal y = 0;
        qreal height = kEstimatedRowHeight;
        bool measured = false;
        // The index of its segment in the feed's segments (the interim line's is the largest there is).
        qsizetype source = 0;
    };

    void connectFeed();
    void sync();
    // Places the entries from `from` on; those before it keep their places.
    void layoutEntries(qsizetype from = 0);
    void materialize();
    // Puts the built rows where they are drawn now: their places, or on the way there while the stack moves.
    void placeRows();
    // Starts the stack's motion from where the rows are drawn now.
    void animateStack(const QHash<QString, qreal> &shownAt);
    // Ends the stack's motion with every row in its place.
    void settleStack();
    void updateBottomVisible();
    void updateOverlays();
    void placeOverlays();
    void scrollTo(qreal y, Motion motion);
    int maxScroll() const;
    void setShown(QWidget *widget, bool &flag, bool shown);
    qreal drawnY(const QString &identity, const Entry &entry) const;
    // The built row of an entry, built now if it is not.
    const LiveCaptionRow &builtRow(const Entry &entry);
    void paintRows(QPainter &painter, const QRect &dirty);
    // The text selection: its lines are the rows' parts, two a row (the caption, then the line under it).
    TranscriptTextPicker::Rows textRows();
    void pressAt(const QPointF &point);
    void dragTo(const QPointF &point);
    void selectWordAt(const QPointF &point);
    bool selectionKey(QKeyEvent &event);
    void copySelection() const;
    void lookChanged();
    // Lays the entries out again from the top and keeps following.
    void relayout();

    QPointer<LiveFeed> m_feed;
    QList<QMetaObject::Connection> m_feedConnections;
    LiveTranscriptMode m_mode;
    Clock &m_clock;
    LiveCaptionCanvas *m_content;
    LiveFollow *m_follow;
    LiveSkeleton *m_skeleton;
    QLabel *m_empty;
    LiveGlass *m_pill;
    QWidget *m_jumpHolder;
    StyledButton *m_jump;
    SpringAnimation *m_scroll;
    SpringAnimation *m_stack;
    qreal m_stackProgress = 1;
    // While the stack moves: where the rows that moved started, and the rows that fade in.
    QHash<QString, qreal> m_stackFrom;
    QSet<QString> m_stackNew;
    // The captions shown at the last sync; none before the first one of a feed.
    int m_shownCount = -1;
    bool m_reduceMotion = false;
    bool m_pillShown = false;
    bool m_jumpShown = false;
    bool m_bottomVisible = true;
    QList<Entry> m_entries;
    // The feed's revision and revealed count the entries were last taken from; none: take them all again.
    std::optional<quint64> m_syncedRevision;
    qsizetype m_syncedReveal = 0;
    QHash<QString, qsizetype> m_indexOf;
    QHash<QString, qreal> m_heights;
    QHash<QString, std::shared_ptr<LiveCaptionRow>> m_rows;
    // Where the built rows were last drawn.
    QHash<QString, qreal> m_drawnAt;
    TranscriptTextPicker m_textPicker;
    int m_split = 0;
    int m_visibleCount = 0;
    qreal m_liveStartY = 0;
    qreal m_bottomY = 0;
    qreal m_contentHeight = 0;
    QString m_splitKey;
    QString m_tail;
    QSize m_viewportSize;
    bool m_syncing = false;
    // An animated scroll to the live part runs; it lands on the anchor's final place.
    bool m_towardLive = false;
};

} // namespace pelko
