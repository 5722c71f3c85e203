/*
 * Refuses an AI request that is too long, too soon after others or over the day's allowance. The
 * size and pace rules only read state. Counting comes last, so a refused request uses up nothing.
 * Daily counters sit in the settings under a key that contains the date, while the chat pace rests
 * on a list of question times that lives as long as the process. A refusal comes back as a Limit,
 * which carries a kind and a name and turns them into text on request.
 */
#include "ai/ai_usage_guard.h"

#include "core/bilingual_text.h"
#include "core/clock.h"
#include "core/grapheme_text.h"
#include "core/settings.h"

#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>

using namespace Qt::Literals::StringLiterals;

namespace pelko {

namespace ai_usage_guard_detail {

constexpr qsizetype kLongestQuestion = 4000;
constexpr double kQuestionSpacing = 1.5;
constexpr double kBurstWindow = 600.0;
constexpr qsizetype kBurstQuestions = 40;
constexpr qint64 kChatsPerDay = 400;
constexpr qsizetype kLongestSummaryInput = 900000;
constexpr qint64 kSummariesPerDay = 40;
constexpr qint64 kTranslationsPerDay = 3000;

QList<Date> &recentChatList()
{
    static QList<Date> list;
    return list;
}

// The local calendar day with the user's locale, calendar and time zone, so the day turns at local midnight.
QString localDayText(Date date)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat format(icu::UnicodeString(u"yyyy-MM-dd"), icu::Locale::getDefault(), status);
    // If ICU cannot build the formatter, Qt's own local date stands in, so a key can still be
    // formed.
    if (U_FAILURE(status))
        return date.toDateTime().toLocalTime().toString(u"yyyy-MM-dd"_s);
    icu::UnicodeString text;
    // ICU's UDate counts milliseconds since 1970, hence the factor of 1000.
    format.format(UDate(date.timeIntervalSince1970() * 1000.0), text);
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

// Counts one use under today's key unless the allowance is spent.
std::expected<void, AIUsageGuard::Limit> countUse(const QString &feature, qint64 perDay, const QString &featureName)
{
    Settings &settings = Settings::standard();
    // Built once, so the read and the write below use the same day's counter even when midnight
    // falls between them.
    const QString key = AIUsageGuard::usageKey(feature);
    // A missing counter reads as 0, which is how a new day starts without a reset. With an
    // allowance of 40, a stored 39 passes and becomes 40, and the next call is refused.
    const qint64 used = settings.intValue(key).value_or(0);
    if (used >= perDay)
        return std::unexpected(AIUsageGuard::Limit::dailyLimit(featureName));
    settings.setInt(key, used + 1);
    return {};
}

} // namespace

QString AIUsageGuard::Limit::description() const
{
    switch (m_kind) {
    case Kind::dailyLimit: return appLocalized(CatalogueKey(u"今天的%@次数已达到上限，明天会自动恢复。"_s, {m_payload}));
    case Kind::inputTooLarge: return appLocalized(CatalogueKey(u"%@太长，超过了单次处理的上限。"_s, {m_payload}));
    case Kind::tooFrequent: return appLocalized(CatalogueKey(u"发送得太快了，请稍等一下再问。"_s));
    }
    return {};
}

std::expected<void, AIUsageGuard::Limit> AIUsageGuard::checkChat(const QString &question, Date now)
{
    // Counted in user-perceived characters, so an emoji made of several code units is one. Exactly
    // 4000 still passes.
    if (graphemeCount(question) > ai_usage_guard_detail::kLongestQuestion)
        return std::unexpected(Limit::inputTooLarge(appLocalized(u"问题"_s)));
    QList<Date> &recent = ai_usage_guard_detail::recentChatList();
    // A question "from the future" means the wall clock was set back; it must not hold chat up until the clock
    // catches up again, so it counts neither for the spacing nor for the burst.
    if (!recent.isEmpty()) {
        const double sinceLast = now.timeIntervalSince(recent.last());
        if (sinceLast >= 0 && sinceLast < ai_usage_guard_detail::kQuestionSpacing)
            return std::unexpected(Limit::tooFrequent());
    }
    // Pruning must come before the size test below, or old questions would count for the burst.
    // One exactly 600 s old is dropped.
    recent.removeIf([now](Date asked) {
        const double age = now.timeIntervalSince(asked);
        return age < 0 || age >= ai_usage_guard_detail::kBurstWindow;
    });
    if (recent.size() >= ai_usage_guard_detail::kBurstQuestions)
        return std::unexpected(Limit::tooFrequent());
    // The last test, because passing it already writes the counter.
    if (auto counted = ai_usage_guard_detail::countUse(u"chat"_s, ai_usage_guard_detail::kChatsPerDay, u"AI Chat"_s); !counted)
        return counted;
    // Times later than now were removed above, so appending keeps the list oldest first.
    recent.append(now);
    return {};
}

std::expected<void, AIUsageGuard::Limit> AIUsageGuard::checkSummary(qsizetype length)
{
    // A length of 0 passes here and still uses one of the day's summaries.
    if (length > ai_usage_guard_detail::kLongestSummaryInput)
        return std::unexpected(Limit::inputTooLarge(appLocalized(u"文稿"_s)));
    return ai_usage_guard_detail::countUse(u"summary"_s, ai_usage_guard_detail::kSummariesPerDay, appLocalized(u"AI 总结"_s));
}

std::expected<void, AIUsageGuard::Limit> AIUsageGuard::checkTranslation()
{
    return ai_usage_guard_detail::countUse(u"translation"_s, ai_usage_guard_detail::kTranslationsPerDay, appLocalized(u"AI 翻译"_s));
}

QString AIUsageGuard::usageKey(const QString &feature)
{
    return u"usage."_s + feature + u'.' + ai_usage_guard_detail::localDayText(Clock::shared().now());
}

const QList<Date> &AIUsageGuard::recentChats()
{
    return ai_usage_guard_detail::recentChatList();
}

void AIUsageGuard::resetForTesting()
{
    // Clears the pace list only; the daily counters in the settings stay.
    ai_usage_guard_detail::recentChatList().clear();
}

} // namespace pelko
