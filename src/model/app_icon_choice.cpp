/*
 * Holds a fixed icon catalogue, built on first use, and finds entries by exact, case-sensitive id.
 */
#include "model/app_icon_choice.h"

using namespace Qt::StringLiterals;

namespace pelko {

const QList<AppIconChoice> &AppIconChoice::all()
{
    static const QList<AppIconChoice> choices{
        {u"PelkoBlue"_s, u"Pelko Blue"_s},  {u"Porcelain"_s, u"Porcelain"_s},
        {u"DeepOcean"_s, u"Deep Ocean"_s},  {u"Sage"_s, u"Sage"_s},
        {u"Dusk"_s, u"Dusk"_s},             {u"ObsidianGold"_s, u"Obsidian Gold"_s},
        {u"Titanium"_s, u"Titanium"_s},     {u"AuroraNight"_s, u"Aurora Night"_s},
    };
    return choices;
}

const AppIconChoice &AppIconChoice::choice(QStringView id)
{
    for (const AppIconChoice &entry : all()) {
        if (entry.id == id)
            return entry;
    }
    // An id with no match ends here, so the list must never become empty and PelkoBlue must stay
    // in front.
    return all().first();
}

} // namespace pelko
