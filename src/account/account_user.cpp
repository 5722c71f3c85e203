/*
 * Turns the signed-in user and its nested records into typed values from JSON and back again.
 * Reading goes through one AccountJsonReader per object: the fields are read one after another and
 * finish() gives the record or the failure. Writing uses the same keys, so a field added on one
 * side has to be added on the other or it is lost between storing and loading. Two further methods
 * derive what to show when the server sent no name or no sign-in methods.
 */
#include "account/account_user.h"

#include "core/bilingual_text.h"
#include "core/internet_date.h"
#include "core/space_trim.h"

using namespace Qt::StringLiterals;

namespace pelko {

AccountDecoding<AccountUser::TermsRecord> AccountUser::TermsRecord::fromJson(const QJsonObject &object,
                                                                              AccountDateRule rule)
{
    AccountJsonReader reader(object, rule);
    TermsRecord record;
    record.version = reader.optionalText(u"version"_s);
    // Kept as text, so the date rule does not apply to it; writing it back gives the same
    // characters.
    record.acceptedAt = reader.optionalText(u"accepted_at"_s);
    return reader.finish(record);
}

JsonObject AccountUser::TermsRecord::toJson() const
{
    JsonObject object;
    object.insertIf(u"version"_s, version).insertIf(u"accepted_at"_s, acceptedAt);
    return object;
}

AccountDecoding<AccountUser::MarketingRecord> AccountUser::MarketingRecord::fromJson(const QJsonObject &object,
                                                                                      AccountDateRule rule)
{
    AccountJsonReader reader(object, rule);
    MarketingRecord record;
    // Read as optional, so a missing flag stays distinct from false. Code that tests for asked ==
    // false depends on that difference.
    record.asked = reader.optionalBool(u"asked"_s);
    record.optedIn = reader.optionalBool(u"opted_in"_s);
    record.receivesOffers = reader.optionalBool(u"receives_offers"_s);
    record.consentAt = reader.optionalText(u"consent_at"_s);
    return reader.finish(record);
}

JsonObject AccountUser::MarketingRecord::toJson() const
{
    JsonObject object;
    object.insertIf(u"asked"_s, asked)
        .insertIf(u"opted_in"_s, optedIn)
        .insertIf(u"receives_offers"_s, receivesOffers)
        .insertIf(u"consent_at"_s, consentAt);
    return object;
}

AccountDecoding<AccountUser::SignInMethods> AccountUser::SignInMethods::fromJson(const QJsonObject &object,
                                                                                  AccountDateRule rule)
{
    AccountJsonReader reader(object, rule);
    SignInMethods methods;
    // All three are required, unlike the marketing flags: a record that is present has to state
    // each method. toJson() therefore writes all three, including those that are false.
    methods.email = reader.requiredBool(u"email"_s);
    methods.apple = reader.requiredBool(u"apple"_s);
    methods.google = reader.requiredBool(u"google"_s);
    return reader.finish(methods);
}

JsonObject AccountUser::SignInMethods::toJson() const
{
    return JsonObject{{u"email"_s, email}, {u"apple"_s, apple}, {u"google"_s, google}};
}

AccountDecoding<AccountUser> AccountUser::fromJson(const QJsonObject &object, AccountDateRule rule)
{
    AccountJsonReader reader(object, rule);
    AccountUser user;
    // Only the id and the provider list are required; the rest may be missing. The nested records
    // are read by their own fromJson().
    user.id = reader.requiredText(u"id"_s);
    user.email = reader.optionalText(u"email"_s);
    user.providers = reader.requiredTextList(u"providers"_s);
    user.terms = reader.optionalRecord<TermsRecord>(u"terms"_s, &TermsRecord::fromJson);
    user.marketing = reader.optionalRecord<MarketingRecord>(u"marketing"_s, &MarketingRecord::fromJson);
    user.signInMethods = reader.optionalRecord<SignInMethods>(u"sign_in_methods"_s, &SignInMethods::fromJson);
    user.avatarURL = reader.optionalText(u"avatar_url"_s);
    user.avatarAnimal = reader.optionalText(u"avatar_animal"_s);
    user.displayName = reader.optionalText(u"display_name"_s);
    // The one field of the user itself that is read as a date and so can depend on the rule.
    user.createdAt = reader.optionalDate(u"created_at"_s);
    return reader.finish(user);
}

JsonObject AccountUser::toJson() const
{
    JsonObject object;
    object.insert(u"id"_s, id);
    object.insertIf(u"email"_s, email);
    JsonArray providerList;
    for (const QString &provider : providers)
        providerList.emplace_back(provider);
    // Written even when the list is empty, because fromJson() requires the key; leaving it out
    // would make a stored user without providers unreadable.
    object.insert(u"providers"_s, std::move(providerList));
    if (terms)
        object.insert(u"terms"_s, terms->toJson());
    if (marketing)
        object.insert(u"marketing"_s, marketing->toJson());
    if (signInMethods)
        object.insert(u"sign_in_methods"_s, signInMethods->toJson());
    object.insertIf(u"avatar_url"_s, avatarURL).insertIf(u"avatar_animal"_s, avatarAnimal);
    object.insertIf(u"display_name"_s, displayName);
    // Whole seconds only, so a creation time with a fraction does not compare equal to itself
    // after being stored and read again.
    if (createdAt)
        object.insert(u"created_at"_s, internetDateTimeText(*createdAt));
    return object;
}

QString AccountUser::shownName() const
{
    if (displayName) {
        // A name of only spaces counts as no name and falls through to the e-mail. The trimmed
        // text is returned, while displayName keeps its spaces.
        const QString trimmed = trimmedOfSpaces(*displayName);
        if (!trimmed.isEmpty())
            return trimmed;
    }
    if (email) {
        const QStringList pieces = email->split(u'@', Qt::SkipEmptyParts);
        if (!pieces.isEmpty())
            return pieces.first();
    }
    return bilingualText(u"Pelko 用户"_s, u"Pelko User"_s);
}

AccountUser::SignInMethods AccountUser::effectiveSignInMethods() const
{
    // The server's record is taken whole, even if all its flags are false; it is not merged with
    // the derived one.
    if (signInMethods)
        return *signInMethods;
    // The values follow the member order email, apple, google. An account with an e-mail and the
    // providers "google" gives true, false, true. An e-mail that is present but empty still
    // counts.
    return SignInMethods{email.has_value(), providers.contains(u"apple"_s), providers.contains(u"google"_s)};
}

} // namespace pelko
