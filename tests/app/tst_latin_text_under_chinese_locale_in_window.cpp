// The English interface on a desktop whose locale is Chinese (LANG=zh_CN.UTF-8), as the user meets it in the main
// window: English text is set in the Latin font, its apostrophes and ellipses in their Latin forms (not the Chinese
// full-width ones), and Chinese text beside it still in the Chinese font.
#include "app/main_window.h"
#include "app/pelko_app.h"
#include "app/root_view.h"
#include "core/app_language.h"
#include "core/settings.h"
#include "platform/api_base_url.h"
#include "support/fake_server.h"
#include "support/hang_limit.h"
#include "support/test_registry.h"
#include "ui/events/events_view.h"

#include <QCoreApplication>
#include <QGlyphRun>
#include <QFontMetricsF>
#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRawFont>
#include <QTest>
#include <QTextLayout>

using namespace Qt::StringLiterals;

namespace pelko::tst_latin_text_under_chinese_locale_in_window_detail {

constexpr auto kUnderLocale = "PELKO_TEST_UNDER_CHINESE_LOCALE";

// The families the glyphs of `text` are taken from, in `font`, run by run.
QStringList familiesOfRuns(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList families;
    for (const QGlyphRun &run : layout.glyphRuns())
        families.append(run.rawFont().familyName());
    return families;
}

} // namespace pelko::tst_latin_text_under_chinese_locale_in_window_detail

class LatinTextUnderChineseLocaleInWindowTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void englishTextKeepsItsLatinFontAndPunctuation()
    {
        using namespace pelko;
        namespace d = tst_latin_text_under_chinese_locale_in_window_detail;
        if (qgetenv(d::kUnderLocale) != "1") {
            // Qt and fontconfig read the locale once, when the first font is looked up: the window is opened in a
            // process of its own that starts under the Chinese locale.
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            for (const char *name : {"LC_ALL", "LC_CTYPE", "LC_MESSAGES", "LANGUAGE", "FC_LANG"})
                environment.remove(QString::fromLatin1(name));
            environment.insert(u"LANG"_s, u"zh_CN.UTF-8"_s);
            environment.insert(QString::fromLatin1(d::kUnderLocale), u"1"_s);
            QProcess child;
            child.setProcessEnvironment(environment);
            child.setProcessChannelMode(QProcess::ForwardedChannels);
            child.start(QCoreApplication::applicationFilePath(),
                        {u"-class"_s, QString::fromLatin1(metaObject()->className())});
            QVERIFY(child.waitForFinished(test::kHangLimitMs));
            QCOMPARE(child.exitStatus(), QProcess::NormalExit);
            QCOMPARE(child.exitCode(), 0);
            return;
        }

        Settings::setStandard(std::make_shared<Settings>());
        test::FakeServer server;
        QVERIFY(server.start());
        qputenv(kAPIBaseURLVariable, server.baseUrl().toString().toUtf8());
        AppLanguage::applyLive(AppLanguage::en);
        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *root = qobject_cast<RootView *>(window->centralWidget());
        QVERIFY(root);
        app.router().navigate(Route::events());
        EventsView *view = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(root->page() && (view = root->page()->findChild<EventsView *>()),
                                 test::kHangLimitMs);
        QLabel *title = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((title = view->findChild<QLabel *>(u"EventsTitle"_s)) && title->isVisible(),
                                 test::kHangLimitMs);
        const QFont font = title->font();

        // "Don’t Save", "Ask anything…": Latin letters and the punctuation among them from Latin faces (the run of
        // "…" too), the apostrophe in its narrow Latin form.
        const QStringList english = d::familiesOfRuns(u"Don’t Save · Ask anything…"_s, font);
        QVERIFY2(!english.isEmpty(), "nothing was laid out");
        for (const QString &family : english)
            QVERIFY2(!family.contains(u"CJK"_s), qPrintable(english.join(u", "_s)));
        const QFontMetricsF metrics(font);
        QVERIFY2(metrics.horizontalAdvance(u"’"_s) < 0.5 * metrics.horizontalAdvance(u"中"_s),
                 "the apostrophe is a full-width one");
        // Chinese beside it takes the Chinese face.
        const QStringList chinese = d::familiesOfRuns(u"录音"_s, font);
        QVERIFY2(!chinese.isEmpty() && chinese.first().contains(u"CJK"_s), qPrintable(chinese.join(u", "_s)));
        window->close();
        qunsetenv(kAPIBaseURLVariable);
    }
};

PELKO_TEST(LatinTextUnderChineseLocaleInWindowTest)
#include "tst_latin_text_under_chinese_locale_in_window.moc"
