/*
 * Builds the argument list the application starts with, adding an offscreen screen configuration
 * when one applies. The constructor copies the arguments, looks up the screen shared by the picked
 * classes, writes it as JSON under the test root and appends a platform argument naming that file.
 * This has to happen before the application object exists, since Qt reads the platform argument
 * while constructing it.
 */
#include "support/test_screen.h"

#include "support/test_environment.h"
#include "support/test_registry.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>

using namespace Qt::StringLiterals;

namespace pelko::test {

namespace test_screen_detail {

// The classes the arguments pick.
QList<QByteArray> pickedClasses(int argc, char **argv)
{
    QList<QByteArray> names;
    // Stopping one short of the end ignores a trailing "-class" that has no name after it.
    for (int i = 1; i + 1 < argc; ++i) {
        if (QByteArray(argv[i]) == "-class")
            names.append(argv[++i]);
    }
    return names;
}

// The offscreen platform's configuration for one screen of `size`, written under the test environment's root.
QString writeConfiguration(QSize size)
{
    const QJsonObject screen{{u"name"_s, u"test"_s},       {u"x"_s, 0},
                             {u"y"_s, 0},                  {u"width"_s, size.width()},
                             {u"height"_s, size.height()}, {u"logicalDpi"_s, 96},
                             {u"logicalBaseDpi"_s, 96},    {u"dpr"_s, 1.0}};
    const QJsonObject configuration{{u"screens"_s, QJsonArray{screen}}};
    const QString path = TestEnvironment::instance().root()
                         + u"/offscreen-%1x%2.json"_s.arg(size.width()).arg(size.height());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    file.write(QJsonDocument(configuration).toJson(QJsonDocument::Compact));
    return path;
}

} // namespace test_screen_detail

ScreenArguments::ScreenArguments(int argc, char **argv)
{
    for (int i = 0; i < argc; ++i)
        m_arguments.emplace_back(argv[i]);
    // Only the offscreen platform is told its screen; a real display keeps its own.
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen") {
        QSize size = registeredScreen(test_screen_detail::pickedClasses(argc, argv));
        // Empty when no class is picked, none names a screen, or sizes differ: 800 × 600 beside an
        // unregistered class gives 1920 × 1200.
        if (size.isEmpty())
            size = kDesktopScreen;
        const QString path = test_screen_detail::writeConfiguration(size);
        // If the file could not be opened, the arguments stay as given.
        if (!path.isEmpty()) {
            m_arguments.emplace_back("-platform");
            m_arguments.emplace_back("offscreen:configfile=" + QFile::encodeName(path));
        }
    }
    // The pointers lead into the buffers of m_arguments, so the list must not change from here on.
    for (QByteArray &argument : m_arguments)
        m_pointers.push_back(argument.data());
    m_count = int(m_pointers.size());
    // Ends argv with the customary null, which m_count leaves out.
    m_pointers.push_back(nullptr);
}

} // namespace pelko::test
