/*
 * Scans a folder for complete speech models and matches them to a locale. Both halves compare
 * identifiers in one canonical spelling, which is also what a scanned model carries. The scan's
 * name order matters later, since a match by language alone takes the first model in the list.
 */
#include "audio/speech_model.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace pelko {

namespace speech_model_detail {

// "en-us" and "en_US" both read as "en-US"; the language code is the part before the first separator.
QString canonicalIdentifier(const QString &identifier)
{
    QStringList parts = QString(identifier).replace(u'_', u'-').split(u'-');
    // The first part goes to lower case and two-letter parts after it to upper case; the rest keep
    // their spelling, so "ZH_Hant_tw" gives "zh-Hant-TW".
    for (qsizetype i = 0; i < parts.size(); ++i)
        parts[i] = i == 0 ? parts[i].toLower() : (parts[i].size() == 2 ? parts[i].toUpper() : parts[i]);
    return parts.join(u'-');
}

QString languageCode(const QString &identifier)
{
    return canonicalIdentifier(identifier).section(u'-', 0, 0);
}

} // namespace speech_model_detail

QString SpeechModel::systemModelFolder()
{
    return QStringLiteral(PELKO_POCKETSPHINX_MODELDIR);
}

QList<SpeechModel> SpeechModel::installed(const QString &folder)
{
    QList<SpeechModel> models;
    const QDir root(folder);
    for (const QString &name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QDir dir(root.filePath(name));
        const QString acoustic = dir.filePath(name);
        const QString language = dir.filePath(name + u".lm.bin"_s);
        const QStringList dictionaries = dir.entryList({u"*.dict"_s}, QDir::Files, QDir::Name);
        // A folder lacking one of the three pieces is skipped, so each model listed had all its
        // paths present during the scan.
        if (!QFileInfo(acoustic).isDir() || !QFileInfo(language).isFile() || dictionaries.isEmpty())
            continue;
        models.append(SpeechModel{speech_model_detail::canonicalIdentifier(name), acoustic, language,
                                  dir.filePath(dictionaries.first())});
    }
    return models;
}

std::optional<SpeechModel> SpeechModel::choose(const QList<SpeechModel> &models, const QString &identifier)
{
    const QString wanted = speech_model_detail::canonicalIdentifier(identifier);
    // A full pass for the exact identifier comes first, so that an earlier model of the same
    // language cannot win over it.
    for (const SpeechModel &model : models) {
        if (speech_model_detail::canonicalIdentifier(model.identifier) == wanted)
            return model;
    }
    // With only "en-US" and "en-IN" listed, "en-GB" reduces to "en" and takes whichever comes
    // first.
    const QString code = speech_model_detail::languageCode(identifier);
    for (const SpeechModel &model : models) {
        if (speech_model_detail::languageCode(model.identifier) == code)
            return model;
    }
    return std::nullopt;
}

} // namespace pelko
