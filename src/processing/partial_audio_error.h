#pragma once
// Why a recording without a transcript cannot be transcribed again here: some of its audio was recorded on another
// device, and this one holds only its own parts.
#include <QString>

namespace pelko {

struct PartialAudioError {
    QString description() const;
};

} // namespace pelko
