// The program as a launch runs it: the window's first frame comes before the pages are made, and by that frame the
// program has mapped none of the libraries that only later work needs (the image formats, the keyring module).
// Named pipes where its cache files belong hold neither the start nor the quit.
#include "support/hang_limit.h"
#include "support/test_environment.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;

class ProgramStartTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void windowFirstThenPages_data()
    {
        QTest::addColumn<bool>("pipes"); // named pipes in place of the cache's files
        QTest::newRow("fresh") << false;
        QTest::newRow("named pipes in the cache") << true;
    }
    void windowFirstThenPages()
    {
        using namespace pelko;
        QFETCH(bool, pipes);
        const QString root = test::TestEnvironment::instance().current() + u"/start-"_s + QTest::currentDataTag();
        const QString runtime = root + u"/run"_s;
        QVERIFY(QDir().mkpath(runtime));
        const QString cache = root + u"/cache/Pelko"_s;
        const QStringList pipeNames{u"font-substitutions"_s, u"font-substitutions.new"_s, u"symbols.cache"_s};
        if (pipes) {
            QVERIFY(QDir().mkpath(cache));
            for (const QString &name : pipeNames)
                QCOMPARE(::mkfifo(QFile::encodeName(cache + u'/' + name).constData(), 0600), 0);
        }
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        environment.insert(u"HOME"_s, root);
        environment.insert(u"XDG_DATA_HOME"_s, root + u"/data"_s);
        environment.insert(u"XDG_CONFIG_HOME"_s, root + u"/config"_s);
        environment.insert(u"XDG_CACHE_HOME"_s, root + u"/cache"_s);
        environment.insert(u"XDG_RUNTIME_DIR"_s, runtime);
        // Any start time will do: only the order of the reports and what was mapped are checked.
        environment.insert(u"PELKO_BENCH_T0"_s, u"1"_s);
        environment.insert(u"PELKO_STARTUP_TRACE"_s, u"1"_s);
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(PELKO_BINARY), {u"-PelkoSkipOnboarding"_s, u"-PelkoSkipLaunchIntro"_s});
        QVERIFY(program.waitForStarted());
        QVERIFY(program.waitForFinished(int(test::kHangLimitMs)));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);

        const QStringList lines = QString::fromLocal8Bit(program.readAllStandardOutput()).split(u'\n');
        const auto lineWhere = [&lines](const auto &test) {
            for (qsizetype i = 0; i < lines.size(); ++i) {
                if (test(lines[i]))
                    return i;
            }
            return qsizetype(-1);
        };
        const qsizetype firstPaint = lineWhere([](const QString &line) { return line.startsWith(u"first-paint-ms "_s); });
        const qsizetype pagesMade = lineWhere([](const QString &line) {
            return line.startsWith(u"startup-mark "_s) && line.endsWith(u" root view"_s);
        });
        const qsizetype pages = lineWhere([](const QString &line) { return line.startsWith(u"content-paint-ms "_s); });
        QVERIFY2(firstPaint >= 0, qPrintable(lines.join(u'\n')));
        QVERIFY2(pages > firstPaint, qPrintable(lines.join(u'\n')));
        QVERIFY2(pagesMade > firstPaint, qPrintable(lines.join(u'\n')));

        // What was mapped at the first frame: the image-format plugins and the libraries they bring wait for the
        // first picture read.
        int mapped = 0;
        for (qsizetype i = firstPaint; i < lines.size(); ++i) {
            if (!lines[i].startsWith(u"mapped "_s))
                continue;
            ++mapped;
            QVERIFY2(!lines[i].contains(u"/imageformats/"_s), qPrintable(lines[i]));
            // The session is read over Qt's own bus connection: the key storage's module, libsecret and the GLib
            // libraries it brings wait for a read that needs them.
            QVERIFY2(!lines[i].contains(u"libsecret"_s) && !lines[i].contains(u"pelko_keyring"_s), qPrintable(lines[i]));
        }
        QVERIFY(mapped > 0);
        // What the run kept for the next start took the pipes' places.
        if (pipes) {
            QVERIFY(QFileInfo(cache + u"/font-substitutions"_s).isFile());
            QVERIFY(QFileInfo(cache + u"/symbols.cache"_s).isFile());
        }
    }
};

PELKO_TEST(ProgramStartTest)
#include "tst_program_start.moc"
