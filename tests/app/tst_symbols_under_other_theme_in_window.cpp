// A desktop that names an icon theme which is not installed (a KDE session without Breeze): the program's own
// symbols still show, in the toolbar and on a recording's page, and the page's length reads once.
#include "scene_fixture.h"
#include "app/mac_toolbar_row.h"
#include "model/meeting_project.h"
#include "support/test_registry.h"
#include "ui/detail/detail_title_bar.h"
#include "ui/detail/project_detail_view.h"
#include "ui/kit/styled_button.h"

#include <QIcon>
#include <QImage>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace pelko::tst_symbols_under_other_theme_in_window_detail {

// Whether the button draws a picture for its symbol: it looks different from the same button without one.
bool drawsItsSymbol(StyledButton *button)
{
    const QString symbol = button->symbolName();
    const QImage with = button->grab().toImage();
    button->setSymbolName(QString());
    const QImage without = button->grab().toImage();
    button->setSymbolName(symbol);
    return !symbol.isEmpty() && with != without;
}

} // namespace pelko::tst_symbols_under_other_theme_in_window_detail

class SymbolsUnderOtherThemeInWindowTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // What a KDE session without Breeze hands the application: a theme, and a fallback, found nowhere.
        QIcon::setThemeName(u"breeze"_s);
        QIcon::setFallbackThemeName(u"breeze"_s);
    }

    void theProgramsSymbolsShowWhateverTheDesktopsTheme()
    {
        using namespace pelko;
        namespace d = tst_symbols_under_other_theme_in_window_detail;
        test::Scene scene;
        scene.setUp();
        AppLanguage::applyLive(AppLanguage::en);
        auto made = std::make_unique<MeetingProject>(u"Bio"_s, SourceKind::audio);
        made->setIsAutoTitle(false);
        made->setSourceFileName(u"lecture.mp3"_s);
        made->setDurationSeconds(24);
        MeetingProject *project = scene.store().insert(std::move(made));
        QVERIFY(scene.store().save());
        scene.router->navigate(Route::detail(project->id()));
        scene.settle();
        ProjectDetailView *page = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((page = scene.root->findChild<ProjectDetailView *>()) && page->isVisible(),
                                 test::kHangLimitMs);

        for (const QString &name : {u"backButton"_s, u"forwardButton"_s, u"UploadToolbarButton"_s}) {
            auto *button = scene.row->findChild<StyledButton *>(name);
            QVERIFY2(button && button->isVisible(), qPrintable(name));
            QVERIFY2(d::drawsItsSymbol(button), qPrintable(name + u" draws no symbol"_s));
        }

        // The length's clock shows beside "24 sec", and the text is there once, also after the page refreshes.
        auto *block = page->findChild<DetailTitleBlock *>();
        QVERIFY(block);
        project->setTitle(u"Biology"_s);
        QVERIFY(scene.store().save());
        scene.settle();
        auto *duration = block->findChild<QWidget *>(u"duration"_s);
        QVERIFY(duration);
        QStringList texts;
        bool clockDrawn = false;
        for (QLabel *label : duration->findChildren<QLabel *>()) {
            if (!label->text().isEmpty())
                texts << label->text();
            clockDrawn = clockDrawn || !label->pixmap().isNull();
        }
        QCOMPARE(texts, QStringList{u"24 sec"_s});
        QVERIFY2(clockDrawn, "the clock's picture shows");
    }
};

PELKO_TEST(SymbolsUnderOtherThemeInWindowTest)
#include "tst_symbols_under_other_theme_in_window.moc"
