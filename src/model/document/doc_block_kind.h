#pragma once
// What a document paragraph is: its stored raw value, its menu label and symbol, and the groups of kinds the
// editor and the Markdown writer ask about.
#include "model/raw_enum.h"

namespace pelko {

// The order is the menus' order and that of allCases().
enum class DocBlockKindCase : quint8 { text, h1, h2, h3, h4, h5, h6, bullet, numbered, todo, quote, code, header, footer };

class DocBlockKind : public RawEnum<DocBlockKind, DocBlockKindCase, 14>
{
public:
    using enum DocBlockKindCase;
    using RawEnum::RawEnum;

    static constexpr std::array<std::u16string_view, 14> kRawValues{
        u"text", u"h1",       u"h2",   u"h3",    u"h4",   u"h5",     u"h6",
        u"bullet", u"numbered", u"todo", u"quote", u"code", u"header", u"footer"};

    // The label in the in-app language (a catalogue key looked up through appLocalized).
    QString title() const;
    QString symbolName() const;

    bool isHeading() const { return value() >= h1 && value() <= h6; }
    // Kinds that can serve as a paragraph's text style.
    bool isTextStyle() const { return value() <= h6 || value() == header || value() == footer; }
    // Kinds whose paragraphs keep a text style of their own.
    bool carriesStyle() const { return isList() || value() == quote; }
    bool isList() const { return value() == bullet || value() == numbered || value() == todo; }
    bool isSecondaryText() const { return value() == h6 || value() == header || value() == footer; }
};

} // namespace pelko
