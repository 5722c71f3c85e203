/*
 * Carries unmodelled JSON keys through a read and a write, and reads single values strictly. A
 * record's reader passes collectExtras the keys it models and stores the rest; its writer inserts
 * its own keys first and calls encodeExtras last, which skips a key already present. The readers
 * give nothing rather than convert, so the caller picks the default.
 */
#include "review/review_json.h"

#include <QSet>
#include <QUuid>
#include <limits>

namespace pelko {

ReviewExtra collectExtras(const QJsonValue &value, std::initializer_list<QStringView> ownKeys)
{
    ReviewExtra extra;
    if (!value.isObject())
        return extra;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString key = it.key();
        bool own = false;
        for (QStringView ownKey : ownKeys)
            own = own || ownKey == key;
        if (!own)
            extra.insert(key, JSONValue::fromJson(it.value()));
    }
    return extra;
}

void encodeExtras(const ReviewExtra &extra, QJsonObject &object)
{
    for (auto it = extra.begin(); it != extra.end(); ++it) {
        if (!object.contains(it.key()))
            object.insert(it.key(), it.value().toJson());
    }
}

const QString &syncItemIDKey()
{
    static const QString key = QStringLiteral("pelko.syncItemID"); // thread-safe first use
    return key;
}

std::optional<QUuid> contextSyncItemID(const ReviewDecodeContext &context)
{
    const QVariant value = context.value(syncItemIDKey());
    // value<QUuid>() alone would also convert a UUID given as text; comparing the exact type keeps
    // such a value out.
    if (value.metaType() != QMetaType::fromType<QUuid>())
        return std::nullopt;
    return value.value<QUuid>();
}

void insertIfPresent(QJsonObject &object, const QString &key, const std::optional<QString> &value)
{
    if (value)
        object.insert(key, *value);
}

qint64 reviewSaturatingSum(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    // A sum overflows only when both signs agree, so the sign of b tells which end was passed: max
    // + 1 stays max, min + -1 stays min.
    return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

std::optional<qint64> reviewDecimalKey(const QString &key)
{
    const qsizetype start = key.startsWith(u'+') || key.startsWith(u'-') ? 1 : 0;
    if (key.size() <= start)
        return std::nullopt;
    // toLongLong would ignore surrounding spaces, so " 7" is refused here; "+7" gives 7, and a
    // lone "-" has already failed the size test.
    for (qsizetype i = start; i < key.size(); ++i) {
        if (key.at(i) < u'0' || key.at(i) > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = QStringView(key).mid(key.startsWith(u'+') ? 1 : 0).toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<QString> reviewText(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<QStringList> reviewTextList(const QJsonValue &value)
{
    return readWholeList<QString>(value, reviewText);
}

} // namespace pelko
