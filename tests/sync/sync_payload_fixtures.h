#pragma once
// What the payload tests share: the small payload files beside the tests, and the shared coder's bytes of a value.
#include "core/stored_json.h"
#include "sync/sync_payload_coder.h"

#include <QByteArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace pelko::test {

inline QByteArray syncFixture(const QString &name)
{
    QFile file(QStringLiteral(PELKO_SOURCE_DIR "/tests/sync/fixtures/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing sync payload fixture");
    return file.readAll();
}

inline QJsonObject syncFixtureObject(const QString &name)
{
    return QJsonDocument::fromJson(syncFixture(name)).object();
}

inline QByteArray payloadText(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The shared coder's bytes; empty when the value cannot be encoded.
inline QByteArray syncBytes(const JsonObject &object)
{
    return encodeSyncPayload(JsonValue(object)).value_or(QByteArray());
}

} // namespace pelko::test
