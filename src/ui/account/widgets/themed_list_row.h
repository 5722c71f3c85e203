#pragma once
// Form and list rows that follow the colour theme: plain under the default theme, on the theme's control
// background under every other one. Applied once; the row re-applies itself when the theme or the look changes.
class QWidget;

namespace pelko {

void themedListRowBackground(QWidget *row);
// Whether the row is drawn on the theme's control background right now.
bool hasThemedRowBackground(const QWidget *row);

} // namespace pelko
