/*
 * Keeps two settings per user, the raw animal name and a flag that it matches the server.
 * storeSynced() writes both from the server's answer, and unsyncedChoice() reads them back to tell
 * whether a local choice is still to be sent. The version and its signal move only when the stored
 * name really changed.
 */
#include "account/animal_avatar_store.h"

#include "core/settings.h"

using namespace Qt::StringLiterals;

namespace pelko {

AnimalAvatarStore &AnimalAvatarStore::shared()
{
    static AnimalAvatarStore instance;
    return instance;
}

QString AnimalAvatarStore::animalKey(const QString &userID)
{
    return u"avatar.animal."_s + userID;
}

QString AnimalAvatarStore::syncedKey(const QString &userID)
{
    return u"avatar.animal.synced."_s + userID;
}

void AnimalAvatarStore::storeSynced(const std::optional<QString> &raw, const QString &userID)
{
    Settings &settings = Settings::standard();
    const QString key = animalKey(userID);
    // Read before the write, as the comparison below needs the old name. Going from "fox" to an
    // unknown name removes the entry and signals; "fox" to "fox" does not.
    const std::optional<QString> before = settings.stringValue(key);
    if (raw && avatarAnimalFromRaw(*raw))
        settings.setString(key, *raw);
    else
        settings.remove(key);
    // Set even when no animal is stored, and before the signal, so an observer that calls
    // unsyncedChoice() already gets none.
    settings.setBool(syncedKey(userID), true);
    if (settings.stringValue(key) != before) {
        ++m_version;
        Q_EMIT versionChanged();
    }
}

std::optional<AvatarAnimal> AnimalAvatarStore::unsyncedChoice(const QString &userID) const
{
    const Settings &settings = Settings::standard();
    // A flag that was never written counts as not synced.
    if (settings.boolValue(syncedKey(userID)).value_or(false))
        return std::nullopt;
    const std::optional<QString> raw = settings.stringValue(animalKey(userID));
    return raw ? avatarAnimalFromRaw(*raw) : std::nullopt;
}

} // namespace pelko
