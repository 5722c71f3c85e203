#pragma once
// Test classes register themselves here; each folder's executable runs all of them, one after another, each in a
// fresh set of XDG folders so no test sees another's files.
#include "support/test_metatypes.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <QtGlobal>
#include <functional>

namespace pelko::test {

using TestFactory = std::function<QObject *()>;
int registerTestClass(const char *name, TestFactory factory);
int runRegisteredTests(int argc, char **argv);
// The screen a class's process runs on, where it is not the usual desktop's (PELKO_TEST_SCREEN).
int registerTestScreen(const char *name, QSize size);
// The screen the classes `names` share, or an empty size when they name none or differ.
QSize registeredScreen(const QList<QByteArray> &names);
// Whether the runner takes `message` for a painting warning, which fails the test that printed it.
bool isPainterWarning(QtMsgType type, const QString &message);
// Whether the runner takes a warning of `category` for one of Qt's platform layer (qt.qpa.*), which fails the test
// that printed it as a painting warning does.
bool isPlatformWarning(QtMsgType type, const char *category);
// Whether `message`, printed on `platform`, is the offscreen platform's note of what it cannot do, which the runner
// mutes.
bool isOffscreenPlatformNote(const QString &platform, QtMsgType type, const char *category, const QString &message);

} // namespace pelko::test

#define PELKO_TEST(Class)                                                                                              \
    [[maybe_unused]] static const int pelkoTestRegistration_##Class =                                                  \
        ::pelko::test::registerTestClass(#Class, [] {                                                            \
            /* Test classes may sit in namespace pelko or at file scope; unity batches must not decide which. */ \
            using namespace ::pelko;                                                                           \
            return static_cast<QObject *>(new Class);                                                          \
        });

// `Class` runs on a screen of `width` × `height` (its whole area free for windows) instead of the desktop's.
#define PELKO_TEST_SCREEN(Class, width, height)                                                                       \
    [[maybe_unused]] static const int pelkoTestScreen_##Class =                                                        \
        ::pelko::test::registerTestScreen(#Class, QSize(width, height));
