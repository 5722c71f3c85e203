#pragma once
// A widget without a description of its own is described to assistive technologies by its tooltip, but Qt tells
// them nothing when the tooltip changes: a screen reader keeps the first one it read ("Pause Recording" on a button
// that now resumes). Watched here, a new tooltip on such a widget tells them its description changed.
#include <QObject>

namespace pelko {

class ToolTipDescriptions : public QObject
{
    Q_OBJECT
public:
    // Watches the whole application from now on; calling it again does nothing.
    static void install();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace pelko
