#pragma once
// The round trip every stored value type must make: encoded to exactly the given JSON text, decoded back to an
// equal value with an equal hash.
#include "core/stored_json.h"

#include <QJsonDocument>
#include <QTest>

namespace pelko::test {

template<typename T>
void verifyStoredForm(const T &value, const QByteArray &json)
{
    QCOMPARE(writeJson(value.toJson()), std::optional<QByteArray>(json));
    const auto decoded = T::fromJson(QJsonDocument::fromJson(json).object());
    QVERIFY(decoded);
    QVERIFY(*decoded == value);
    QCOMPARE(qHash(*decoded), qHash(value));
}

} // namespace pelko::test
