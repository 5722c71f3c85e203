#pragma once
// The error of all language-model work. The gateway client raises it for failed replies; features that read model
// replies raise some cases themselves (no sign-in, an unreadable reply, a summary cut off). A plain value that may
// cross threads; errorDescription() renders its text in the in-app language at the time of the call.
#include "core/app_language.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <optional>

namespace pelko {

class LLMError
{
public:
    enum class Kind {
        http,
        invalidJSON,
        missingAPIKey,
        signInRequired,
        accountBanned,
        serviceUnavailable,
        invalidBaseURL,
        emptyResponse,
        streamUnsupported,
        truncated,
    };

    // The gateway answered with an error status that no error code explains. `message` is the server's, for the
    // log and the caller; the user never sees it.
    static LLMError http(int status, const QString &message) { return LLMError(Kind::http, status, message); }
    // A model reply did not hold the JSON the caller expected; `detail` is the caller's short, localized reason.
    static LLMError invalidJSON(const QString &detail) { return LLMError(Kind::invalidJSON, 0, detail); }
    static LLMError missingAPIKey() { return LLMError(Kind::missingAPIKey); }
    static LLMError signInRequired() { return LLMError(Kind::signInRequired); }
    static LLMError accountBanned() { return LLMError(Kind::accountBanned); }
    static LLMError serviceUnavailable() { return LLMError(Kind::serviceUnavailable); }
    static LLMError invalidBaseURL() { return LLMError(Kind::invalidBaseURL); }
    static LLMError emptyResponse() { return LLMError(Kind::emptyResponse); }
    static LLMError streamUnsupported() { return LLMError(Kind::streamUnsupported); }
    static LLMError truncated() { return LLMError(Kind::truncated); }

    Kind kind() const { return m_kind; }
    // The status of an `http` error; 0 for the other cases.
    int status() const { return m_status; }
    // The server's message of an `http` error, or the detail of `invalidJSON`; empty for the others.
    QString message() const { return m_text; }
    QString detail() const { return m_text; }

    // The user-facing text in the in-app language.
    QString errorDescription() const;
    QString description() const { return errorDescription(); }
    // Whether `text` is the signInRequired text in any interface language: a stored failure (a project's error
    // message) keeps the language it was written in.
    static bool isSignInRequiredText(const QString &text);
    // The signInRequired text in `language`.
    static QString signInRequiredText(AppLanguage language);

    // The case a gateway error body names by its "error.code", or signInRequired for any other 401; nothing
    // otherwise. An "account_banned" body also makes the app check the signed-in account (posted on the main
    // thread after this returns).
    static std::optional<LLMError> fromErrorBody(const QByteArray &body, int status);
    // `http` with the server's message of `body`; writes "http <status>: <message>" to the log, the message made
    // log-safe first.
    static LLMError httpFailure(int status, const QByteArray &body);

    bool operator==(const LLMError &) const = default;

private:
    explicit LLMError(Kind kind, int status = 0, const QString &text = {}) : m_kind(kind), m_status(status), m_text(text)
    {
    }

    Kind m_kind;
    int m_status;
    QString m_text;
};

} // namespace pelko

Q_DECLARE_METATYPE(pelko::LLMError)
Q_DECLARE_METATYPE(std::optional<pelko::LLMError>)
