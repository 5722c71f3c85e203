/*
 * Names the kinds of source for display, maps a file extension to its kind, and lists the types
 * the importer offers. The audio, movie and text extension lists feed both the mapping and the
 * matching family entries, so an extension added there is recognised and offered together. The
 * extensions pdf, docx, srt and vtt are spelled out in both methods and have to be kept in step by
 * hand.
 */
#include "model/source_kind.h"

#include "core/bilingual_text.h"

#include <QMimeDatabase>

using namespace Qt::StringLiterals;

namespace pelko {

namespace source_kind_detail {

// The importer's families list the extensions fromFileExtension reads as that family.
const QStringList kAudioExtensions{u"mp3"_s, u"wav"_s, u"m4a"_s, u"aac"_s, u"caf"_s, u"aiff"_s, u"aif"_s};
const QStringList kMovieExtensions{u"mp4"_s, u"mov"_s, u"m4v"_s};
const QStringList kTextExtensions{u"txt"_s, u"md"_s, u"text"_s};

} // namespace

QString SourceKind::title() const
{
    switch (value()) {
    case audio: return appLocalized(u"音频"_s);
    case video: return appLocalized(u"视频"_s);
    case pdf: return u"PDF"_s;
    case docx: return u"Word"_s;
    case text: return appLocalized(u"文本"_s);
    case subtitle: return appLocalized(u"字幕"_s);
    case pasted: return appLocalized(u"粘贴文字"_s);
    case recording: return mainBundleLookup(u"kind.recording"_s, u"录音"_s, u"Localizable"_s);
    }
    Q_UNREACHABLE();
    return QString();
}

std::optional<SourceKind> SourceKind::fromFileExtension(QStringView extension)
{
    // The extension comes without its dot: "MP3" is lowered and found, while ".mp3" matches no
    // entry and gives nothing.
    const QString lower = extension.toString().toLower();
    if (source_kind_detail::kAudioExtensions.contains(lower))
        return audio;
    if (source_kind_detail::kMovieExtensions.contains(lower))
        return video;
    if (lower == u"pdf")
        return pdf;
    if (lower == u"docx")
        return docx;
    if (source_kind_detail::kTextExtensions.contains(lower))
        return text;
    if (lower == u"srt" || lower == u"vtt")
        return subtitle;
    return std::nullopt;
}

QList<SourceKind::ContentType> SourceKind::importableTypes()
{
    QList<ContentType> types{
        {u"audio/mpeg"_s, {u"mp3"_s}},
        {u"audio/x-wav"_s, {u"wav"_s}},
        {u"audio/mp4"_s, {u"m4a"_s}},
        {u"audio/*"_s, source_kind_detail::kAudioExtensions},
        {u"video/mp4"_s, {u"mp4"_s}},
        {u"video/quicktime"_s, {u"mov"_s}},
        {u"video/*"_s, source_kind_detail::kMovieExtensions},
        {u"application/pdf"_s, {u"pdf"_s}},
        {u"text/plain"_s, {u"txt"_s}},
        {u"text/*"_s, source_kind_detail::kTextExtensions},
    };
    const QMimeDatabase mimeDatabase;
    for (const QString &extension : {u"docx"_s, u"srt"_s, u"vtt"_s}) {
        // MatchExtension goes by the name alone, so no such file has to exist.
        const QMimeType type = mimeDatabase.mimeTypeForFile(u"file."_s + extension, QMimeDatabase::MatchExtension);
        // For an extension it does not know, the database returns its default type,
        // application/octet-stream, which is valid too; without the second test that catch-all
        // would be offered.
        if (type.isValid() && !type.isDefault())
            types.append({type.name(), {extension}});
    }
    return types;
}

} // namespace pelko
