/*
 * Builds the reasons a summary could not be read and words them for the user. The factories fill
 * in the kind and its details, and description later picks the sentence by kind, so the key
 * matters only for keyNotFound.
 */
#include "model/summary_decode_error.h"

#include "core/bilingual_text.h"

using namespace Qt::StringLiterals;

namespace pelko {

SummaryDecodeError SummaryDecodeError::notJson(const QString &parserMessage)
{
    return {Kind::notJson, {}, parserMessage};
}

SummaryDecodeError SummaryDecodeError::typeMismatch(const QString &expected)
{
    return {Kind::typeMismatch, {}, expected};
}

SummaryDecodeError SummaryDecodeError::notAnObject()
{
    return typeMismatch(u"expected a JSON object"_s);
}

SummaryDecodeError SummaryDecodeError::keyNotFound(const QString &key, const QString &message)
{
    return {Kind::keyNotFound, key, message};
}

QString SummaryDecodeError::description() const
{
    switch (kind) {
    case Kind::notJson:
        return bilingualText(u"摘要不是有效的 JSON：%1"_s.arg(message),
                             LocalizedText(u"The summary is not valid JSON: %@"_s, {message}));
    case Kind::typeMismatch:
        return bilingualText(u"摘要格式不符：%1"_s.arg(message),
                             LocalizedText(u"The summary has the wrong shape: %@"_s, {message}));
    case Kind::keyNotFound:
        // Both arguments go into one arg call, which replaces in a single pass: a key that itself
        // contains "%2" is left as it is.
        return bilingualText(u"摘要缺少“%1”：%2"_s.arg(key, message),
                             LocalizedText(u"The summary lacks \"%@\": %@"_s, {key, message}));
    }
    return {};
}

} // namespace pelko
