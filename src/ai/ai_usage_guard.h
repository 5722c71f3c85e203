#pragma once
// Fixed local limits on AI requests, checked before a request leaves the device: the size of one request, the
// pace of chat questions and a daily allowance per feature. A check that passes has already counted the use.
// Main thread only.
#include "core/date.h"

#include <QList>
#include <QString>
#include <expected>

namespace pelko {

class AIUsageGuard
{
public:
    class Limit
    {
    public:
        enum class Kind { dailyLimit, inputTooLarge, tooFrequent };

        // `feature`: the name of the feature whose allowance is used up.
        static Limit dailyLimit(const QString &feature) { return Limit(Kind::dailyLimit, feature); }
        // `what`: the name of what is too long.
        static Limit inputTooLarge(const QString &what) { return Limit(Kind::inputTooLarge, what); }
        static Limit tooFrequent() { return Limit(Kind::tooFrequent, {}); }

        Kind kind() const { return m_kind; }
        QString payload() const { return m_payload; }
        QString description() const;
        bool operator==(const Limit &) const = default;

    private:
        Limit(Kind kind, QString payload) : m_kind(kind), m_payload(std::move(payload)) {}
        Kind m_kind;
        QString m_payload;
    };

    // Before every chat question: at most 4,000 characters, 1.5 s after the last question, fewer than 40
    // questions in the last 600 s and 400 a day.
    static std::expected<void, Limit> checkChat(const QString &question, Date now);
    // Before every summary (the events scan passes 0): at most 900,000 characters and 40 a day.
    static std::expected<void, Limit> checkSummary(qsizetype length);
    // Before every AI translation request: 3,000 a day.
    static std::expected<void, Limit> checkTranslation();
    // Today's counter key in the user defaults: "usage." + feature + "." + the local date "yyyy-MM-dd".
    static QString usageKey(const QString &feature);

    // The times of the questions recorded in this process, oldest first.
    static const QList<Date> &recentChats();
    static void resetForTesting();

private:
    AIUsageGuard() = delete;
};

} // namespace pelko
