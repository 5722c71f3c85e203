/*
 * Formats the start moment in local time and puts it into the catalogue's title text, so the
 * result depends on the time zone and the app language at the moment of the call.
 */
#include "model/default_recording_title.h"

#include "core/app_language.h"
#include "core/bilingual_text.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace pelko {

QString defaultRecordingTitle(Date date)
{
    const QDateTime local = date.toDateTime().toLocalTime();
    const bool chinese = AppLanguage::current() == AppLanguage::zhHans;
    const QString formatted =
        AppLanguage::current().locale().toString(local, chinese ? u"M月d日 HH:mm"_s : u"MMM d HH:mm"_s);
    return appLocalized(CatalogueKey(u"录音 %@"_s, {formatted}));
}

} // namespace pelko
