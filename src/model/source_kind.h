#pragma once
// Where a project's content came from.
#include "model/raw_enum.h"

#include <QList>
#include <QStringList>

namespace pelko {

enum class SourceKindCase : quint8 { audio, video, pdf, docx, text, subtitle, pasted, recording };

class SourceKind : public RawEnum<SourceKind, SourceKindCase, 8>
{
public:
    using enum SourceKindCase;
    using RawEnum::RawEnum;

    static constexpr std::array<std::u16string_view, 8> kRawValues{
        u"audio", u"video", u"pdf", u"docx", u"text", u"subtitle", u"pasted", u"recording"};

    // One kind of file the importer accepts: a MIME type, or a family such as "audio/*", with the file name
    // extensions that stand for it.
    struct ContentType {
        QString mimeName;
        QStringList extensions;
        bool operator==(const ContentType &) const = default;
    };

    QString title() const;
    // Imported audio or video; a recording made in the app is not media in this sense.
    bool isMedia() const { return value() == audio || value() == video; }
    // The kind of an imported file by its extension, in any letter case; nothing for a file Pelko cannot read.
    // Pasted text and recordings never come from a file.
    static std::optional<SourceKind> fromFileExtension(QStringView extension);
    // What the file importer offers, in order: MP3, WAV and MPEG-4 audio, any audio, MPEG-4 and QuickTime movies,
    // any movie, PDF, plain text, any text; then Word documents and SRT and WebVTT subtitles where the system's
    // MIME database knows them.
    static QList<ContentType> importableTypes();
};

} // namespace pelko
