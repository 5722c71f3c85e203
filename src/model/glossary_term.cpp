/*
 * Writes a glossary term as a JSON object, reads it back and hashes it. Reading fails only when
 * the value is not an object; a missing or unusable field becomes an empty string through
 * lenientString.
 */
#include "model/glossary_term.h"

#include "model/lenient_json.h"
#include "model/value_hasher.h"

using namespace Qt::StringLiterals;

namespace pelko {

QString GlossaryTerm::id() const
{
    return english.toLower();
}

JsonObject GlossaryTerm::toJson() const
{
    return JsonObject{
        {u"english"_s, english},
        {u"chinese"_s, chinese},
        {u"explanation"_s, explanation},
    };
}

std::expected<GlossaryTerm, SummaryDecodeError> GlossaryTerm::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::unexpected(SummaryDecodeError::notAnObject());
    const QJsonObject object = value.toObject();
    return GlossaryTerm{
        lenientString(object, u"english"),
        lenientString(object, u"chinese"),
        lenientString(object, u"explanation"),
    };
}

size_t qHash(const GlossaryTerm &term, size_t seed)
{
    // Covers the same three fields as operator==, case included, so two terms can share an id()
    // and still be unequal.
    return ValueHasher(seed).add(term.english).add(term.chinese).add(term.explanation).result();
}

} // namespace pelko
