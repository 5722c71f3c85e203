/*
 * Chooses the line that sums up the most urgent events, and asks the language model for one. A
 * refresh starts a coroutine whose reply is checked against the items it was asked about, then
 * kept in memory and in the settings, with a signal when it changed. Drawing only reads: it tests
 * the kept line against the items of the moment and otherwise builds a line from the first item.
 * The items must come soonest first, because the first one decides the wording, the urgency and
 * whether a kept line still fits.
 */
#include "events/event_hint.h"

#include "ai/chat_message.h"
#include "ai/openai_compatible_client.h"
#include "ai/summary_service.h"
#include "core/app_language.h"
#include "core/bilingual_text.h"
#include "core/detached_task.h"
#include "core/grapheme_text.h"
#include "core/icu_text.h"
#include "core/settings.h"
#include "core/stored_json.h"
#include "events/events_ai_common.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <unicode/locid.h>
#include <unicode/unistr.h>

using namespace Qt::StringLiterals;

namespace pelko {

namespace event_hint_detail {

// The locale the hint derives from the in-app language.
QByteArray localeID()
{
    // Two languages get a fixed region, which also shows in the display name written into the
    // prompt. The others pass their raw value on as the locale identifier.
    const AppLanguage language = AppLanguage::current();
    if (language == AppLanguage::en)
        return "en_US";
    if (language == AppLanguage::zhHans)
        return "zh_CN";
    return language.toRaw().toLatin1();
}

// The first item with each id, for the ids a stored line mentions.
const EventHint::Item *itemWithID(const QList<EventHint::Item> &items, const QString &id)
{
    for (const EventHint::Item &item : items) {
        // The pointer refers into the caller's list and is valid only as long as that list is
        // unchanged.
        if (item.event.id == id)
            return &item;
    }
    return nullptr;
}

// A stored line still fits: written today in this language, naming only current items, and no item it leaves
// out has become more urgent than all it names.
bool storedFits(const EventHint::Stored &stored, const QList<EventHint::Item> &items, Date now)
{
    if (stored.day != EventHint::dayKey(now) || stored.lang != EventHint::languageCode())
        return false;
    // An empty line marks a day without a usable reply, so it never fits and the local line shows.
    if (stored.line.isEmpty() || stored.ids.isEmpty())
        return false;
    std::optional<qint64> soonest;
    for (const QString &id : stored.ids) {
        const EventHint::Item *item = itemWithID(items, id);
        if (!item)
            return false;
        soonest = soonest ? std::min(*soonest, item->daysLeft) : item->daysLeft;
    }
    // The list cannot be empty here, since at least one id was found in it. If the line names an
    // item due in 3 days, a new first item due in 1 day makes it unfit, while one also due in 3
    // days does not.
    const EventHint::Item &first = items.first();
    return stored.ids.contains(first.event.id) || first.daysLeft >= *soonest;
}

} // namespace event_hint_detail

QByteArray EventHint::Stored::encoded() const
{
    JsonArray idList;
    for (const QString &id : ids)
        idList.emplace_back(id);
    JsonObject object;
    object.insert(u"day"_s, day).insert(u"lang"_s, lang).insert(u"line"_s, line).insert(u"ids"_s, std::move(idList));
    return writeJson(JsonValue(std::move(object))).value_or(QByteArray());
}

std::optional<EventHint::Stored> EventHint::Stored::decode(const QByteArray &data)
{
    const QJsonDocument document = QJsonDocument::fromJson(data);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue day = object.value("day"_L1);
    const QJsonValue lang = object.value("lang"_L1);
    const QJsonValue line = object.value("line"_L1);
    const QJsonValue ids = object.value("ids"_L1);
    // All four fields must have the right type, and below a single id that is not a string
    // discards the whole value. The hint then starts as if nothing had been kept.
    if (!day.isString() || !lang.isString() || !line.isString() || !ids.isArray())
        return std::nullopt;
    Stored stored{day.toString(), lang.toString(), line.toString(), {}};
    for (const QJsonValue &id : ids.toArray()) {
        if (!id.isString())
            return std::nullopt;
        stored.ids.append(id.toString());
    }
    return stored;
}

EventHint &EventHint::shared()
{
    // Created on first use and not deleted, so no destructor runs at process exit.
    static EventHint *instance = new EventHint;
    return *instance;
}

EventHint::EventHint(QObject *parent) : QObject(parent)
{
    if (const std::optional<QByteArray> data = Settings::standard().bytesValue(QString::fromLatin1(kStoredKey)))
        m_stored = Stored::decode(*data);
}

EventHint::Display EventHint::display(const QList<Item> &items, Date now) const
{
    if (items.isEmpty())
        return {bilingualText(u"根据最近的录音和 Events 回答"_s, u"Answers from your recent recordings and Events"_s),
                false, false};
    // Checked on each call and not remembered, because events can be finished or added and the day
    // can change while the line is kept.
    const bool fits = m_stored && event_hint_detail::storedFits(*m_stored, items, now);
    return {fits ? m_stored->line : localLine(items), true, items.first().daysLeft <= 0};
}

QString EventHint::localLine(const QList<Item> &items)
{
    if (items.isEmpty())
        return {};
    const QString task = items.first().event.task;
    const qint64 days = items.first().daysLeft;
    QString line;
    if (days < 0)
        line = bilingualText(u"「%1」已经过了截止日期"_s.arg(task), LocalizedText(u"\"%@\" is past due"_s, {task}));
    else if (days == 0)
        line = bilingualText(u"「%1」今天截止"_s.arg(task), LocalizedText(u"\"%@\" is due today"_s, {task}));
    else if (days == 1)
        line = bilingualText(u"「%1」明天截止"_s.arg(task), LocalizedText(u"\"%@\" is due tomorrow"_s, {task}));
    else
        line = bilingualText(u"「%1」还有 %2 天截止"_s.arg(task).arg(days),
                             LocalizedText(u"\"%@\" is due in %@ days"_s, {task, QString::number(days)}));
    // The first item is already named, so three items give "2 more".
    if (items.size() > 1) {
        const QString more = QString::number(items.size() - 1);
        line += bilingualText(u"，未来 7 天还有 %1 件事"_s.arg(more),
                              LocalizedText(u" · %@ more in the next 7 days"_s, {more}));
    }
    return line;
}

void EventHint::apply(const Stored &stored)
{
    // Compared before the assignment, so that listeners hear only of real changes; a first value
    // counts as one. The settings are written in either case, except when encoding fails, which
    // leaves the former bytes in place.
    const bool changed = m_stored != stored;
    m_stored = stored;
    if (const QByteArray data = stored.encoded(); !data.isEmpty())
        Settings::standard().setBytes(QString::fromLatin1(kStoredKey), data);
    if (changed)
        Q_EMIT storedChanged();
}

QString EventHint::languageCode()
{
    const icu::Locale locale(event_hint_detail::localeID().constData());
    // Only the language part is kept, so "zh_CN" gives "zh". Stored lines are compared by this
    // code.
    const QString code = QString::fromLatin1(locale.getLanguage());
    return code.isEmpty() ? u"en"_s : code;
}

QString EventHint::languageName()
{
    const icu::Locale locale(event_hint_detail::localeID().constData());
    icu::UnicodeString name;
    locale.getDisplayName(icu::Locale::getEnglish(), name);
    // Falls back in steps: the name of the whole locale, then that of its language alone, then
    // "English".
    if (name.isEmpty())
        icu::Locale(locale.getLanguage()).getDisplayLanguage(icu::Locale::getEnglish(), name);
    const QString text = fromIcuText(name);
    return text.isEmpty() ? u"English"_s : text;
}

QString EventHint::systemPrompt()
{
    // The template is read once, but the language is filled in on each call because the in-app
    // language may change while the process runs.
    static const QString text = resourceText(u":/ai/event-hint-system.txt"_s);
    return text.arg(languageName());
}

void EventHint::refresh(const QList<Item> &items, bool signedIn)
{
    if (!signedIn || items.isEmpty() || m_tried)
        return;
    const Date now = Date::now();
    const QString today = dayKey(now);
    // Only the day is compared. A line kept today in another language also stops the request, and
    // display() then passes it over for the local line.
    if (m_stored && m_stored->day == today)
        return;
    // Set before the task exists, so that a second refresh in the same turn starts nothing.
    m_tried = true;
    runDetached(request(today, languageCode(), contextJSON(items, now), items));
}

EventHint::Stored EventHint::storedForReply(const QString &reply, const QList<Item> &items, const QString &day,
                                            const QString &lang)
{
    // Starts as the empty value for the day, which the early returns below hand back. Once
    // applied, it keeps refresh() from asking again that day.
    Stored stored{day, lang, {}, {}};
    const std::optional<QJsonObject> object = replyObject(reply);
    if (!object)
        return stored;
    const QJsonValue lineValue = object->value("line"_L1);
    const QString line = lineValue.isString() ? lineValue.toString().trimmed() : QString();
    QStringList ids;
    if (const QJsonValue idValue = object->value("ids"_L1); idValue.isArray()) {
        const QJsonArray array = idValue.toArray();
        // One id that is not a string voids the list and with it the reply. A string that names no
        // current item is merely dropped, and the reply stands as long as one known id remains.
        if (std::all_of(array.begin(), array.end(), [](const QJsonValue &id) { return id.isString(); })) {
            for (const QJsonValue &id : array) {
                if (event_hint_detail::itemWithID(items, id.toString()))
                    ids.append(id.toString());
            }
        }
    }
    // The limit is inclusive: 120 graphemes pass, 121 do not.
    if (line.isEmpty() || graphemeCount(line) > kMaxLineLength || ids.isEmpty())
        return stored;
    stored.line = line;
    stored.ids = ids;
    return stored;
}

// The parameters are taken by value because the coroutine goes on after refresh() has returned,
// when references to its locals would dangle.
QCoro::Task<> EventHint::request(QString day, QString lang, QString json, QList<Item> items)
{
    // The object may be destroyed while the reply is awaited, so this must be tested after the
    // co_await and before any member is touched.
    QPointer<EventHint> self(this);
    std::shared_ptr<OpenAICompatibleClient> client =
        OpenAICompatibleClient::gateway(QString::fromLatin1(OpenAICompatibleClient::kChatRoute));
    // The summary route stands in when the chat route gives no client.
    if (!client)
        client = OpenAICompatibleClient::gateway(QString::fromLatin1(OpenAICompatibleClient::kSummaryRoute));
    if (!client) {
        // Signed out for good today: the local line shows and no request follows.
        apply(Stored{day, lang, {}, {}});
        co_return;
    }
    client->setUsageTag(u"hint"_s);
    const QList<ChatMessage> messages{ChatMessage::system(systemPrompt()), ChatMessage::user(json)};
    QCoro::Task<LLMReply> completion = client->complete(messages, true, kMaxTokens, kTemperature);
    const LLMReply reply = co_await std::move(completion);
    if (!self)
        co_return;
    if (!reply.value) {
        const LLMFailure &failure = reply.value.error();
        // A passing failure: the next refresh may try again.
        if (SummaryService::isRetryableNetworkError(failure)
            || failure.isLLMError(LLMError::Kind::serviceUnavailable)) {
            // Nothing is stored on this path, so clearing the flag is enough to let a later
            // refresh() through.
            m_tried = false;
            co_return;
        }
        // Any other failure is kept as an empty line. It goes to the settings too, so a restart on
        // the same day does not ask again.
        apply(Stored{day, lang, {}, {}});
        co_return;
    }
    apply(storedForReply(*reply.value, items, day, lang));
}

} // namespace pelko
