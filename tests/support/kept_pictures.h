#pragma once
// Whether the file of kept pictures (ui/kit/symbol_icon.h) holds a picture whose key begins with `prefix`
// ("pelko-shadow:"). The file writes its keys as its strings are written, in UTF-16 with the high byte first.
#include <QByteArray>
#include <QFile>
#include <QString>

namespace pelko::test {

inline bool keptFileHolds(const QString &path, const QString &prefix)
{
    QByteArray key;
    for (const QChar c : prefix)
        key.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xff));
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.readAll().contains(key);
}

} // namespace pelko::test
