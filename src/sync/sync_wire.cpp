#include "sync/sync_wire.h"

#include "core/json_parts.h"
#include "core/json_value.h"
#include "core/json_whole.h"
#include "core/read_once_text.h"
#include "core/shared_blocks.h"
#include "events/events_state.h"
#include "review/review_store.h"
#include "sync/sync_payload_coder.h"
#include "timetable/timetable_store.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko {

Q_LOGGING_CATEGORY(lcSync, "pelko.sync")

namespace sync_wire_detail {

// A key that may be absent: missing and null give nothing without failing.
bool isAbsent(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

// The wire's ISO 8601 form: date, "T", time with colons, optional fraction, "Z" or an offset with a colon.
std::optional<Date> wireDate(const QJsonValue &value)
{
    static const QRegularExpression form(
        u"^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(\\.\\d+)?(Z|[+-]\\d{2}:\\d{2})$"_s);
    if (!value.isString() || !form.match(value.toString()).hasMatch())
        return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return Date::fromUnixSeconds(double(parsed.toMSecsSinceEpoch()) / 1000.0);
}

// The top-level object of a reply body; nothing for anything else.
std::optional<QJsonObject> bodyObject(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// A reply whose "items" are all read with `read`, with the rest of its object; nothing when either fails. The
// items are read one at a time from the reply's text (json_parts.h): a page of a hundred thousand recordings, read
// as one document, held five times its text at once. Of a key given twice, the last counts, as in a document.
// `read` takes an item's value and how many bytes of the items' text are left from its start. With `reading`, the
// body's text behind each item read goes back to the system.
template<typename T, typename Read>
std::optional<std::pair<QJsonObject, QList<T>>> itemsReply(QByteArrayView body, Read read,
                                                           ReadOnceText *reading = nullptr)
{
    const auto members = jsonObjectParts(body);
    if (!members)
        return std::nullopt;
    QJsonObject rest;
    std::optional<QByteArrayView> itemsText;
    for (const auto &[key, text] : *members) {
        if (key == u"items"_s) {
            if (itemsText && !jsonValueOfText(*itemsText))
                return std::nullopt;
            itemsText = text;
            continue;
        }
        const std::optional<QJsonValue> value = jsonValueOfText(text);
        if (!value)
            return std::nullopt;
        rest.insert(key, *value);
    }
    const std::optional<QList<QByteArrayView>> elements = itemsText ? jsonArrayParts(*itemsText) : std::nullopt;
    if (!elements)
        return std::nullopt;
    QList<T> items;
    items.reserve(SharedBlocks::mappedRoom(elements->size(), sizeof(T)));
    for (const QByteArrayView element : *elements) {
        const std::optional<QJsonValue> value = jsonValueOfText(element);
        if (!value)
            return std::nullopt;
        // The items' text from this one to the end: about the most their payloads still take.
        const qsizetype coming = itemsText->size() - (element.data() - itemsText->data());
        std::optional<T> record = read(*value, coming);
        if (!record)
            return std::nullopt;
        items.append(std::move(*record));
        if (reading)
            reading->readUpTo(element.data() + element.size());
    }
    return std::pair(std::move(rest), std::move(items));
}

// The record under the one optional key of a reply body: an inner nothing when the key is absent or null, an outer
// one when the body or a present value does not read.
template<typename T, typename Read>
std::optional<std::optional<T>> soleOptionalKey(const QByteArray &body, const QString &key, Read read)
{
    const std::optional<QJsonObject> object = bodyObject(body);
    if (!object)
        return std::nullopt;
    const QJsonValue value = object->value(key);
    if (isAbsent(value))
        return std::optional<T>();
    std::optional<T> record = read(value);
    if (!record)
        return std::nullopt;
    return std::optional<T>(std::move(record));
}

// An optional boolean: nothing when absent or null, a failure (outer nothing) for another type.
std::optional<std::optional<bool>> optionalBool(const QJsonValue &value)
{
    if (isAbsent(value))
        return std::optional<bool>();
    if (!value.isBool())
        return std::nullopt;
    return std::optional<bool>(value.toBool());
}

} // namespace sync_wire_detail

namespace sync_wire_detail {

// The kinds the engine knows, each one text for all items: a page of a hundred thousand recordings otherwise held
// as many copies of "recording".
QString sharedKind(QString kind)
{
    static const QString known[] = {u"recording"_s,  u"category"_s,  u"eventmark"_s,      u"preference"_s,
                                    u"timetable"_s,  u"reviewset"_s, u"reviewprogress"_s, u"manualevent"_s};
    for (const QString &each : known) {
        if (each == kind)
            return each;
    }
    return kind;
}

// An item as Item::fromJson reads it; with `payloads`, its payload's bytes are kept in their blocks.
std::optional<SyncAPI::Item> readItem(const QJsonValue &value, SharedBlocks *payloads, qsizetype comingBytes)
{
    const QJsonObject object = value.toObject();
    const QJsonValue kind = object.value(u"kind"_s);
    const QJsonValue id = object.value(u"id"_s);
    const std::optional<qint64> rev = jsonInteger(object.value(u"rev"_s));
    const auto deleted = optionalBool(object.value(u"deleted"_s));
    if (!value.isObject() || !kind.isString() || !id.isString() || !rev || !deleted)
        return std::nullopt;
    SyncAPI::Item item;
    item.kind = sharedKind(kind.toString());
    item.id = id.toString();
    item.rev = *rev;
    item.modifiedAt = wireDate(object.value(u"modified_at"_s));
    item.deleted = deleted->value_or(false);
    const QJsonValue data = object.value(u"data"_s);
    if (!isAbsent(data)) {
        std::optional<QByteArray> bytes = JSONValue::fromJson(data).compactJSON();
        if (!bytes)
            return std::nullopt;
        item.data = payloads ? payloads->add(*bytes, comingBytes) : std::move(*bytes);
    }
    return item;
}

} // namespace sync_wire_detail

std::optional<SyncAPI::Item> SyncAPI::Item::fromJson(const QJsonValue &value)
{
    return sync_wire_detail::readItem(value, nullptr, 0);
}

namespace sync_wire_detail {

std::optional<SyncAPI::Page> page(QByteArrayView body, ReadOnceText *reading)
{
    SharedBlocks payloads;
    auto reply = itemsReply<SyncAPI::Item>(
        body,
        [&payloads](const QJsonValue &value, qsizetype coming) { return readItem(value, &payloads, coming); },
        reading);
    if (!reply)
        return std::nullopt;
    const QJsonObject &object = reply->first;
    const std::optional<qint64> next = jsonInteger(object.value(u"next"_s));
    const QJsonValue more = object.value(u"more"_s);
    const QJsonValue total = object.value(u"total"_s);
    const std::optional<qint64> totalValue = jsonInteger(total);
    if (!next || !more.isBool() || (!isAbsent(total) && !totalValue))
        return std::nullopt;
    return SyncAPI::Page{std::move(reply->second), *next, more.toBool(), totalValue};
}

} // namespace sync_wire_detail

std::optional<SyncAPI::Page> SyncAPI::Page::decode(const QByteArray &body)
{
    return sync_wire_detail::page(body, nullptr);
}

std::optional<SyncAPI::Page> SyncAPI::Page::decodeTaking(QByteArray body)
{
    ReadOnceText text(std::move(body));
    return sync_wire_detail::page(text.view(), &text);
}

std::optional<SyncAPI::IndexItem> SyncAPI::IndexItem::fromJson(const QJsonValue &value)
{
    using namespace sync_wire_detail;
    const QJsonObject object = value.toObject();
    const QJsonValue kind = object.value(u"kind"_s);
    const QJsonValue id = object.value(u"id"_s);
    const auto deleted = optionalBool(object.value(u"deleted"_s));
    const auto summary = optionalBool(object.value(u"summary"_s));
    if (!value.isObject() || !kind.isString() || !id.isString() || !deleted || !summary)
        return std::nullopt;
    return IndexItem{kind.toString(), id.toString(), deleted->value_or(false),
                     wireDate(object.value(u"modified_at"_s)), *summary};
}

std::optional<SyncAPI::IndexPage> SyncAPI::IndexPage::decode(const QByteArray &body)
{
    using namespace sync_wire_detail;
    auto reply =
        itemsReply<IndexItem>(body, [](const QJsonValue &value, qsizetype) { return IndexItem::fromJson(value); });
    if (!reply)
        return std::nullopt;
    return IndexPage{std::move(reply->second)};
}

std::optional<SyncAPI::FetchRef> SyncAPI::FetchRef::fromJson(const QJsonValue &value)
{
    const QJsonValue kind = value.toObject().value(u"kind"_s);
    const QJsonValue id = value.toObject().value(u"id"_s);
    if (!kind.isString() || !id.isString())
        return std::nullopt;
    return FetchRef{kind.toString(), id.toString()};
}

QJsonObject SyncAPI::FetchRef::toJson() const
{
    return QJsonObject{{u"kind"_s, kind}, {u"id"_s, id}};
}

std::optional<SyncAPI::FetchPage> SyncAPI::FetchPage::decode(const QByteArray &body)
{
    using namespace sync_wire_detail;
    SharedBlocks payloads;
    auto reply = itemsReply<Item>(body, [&payloads](const QJsonValue &value, qsizetype coming) {
        return readItem(value, &payloads, coming);
    });
    if (!reply)
        return std::nullopt;
    auto missing = readWholeList<FetchRef>(reply->first.value(u"missing"_s), FetchRef::fromJson);
    return FetchPage{std::move(reply->second), missing.value_or(QList<FetchRef>())};
}

std::optional<SyncAPI::Conflict> SyncAPI::Conflict::decode(const QByteArray &body)
{
    using namespace sync_wire_detail;
    auto item = soleOptionalKey<Item>(body, u"item"_s, Item::fromJson);
    if (!item)
        return std::nullopt;
    return Conflict{std::move(*item)};
}

std::optional<SyncAPI::ErrorBody> SyncAPI::ErrorBody::decode(const QByteArray &body)
{
    using namespace sync_wire_detail;
    const auto readE = [](const QJsonValue &error) -> std::optional<E> {
        const QJsonValue code = error.toObject().value(u"code"_s);
        if (!error.isObject() || (!isAbsent(code) && !code.isString()))
            return std::nullopt;
        return E{code.isString() ? std::optional(code.toString()) : std::nullopt};
    };
    auto error = soleOptionalKey<E>(body, u"error"_s, readE);
    if (!error)
        return std::nullopt;
    return ErrorBody{std::move(*error)};
}

std::optional<SyncAPI::SyncRev> SyncAPI::SyncRev::decode(const QByteArray &body)
{
    using namespace sync_wire_detail;
    const std::optional<QJsonObject> object = bodyObject(body);
    const std::optional<qint64> rev = object ? jsonInteger(object->value(u"rev"_s)) : std::nullopt;
    if (!rev)
        return std::nullopt;
    return SyncRev{*rev};
}

std::optional<QByteArray> SyncPutBody::encode() const
{
    JsonObject body{{u"modified_at"_s, JsonValue(syncPayloadDateText(modifiedAt))}, {u"deleted"_s, JsonValue(deleted)}};
    body.insertIf(u"data"_s, data);
    return encodeSyncPayload(JsonValue(std::move(body)));
}

void sortNewestFirst(QList<SyncAPI::IndexItem> &rows)
{
    std::stable_sort(rows.begin(), rows.end(), [](const SyncAPI::IndexItem &a, const SyncAPI::IndexItem &b) {
        // An absent date is the earliest of all: optional's ordering puts nothing below every value.
        return a.modifiedAt > b.modifiedAt;
    });
}

QList<SyncAPI::IndexItem> summarizedRecordingRows(const QList<SyncAPI::IndexItem> &rows)
{
    QList<SyncAPI::IndexItem> summarized;
    for (const SyncAPI::IndexItem &row : rows) {
        if (row.kind == u"recording"_s && !row.deleted && row.summary == true)
            summarized.append(row);
    }
    return summarized;
}

QStringList commonIDs(const QStringList &first, const QStringList &second)
{
    QStringList common;
    for (const QString &id : first) {
        if (second.contains(id))
            common.append(id);
    }
    return common;
}

bool revisionDiffers(const SyncAPI::Item &item, const QHash<QString, qint64> &recorded)
{
    const auto found = recorded.constFind(item.id);
    return found == recorded.constEnd() || *found != item.rev;
}

bool storesBelongToUser(const QString &userID)
{
    const auto holds = [&userID](const std::optional<QString> &storeUser) { return storeUser == userID; };
    const ReviewStore *review = ReviewStore::current();
    return holds(EventsState::shared().userID()) && holds(TimetableStore::shared().userID()) && review
           && holds(review->userID());
}

void logUndecodableItem(const SyncAPI::Item &item)
{
    qCCritical(lcSync, "sync item skipped: kind %s id %s rev %lld could not be decoded", qUtf8Printable(item.kind),
               qUtf8Printable(item.id.left(8)), static_cast<long long>(item.rev));
}

std::optional<std::pair<QString, QString>> splitItemKey(const QString &key)
{
    qsizetype start = 0;
    while (start < key.size() && key.at(start) == u'/')
        ++start; // leading empty parts do not count
    const qsizetype cut = key.indexOf(u'/', start);
    if (start == key.size() || cut < 0 || cut + 1 == key.size())
        return std::nullopt;
    return std::pair(key.mid(start, cut - start), key.mid(cut + 1));
}

} // namespace pelko
