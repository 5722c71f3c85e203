#pragma once
// The sixteen animal avatars a user can pick instead of a photo; the raw names are the server's and the stored ones.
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
std::optional<AvatarAnimal> avatarAnimalFromRaw(const QString &raw);

} // namespace pelko
