#pragma once
// The terms of use or the privacy policy as a sheet over a window, for the account views that link to them. The
// owner keeps the sheet in a QPointer and says what closing means: `close` runs from the document's close button,
// from Escape and when the sheet finishes any other way.
#include <QPointer>
#include <QString>
#include <functional>

class QDialog;
class QVBoxLayout;
class QObject;
class QWidget;

namespace pelko {

class SheetIconButton;

QDialog *presentLegalSheet(bool terms, const std::function<void()> &close, QWidget *window, QObject *owner);
// A sheet over `window` of the page `make` builds; the close action handed to the page (its close button, Escape)
// takes the sheet away for good.
QDialog *presentClosableSheet(const std::function<QWidget *(std::function<void()> close)> &make, const QString &name,
                              QWidget *window);
// A sheet page's column without margins or spacing, headed by `title` (18 points, bold) and the close button;
// the close button and Escape run `close`. Returns the close button.
SheetIconButton *makeClosableSheetColumn(QWidget *page, const QString &title, const std::function<void()> &close);
// Takes the sheet away without running its close action, and forgets it.
void dismissLegalSheet(QPointer<QDialog> &sheet, QObject *owner);

} // namespace pelko
