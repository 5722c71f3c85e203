#pragma once
// The user's answer to updated terms and the marketing e-mail choice, kept per user in the user defaults until
// the server has them: "terms.pendingAck." (the version acknowledged here, not yet confirmed), "terms.seen." (the
// version answered here; it keeps the sheet down) and "marketing.pendingChoice." (a Boolean waiting to be sent),
// each followed by the user id. Only values equal to the current terms version count.
#include <QString>
#include <optional>

namespace pelko {

// Ten characters, three non-empty parts of 4, 2 and 2 number characters joined by "-".
bool isDayString(const QString &text);
// Whether an accepted version is older than the current one: none or blank is; two differing day strings compare
// as text; anything else is not.
bool termsVersionOutdated(const std::optional<QString> &version);

QString pendingTermsAckKey(const QString &userID);
QString seenTermsKey(const QString &userID);
QString pendingMarketingChoiceKey(const QString &userID);

bool hasPendingTermsAck(const QString &userID);
bool hasSeenTermsUpdate(const QString &userID);
std::optional<bool> storedMarketingChoice(const QString &userID);
// The current version under both the pending and the seen key of the user.
void markTermsAcknowledged(const QString &userID);

} // namespace pelko
