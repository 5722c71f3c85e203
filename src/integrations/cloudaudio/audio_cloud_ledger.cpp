/*
 * Keeps the cloud backup's bookkeeping in the settings: for each account, the record names marked
 * as started and as uploaded, and one queue of recordings whose cloud records still have to go.
 * Nothing is held in memory here: a change reads the whole stored value, alters it and writes it
 * back. AudioCloudSync::forgetEntry reads both name sets to decide what to delete, then clears the
 * recording's names and finally takes its entry off the queue.
 */
#include "integrations/cloudaudio/audio_cloud_ledger.h"

#include "core/settings.h"
#include "core/stored_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko {

// Whether an account is present goes into the hash separately, so an entry without one and an
// entry with an empty name feed it different values.
size_t qHash(const AudioCloudLedger::Forget &entry, size_t seed)
{
    return qHashMulti(seed, entry.id, entry.account.has_value(), entry.account.value_or(QString()));
}

QSet<QString> AudioCloudLedger::names(const QString &key) const
{
    const QStringList stored = d.stringListValue(key).value_or(QStringList());
    return QSet<QString>(stored.cbegin(), stored.cend());
}

void AudioCloudLedger::writeNames(const QSet<QString> &names, const QString &key)
{
    if (names.isEmpty()) {
        d.remove(key);
        return;
    }
    // A QSet has no fixed order; sorting makes equal sets store equal lists.
    QStringList sorted(names.cbegin(), names.cend());
    std::sort(sorted.begin(), sorted.end());
    d.setStringList(key, sorted);
}

void AudioCloudLedger::insertName(const QString &name, const QString &key)
{
    QSet<QString> stored = names(key);
    stored.insert(name);
    writeNames(stored, key);
}

void AudioCloudLedger::markStarted(const QString &name, const QString &account)
{
    insertName(name, startedKey(account));
}

void AudioCloudLedger::markUploaded(const QString &name, const QString &account)
{
    insertName(name, uploadedKey(account));
}

QSet<QString> AudioCloudLedger::started(const QString &account) const
{
    return names(startedKey(account));
}

QSet<QString> AudioCloudLedger::uploaded(const QString &account) const
{
    return names(uploadedKey(account));
}

void AudioCloudLedger::clearParts(const QUuid &id, const QString &account)
{
    // The closing dash ends the id, so just names of the form "p-<id>-…" match; other names under
    // both keys stay.
    const QString prefix = u"p-"_s + uuidText(id) + u'-';
    for (const QString &key : {startedKey(account), uploadedKey(account)}) {
        QSet<QString> kept = names(key);
        kept.removeIf([&prefix](const QString &name) { return name.startsWith(prefix); });
        writeNames(kept, key);
    }
}

QSet<AudioCloudLedger::Forget> AudioCloudLedger::forgets() const
{
    const std::optional<QByteArray> data = d.bytesValue(kForgetKey);
    if (!data)
        return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*data, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return {};
    // One entry that does not decode spoils the whole queue, as a decoder of the whole array would.
    QSet<Forget> queue;
    for (const QJsonValue &value : document.array()) {
        // For a value that is not an object this gives an empty one, so the lookups below are
        // harmless until isObject() rejects it.
        const QJsonObject object = value.toObject();
        const std::optional<QUuid> id = parseUuid(object.value(u"id"_s).toString());
        const QJsonValue account = object.value(u"account"_s);
        if (!value.isObject() || !id || (!account.isUndefined() && !account.isNull() && !account.isString()))
            return {};
        // A missing or null account becomes nullopt, which runForgets accepts under whichever
        // account is current.
        queue.insert({*id, account.isString() ? std::optional(account.toString()) : std::nullopt});
    }
    return queue;
}

void AudioCloudLedger::setForgets(const QSet<Forget> &queue)
{
    if (queue.isEmpty()) {
        d.remove(kForgetKey);
        return;
    }
    QJsonArray array;
    for (const Forget &entry : queue) {
        QJsonObject object{{u"id"_s, uuidText(entry.id)}};
        if (entry.account)
            object.insert(u"account"_s, *entry.account);
        array.append(object);
    }
    d.setBytes(kForgetKey, QJsonDocument(array).toJson(QJsonDocument::Compact));
}

void AudioCloudLedger::enqueueForget(const QUuid &id)
{
    QSet<Forget> queue = forgets();
    // Records the account stored at this moment, so after a switch from A to B an entry queued
    // under A waits until A is back.
    queue.insert({id, d.stringValue(kAccountKey)});
    setForgets(queue);
}

void AudioCloudLedger::removeForget(const Forget &entry)
{
    QSet<Forget> queue = forgets();
    queue.remove(entry);
    setForgets(queue);
}

} // namespace pelko
