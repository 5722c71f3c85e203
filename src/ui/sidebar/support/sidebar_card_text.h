#pragma once
// One line of plain text on a sidebar card (names come from users and other devices and are never read as
// markup), cut as the line asks when it is too wide; or a running time, its digits at equal widths and never cut.
#include "ui/kit/adaptive_color.h"
#include "ui/kit/app_font.h"

#include <QWidget>

namespace pelko {

class SidebarCardText : public QWidget
{
    Q_OBJECT
public:
    enum class Fit { elideTail, elideMiddle, tabularWhole };

    SidebarCardText(TextStyle style, AdaptiveColor color, Fit fit, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    // The text as painted at the present width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont font() const;

    TextStyle m_style;
    AdaptiveColor m_color;
    Fit m_fit;
    QString m_text;
};

} // namespace pelko
