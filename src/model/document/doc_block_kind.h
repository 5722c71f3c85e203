#pragma once
// What a document paragraph is: its stored raw value, its menu label and symbol, and the groups of kinds the
// editor and the Markdown writer ask about.
#include <QString>
#include <array>
#include <optional>

namespace pelko {

class DocBlockKind
{
public:
    // The order is the menus' order and that of allCases().
    enum Value : quint8 { text, h1, h2, h3, h4, h5, h6, bullet, numbered, todo, quote, code, header, footer };

    constexpr DocBlockKind(Value value) : m_value(value) {}
    constexpr Value value() const { return m_value; }
    constexpr bool operator==(const DocBlockKind &) const = default;

    // Exactly one of the raw values (the case names), case-sensitive.
    static std::optional<DocBlockKind> fromRaw(QStringView raw);
    QString toRaw() const;
    static const std::array<DocBlockKind, 14> &allCases();

    // The label in the in-app language (a catalogue key looked up through appLocalized).
    QString title() const;
    QString symbolName() const;

    bool isHeading() const { return m_value >= h1 && m_value <= h6; }
    // Kinds that can serve as a paragraph's text style.
    bool isTextStyle() const { return m_value <= h6 || m_value == header || m_value == footer; }
    // Kinds whose paragraphs keep a text style of their own.
    bool carriesStyle() const { return isList() || m_value == quote; }
    bool isList() const { return m_value == bullet || m_value == numbered || m_value == todo; }
    bool isSecondaryText() const { return m_value == h6 || m_value == header || m_value == footer; }

private:
    Value m_value;
};

size_t qHash(DocBlockKind kind, size_t seed = 0);

} // namespace pelko
