#pragma once
// The file waiting on the upload page to be imported.
#include "model/source_kind.h"

#include <QString>
#include <QUrl>

namespace pelko {

struct PendingFile {
    QUrl url;
    QString name; // the last path component, the row's title
    qint64 size = 0; // 0 when the size cannot be read
    SourceKind kind = SourceKind::audio;
    // A private copy made for the page (a dropped file, a file handed over by the inbox), which the page deletes
    // when done with it; a file the user picked is never deleted.
    bool isTemporary = false;
    bool operator==(const PendingFile &) const = default;
};

} // namespace pelko
