#pragma once
// The editor's private formatting keys. The document's structure lives in the editor's QTextDocument as user
// properties: the block signature on each QTextBlockFormat, the run keys on each QTextCharFormat. Display
// properties (fonts, colours, margins) are always derived from these by DocStyle and never read back as formatting.
#include <QStringView>
#include <QTextFormat>
#include <array>

namespace pelko {

namespace EditorKey {
inline constexpr QStringView block = u"pelko.doc.block";
inline constexpr QStringView bold = u"pelko.doc.bold";
inline constexpr QStringView italic = u"pelko.doc.italic";
inline constexpr QStringView strike = u"pelko.doc.strike";
inline constexpr QStringView code = u"pelko.doc.code";
inline constexpr QStringView size = u"pelko.doc.size";
inline constexpr QStringView link = u"pelko.doc.link";
inline constexpr QStringView segment = u"pelko.doc.segment";
inline constexpr QStringView typingRaw = u"pelko.doc.typingRaw";
inline constexpr QStringView next = u"pelko.doc.next";
} // namespace EditorKey

// Where each key lives in a QTextFormat. The block signature is a block-format property in the text, and a
// char-format property only in typing formats (the format the next typed character gets).
enum DocProperty : int {
    blockProperty = QTextFormat::UserProperty + 0x7d0,
    boldProperty,
    italicProperty,
    strikeProperty,
    codeProperty,
    sizeProperty,
    linkProperty,
    segmentProperty,
    typingRawProperty,
    // Display-only: the slant of italic runs and the raise of citation runs, in points, kept so that what was
    // derived can be read back in tests and by the decorations.
    obliquenessProperty,
    baselineRaiseProperty,
};

struct RunKey {
    QStringView name;
    DocProperty property;
};

// The run keys a document carries, in the bridge's order.
inline constexpr std::array<RunKey, 7> kRunKeys{{
    {EditorKey::bold, boldProperty},
    {EditorKey::italic, italicProperty},
    {EditorKey::strike, strikeProperty},
    {EditorKey::code, codeProperty},
    {EditorKey::size, sizeProperty},
    {EditorKey::link, linkProperty},
    {EditorKey::segment, segmentProperty},
}};

} // namespace pelko
