#pragma once
// The live transcript of the recording page: one row per final line of the recorder (backchannel lines get none),
// then the tail with the words the engine has not finalised yet, a one-point bottom marker and a spacer. Rows are
// measured once and drawn only near the visible area, so a six-hour lecture scrolls like a short one.
//
// The list follows the newest text: a new line glides the tail into view, growing volatile text keeps the bottom
// in view. The user's own scrolling (wheel or scroll-bar drag) that takes the bottom marker off screen stops
// following; the marker coming back, or the user's scroll ending with it visible, starts it again. Find in page and
// transcript jumps move the list to a line and stop following; "回到最新" brings it back.
//
// Lines are selected as in the transcript tab, without handles: a marquee from beside the texts picks whole lines
// for the floating Ask AI and copy bar and the chat's quote (Escape lets go), and text selected in the lines is
// offered to the chat as its quote.
//
// A screen reader reads the final lines as a list (accessible_lines.h), and hears each line once as it ends; the
// words still being heard are not read out one by one.
#include "model/transcript_segment.h"
#include "ui/transcript/accessible_lines.h"
#include "ui/transcript/transcript_quote_source.h"
#include "ui/transcript/transcript_text_picker.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace pelko {

class FadeTransition;
class FormatToolbar;
class TranscriptSelectionModel;
class ReflowAnchor;
class RecordingController;
class RepeatingTimer;
class SpringAnimation;
class StyledButton;
struct TranscriptLineRow;

class LiveScrollView : public QAbstractScrollArea, public TranscriptTextLines, public AccessibleLineSource
{
    Q_OBJECT
public:
    static constexpr double kTailAnchorY = 2.0 / 3.0;
    static constexpr double kGlideSeconds = 0.32;
    static constexpr double kRowSpacing = 2.0;
    static constexpr double kMaxContentWidth = 1180.0;
    static constexpr double kSideMargin = 10.0;
    static constexpr double kBottomPadding = 24.0;
    static constexpr double kSpacerFraction = 0.55;
    static constexpr double kFadeHeight = 26.0;

    explicit LiveScrollView(RecordingController &recorder, QWidget *parent = nullptr);
    ~LiveScrollView() override;

    // Page state that the list reads and writes.
    bool following() const { return m_following; }
    void setFollowing(bool following);
    bool bottomVisible() const { return m_bottomVisible; }
    ReflowAnchor &reflow() const { return *m_reflow; }
    double overlayHeight() const { return m_overlayHeight; }
    void setOverlayHeight(double height);
    // Whether rows show their translations.
    void setTranslationOn(bool on);
    // The page's find-in-page query and the ids of the matching lines. A changed (trimmed) query starts again at
    // the first match.
    void setSearch(const QString &query, const QList<qint64> &matches);
    int searchIndex() const { return m_searchIndex; }
    void setSearchIndex(int index);
    std::optional<QString> activeSearchAnchor() const;

    // The page's operations on the list.
    void prepareLiveScroll();
    void scrollToLiveTail();
    void followNewLine();
    void scrollToSearchMatch();
    void advanceSearchMatch();
    void handleTranscriptJump();
    void returnToLatest();
    // Ends a running scroll animation at its target.
    void settleScrolling();
    // "回到最新" fades in and out; with reduce motion on it comes and goes at once.
    void setReduceMotion(bool reduceMotion);
    void settleFades();

    // What is laid out, in content coordinates (the scroll offset's space).
    QList<qint64> rowIDs() const;
    std::optional<QRectF> rowFrame(qint64 id) const;
    QRectF tailFrame() const;
    QRectF bottomMarkerFrame() const;
    double visibleTop() const;
    bool showsVolatileRow() const;
    // The tail's text when it shows no volatile row: a placeholder, or nothing.
    QString tailPlaceholder() const;
    StyledButton *backToLatestButton() const { return m_backToLatest; }
    bool dotsRunning() const;

