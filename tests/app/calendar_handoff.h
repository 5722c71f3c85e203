#pragma once
// A calendar file handed to the Events page as a second launch hands it on: written, copied into the incoming
// folder and published there.
#include "import/incoming_files.h"
#include "support/hang_limit.h"
#include "ui/events/events_view.h"
#include "ui/timetable/timetable_import_presenter.h"
#include "ui/timetable/timetable_upload_sheet.h"

#include <QByteArray>
#include <QFile>
#include <QPointer>
#include <QString>
#include <QTest>
#include <QUrl>
#include <optional>

namespace pelko::test {

// `contents` written at `path` and handed on to `view`; `upload` is the upload sheet it opens for the file (the
// test has failed when it does not open).
inline void handCalendarOn(EventsView *view, const QString &path, const QByteArray &contents,
                           QPointer<TimetableUploadSheet> &upload)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(contents);
    file.close();
    const std::optional<QUrl> copy = IncomingFiles::copyToIncoming(QUrl::fromLocalFile(path));
    QVERIFY(copy);
    IncomingFiles::shared().setCalendarFiles({*copy});
    QTRY_VERIFY_WITH_TIMEOUT((upload = view->importPresenter()->uploadSheet()) && upload->isVisible(), kHangLimitMs);
}

} // namespace pelko::test
