/*
 * Maps animals to their raw names and back through one list, using the position in the list as the
 * enum value.
 */
#include "account/avatar_animal.h"

using namespace Qt::StringLiterals;

namespace pelko {

const QStringList &avatarAnimalRawNames()
{
    // The order must match the enum: panda is case 3 and "panda" stands at index 3. Inserting or
    // moving a name on one side only would shift the meaning of those after it.
    static const QStringList names = {
        u"fox"_s,     u"cat_face"_s, u"dog_face"_s, u"panda"_s, u"rabbit_face"_s, u"koala"_s,
        u"tiger_face"_s, u"owl"_s,  u"penguin"_s,  u"frog"_s,  u"hamster"_s,     u"bear"_s,
        u"lion"_s,    u"monkey_face"_s, u"unicorn"_s, u"polar_bear"_s,
    };
    return names;
}

QString toRaw(AvatarAnimal animal)
{
    // value() gives an empty string for a number outside the list instead of failing.
    return avatarAnimalRawNames().value(int(animal));
}

std::optional<AvatarAnimal> avatarAnimalFromRaw(const QString &raw)
{
    // The match is exact and case-sensitive, so "Fox" gives none.
    const qsizetype index = avatarAnimalRawNames().indexOf(raw);
    return index < 0 ? std::nullopt : std::optional(AvatarAnimal(index));
}

} // namespace pelko