    TranscriptSelectionModel &selection() const { return *m_selection; }
    FormatToolbar *toolbarView() const { return m_toolbarView; }
    const LineTextSelection &textSelection() const { return m_textPicker.selection(); }
    QList<Line> selectedTextLines() const override;
    bool pressPickedWholeLines() const override { return m_pickedWholeLines; }

    // The final lines as assistive technology reads them.
    qsizetype accessibleLineCount() const override { return qsizetype(m_rows.size()); }
    qint64 accessibleLineID(qsizetype index) const override { return m_rows.at(size_t(index)).id; }
    qsizetype accessibleLineIndex(qint64 id) const override { return m_rowIndex.value(id, -1); }
    QString accessibleLineText(qsizetype index) const override;
    QRect accessibleLineRect(qsizetype index) const override;

Q_SIGNALS:
    void followingChanged(bool following);
    void bottomVisibleChanged(bool visible);
    void searchIndexChanged(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Row {
        qint64 id = 0;
        qsizetype segment = 0;
        double top = 0;
        double height = 0;
    };
    enum class Motion { none, easeOut, spring };

    TranscriptLineRow lineRow(const TranscriptSegment &segment) const;
    double contentWidth() const;
    double rowsTop() const { return m_overlayHeight + 6; }
    void segmentsChanged();
    void rebuildRows();
    void remeasureAll();
    void appendRows(qsizetype from);
    void relayoutTail();
    void updateRange();
    void reportFrames();
    void updateBottomVisible();
    void setBottomVisible(bool visible);
    void userScrollBegan();
    void userScrollEnded();
    void volatileChanged(const QString &from, const QString &to);
    void updateBackToLatest();
    void updateDots();
    void placeDotsElement();
    // Where the listening dots are drawn, in the viewport's coordinates.
    QRectF dotsRect() const;
    // Scrolls so that the point `anchorY` (0 top ... 1 bottom) of `frame` sits at the same point of the visible
    // area below the header.
    void scrollToFrame(const QRectF &frame, double anchorY, Motion motion);
    void scrollToOffset(double y, Motion motion);
    std::optional<QRectF> frameOfRowID(const QString &id) const;
    double uptime() const;
    TranscriptTextPicker::Rows textRows() const;
    QRectF frameOfRow(const Row &row) const;
    void placeToolbar();
    void selectionChanged(const QSet<qint64> &before);
    // The quote source follows the recording once the list is on screen.
    void followRecording();

    RecordingController &m_recorder;
    ReflowAnchor *m_reflow;
    std::vector<Row> m_rows;
    QHash<qint64, qsizetype> m_rowIndex;
    qsizetype m_segmentCount = 0;
    std::optional<qint64> m_lastSegmentID;
    double m_rowsBottom = 0;
    double m_tailHeight = 0;
    double m_layoutWidth = -1;

    bool m_following = true;
    bool m_bottomVisible = true;
    bool m_userScrolling = false;
    double m_overlayHeight = 64;
    bool m_translationOn = false;
    QString m_query;
    QList<qint64> m_matches;
    int m_searchIndex = 0;
    QString m_lastVolatile;

    QHash<qint64, QRectF> m_reported;
    std::optional<QRectF> m_reportedTail;
    bool m_reporting = false;

    SpringAnimation *m_scroll;
    StyledButton *m_backToLatest;
    FadeTransition *m_backToLatestFade;
    QWidget *m_indicatorInset;
    std::unique_ptr<RepeatingTimer> m_dots;
    // What assistive technology finds where the dots are painted: they are drawn on the viewport, not a widget.
    QWidget *m_dotsElement;

    TranscriptSelectionModel *m_selection;
    FormatToolbar *m_toolbarView;
    TranscriptQuoteSource *m_quoteSource;
    TranscriptTextPicker m_textPicker;
    std::optional<QPointF> m_dragStart;
    bool m_pickedWholeLines = false;
};

} // namespace pelko
