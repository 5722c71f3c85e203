#pragma once
// What the export section shows of a run and how it saves the finished archive where the user chose.
#include "export/library/data_export_center.h"

#include <QString>
#include <system_error>

namespace pelko {

// "Preparing 3 of 12", "Packing…", else "Getting ready…".
QString exportProgressText(const DataExportCenter::Phase &phase);
// finished ÷ total × 0.9 while working, 0.95 packing, 1 ready, 0 otherwise.
double exportProgressValue(const DataExportCenter::Phase &phase);

// Moves the archive to `destination`: a rename on one file system; across file systems a copy beside the
// destination that replaces it only once complete, then the source goes. The archive there has the user's usual
// modes (private_files::userFilePermissions). Worker thread; a failure leaves an existing destination file as it was.
std::error_code moveExportArchive(const QString &source, const QString &destination);
// The failure toast of a save: "导出失败：" / "Export failed: " with the error's description, or the full disk said
// in words.
QString exportSaveFailureText(const std::error_code &error);

} // namespace pelko
