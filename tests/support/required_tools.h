#pragma once
// Tests that need a tool of the test run's (sox, ffmpeg, espeak-ng and the English speech model, the Secret Service
// and PulseAudio that scripts/run-tests.sh starts): on a machine set up by hand the tool may be missing, and the test
// is skipped; where `make test` installed the tools first (scripts/install-deps.sh), and under CI, a missing tool
// means the run is not testing what it claims to, and the test fails.
#include <QByteArray>
#include <QTest>

namespace pelko::test {

// Whether this run was promised the tools: `make test` says so (PELKO_TEST_TOOLS_INSTALLED), and CI sets CI.
inline bool testToolsRequired()
{
    const auto set = [](const char *name) {
        const QByteArray value = qgetenv(name).trimmed().toLower();
        return !value.isEmpty() && value != "0" && value != "false";
    };
    return set("CI") || set("PELKO_TEST_TOOLS_INSTALLED");
}

} // namespace pelko::test

// In place of QSKIP where what is missing is one of those tools.
#define PELKO_NEEDS_TOOL(message)                                                                                      \
    do {                                                                                                               \
        if (pelko::test::testToolsRequired())                                                                          \
            QFAIL("missing where the test run installs it: " message);                                                 \
        QSKIP(message);                                                                                                \
    } while (false)
