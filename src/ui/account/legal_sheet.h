#pragma once
// The terms of use or the privacy policy as a sheet over a window, for the account views that link to them. The
// owner keeps the sheet in a QPointer and says what closing means: `close` runs from the document's close button,
// from Escape and when the sheet finishes any other way.
#include <QPointer>
#include <functional>

class QDialog;
class QObject;
class QWidget;

namespace pelko {

QDialog *presentLegalSheet(bool terms, const std::function<void()> &close, QWidget *window, QObject *owner);
// Takes the sheet away without running its close action, and forgets it.
void dismissLegalSheet(QPointer<QDialog> &sheet, QObject *owner);

} // namespace pelko
