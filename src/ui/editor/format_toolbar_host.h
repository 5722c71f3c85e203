#pragma once
// The floating format toolbar inside an editor's text view: the widget that carries it over the text (taking the
// mouse only over the bar and the open panel), and the placing of the bar below or above the selection and of a
// panel below or above the bar, measured with a throw-away toolbar. It also runs the inline ask of a notes
// editor, whose answer shows in the Ask panel.
#include "ai/notes_ask.h"
#include "ui/editor/floating_overlay.h"
#include "ui/editor/format_toolbar_model.h"

#include <QPointer>
#include <QSizeF>
#include <QWidget>
#include <functional>
#include <memory>

class QVariantAnimation;

namespace pelko {

class DocTextView;
class FormatToolbar;
class ScheduledCall;
class ToolbarInlineAsk;

// Shows the toolbar over the text view's viewport. It reaches a margin beyond the toolbar's frame, so the cards'
// shadows are not cut off; its mask is the active rectangles with that margin, and a click outside the active
// rectangles reaches the text below (in the margin the toolbar passes the event on to the view).
class ToolbarHostingView : public QWidget, public FloatingOverlay
{
    Q_OBJECT
public:
    static constexpr int kShadowMargin = 12;

    ToolbarHostingView(FormatToolbarModel *model, QWidget *parent);

    FormatToolbar *toolbar() const { return m_toolbar; }
    // The toolbar's frame in the parent, and the active rectangles in that frame's coordinates.
    QRect frame() const { return m_frame; }
    void setFrame(const QRect &frame, const QList<QRectF> &rects);
    // In the widget's own coordinates, the margin included.
    QList<QRectF> activeRects() const override;
    // A point of the parent's coordinates lands on the host: it is shown and the point is in an active rectangle.
    bool hits(QPointF point) const;

private:
    FormatToolbar *m_toolbar;
    QRect m_frame;
    QList<QRectF> m_rects;
};

class FormatToolbarHost : public QObject
{
    Q_OBJECT
public:
    using Panel = FormatToolbarModel::Panel;

    static constexpr qreal kBarHeight = 42;
    static constexpr qreal kSelectionGap = 10;
    static constexpr qreal kPanelGap = 6;
    static constexpr qreal kStylesWidth = 220;
    static constexpr int kFadeInMs = 140;
    static constexpr int kShrinkDelayMs = 320;

    // The host is made hidden over `view`'s viewport. The model (the editor's, outliving this) sends its
    // relayout, requestPanel and resizePanel here; its perform is the editor's to install.
    FormatToolbarHost(DocTextView *view, FormatToolbarModel &model, NotesAsk notesAsk = {}, QObject *parent = nullptr);
    ~FormatToolbarHost() override;

    FormatToolbarModel &model() { return m_model; }
    const FormatToolbarModel &model() const { return m_model; }
    ToolbarHostingView *hostingView() const { return m_host; }
    bool isShown() const;

    bool barBelow() const { return m_barBelow; }
    QPointF barOrigin() const { return m_barOrigin; }
    QSizeF barSize() const { return m_barSize; }
    QSizeF panelSize() const { return m_panelSize; }

    // The top content inset of the scroll view around the text view (0 when it has none).
    std::function<qreal()> topInset;

    // For a settled, non-empty selection: the bare bar over it, faded in when it was hidden.
    void showToolbar();
    // Hides the bar, drops a running inline ask and the ask state, and closes a panel.
    void hideToolbar();
    // Places the bar at the selection; `decideSide` chooses again between below and above.
    void placeToolbar(bool decideSide);
    // Opens a panel on the side where it fits, or closes it (none): the host shrinks back to the bar a moment
    // later unless a panel opened meanwhile.
    void openPanel(Panel panel);
    // Measures the open panel again (its content changed) and resizes the host.
    void refitPanel();
    // The context menu's Ask AI: the toolbar, then its Ask panel.
    void askFromMenu();
    // The notes editor's question about `quote`: one ask at a time, a later one or hiding drops the answer.
    void askInline(const QString &question, const QString &quote, const QString &notesTitle);

    // The toolbar's fitting size with `panel` open and the live model's content.
    QSizeF measureToolbar(Panel panel) const;
    // The usable band of the visible area, in viewport coordinates: (top, bottom).
    std::pair<qreal, qreal> visibleBand() const;

private:
    QRectF visibleRect() const;
    bool panelGoesAbove(qreal panelHeight) const;
    void measurePanel(Panel panel);
    void applyToolbarFrame(bool panelOpen);
    void applyPanelFrame(Panel panel);
    void applyFrame(Panel panel);
    void fadeIn();

    QPointer<DocTextView> m_view;
    FormatToolbarModel &m_model;
    QPointer<ToolbarHostingView> m_host;
    std::unique_ptr<ToolbarInlineAsk> m_inlineAsk;
    std::unique_ptr<ScheduledCall> m_shrink;
    QPointer<QVariantAnimation> m_fade;
    bool m_barBelow = true;
    QPointF m_barOrigin;
    QSizeF m_barSize{360, kBarHeight};
    QSizeF m_panelSize{0, 0};
};

} // namespace pelko
