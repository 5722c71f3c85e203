/*
 * Decides whether an outside request to record may go ahead and returns the sentence to show. The
 * checks run in a fixed order, setting first, then a running recording, then onboarding, and the
 * first that applies gives the answer and leaves the request unraised.
 */
#include "integrations/start_recording_intent.h"

#include "core/bilingual_text.h"
#include "core/settings.h"
#include "core/stored_settings.h"
#include "integrations/quick_record_request.h"

namespace pelko {

bool quickRecordEnabled(const Settings &settings)
{
    return StoredSettings::quickRecordEnabled(settings);
}

namespace StartRecordingIntent {

QString perform(const Services &services)
{
    const Settings &settings = services.settings ? *services.settings : Settings::standard();
    if (!quickRecordEnabled(settings)) {
        return bilingualText(QStringLiteral("快捷录音已在 Pelko 设置里关闭。"),
                             QStringLiteral("Quick recording is turned off in Pelko Settings."));
    }
    // An unset callback is skipped, since calling an empty std::function would throw.
    if (services.recordingActive && services.recordingActive())
        return bilingualText(QStringLiteral("Pelko 已经在录音了。"), QStringLiteral("Pelko is already recording."));
    if (services.onboardingPendingOrShowing && services.onboardingPendingOrShowing()) {
        return bilingualText(QStringLiteral("请先在 Pelko 里完成登录。"),
                             QStringLiteral("Finish signing in to Pelko first."));
    }
    // Runs only after all refusals, and before the request is raised.
    if (services.yieldWhatsNew)
        services.yieldWhatsNew();
    QuickRecordRequest::shared().setPending(true);
    return bilingualText(QStringLiteral("正在开始录音…"), QStringLiteral("Starting a recording…"));
}

} // namespace StartRecordingIntent

} // namespace pelko
