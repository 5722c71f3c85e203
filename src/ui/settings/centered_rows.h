#pragma once
// A grid of equal columns whose short last row is centred: items are cut into rows of `columns`, each item is as
// wide as a column and measured at that width, a row is as high as its tallest item. The arithmetic is arrange(),
// a pure function; the layout only measures its items and places them where it says.
#include <QLayout>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <functional>
#include <optional>

namespace pelko {

class CenteredRows : public QLayout
{
    Q_OBJECT
public:
    // The width the rows are laid out in when the parent proposes none.
    static constexpr qreal kUnproposedWidth = 540;

    struct Geometry {
        qreal itemWidth = 0;
        // One frame per item, in order, relative to the top-left corner of the bounds.
        QList<QRectF> frames;
        QSizeF size;
    };

    // `heightAt(index, itemWidth)` measures an item at the column width.
    static Geometry arrange(int columns, qreal spacing, qreal rowSpacing, std::optional<qreal> proposedWidth,
                            int count, const std::function<qreal(int index, qreal width)> &heightAt);

    CenteredRows(int columns, qreal spacing, qreal rowSpacing, QWidget *parent = nullptr);
    ~CenteredRows() override;

    int columns() const { return m_columns; }
    qreal spacingBetweenItems() const { return m_spacing; }
    qreal rowSpacing() const { return m_rowSpacing; }

    void addItem(QLayoutItem *item) override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    int count() const override { return int(m_items.size()); }
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect &rect) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }

private:
    Geometry geometryFor(std::optional<qreal> width) const;

    int m_columns;
    qreal m_spacing;
    qreal m_rowSpacing;
    QList<QLayoutItem *> m_items;
};

} // namespace pelko
