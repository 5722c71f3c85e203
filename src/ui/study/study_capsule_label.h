#pragma once
// A short text on a capsule of its colour at 12 %: the question number of the quiz and the counts of the history.
#include "ui/kit/adaptive_color.h"
#include "ui/kit/app_font.h"

#include <QLabel>

namespace pelko {

class StudyCapsuleLabel : public QLabel
{
    Q_OBJECT
public:
    StudyCapsuleLabel(const QString &text, qreal size, FontWeight weight, const AdaptiveColor &colour, int padding,
                      int height, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AdaptiveColor m_colour;
};

} // namespace pelko
