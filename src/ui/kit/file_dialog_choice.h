#pragma once
// What a file dialog was closed with, read the same way whichever dialog Qt shows: a platform dialog announces the
// choice as URLs and as paths, Qt's own dialog (the one a desktop without a platform dialog gets) as paths only, and
// both close through finished().
#include <QStringList>
#include <functional>

class QFileDialog;
class QObject;

namespace pelko {

// Calls `done` once `dialog` closes, with the files it was accepted on, or with an empty list when it was cancelled.
// Nothing is called once `context` is gone.
void onFileDialogClosed(QFileDialog &dialog, const QObject *context,
                        std::function<void(const QStringList &chosen)> done);

} // namespace pelko
