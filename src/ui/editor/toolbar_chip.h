#pragma once
// The small views of the format toolbar: a bar button (ToolbarChip), the hover background of the More menu's label
// (HoverChipBackground), a row of the paragraph-style list (StyleRow) and the card every part of the toolbar sits
// on (ToolbarCardGlass). Labels are painted views (PaintedLabel), so a chip's look follows the theme at each paint.
#include "model/document/doc_block_kind.h"
#include "ui/kit/adaptive_color.h"
#include "ui/kit/styled_button.h"

#include <QWidget>
#include <functional>

namespace pelko {

// A label drawn by a function into its rectangle, at a size given by another.
class PaintedLabel : public QWidget
{
    Q_OBJECT
public:
    using Painter = std::function<void(QPainter &, const QRectF &)>;
    PaintedLabel(std::function<QSizeF()> size, Painter paint, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<QSizeF()> m_size;
    Painter m_paint;
};

// One button of the bar: its label in a 30-point-high frame over a rounded fill that shows the active state (the
// active colour at 8 % when it is the primary colour, else at 12 %) or the hover (primary at 7 %).
class ToolbarChip : public StyledButton
{
    Q_OBJECT
public:
    ToolbarChip(QWidget *label, const AdaptiveColor &activeColor, bool activeIsPrimary, const QString &help,
                QWidget *parent = nullptr);

    bool isActive() const { return m_active; }
    void setActive(bool active);
    const AdaptiveColor &activeColor() const { return m_activeColor; }
    bool activeIsPrimary() const { return m_activeIsPrimary; }

private:
    bool m_active = false;
    AdaptiveColor m_activeColor;
    bool m_activeIsPrimary;
};

// The plain hover fill behind a label that is not a chip (the More menu's).
class HoverChipBackground : public StyledButton
{
    Q_OBJECT
public:
    explicit HoverChipBackground(QWidget *content, QWidget *parent = nullptr);
};

// A row of the style list: tick, the kind's symbol, its title and its point size.
class StyleRow : public StyledButton
{
    Q_OBJECT
public:
    StyleRow(DocBlockKind kind, bool current, QWidget *parent = nullptr);
    DocBlockKind kind() const { return m_kind; }
    bool isCurrent() const { return m_current; }

    // The point size the row shows for a kind.
    static int styleSizeLabel(DocBlockKind kind);

private:
    DocBlockKind m_kind;
    bool m_current;
};

// The card of the bar and its panels, in the look of systems without the glass material: the surface colour in a
// rounded rectangle of radius 16 with a soft shadow. `clear` matters only to the glass look (no tint).
class ToolbarCardGlass : public QWidget
{
    Q_OBJECT
public:
    explicit ToolbarCardGlass(bool clear, QWidget *parent = nullptr);
    bool isClear() const { return m_clear; }

    // The card's shadow (black at 12 %, offset 4 down). It reaches past the card, so the view that holds the
    // cards paints it under them.
    static QList<Shadow> shadows();
    static void paintShadow(QPainter &painter, const QRectF &card);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_clear;
};

} // namespace pelko
