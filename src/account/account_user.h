#pragma once
// The signed-in user as the maker's server describes it, with the terms, marketing and sign-in-method records it
// carries. Read from server replies and from the stored session; written only inside the stored session.
#include "account/account_json_reader.h"
#include "core/date.h"
#include "core/stored_json.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace pelko {

struct AccountUser {
    struct TermsRecord {
        std::optional<QString> version;
        std::optional<QString> acceptedAt; // the server's text, not parsed

        static AccountDecoding<TermsRecord> fromJson(const QJsonObject &object, AccountDateRule rule);
        JsonObject toJson() const;
        bool operator==(const TermsRecord &) const = default;
    };

    // Each flag has three states: absent is not the same as false.
    struct MarketingRecord {
        std::optional<bool> optedIn;
        std::optional<bool> receivesOffers;
        std::optional<bool> asked;
        std::optional<QString> consentAt; // the server's text, not parsed

        static AccountDecoding<MarketingRecord> fromJson(const QJsonObject &object, AccountDateRule rule);
        JsonObject toJson() const;
        bool operator==(const MarketingRecord &) const = default;
    };

    struct SignInMethods {
        bool email = false;
        bool apple = false;
        bool google = false;

        int enabledCount() const { return int(email) + int(apple) + int(google); }
        static AccountDecoding<SignInMethods> fromJson(const QJsonObject &object, AccountDateRule rule);
        JsonObject toJson() const;
        bool operator==(const SignInMethods &) const = default;
    };

    QString id;
    std::optional<QString> email;
    std::optional<QString> displayName;
    QStringList providers; // "apple", "google"; may be empty
    std::optional<Date> createdAt;
    std::optional<QString> avatarURL;    // the server's text, not parsed
    std::optional<QString> avatarAnimal; // a raw AvatarAnimal name, kept even when it names no animal
    std::optional<SignInMethods> signInMethods;
    std::optional<TermsRecord> terms;
    std::optional<MarketingRecord> marketing;

    static AccountDecoding<AccountUser> fromJson(const QJsonObject &object, AccountDateRule rule);
    // Absent optionals are left out; dates in whole seconds.
    JsonObject toJson() const;

    // The chosen name without surrounding spaces and tabs, else the e-mail's first non-empty piece around "@",
    // else "Pelko User".
    QString shownName() const;
    // The server's methods, or, when it sent none, the ones the e-mail and the linked providers imply.
    SignInMethods effectiveSignInMethods() const;

    bool operator==(const AccountUser &) const = default;
};

} // namespace pelko
