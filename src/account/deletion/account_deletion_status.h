#pragma once
// The server's answer to GET /v1/me/deletion: whether the account may be deleted now, how long a sign-in can still
// restore it, and which proof of identity the server wants first. Read leniently: only "can_delete" is required,
// every other key falls back to its default when it is missing or of another type.
#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace pelko {

struct AccountDeletionStatus {
    // How the user has to confirm who they are before the account can be deleted.
    enum class Verify { none, email, signIn };
    static constexpr int kDefaultRestoreDays = 7;

    bool canDelete = false;
    int restoreDays = kDefaultRestoreDays;
    Verify verify = Verify::none;
    // The address as the server shows it (masked by the server); never empty.
    std::optional<QString> verifyEmail;

    bool operator==(const AccountDeletionStatus &) const = default;

    static QString toRaw(Verify verify);
    // "email" and "sign_in", compared exactly; anything else (a number, null, another word or letter case) is none.
    static Verify verifyFromJson(const QJsonValue &value);

    // Fails only when "can_delete" is missing, null or not a Boolean.
    static std::optional<AccountDeletionStatus> fromJson(const QJsonObject &object);
    // The proof of a refusal, from the top-level "verify" of its error body; none for a body that is not a JSON
    // object or has no such string. Never fails.
    static Verify verifyFromErrorBody(const QByteArray &body);
};

struct AccountDeletionRules {
    enum class Next { confirm, blocked };
    // No status: confirm (and no proof is asked). A status that forbids deletion: blocked, whatever its proof.
    static Next next(const std::optional<AccountDeletionStatus> &status);
};

} // namespace pelko
