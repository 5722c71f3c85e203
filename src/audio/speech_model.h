#pragma once
// The on-device speech models installed with PocketSphinx, and the choice of one for a recording language: the
// model whose identifier is the language's exactly, else the first installed model of the same language, so that
// British English uses the American English model.
#include <QList>
#include <QString>
#include <optional>

namespace pelko {

struct SpeechModel {
    // A BCP 47 identifier, "en-US" for the folder "en-us".
    QString identifier;
    QString acousticModelPath;
    QString languageModelPath;
    QString dictionaryPath;

    bool operator==(const SpeechModel &) const = default;

    // The folder the system's models are installed in.
    static QString systemModelFolder();
    // Every complete model in `folder` (one sub-folder per model, holding its acoustic model in a folder of the
    // same name, "<name>.lm.bin" and a ".dict" dictionary), in the order of their folder names.
    static QList<SpeechModel> installed(const QString &folder = systemModelFolder());
    // The model for the locale `identifier` ("en-GB"): exact identifier first (letter case aside), then the first
    // model whose language code is the same; none when no model speaks the language.
    static std::optional<SpeechModel> choose(const QList<SpeechModel> &models, const QString &identifier);
};

} // namespace pelko
