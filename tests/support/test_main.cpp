// The main() of every test executable: one per folder, running every class registered in it. The runner fails a
// test that prints a QPainter warning (runRegisteredTests() in test_registry.cpp puts that message handler on top
// of QtTest's).
#include "core/app_identity.h"
#include "support/test_environment.h"
#include "support/test_registry.h"

#if defined(PELKO_TEST_WIDGETS)
#include "support/test_screen.h"
#include <QApplication>
using TestApplication = QApplication;
#elif defined(PELKO_TEST_GUI)
#include "support/test_screen.h"
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char **argv)
{
    pelko::test::TestEnvironment::instance();
#if defined(PELKO_TEST_WIDGETS) || defined(PELKO_TEST_GUI)
    // The windows open on a screen of the classes' choosing; the application takes the platform argument out again.
    pelko::test::ScreenArguments arguments(argc, argv);
    TestApplication app(arguments.argc(), arguments.argv());
    pelko::applyApplicationIdentity();
    return pelko::test::runRegisteredTests(arguments.argc(), arguments.argv());
#else
    TestApplication app(argc, argv);
    pelko::applyApplicationIdentity();
    return pelko::test::runRegisteredTests(argc, argv);
#endif
}
