#pragma once
// The speech packs of this system: the PocketSphinx models installed with the system's packages. Nothing can be
// downloaded here, so the packs are system-managed: a language that one of the models speaks is recognised on the
// device, any other language has no recogniser.
#include "platform/speech_pack_provider.h"

namespace pelko {

class PocketSphinxSpeechPacks final : public SpeechPackProvider
{
public:
    // `modelFolder`: where the models are installed (the system's folder unless a test gives another).
    explicit PocketSphinxSpeechPacks(QString modelFolder = {});

    Kind kind() const override { return Kind::systemManaged; }
    QCoro::Task<std::optional<bool>> onDeviceRecognition(QString locale) override;

private:
    QString m_modelFolder;
};

} // namespace pelko
