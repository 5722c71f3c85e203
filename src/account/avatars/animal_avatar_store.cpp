/*
 * Decides which animal a user is shown and keeps that choice in two settings, the raw name and a
 * flag for the server's agreement. setLocal() stores a choice made here, storeSynced() records the
 * server's, and pendingLocal() hands out a choice whose flag is not set. Reads go to the settings
 * each time, so the object itself holds only the version that views watch.
 */
#include "account/avatars/animal_avatar_store.h"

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

AvatarAnimal AnimalAvatarStore::animal(const std::optional<QString> &userID) const
{
    // Without a user there is no key to look up, so the panda is shown.
    if (!userID)
        return AvatarAnimal::panda;
    const std::optional<QString> raw = storedRaw(*userID);
    const std::optional<AvatarAnimal> stored = raw ? avatarAnimalFromRaw(*raw) : std::nullopt;
    // The fallback covers both no entry and a stored name that matches no animal.
    return stored.value_or(avatarAnimalFallback(userID));
}

bool AnimalAvatarStore::hasStored(const QString &userID) const
{
    // Tells only that some name is stored, not that it is a known one; animal() may still show the
    // fallback when this is true.
    return storedRaw(userID).has_value();
}

void AnimalAvatarStore::setLocal(std::optional<AvatarAnimal> animal, const QString &userID)
{
    Settings &settings = Settings::standard();
    if (animal)
        settings.setString(animalKey(userID), toRaw(*animal));
    else
        settings.remove(animalKey(userID));
    // Raised even when the same animal is chosen again, unlike in storeSynced(), which compares
    // first.
    bumpVersion();
}

std::optional<QString> AnimalAvatarStore::storedRaw(const QString &userID) const
{
    return Settings::standard().stringValue(animalKey(userID));
}

void AnimalAvatarStore::storeSynced(const std::optional<QString> &raw, const QString &userID)
{
    Settings &settings = Settings::standard();
    const QString key = animalKey(userID);
    const std::optional<QString> before = storedRaw(userID);
    // A name this version does not know is dropped rather than kept: the fallback shows until the server sends one.
    if (raw && avatarAnimalFromRaw(*raw))
        settings.setString(key, *raw);
    else
        settings.remove(key);
    // An answer without an animal is marked as synced too, which is how reconcileAvatarAnimal()
    // records that neither side has one.
    settings.setBool(syncedKey(userID), true);
    if (storedRaw(userID) != before)
        bumpVersion();
}

std::optional<AvatarAnimal> AnimalAvatarStore::pendingLocal(const QString &userID) const
{
    // A missing flag reads as false, so a name stored before any contact with the server counts as
    // pending.
    if (Settings::standard().boolValue(syncedKey(userID)).value_or(false))
        return std::nullopt;
    const std::optional<QString> raw = storedRaw(userID);
    return raw ? avatarAnimalFromRaw(*raw) : std::nullopt;
}

void AnimalAvatarStore::bumpVersion()
{
    ++m_version;
    Q_EMIT versionChanged();
}

} // namespace pelko
