#pragma once
// The animal each account shows on this device, kept per user in the user defaults: "avatar.animal." plus the
// user id holds the raw animal name, "avatar.animal.synced." plus the id says whether that choice has been
// reconciled with the server. One instance, main thread; `versionChanged` tells views the stored animal changed.
#include "account/avatar_animal.h"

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

    // Records the server's animal for the user: the raw name when it names an animal, else no choice at all; the
    // choice is then marked synced. Observers hear of it only when the stored name changed.
    void storeSynced(const std::optional<QString> &raw, const QString &userID);
    // A choice made on this device that the server has not taken yet: none once synced or without a valid animal.
    std::optional<AvatarAnimal> unsyncedChoice(const QString &userID) const;

    static QString animalKey(const QString &userID);
    static QString syncedKey(const QString &userID);

Q_SIGNALS:
    void versionChanged();

private:
    AnimalAvatarStore() = default;
    qint64 m_version = 0;
};

} // namespace pelko
