#pragma once
// The animal each account shows on this device, kept per user in the user defaults: "avatar.animal." plus the
// user id holds the raw animal name, "avatar.animal.synced." plus the id says whether that choice has been
// reconciled with the server. The id is appended unchanged. One instance, main thread; `versionChanged` tells
// views the stored animal may have changed.
#include "account/avatars/avatar_animal.h"

#include <QObject>
#include <QString>
#include <optional>

namespace pelko {

class AnimalAvatarStore : public QObject
{
    Q_OBJECT
public:
    static AnimalAvatarStore &shared();

    qint64 version() const { return m_version; }

    // The animal to show: the stored one when it names an animal, else the user's fallback; no id shows the panda.
    AvatarAnimal animal(const std::optional<QString> &userID) const;
    // Whether any text is stored for the user, also one that names no animal.
    bool hasStored(const QString &userID) const;
    // The picker's own write (and its rollback): stores the animal, or removes the choice for none, and always
    // tells observers. The synced flag stays as it is.
    void setLocal(std::optional<AvatarAnimal> animal, const QString &userID);
    // The stored text as it is, valid or not.
    std::optional<QString> storedRaw(const QString &userID) const;
    // Records the server's animal for the user: the raw name when it names an animal, else no choice at all; the
    // choice is then marked synced. Observers hear of it only when the stored text changed.
    void storeSynced(const std::optional<QString> &raw, const QString &userID);
    // A choice made on this device that the server has not taken yet: none once synced or without a valid animal.
    std::optional<AvatarAnimal> pendingLocal(const QString &userID) const;

    static QString animalKey(const QString &userID);
    static QString syncedKey(const QString &userID);

Q_SIGNALS:
    void versionChanged();

private:
    AnimalAvatarStore() = default;
    void bumpVersion();

    qint64 m_version = 0;
};

} // namespace pelko
