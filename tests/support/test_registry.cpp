#include "support/test_registry.h"

#include "core/app_language.h"
#include "core/app_paths.h"
#include "core/clock.h"
#include "core/settings.h"
#include "support/test_environment.h"

#include <QCoreApplication>
#include <QTest>
#include <vector>

namespace pelko::test {
namespace {
struct Entry {
    QByteArray name;
    TestFactory factory;
};
std::vector<Entry> &registry()
{
    static std::vector<Entry> entries;
    return entries;
}
} // namespace

int registerTestClass(const char *name, TestFactory factory)
{
    registry().push_back({name, std::move(factory)});
    return int(registry().size());
}

// Arguments: "-class Name" (repeatable) picks classes; everything else goes to QTest.
int runRegisteredTests(int argc, char **argv)
{
    QList<QByteArray> only;
    QList<QByteArray> passOn;
    for (int i = 0; i < argc; ++i) {
        const QByteArray arg = argv[i];
        if (arg == "-class" && i + 1 < argc) {
            only << argv[++i];
            continue;
        }
        passOn << arg;
    }
    std::vector<char *> qtestArgs;
    for (QByteArray &a : passOn)
        qtestArgs.push_back(a.data());

    auto entries = registry();
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.name < b.name; });
    int failures = 0;
    int ran = 0;
    for (const Entry &entry : entries) {
        if (!only.isEmpty() && !only.contains(entry.name))
            continue;
        // Each class starts as a new process would: fresh folders, settings read from them, the real clock and
        // no language chosen yet.
        TestEnvironment::instance().freshFolders(QString::fromLatin1(entry.name));
        Settings::setStandard(nullptr);
        resetAppSupportFolderForTesting();
        Clock::setShared(nullptr);
        AppLanguage::setSystemLanguagesForTesting(std::nullopt);
        AppLanguage::resetForTesting();
        std::unique_ptr<QObject> object(entry.factory());
        failures += QTest::qExec(object.get(), int(qtestArgs.size()), qtestArgs.data());
        ++ran;
    }
    if (ran == 0) {
        qWarning("no test class matched");
        return 1;
    }
    return failures == 0 ? 0 : 1;
}

} // namespace pelko::test
