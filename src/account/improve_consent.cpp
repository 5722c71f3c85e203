/*
 * Holds one consent state for the whole process and changes it through setters that each pair a
 * field with its own change signal, while replies from the server are decoded separately into a
 * Status.
 */
#include "account/improve_consent.h"

#include "core/assign_changed.h"

using namespace Qt::StringLiterals;

namespace pelko {

AccountDecoding<ImproveConsent::Status> ImproveConsent::Status::fromJson(const QJsonObject &object)
{
    AccountJsonReader reader(object, AccountDateRule::reply);
    Status status;
    status.collecting = reader.requiredBool(u"collecting"_s);
    status.answered = reader.requiredBool(u"answered"_s);
    status.enabled = reader.requiredBool(u"enabled"_s);
    // The result comes from the reader and not from the bare status, so this call has to follow
    // all the reads.
    return reader.finish(status);
}

ImproveConsent::ImproveConsent(QObject *parent)
    : QObject(parent)
{
}

ImproveConsent &ImproveConsent::shared()
{
    // Built on the first call; the language guarantees a single construction, but that does not
    // guard later calls to the setters.
    static ImproveConsent instance;
    return instance;
}

void ImproveConsent::setStatus(const std::optional<Status> &status)
{
    assignChanged(this, m_status, status, &ImproveConsent::statusChanged);
}

void ImproveConsent::setSaving(bool saving)
{
    assignChanged(this, m_saving, saving, &ImproveConsent::savingChanged);
}

void ImproveConsent::setDismissed(bool dismissed)
{
    assignChanged(this, m_dismissed, dismissed, &ImproveConsent::dismissedChanged);
}

void ImproveConsent::setOwnerToken(const std::optional<QString> &token)
{
    assignChanged(this, m_ownerToken, token, &ImproveConsent::ownerTokenChanged);
}

void ImproveConsent::reset()
{
    // Goes through the setters so that the change signals stay tied to the fields; the saving flag
    // is not reset here.
    setStatus(std::nullopt);
    setDismissed(false);
    setOwnerToken(std::nullopt);
}

} // namespace pelko
