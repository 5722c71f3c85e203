#pragma once
// The one reader of the account records' JSON. A required key that is absent or null, or a value of the wrong JSON
// type anywhere, fails the whole record; an optional key that is absent or null is simply absent; keys nobody asks
// for are ignored. The first failure is kept as the record's decoding error and later reads return nothing.
#include "core/date.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <expected>
#include <optional>

namespace pelko {

// Which date form a record is read with: server replies take an internet date-time with or without a fraction of a
// second; the stored session takes whole seconds only.
enum class AccountDateRule { reply, stored };

// A record, or the reason it did not read ("bad date" for a date in neither accepted form).
template<typename T>
using AccountDecoding = std::expected<T, QString>;

class AccountJsonReader
{
public:
    AccountJsonReader(const QJsonObject &object, AccountDateRule dateRule);
    // The reader of `value`, which has to be a JSON object; anything else fails at once.
    AccountJsonReader(const QJsonValue &value, AccountDateRule dateRule);

    QString requiredText(const QString &key);
    std::optional<QString> optionalText(const QString &key);
    bool requiredBool(const QString &key);
    // A whole JSON number that fits 64 bits; a fraction or any other type fails.
    qint64 requiredInteger(const QString &key);
    std::optional<bool> optionalBool(const QString &key);
    std::optional<Date> optionalDate(const QString &key);
    QStringList requiredTextList(const QString &key);
    // A nested record, read with `read` (a function of (QJsonObject, AccountDateRule) → AccountDecoding<T>).
    template<typename T, typename Read>
    std::optional<T> optionalRecord(const QString &key, Read read);
    template<typename T, typename Read>
    T requiredRecord(const QString &key, Read read);

    void fail(const QString &reason);
    bool ok() const { return !m_error; }
    const QString &error() const { return *m_error; }
    AccountDateRule dateRule() const { return m_dateRule; }
    // `value` when nothing failed, else the first failure.
    template<typename T>
    AccountDecoding<T> finish(T value) const;

private:
    // The value under `key`; nothing when absent or null (and then a failure when `required`).
    std::optional<QJsonValue> take(const QString &key, bool required);
    // The same, and a failure when it is not of the type `isType` tests for.
    std::optional<QJsonValue> take(const QString &key, bool required, bool (QJsonValue::*isType)() const,
                                   const char *typeName);
    std::optional<QJsonObject> takeObject(const QString &key, bool required);

    QJsonObject m_object;
    AccountDateRule m_dateRule;
    std::optional<QString> m_error;
};

template<typename T, typename Read>
std::optional<T> AccountJsonReader::optionalRecord(const QString &key, Read read)
{
    const std::optional<QJsonObject> object = takeObject(key, false);
    if (!object)
        return std::nullopt;
    AccountDecoding<T> record = read(*object, m_dateRule);
    if (!record) {
        fail(record.error());
        return std::nullopt;
    }
    return std::move(*record);
}

template<typename T, typename Read>
T AccountJsonReader::requiredRecord(const QString &key, Read read)
{
    const std::optional<QJsonObject> object = takeObject(key, true);
    if (!object)
        return T{};
    AccountDecoding<T> record = read(*object, m_dateRule);
    if (!record) {
        fail(record.error());
        return T{};
    }
    return std::move(*record);
}

template<typename T>
AccountDecoding<T> AccountJsonReader::finish(T value) const
{
    if (m_error)
        return std::unexpected(*m_error);
    return value;
}

} // namespace pelko
