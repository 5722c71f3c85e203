/*
 * Compares the stored setting with one literal, so an unknown value needs no error path.
 */
#include "model/summary_language_source.h"

#include "core/settings.h"

using namespace Qt::StringLiterals;

namespace pelko {

SummaryLanguageSource SummaryLanguageSource::current()
{
    return Settings::standard().stringValue(kDefaultsKey) == u"translation"_s ? translation : recording;
}

} // namespace pelko
