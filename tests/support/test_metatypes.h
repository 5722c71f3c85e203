#pragma once
// The metatypes of library types that test tables, comparisons and spies carry, declared once for every test file
// (test_registry.h includes this, so they come before any use). In a unity batch a second declaration of one type
// is a redefinition, and a declaration after another file of the batch has already used the type is a
// specialization after instantiation; which of those a build meets depends on what the batch holds.
// Our own types are declared in their own headers.
#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QUuid>
#include <optional>

Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<QByteArray>)
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<bool>)
Q_DECLARE_METATYPE(std::optional<QUuid>)
Q_DECLARE_METATYPE(std::optional<QList<qint64>>)
