#pragma once
// Everything a call of the gateway client can end with instead of a reply: an LLMError, or one of the errors that
// reach the caller unchanged — the network's own error (offline, time-out, cancelled), a 2xx body that does not
// decode as a reply, or an endpoint the network policy refused before anything was sent.
#include "ai/llm_error.h"
#include "platform/network_policy.h"

#include <QMetaType>
#include <QString>
#include <optional>

namespace pelko {

class LLMFailure
{
public:
    enum class Kind { llm, network, decoding, endpoint };

    // QNetworkReply::NetworkError values that callers tell apart, kept as plain numbers so this header needs no
    // network module.
    enum class NetworkKind { cancelled, timedOut, offline, other };

    LLMFailure(const LLMError &error) : m_kind(Kind::llm), m_llm(error) {}
    static LLMFailure network(NetworkKind kind, int code, const QString &text);
    static LLMFailure decoding(const QString &text);
    static LLMFailure endpoint(const NetworkPolicy::Rejected &rejected);

    Kind kind() const { return m_kind; }
    // The LLMError of an `llm` failure; nothing for the others.
    const std::optional<LLMError> &llmError() const { return m_llm; }
    bool isLLMError(LLMError::Kind kind) const { return m_llm && m_llm->kind() == kind; }
    // The network failure's kind and its QNetworkReply::NetworkError code; `other` and 0 for the other failures.
    NetworkKind networkKind() const { return m_networkKind; }
    int networkCode() const { return m_networkCode; }
    // The caller's own cancellation cut the request short.
    bool isCancelled() const { return m_kind == Kind::network && m_networkKind == NetworkKind::cancelled; }
    const std::optional<NetworkPolicy::Rejected> &rejected() const { return m_rejected; }

    // The user-facing text in the in-app language: the LLMError's, the network's own text, the decoding error's,
    // or the refused endpoint's.
    QString description() const;

    bool operator==(const LLMFailure &) const = default;

private:
    explicit LLMFailure(Kind kind) : m_kind(kind) {}

    Kind m_kind;
    std::optional<LLMError> m_llm;
    NetworkKind m_networkKind = NetworkKind::other;
    int m_networkCode = 0;
    QString m_text;
    std::optional<NetworkPolicy::Rejected> m_rejected;
};

} // namespace pelko

Q_DECLARE_METATYPE(pelko::LLMFailure)
