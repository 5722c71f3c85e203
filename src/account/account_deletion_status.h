#pragma once
// The server's answer to GET /v1/me/deletion. The account code hands it to the deletion flow unchanged, so it is
// kept whole, as the JSON object the server sent.
#include <QJsonObject>
#include <QString>
#include <optional>

namespace pelko {

struct AccountDeletionStatus {
    // How the user has to confirm who they are before the account can be deleted.
    enum class Verify { none, email, signIn };
    static QString toRaw(Verify verify);
    static std::optional<Verify> verifyFromRaw(const QString &raw);

    QJsonObject value;
    bool operator==(const AccountDeletionStatus &) const = default;
};

} // namespace pelko
