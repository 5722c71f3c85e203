#pragma once
// The readable files at the root of a library export (events.md, timetable.md, README.txt) and the message of a
// failed export. Texts follow the in-app language at the time of the export.
#include "export/library/export_data_file.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>
#include <system_error>

namespace pelko {

QString eventsMarkdown(const QList<ManualEvent> &manual, const QList<ExportAIEvent> &aiEvents,
                       const QHash<QUuid, QString> &courseNames);
QString timetableMarkdown(const Timetable &timetable);
QString exportReadme(qint64 recordingCount);
// The storage message for a full disk or an exhausted quota, else the generic message with the error's text.
QString exportFailureText(const std::error_code &error);

} // namespace pelko
