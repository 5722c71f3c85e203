/*
 * Converts animals to and from their raw names, display names and image paths, and derives a
 * fallback animal from a user id. One list of raw names backs both directions of the conversion
 * and the image path, and a case's number is its position in that list. The list and the enum must
 * therefore change together, in the same order.
 */
#include "account/avatars/avatar_animal.h"

#include "core/bilingual_text.h"


using namespace Qt::StringLiterals;

namespace pelko {

const QStringList &avatarAnimalRawNames()
{
    static const QStringList names = {
        u"fox"_s,     u"cat_face"_s, u"dog_face"_s, u"panda"_s, u"rabbit_face"_s, u"koala"_s,
        u"tiger_face"_s, u"owl"_s,  u"penguin"_s,  u"frog"_s,  u"hamster"_s,     u"bear"_s,
        u"lion"_s,    u"monkey_face"_s, u"unicorn"_s, u"polar_bear"_s,
    };
    return names;
}

QString toRaw(AvatarAnimal animal)
{
    // A number outside the list yields an empty string here, because QList::value() does not
    // assert on a bad index.
    return avatarAnimalRawNames().value(int(animal));
}

std::optional<AvatarAnimal> avatarAnimalFromRaw(const QString &raw)
{
    const qsizetype index = avatarAnimalRawNames().indexOf(raw);
    return index < 0 ? std::nullopt : std::optional(AvatarAnimal(index));
}

QString displayName(AvatarAnimal animal)
{
    // With no default, the compiler can warn about a case left out; a value matching none falls
    // through to its raw name.
    switch (animal) {
    case AvatarAnimal::fox:
        return bilingualText(u"狐狸"_s, LocalizedText(u"Fox"_s));
    case AvatarAnimal::catFace:
        return bilingualText(u"猫"_s, LocalizedText(u"Cat"_s));
    case AvatarAnimal::dogFace:
        return bilingualText(u"狗"_s, LocalizedText(u"Dog"_s));
    case AvatarAnimal::panda:
        return bilingualText(u"熊猫"_s, LocalizedText(u"Panda"_s));
    case AvatarAnimal::rabbitFace:
        return bilingualText(u"兔子"_s, LocalizedText(u"Rabbit"_s));
    case AvatarAnimal::koala:
        return bilingualText(u"考拉"_s, LocalizedText(u"Koala"_s));
    case AvatarAnimal::tigerFace:
        return bilingualText(u"老虎"_s, LocalizedText(u"Tiger"_s));
    case AvatarAnimal::owl:
        return bilingualText(u"猫头鹰"_s, LocalizedText(u"Owl"_s));
    case AvatarAnimal::penguin:
        return bilingualText(u"企鹅"_s, LocalizedText(u"Penguin"_s));
    case AvatarAnimal::frog:
        return bilingualText(u"青蛙"_s, LocalizedText(u"Frog"_s));
    case AvatarAnimal::hamster:
        return bilingualText(u"仓鼠"_s, LocalizedText(u"Hamster"_s));
    case AvatarAnimal::bear:
        return bilingualText(u"熊"_s, LocalizedText(u"Bear"_s));
    case AvatarAnimal::lion:
        return bilingualText(u"狮子"_s, LocalizedText(u"Lion"_s));
    case AvatarAnimal::monkeyFace:
        return bilingualText(u"猴子"_s, LocalizedText(u"Monkey"_s));
    case AvatarAnimal::unicorn:
        return bilingualText(u"独角兽"_s, LocalizedText(u"Unicorn"_s));
    case AvatarAnimal::polarBear:
        return bilingualText(u"北极熊"_s, LocalizedText(u"Polar Bear"_s));
    }
    return toRaw(animal);
}

QString avatarAnimalImagePath(AvatarAnimal animal)
{
    return u":/avatars/Animal-"_s + toRaw(animal) + u".png"_s;
}

AvatarAnimal avatarAnimalFallback(const std::optional<QString> &userID)
{
    if (!userID || userID->isEmpty())
        return AvatarAnimal::panda;
    quint64 hash = 14695981039346656037ULL;
    for (const char byte : userID->toUtf8()) {
        hash ^= quint64(quint8(byte));
        // Unsigned overflow wraps modulo 2^64, which the hash relies on.
        hash *= 1099511628211ULL;
    }
    // The mask gives 0 to 15, exactly the sixteen cases; a seventeenth would never be chosen. For
    // "a" (0x61) the hash ends in hex C, so index 12, the lion.
    return AvatarAnimal(hash & 0xF);
}

} // namespace pelko
