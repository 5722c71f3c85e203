#pragma once
// The upload sheet's card "How to get the best results": a header whose chevron turns from pointing right (closed)
// to pointing down (open), and the six numbered tips, which fade in after the card has opened and fade out fast
// when it closes. Whether it is open belongs to the sheet; the card reads and toggles it.
#include <QList>
#include <QWidget>

class QGraphicsOpacityEffect;
class QLabel;
class QVariantAnimation;

namespace pelko {

class StyledButton;
class TimetableUploadSheet;

class TimetableTipsCard : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kTipCount = 6;
    static constexpr int kFadeInDelayMs = 180;
    static constexpr int kFadeInMs = 220;
    static constexpr int kFadeOutMs = 80;

    TimetableTipsCard(TimetableUploadSheet &sheet, QWidget *parent = nullptr);

    StyledButton *header() const { return m_header; }
    // The chevron's turn in degrees: -90 closed, 0 open.
    qreal chevronAngle() const { return m_angle; }
    QWidget *tips() const { return m_tips; }
    QList<QLabel *> tipLabels() const { return m_tipLabels; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void sync();

    TimetableUploadSheet &m_sheet;
    StyledButton *m_header;
    QWidget *m_chevron;
    QWidget *m_tips;
    QGraphicsOpacityEffect *m_fade;
    QVariantAnimation *m_animation;
    QList<QLabel *> m_tipLabels;
    qreal m_angle = -90;
};

} // namespace pelko
