#pragma once
// The reflow anchor's scroll position over a QAbstractScrollArea: the vertical scroll bar's value is the visible
// top, the viewport is the visible area, and the document is the scroll bar's range plus one page.
#include "ui/kit/reflow_anchor.h"

#include <QPointer>

class QAbstractScrollArea;

namespace pelko {

class ScrollAreaReflowPort : public ReflowScrollPort
{
    Q_OBJECT
public:
    explicit ScrollAreaReflowPort(QAbstractScrollArea *area);

    double visibleTop() const override;
    double visibleHeight() const override;
    std::optional<double> documentHeight() const override;
    void setVisibleTop(double y) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QAbstractScrollArea> m_area;
};

} // namespace pelko
