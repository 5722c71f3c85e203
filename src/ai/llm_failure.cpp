/*
 * Builds the network, decoding and endpoint failures and picks the text shown for a failure. Each
 * factory sets the kind together with the members that description() reads for it.
 */
#include "ai/llm_failure.h"

namespace pelko {

LLMFailure LLMFailure::network(NetworkKind kind, int code, const QString &text)
{
    LLMFailure failure(Kind::network);
    failure.m_networkKind = kind;
    failure.m_networkCode = code;
    failure.m_text = text;
    return failure;
}

LLMFailure LLMFailure::decoding(const QString &text)
{
    LLMFailure failure(Kind::decoding);
    failure.m_text = text;
    return failure;
}

LLMFailure LLMFailure::endpoint(const NetworkPolicy::Rejected &rejected)
{
    LLMFailure failure(Kind::endpoint);
    failure.m_rejected = rejected;
    return failure;
}

QString LLMFailure::description() const
{
    switch (m_kind) {
    case Kind::llm:
        // The dereference relies on the converting constructor, which sets Kind::llm and fills
        // m_llm together.
        return m_llm->errorDescription();
    case Kind::endpoint:
        return m_rejected->description();
    case Kind::network:
    case Kind::decoding:
        return m_text;
    }
    return {};
}

} // namespace pelko
