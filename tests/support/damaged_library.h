#pragma once
// The damaged libraries kept among the library store's fuzz cases (tests/fuzz/cases/library-store/), as files a test
// can open: a ".sqlite.gz" case is inflated.
#include <QByteArray>
#include <QString>

namespace pelko::test {

// The bytes of the case `name` (without ".sqlite" or ".sqlite.gz"); empty when there is none.
QByteArray damagedLibrary(const QString &name);
// The case written to `path`; false when it could not be.
bool writeDamagedLibrary(const QString &name, const QString &path);

} // namespace pelko::test
