#pragma once
// Where the review of a changed display name or photo stands ("pending", "approved", "rejected"), with the
// server's explanation.
#include "account/account_json_reader.h"

#include <QString>
#include <optional>

namespace pelko {

struct ProfileReview {
    QString status;
    std::optional<QString> message;

    static AccountDecoding<ProfileReview> fromJson(const QJsonObject &object, AccountDateRule rule);
    bool operator==(const ProfileReview &) const = default;
};

} // namespace pelko
