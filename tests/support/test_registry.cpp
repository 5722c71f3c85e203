#include "support/test_registry.h"

#include "core/app_language.h"
#include "core/app_paths.h"
#include "core/clock.h"
#include "platform/keychain_store.h"
#include "core/settings.h"
#include "platform/in_memory_key_storage.h"
#include "support/desktop_links.h"
#include "support/test_environment.h"

#include <QCoreApplication>
#include <QHash>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <atomic>
#include <vector>

using namespace Qt::StringLiterals;

namespace pelko::test {
namespace test_registry_detail {
// QtTest's own handler, which logs the message into the test output; ours sits on top of it while a class runs.
QtMessageHandler &qtTestHandler()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}
std::atomic<bool> &painterWarned()
{
    static std::atomic<bool> warned = false;
    return warned;
}

// QPainter complains when something paints where it may not (a second painter on one device, a painter used after
// a failed begin()); the picture is then missing parts while the test may still pass. Any such warning fails the
// test that printed it, or the class when no test function was running.
bool isPainterWarningText(QtMsgType type, const QString &message)
{
    // QWidget::render and the graphics effects say so in their own words when the painter they were handed is
    // not active (a widget rendered while another painter holds its device).
    return type == QtWarningMsg
           && (message.startsWith(u"QPainter::") || message.startsWith(u"QPaintDevice: ")
               || message.startsWith(u"QWidget::repaint: Recursive repaint") || message.startsWith(u"QWidget::render: ")
               || message.startsWith(u"QWidgetEffectSourcePrivate::")
               || message.contains(u"Painter not active", Qt::CaseInsensitive)
               || message.contains(u"inactive painter", Qt::CaseInsensitive));
}

// The offscreen platform the tests run on has no window manager: its windows answer what they cannot do (raise,
// grab the keyboard or the mouse, hand size hints on) through the fallbacks of Qt's platform window, which say so
// in one wording. Those lines are the test platform's, not the program's, and are muted; nothing else is.
bool isOffscreenPlatformNoteText(const QString &platform, QtMsgType type, const char *category, const QString &message)
{
    return platform == "offscreen"_L1 && type == QtWarningMsg && (!category || qstrcmp(category, "default") == 0)
           && message.startsWith(u"This plugin does not support "_s);
}

// A warning of Qt's platform layer (its categories are qt.qpa.*: fonts, input methods, screens...) on the platform
// the tests run on is a fault the program meets on a desktop too: a font it asks for is missing, a window is given
// a geometry no screen holds.
bool isPlatformWarningText(QtMsgType type, const char *category)
{
    return (type == QtWarningMsg || type == QtCriticalMsg) && category && qstrncmp(category, "qt.qpa.", 7) == 0;
}

void failOnPainterWarning(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // The platform of a QGuiApplication (a program without one has no windows to say anything of).
    const QString platform =
        QCoreApplication::instance() ? QCoreApplication::instance()->property("platformName").toString() : QString();
    if (isOffscreenPlatformNoteText(platform, type, context.category, message))
        return;
    if (QtMessageHandler handler = qtTestHandler())
        handler(type, context, message);
    const bool painting = isPainterWarningText(type, message);
    if (!painting && !isPlatformWarningText(type, context.category))
        return;
    painterWarned() = true;
    const QString what = painting ? QString(u"painting warning: "_s + message)
                                  : u"platform warning: "_s + QString::fromLatin1(context.category) + u": "_s + message;
    // QtTest records failures on the main thread only; a warning from elsewhere fails the class at its end.
    const bool onMainThread =
        QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
    if (onMainThread && QTest::runningTest() && QTest::currentTestFunction())
        QTest::qFail(qPrintable(what), context.file ? context.file : __FILE__, context.file ? context.line : __LINE__);
}

// Runs one class as QTest::qExec() would, with the painting-warning check between QtTest's start and end.
int execWithPainterCheck(QObject *object, int argc, char **argv)
{
    QTest::qInit(object, argc, argv);
    painterWarned() = false;
    qtTestHandler() = qInstallMessageHandler(&failOnPainterWarning);
    int result = QTest::qRun();
    qInstallMessageHandler(qtTestHandler());
    qtTestHandler() = nullptr;
    QTest::qCleanup();
    if (painterWarned() && result == 0) {
        qWarning("%s printed a painting or platform warning outside its test functions",
                 object->metaObject()->className());
        result = 1;
    }
    return result;
}

struct Entry {
    QByteArray name;
    TestFactory factory;
};
std::vector<Entry> &registry()
{
    static std::vector<Entry> entries;
    return entries;
}
QHash<QByteArray, QSize> &screens()
{
    static QHash<QByteArray, QSize> sizes;
    return sizes;
}
} // namespace

