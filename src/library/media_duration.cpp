/*
 * Forwards a playing-time request to the media module, loading it on demand.
 */
#include "library/media_duration.h"

#include "core/module_loader.h"
#include "library/media_module.h"

namespace pelko {

std::optional<double> mediaDurationSeconds(const QString &path)
{
    MediaModule *media = loadModule<MediaModule>();
    // A null module and an unreadable file give the same empty answer.
    return media ? media->durationSeconds(path) : std::nullopt;
}

} // namespace pelko
