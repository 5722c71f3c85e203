// The program this file belongs to also compiles every header under src/ in one translation unit (a file written
// at configure time, all_headers.cpp), so two headers that define the same name, or a header that does not
// compile, stop the build at that header. This class checks that the list it was built from is the tree's list.
#include "support/test_registry.h"

#include <QDir>
#include <QDirIterator>
#include <QStringList>
#include <QTest>

namespace pelko::test {
// Written into all_headers.cpp beside the includes: the headers it includes, relative to src/, sorted.
extern const char *const kAllHeaders[];
} // namespace pelko::test

class AllHeadersTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void listedEveryHeader()
    {
        const QDir src(QStringLiteral(PELKO_SOURCE_DIR "/src"));
        QStringList onDisk;
        QDirIterator it(src.path(), {QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            onDisk << src.relativeFilePath(it.next());
        onDisk.sort();
        QStringList compiled;
        for (const char *const *header = pelko::test::kAllHeaders; *header; ++header)
            compiled << QString::fromUtf8(*header);
        compiled.sort();
        QCOMPARE(compiled, onDisk);
    }
};

PELKO_TEST(AllHeadersTest)
#include "tst_all_headers.moc"