bool isPainterWarning(QtMsgType type, const QString &message)
{
    return test_registry_detail::isPainterWarningText(type, message);
}

bool isPlatformWarning(QtMsgType type, const char *category)
{
    return test_registry_detail::isPlatformWarningText(type, category);
}

bool isOffscreenPlatformNote(const QString &platform, QtMsgType type, const char *category, const QString &message)
{
    return test_registry_detail::isOffscreenPlatformNoteText(platform, type, category, message);
}

int registerTestClass(const char *name, TestFactory factory)
{
    test_registry_detail::registry().push_back({name, std::move(factory)});
    return int(test_registry_detail::registry().size());
}

int registerTestScreen(const char *name, QSize size)
{
    test_registry_detail::screens().insert(name, size);
    return int(test_registry_detail::screens().size());
}

QSize registeredScreen(const QList<QByteArray> &names)
{
    QSize shared;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QSize size = test_registry_detail::screens().value(names.at(i));
        if (i > 0 && size != shared)
            return {};
        shared = size;
    }
    return shared;
}

// Arguments: "-class Name" (repeatable) picks classes to run in this process; everything else goes to QTest.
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

    auto entries = test_registry_detail::registry();
    std::sort(entries.begin(), entries.end(), [](const test_registry_detail::Entry &a, const test_registry_detail::Entry &b) { return a.name < b.name; });

    // Without a choice of classes, every class runs in a process of its own: QtTest keeps state across qExec
    // calls (a skip in one class's initTestCase() would silently skip every later class), and so do the
    // process-wide stores under test.
    if (only.isEmpty()) {
        const QStringList rest = [&] {
            QStringList list;
            for (qsizetype i = 1; i < passOn.size(); ++i)
                list << QString::fromLocal8Bit(passOn.at(i));
            return list;
        }();
        int failed = 0;
        for (const test_registry_detail::Entry &entry : entries) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedChannels);
            child.start(QCoreApplication::applicationFilePath(),
                        QStringList{QStringLiteral("-class"), QString::fromLatin1(entry.name)} + rest);
            child.waitForFinished(-1);
            if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
                qWarning("test class %s failed (exit %d%s)", entry.name.constData(), child.exitCode(),
                         child.exitStatus() == QProcess::CrashExit ? ", crashed" : "");
                ++failed;
            }
        }
        if (entries.empty()) {
            qWarning("no test class registered");
            return 1;
        }
        return failed == 0 ? 0 : 1;
    }

    int failures = 0;
    int ran = 0;
    for (const test_registry_detail::Entry &entry : entries) {
        if (!only.isEmpty() && !only.contains(entry.name))
            continue;
        // Each class starts as a new process would: fresh folders, settings read from them, the real clock and
        // no language chosen yet. Key storage starts empty and in memory, so no class sees another's secrets;
        // tests of key storage itself switch to the Secret Service.
        TestEnvironment::instance().freshFolders(QString::fromLatin1(entry.name));
        Settings::setStandard(nullptr);
        resetAppSupportFolderForTesting();
        Clock::setShared(nullptr);
        KeychainStore::setStorage(std::make_shared<InMemoryKeyStorage>());
        AppLanguage::setSystemLanguagesForTesting(std::nullopt);
        AppLanguage::resetForTesting();
        // No test reaches the desktop's opener: what the program opens goes to the handlers tests install.
        DesktopLinks::install();
        std::unique_ptr<QObject> object(entry.factory());
        failures += test_registry_detail::execWithPainterCheck(object.get(), int(qtestArgs.size()), qtestArgs.data());
        ++ran;
    }
    if (ran == 0) {
        qWarning("no test class matched");
        return 1;
    }
    return failures == 0 ? 0 : 1;
}

} // namespace pelko::test
