/*
 * Supplies one fixed explanation, Chinese and English passed together to bilingualText(), for a
 * recording whose audio is split across devices, so that the reader waits for the sync.
 */
#include "processing/partial_audio_error.h"

#include "core/bilingual_text.h"

using namespace Qt::StringLiterals;

namespace pelko {

QString PartialAudioError::description() const
{
    return bilingualText(u"这条录音有一部分是在别的设备上录的，这台只有自己录的那几段，不能在这里重新转录。完整的转录会从录完的那台同步过来。"_s,
                         u"Part of this recording was made on another device. This device only has its own parts, so "
                         u"it can't re-transcribe here. The full transcript will sync from the device that finished it."_s);
}

} // namespace pelko
