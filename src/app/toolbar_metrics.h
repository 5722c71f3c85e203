#pragma once
// The widths the root view shares with the toolbar row and the full-screen sidebar control. Setters notify only
// on a real change (NaN always counts as one), so a window being resized does not redraw the toolbar for nothing.
#include <QObject>

namespace pelko {

class ToolbarMetrics : public QObject
{
    Q_OBJECT
public:
    explicit ToolbarMetrics(QObject *parent = nullptr) : QObject(parent) {}

    qreal sidebarWidth() const { return m_sidebarWidth; }
    void setSidebarWidth(qreal width);
    qreal windowWidth() const { return m_windowWidth; }
    void setWindowWidth(qreal width);

Q_SIGNALS:
    void sidebarWidthChanged();
    void windowWidthChanged();

private:
    qreal m_sidebarWidth = 256;
    qreal m_windowWidth = 1240;
};

} // namespace pelko
