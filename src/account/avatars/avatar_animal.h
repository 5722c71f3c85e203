#pragma once
// The sixteen animal avatars a user can pick instead of a photo; the raw names are the server's and the stored ones.
// The order of the cases is the order the picker lists them in and the one the fallback indexes.
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <optional>

namespace pelko {

enum class AvatarAnimal {
    fox,
    catFace,
    dogFace,
    panda,
    rabbitFace,
    koala,
    tigerFace,
    owl,
    penguin,
    frog,
    hamster,
    bear,
    lion,
    monkeyFace,
    unicorn,
    polarBear,
};

// Every raw name, in the order of the cases.
const QStringList &avatarAnimalRawNames();
QString toRaw(AvatarAnimal animal);
// Exact, case-sensitive: any other text is no animal.
std::optional<AvatarAnimal> avatarAnimalFromRaw(const QString &raw);
// The animal's name in the in-app language.
QString displayName(AvatarAnimal animal);
// The bundled image: "Animal-" plus the raw name, 256 × 256 pixels.
QString avatarAnimalImagePath(AvatarAnimal animal);
// The animal a user shows until one is picked, stable per user id: the lowest four bits of the 64-bit FNV-1a hash of
// the id's UTF-8 bytes index the cases; no id or an empty one gives the panda.
AvatarAnimal avatarAnimalFallback(const std::optional<QString> &userID);

} // namespace pelko

Q_DECLARE_METATYPE(pelko::AvatarAnimal)
