#pragma once
// The small panel in which the user picks a folder's colour: a title over eight swatches, the default first and
// then the palette's seven. The mark follows `selected` only; the picker never writes the folder itself, its
// caller stores the pick (and gives the new value back when it wants the mark to move).
#include "ui/kit/adaptive_color.h"

#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;

namespace pelko {

class StyledButton;

// One swatch's label: a filled circle, a check mark on it when marked, and a ring around it.
class FolderColorSwatch : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kDiameter = 20;
    // The ring lies on a circle this much larger on every side.
    static constexpr qreal kRingOutset = 3;
    static constexpr qreal kRingWidth = 2;
    static constexpr qreal kRingOpacity = 0.25;
    static constexpr qreal kCheckSize = 9;

    FolderColorSwatch(const AdaptiveColor &color, QWidget *parent = nullptr);

    AdaptiveColor color() const { return m_color; }
    bool isMarked() const { return m_marked; }
    void setMarked(bool marked);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AdaptiveColor m_color;
    bool m_marked = false;
};

class FolderColorPicker : public QWidget
{
    Q_OBJECT
public:
    using PickAction = std::function<void(std::optional<qint64>)>;

    static constexpr qreal kPadding = 14;
    static constexpr qreal kRowSpacing = 10;
    static constexpr qreal kSwatchSpacing = 10;
    static constexpr qreal kTitleSize = 12;
    static constexpr qreal kDefaultOpacity = 0.35;

    FolderColorPicker(std::optional<qint64> selected, PickAction onPick, QWidget *parent = nullptr);

    std::optional<qint64> selected() const { return m_selected; }
    void setSelected(std::optional<qint64> selected);
    void setOnPick(PickAction onPick) { m_onPick = std::move(onPick); }

    // The default swatch first, then one per palette entry in palette order.
    const QList<StyledButton *> &swatches() const { return m_buttons; }
    FolderColorSwatch *swatchLabel(qsizetype swatch) const;
    // The swatch's index as stored: nothing for the default.
    static std::optional<qint64> indexOfSwatch(qsizetype swatch);

private:
    void sync();

    std::optional<qint64> m_selected;
    PickAction m_onPick;
    QLabel *m_title;
    QList<StyledButton *> m_buttons;
};

// The picker in a popup under `anchor`: a pick runs `onPick` and closes it. Deletes itself when closed.
class FolderColorPopover : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kCornerRadius = 12;

    FolderColorPopover(std::optional<qint64> selected, FolderColorPicker::PickAction onPick,
                       QWidget *parent = nullptr);
    static FolderColorPopover *open(QWidget *anchor, std::optional<qint64> selected,
                                    FolderColorPicker::PickAction onPick);

    FolderColorPicker *picker() const { return m_picker; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    FolderColorPicker *m_picker;
};

} // namespace pelko
