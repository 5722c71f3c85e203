/*
 * Holds the fixed course and sentence data of the tutorial and turns weekday numbers and dates
 * into text for the current language. Most text is built anew on each call, while the English and
 * Spanish sentence lists are built once and kept. The date rule takes its moment and calendar as
 * arguments; the overload without arguments supplies the shared clock and the current calendar.
 */
#include "ui/onboarding/tutorial_demo.h"

#include "core/bilingual_text.h"
#include "core/calendar.h"
#include "core/clock.h"
#include "core/date_formatters.h"
#include "core/icu_text.h"

#include <unicode/dtfmtsym.h>

using namespace Qt::StringLiterals;

namespace pelko {

namespace TutorialDemo {

// The events page builds its node ids from the room, so two courses must not share one.
QList<Course> courses()
{
    return {
        Course{bilingualText(u"经济学 101"_s, u"Economics 101"_s), u"10:00"_s, u"11:30"_s, u"A101"_s, {2, 4},
               QColor(0, 122, 255)},
        Course{bilingualText(u"世界史"_s, u"World History"_s), u"14:00"_s, u"15:30"_s, u"B204"_s, {3, 5},
               QColor(255, 149, 0)},
    };
}

QString daysText(const QList<int> &days)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::DateFormatSymbols symbols(appLanguageLocale(), status);
    int32_t count = 0;
    // ICU's list starts with an empty entry, so Sunday is at 1, as the days are numbered.
    const icu::UnicodeString *names = symbols.getWeekdays(count, icu::DateFormatSymbols::FORMAT,
                                                          icu::DateFormatSymbols::ABBREVIATED);
    QStringList parts;
    for (int day : days) {
        Q_ASSERT_X(day >= 1 && day < count, "TutorialDemo::daysText", "weekday number outside 1…7");
        // Tested again because the assertion is gone in release builds; a failed ICU lookup skips
        // each day and gives an empty string.
        if (U_FAILURE(status) || day < 1 || day >= count)
            continue;
        parts.append(fromIcuText(names[day]));
    }
    return parts.join(u" · "_s);
}

QString dateText(Date date)
{
    return skeletonDateText(date, u"EEEMMMd"_s, Calendar::current());
}

const QList<QString> &spokenLines()
{
    static const QList<QString> lines = {
        u"Today we’re covering supply and demand."_s,
        u"When demand rises, prices tend to go up."_s,
        u"Don’t forget, Assignment 4 is due Friday."_s,
    };
    return lines;
}

// Keep the entries in the order of spokenLines(), sentence for sentence.
QList<QString> translatedLines()
{
    static const QList<QString> spanish = {
        u"Hoy veremos la oferta y la demanda."_s,
        u"Cuando sube la demanda, los precios suelen subir."_s,
        u"No olviden: la tarea 4 se entrega el viernes."_s,
    };
    if (AppLanguage::current() == AppLanguage::en)
        return spanish;
    return {
        bilingualText(u"今天我们讲供给和需求。"_s, u"Today we’re covering supply and demand."_s),
        bilingualText(u"需求上升，价格往往上涨"_s, u"When demand rises, prices tend to go up"_s),
        bilingualText(u"别忘了，作业 4 周五交。"_s, u"Don’t forget, Assignment 4 is due Friday."_s),
    };
}

} // namespace TutorialDemo

Date tutorialNextFriday(Date now, const Calendar &calendar)
{
    constexpr int kFriday = 6;
    const int today = calendar.weekday(now);
    // Adding 7 keeps the dividend from going negative: Saturday gives (6 − 7 + 7) % 7 = 6,
    // Thursday 1, and Friday 0, which becomes 7 below.
    int ahead = (kFriday - today + 7) % 7;
    if (ahead == 0)
        ahead = 7;
    // The day's start can lie after now only on the day itself, which the count above never lands on.
    const auto day = calendar.addingDays(ahead, calendar.startOfDay(now));
    if (!day)
        return now;
    // Taken again on the target day, so the result is that day's own start whatever time the
    // addition lands on.
    return calendar.startOfDay(*day);
}

Date tutorialNextFriday()
{
    return tutorialNextFriday(Clock::shared().now(), Calendar::current());
}

} // namespace pelko
