// A desktop that names an icon theme which is not installed (a KDE session without Breeze), in the application's own
// window: the program's own symbols still show, in the toolbar and on a recording's page opened from the library,
// and the page's length reads once, also after the user has renamed the recording in its title.
#include "app/mac_toolbar_row.h"
#include "model/meeting_project.h"
#include "road_window.h"
#include "ui/detail/editable_title.h"
#include "support/test_registry.h"
#include "ui/detail/detail_title_bar.h"
#include "ui/detail/project_detail_view.h"
#include "ui/kit/styled_button.h"

#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>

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
        test::RoadWindow road;
        road.setUp();
        if (QTest::currentTestFailed())
            return;
        AppLanguage::applyLive(AppLanguage::en);
        road.settle();
        auto made = std::make_unique<MeetingProject>(u"Bio"_s, SourceKind::audio);
        made->setIsAutoTitle(false);
        made->setSourceFileName(u"lecture.mp3"_s);
        made->setDurationSeconds(24);
        MeetingProject *project = road.store().insert(std::move(made));
        QVERIFY(road.store().save());
        ProjectDetailView *page = road.openFromLibrary(*project);
        QVERIFY(page);

        for (const QString &name : {u"backButton"_s, u"forwardButton"_s, u"UploadToolbarButton"_s}) {
            auto *button = road.row()->findChild<StyledButton *>(name);
            QVERIFY2(button && button->isVisible(), qPrintable(name));
            QVERIFY2(d::drawsItsSymbol(button), qPrintable(name + u" draws no symbol"_s));
        }

        // The length's clock shows beside "24 sec", and the text is there once, also after the page refreshes for
        // the new name typed into the title.
        auto *block = page->findChild<DetailTitleBlock *>();
        QVERIFY(block);
        auto *title = block->findChild<EditableTitle *>();
        QVERIFY(title && title->isVisible());
        QTest::mouseClick(title, Qt::LeftButton, {}, title->rect().center());
        QVERIFY(title->isEditing());
        QPlainTextEdit *field = nullptr;
        QVERIFY(road.runUntil([&] { return (field = title->findChild<QPlainTextEdit *>()) && field->hasFocus(); }, 5));
        // The click selected the old title: typing replaces it.
        QTest::keyClicks(field, u"Biology"_s);
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_VERIFY(!title->isEditing());
        QCOMPARE(project->title(), u"Biology"_s);
        road.settle();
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
