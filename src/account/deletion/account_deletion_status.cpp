/*
 * Turns the server's deletion answers into values that callers can branch on. A status reply goes
 * through fromJson and the body of a refusal through verifyFromErrorBody; both pass their proof to
 * verifyFromJson, so the two paths read it alike. The rules then work on the parsed status alone
 * and look at nothing but its permission to delete.
 */
#include "account/deletion/account_deletion_status.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace pelko {

QString AccountDeletionStatus::toRaw(Verify verify)
{
    switch (verify) {
    case Verify::none: return u"none"_s;
    case Verify::email: return u"email"_s;
    case Verify::signIn: return u"sign_in"_s;
    }
    return u"none"_s;
}

AccountDeletionStatus::Verify AccountDeletionStatus::verifyFromJson(const QJsonValue &value)
{
    if (!value.isString())
        return Verify::none;
    const QString raw = value.toString();
    // The spellings live in toRaw alone, but a new proof must also join this list, or its word
    // would read as none.
    for (const Verify verify : {Verify::email, Verify::signIn}) {
        if (toRaw(verify) == raw)
            return verify;
    }
    return Verify::none;
}

std::optional<AccountDeletionStatus> AccountDeletionStatus::fromJson(const QJsonObject &object)
{
    const QJsonValue canDelete = object.value(u"can_delete"_s);
    if (!canDelete.isBool())
        return std::nullopt;
    AccountDeletionStatus status;
    status.canDelete = canDelete.toBool();
    // A whole number that fits; a fraction, a string of digits or anything else takes the default.
    const QJsonValue days = object.value(u"restore_days"_s);
    if (days.isDouble()) {
        const double value = days.toDouble();
        // The range is checked before the cast because converting a double that int cannot hold is
        // undefined behaviour: 14.0 is taken, while 7.5 and 3e9 leave the default of 7.
        if (std::trunc(value) == value && value >= double(std::numeric_limits<int>::min())
            && value <= double(std::numeric_limits<int>::max()))
            status.restoreDays = int(value);
    }
    status.verify = verifyFromJson(object.value(u"verify"_s));
    const QJsonValue email = object.value(u"verify_email"_s);
    if (email.isString() && !email.toString().isEmpty())
        status.verifyEmail = email.toString();
    return status;
}

AccountDeletionStatus::Verify AccountDeletionStatus::verifyFromErrorBody(const QByteArray &body)
{
    // Bytes that do not parse give a null document, which the isObject() test turns away as well.
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return Verify::none;
    return verifyFromJson(document.object().value(u"verify"_s));
}

AccountDeletionRules::Next AccountDeletionRules::next(const std::optional<AccountDeletionStatus> &status)
{
    if (status && !status->canDelete)
        return Next::blocked;
    return Next::confirm;
}

} // namespace pelko
