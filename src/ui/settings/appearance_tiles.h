#pragma once
// The tiles of the Appearance page. Both are buttons in the plain bounce style whose whole rectangle takes the
// click, and both spring between their selected and unselected looks (response 0.34 s, damping fraction 0.52).
// A mode tile is a window miniature with a ring and the mode's name; a theme tile is the theme's icon, scaled up
// a little and marked with a check when it is the theme in use.
#include "model/appearance_mode.h"
#include "ui/kit/styled_button.h"

#include <QPixmap>

namespace pelko {

class Spring;

class AppearanceTile : public StyledButton
{
    Q_OBJECT
public:
    static const Spring &selectionSpring();

    bool isSelected() const { return m_selected; }
    // Springs to the new look; the first value is taken as it is.
    void setSelected(bool selected);
    // 0 unselected ... 1 selected; past 1 while the spring overshoots.
    qreal selectedAmount() const { return m_amount; }

protected:
    explicit AppearanceTile(QWidget *parent);
    // Selection is the page's to decide; a click does not toggle it.
    void nextCheckState() override {}
    virtual void selectionChanged() {}

private:
    bool m_selected = false;
    bool m_initialised = false;
    qreal m_amount = 0;
    SpringAnimation *m_animation;
};

class ModeTile : public AppearanceTile
{
    Q_OBJECT
public:
    static constexpr QSizeF kPreviewSize{104, 70};
    static constexpr qreal kPreviewPadding = 3;
    static constexpr qreal kSpacing = 7;
    static constexpr TextStyle kLabelStyle{12.5, FontWeight::regular};

    explicit ModeTile(AppearanceMode mode, QWidget *parent = nullptr);

    AppearanceMode mode() const { return m_mode; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void selectionChanged() override;

private:
    QFont labelFont(bool selected) const;

    AppearanceMode m_mode;
};

class ThemeTile : public AppearanceTile
{
    Q_OBJECT
public:
    static constexpr qreal kSelectedScale = 1.03;
    static constexpr qreal kCheckSize = 22;
    static constexpr qreal kIconCornerRatio = 0.2237;
    // Room above and below the square for the check mark, which reaches past the preview's top corner (a widget
    // cannot draw outside itself).
    static constexpr qreal kCheckOverhang = 4;
    // The icon images' canvas and the icon's body on it.
    static constexpr qreal kIconCanvas = 128;
    static constexpr qreal kIconBody = 112;

    ThemeTile(const QString &id, const QString &name, qreal maxTile, QWidget *parent = nullptr);

    // The square a cell of `cellWidth` holds, and the preview inside a square of `side`.
    static qreal squareSide(qreal cellWidth, qreal maxTile) { return std::min(cellWidth, maxTile + 8); }
    static qreal previewSide(qreal squareSide, qreal maxTile) { return std::min(maxTile, squareSide - 10); }

    const QString &id() const { return m_id; }
    // "正在使用" / "In use" on the selected tile, else empty.
    QString accessibleValue() const;
    qreal previewSideNow() const;
    // The preview's frame and the check mark's, at rest (unscaled), in the tile's coordinates.
    QRectF previewRect() const;
    QRectF checkRect() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void selectionChanged() override;

private:
    const QPixmap &preview(qreal side);

    QString m_id;
    qreal m_maxTile;
    QPixmap m_preview;
};

} // namespace pelko
