#pragma once
// Replies of a language model as they really come: loose types, nulls, words for nothing, unknown keys.
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

namespace pelko::test {

inline QString summaryFixtureFolder()
{
    return QStringLiteral(PELKO_SOURCE_DIR "/tests/model/fixtures/summary");
}

inline QByteArray summaryFixture(const QString &name)
{
    QFile file(summaryFixtureFolder() + u'/' + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// The model replies, without the golden encoding.
inline QStringList summaryReplyFixtures()
{
    QStringList names = QDir(summaryFixtureFolder()).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    names.removeIf([](const QString &name) { return name.endsWith(QLatin1String(".golden.json")); });
    return names;
}

} // namespace pelko::test
