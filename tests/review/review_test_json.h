#pragma once
// The JSON the review tests start from: inline texts and the small files beside the tests.
#include <QByteArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace pelko::test {

inline QJsonObject reviewJson(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

inline QJsonObject reviewFixture(const QString &name)
{
    QFile file(QStringLiteral(PELKO_SOURCE_DIR "/tests/review/fixtures/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing review fixture");
    return reviewJson(file.readAll());
}

} // namespace pelko::test
