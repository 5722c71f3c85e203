#pragma once
// The scroll view that holds an editor: its document view is the text view itself, or a footer container holding
// it. The text view does not scroll on its own here; it is as tall as its text, and this view scrolls it.
// Content insets let the text run under the page's floating header: at the top of the content the clip origin is
// minus the top inset. Clicks in the margins around the document reach the text, and a width change keeps the
// line at the top of the visible area where it was. Notes editors magnify: the view keeps the factor and takes
// the pinch; the editor draws its text at that factor.
#include <QPointer>
#include <QScrollArea>
#include <optional>

namespace pelko {

class DocTextView;

class EditorScrollView : public QScrollArea
{
    Q_OBJECT
public:
    explicit EditorScrollView(QWidget *parent = nullptr);
    ~EditorScrollView() override;

    // Takes ownership of `view`; the previous document view is deleted.
    void setDocumentView(QWidget *view);
    QWidget *documentView() const { return m_document; }
    // The document view when it is a text view, else the text view of a footer container.
    DocTextView *textView() const;

    qreal topInset() const { return m_top; }
    qreal bottomInset() const { return m_bottom; }
    void setContentInsets(qreal top, qreal bottom);

    // The visible area in document-view units (magnification applied): its top is minus the top inset when the
    // view is at the top of its content.
    qreal clipY() const;
    qreal clipHeight() const;
    qreal clipWidth() const;
    // Scrolls so that the visible area starts at `y` (document-view units); the scroll range clamps it.
    void scrollClipTo(qreal y);
    // The document view's height in its own units.
    qreal documentHeight() const;

    // Magnification of notes editors; 1 elsewhere.
    bool allowsMagnification() const { return m_allowsMagnification; }
    void setAllowsMagnification(bool allows, qreal minimum, qreal maximum);
    qreal magnification() const { return m_magnification; }
    // Clamped to the allowed range.
    void setMagnification(qreal value);
    // Animates the magnification over `ms` milliseconds.
    void animateMagnification(qreal value, int ms);
    // Animates the visible area's top to `y` over `ms` milliseconds (ease out).
    void animateClipTo(qreal y, int ms);
    // A pinch: starts, changes and ends a live magnification (the platform's gesture events land here).
    void beginLiveMagnify();
    void magnifyBy(qreal delta);
    void endLiveMagnify();

    // Keeps the scroll bar clear of a bar floating over the top `margin` points of this view.
    void setScrollBarTopMargin(int margin);
    int scrollBarTopMargin() const;

    // Scrolls as little as needed to show the text view's caret.
    void ensureCaretVisible();

    // Lays the document view out again (its width follows this view's, its height its content).
    void layoutDocument();

Q_SIGNALS:
    // The visible area moved or changed size.
    void boundsChanged();
    void liveMagnifyStarted();
    void liveMagnifyEnded();
    void magnificationChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct Anchor {
        qsizetype index;
        qreal offset;
    };
    std::optional<Anchor> topAnchor() const;
    void restoreAnchor(const Anchor &anchor);
    // The text view sized to its text (at least `minimum` high).
    void fitTextHeight();
    // A press in the margins outside the document view goes to the text instead.
    bool forwardMarginEvent(QEvent *event);

    QWidget *m_holder;
    QPointer<QWidget> m_document;
    qreal m_top = 0;
    qreal m_bottom = 0;
    bool m_allowsMagnification = false;
    qreal m_minMagnification = 1;
    qreal m_maxMagnification = 1;
    qreal m_magnification = 1;
    bool m_liveMagnify = false;
    bool m_laying = false;
    QPointer<QObject> m_magnifyAnimation;
    QPointer<QObject> m_scrollAnimation;
    bool m_forwarding = false;
    // An empty piece stacked above the scroll bar, as tall as the top margin.
    QPointer<QWidget> m_barSpacer;
};

} // namespace pelko
