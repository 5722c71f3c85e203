/*
 * Turns a stored skip reason into the sentence to show on this device. The reasons kept here sit
 * in one array of Chinese source texts, which are both the stored form and the catalogue keys, and
 * the getters pick entries by position. shown() compares a stored text with those keys and their
 * translations, then asks LLMError about the sign-in text, and hands back anything unrecognised
 * unchanged.
 */
#include "processing/summary_skip_reason.h"

#include "ai/llm_error.h"
#include "core/app_language.h"
#include "core/bilingual_text.h"
#include "core/string_bundle.h"

#include <array>

using namespace Qt::StringLiterals;

namespace pelko::summary_skip_reason {

namespace summary_skip_reason_detail {

// The getters index this array by position, so the order must stay. An entry is also what gets
// stored: after rewording one, notes holding the old wording match nothing here and appear as they
// were stored.
const std::array<QString, 4> &catalogueReasons()
{
    static const std::array<QString, 4> reasons{
        u"这段录音没有保存。"_s,
        u"录音不到 45 秒，内容太少，没有生成 AI 总结。可以在「转录」里查看原文。"_s,
        u"录音里几乎没有可以总结的内容，没有生成 AI 总结。可以在「转录」里查看原文。"_s,
        u"录音在另一台设备上结束了，那台设备录的部分没有保存，也没有生成 AI 总结。这台设备录的都在这里。"_s,
    };
    return reasons;
}

// Whether `stored` is the catalogue text `key` in some interface language.
bool readsAs(const QString &stored, const QString &key)
{
    if (stored == key)
        return true;
    // The key is itself the zhHans text and was compared above, so that language is skipped here.
    for (const AppLanguage language : AppLanguage::allCases()) {
        if (language != AppLanguage::zhHans && StringBundle::catalogueText(key, language.toRaw()) == stored)
            return true;
    }
    return false;
}

} // namespace summary_skip_reason_detail

QString notSaved()
{
    return summary_skip_reason_detail::catalogueReasons()[0];
}

QString tooShort()
{
    return summary_skip_reason_detail::catalogueReasons()[1];
}

QString thin()
{
    return summary_skip_reason_detail::catalogueReasons()[2];
}

QString endedElsewhere()
{
    return summary_skip_reason_detail::catalogueReasons()[3];
}

QString signInRequired()
{
    return LLMError::signInRequiredText(AppLanguage::zhHans);
}

QString shown(const QString &stored)
{
    namespace d = summary_skip_reason_detail;
    for (const QString &key : d::catalogueReasons()) {
        if (d::readsAs(stored, key))
            return appLocalized(key);
    }
    if (LLMError::isSignInRequiredText(stored))
        return LLMError::signInRequired().errorDescription();
    return stored;
}

} // namespace pelko::summary_skip_reason
