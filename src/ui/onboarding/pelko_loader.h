#pragma once
// The application's loading mark: the logo's "L" as a brand-coloured ribbon whose foot bends into a ring that a
// bright arc runs round for as long as the loader is shown. With motion reduced it shows the still "L", pulsing in
// opacity. Square, `size` points on each side.
#include <QColor>
#include <QWidget>
#include <optional>

class QVariantAnimation;

namespace pelko {

class PelkoLoader : public QWidget
{
    Q_OBJECT
public:
    // One turn of the running arc.
    static constexpr int kTurnMs = 1100;
    // One breath of the still mark with motion reduced.
    static constexpr int kPulseMs = 1800;
    static constexpr qreal kDimOpacity = 0.35;

    explicit PelkoLoader(qreal size, QWidget *parent = nullptr);

    qreal loaderSize() const { return m_size; }
    // Unset: the theme's brand colour.
    void setTint(std::optional<QColor> tint);
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduceMotion);
    // 0...1 through the current turn (or breath).
    qreal phase() const { return m_phase; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void restart();

    qreal m_size;
    std::optional<QColor> m_tint;
    bool m_reduceMotion = false;
    qreal m_phase = 0;
    QVariantAnimation *m_motion;
};

} // namespace pelko
