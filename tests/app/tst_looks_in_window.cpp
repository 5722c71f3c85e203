// How the main window looks in the light and the dark look, from its pictures: the first-visit tip on Home waits
// while a sheet stands over the window (it was drawn half under the sheet) and comes back once the sheet has gone;
// the Ask field on Home has no light outline on the dark card; and the language sheet's list has the program's own
// scroll bar, not a dark bracket of bare arrows beside it.
#include "app/main_window.h"
#include "app/pelko_app.h"
#include "core/settings.h"
#include "onboarding/first_visit_tips.h"
#include "platform/api_base_url.h"
#include "support/fake_server.h"
#include "support/hang_limit.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/kit/styled_button.h"
#include "ui/onboarding/first_visit_tip.h"
#include "ui/sidebar/account/account_area.h"
#include "ui/sidebar/account/account_menu_card.h"
#include "ui/sidebar/account/language_picker_sheet.h"
#include "ui/sidebar/account/menu_row.h"
#include "ui/today/today_ask_card.h"

#include <QApplication>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko::tst_looks_in_window_detail {

// The window in `look`, on Home with its first-visit tip.
struct LookWindow {
    PelkoApp app;
    MainWindow *window = nullptr;

    void open()
    {
        window = app.openMainWindow();
        window->resize(1240, 800);
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }
    QList<TipBubble *> shownTips() const
    {
        QList<TipBubble *> shown;
        for (TipBubble *bubble : window->findChildren<TipBubble *>())
            if (bubble->isVisible())
                shown.append(bubble);
        return shown;
    }
    // The account menu's Language row, clicked as the user clicks it; the sheet it opens.
    LanguagePickerSheet *openLanguageSheet() const
    {
        auto *area = window->findChild<AccountArea *>();
        if (!area || !area->chevron())
            return nullptr;
        QTest::mouseClick(area->chevron(), Qt::LeftButton, {}, area->chevron()->rect().center());
        if (!QTest::qWaitFor([&] { return area->card() && area->card()->languageRow()->isVisible()
                                          && area->card()->languageRow()->isEnabled(); },
                             test::kHangLimitMs))
            return nullptr;
        QAbstractButton *row = area->card()->languageRow();
        QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
        LanguagePickerSheet *sheet = nullptr;
        (void)QTest::qWaitFor([&] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (!sheet && top->isVisible() && top != window)
                    sheet = top->findChild<LanguagePickerSheet *>();
            return sheet && sheet->isVisible();
        }, test::kHangLimitMs);
        return sheet;
    }
};

int lightness(QRgb pixel)
{
    return QColor(pixel).lightness();
}

} // namespace pelko::tst_looks_in_window_detail

class LooksInWindowTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<pelko::test::FakeServer> m_server;

private Q_SLOTS:
    void init()
    {
        pelko::Settings::setStandard(std::make_shared<pelko::Settings>());
        // Each window starts as a first launch does, its tips not yet seen.
        pelko::FirstVisitTips::shared().resetForTesting();
        m_server = std::make_unique<pelko::test::FakeServer>();
        QVERIFY(m_server->start());
        qputenv(pelko::kAPIBaseURLVariable, m_server->baseUrl().toString().toUtf8());
    }
    void cleanup()
    {
        qunsetenv(pelko::kAPIBaseURLVariable);
        m_server.reset();
        pelko::FirstVisitTips::shared().resetForTesting();
    }

    void looks_data()
    {
        QTest::addColumn<QString>("look");
        QTest::newRow("light") << u"light"_s;
        QTest::newRow("dark") << u"dark"_s;
    }

    // The tip waits under no sheet: while the language sheet is open no tip shows where the sheet stands, and the
    // tip is back once the sheet has been cancelled.
    void tipWaitsForTheSheetOverIt_data() { looks_data(); }
    void tipWaitsForTheSheetOverIt()
    {
        using namespace pelko;
        QFETCH(QString, look);
        Settings::standard().setString(u"app.appearance"_s, look);
        tst_looks_in_window_detail::LookWindow w;
        w.open();
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(!w.shownTips().isEmpty(), test::kHangLimitMs);
        LanguagePickerSheet *sheet = w.openLanguageSheet();
        QVERIFY(sheet);
        QWidget *sheetWindow = sheet->window();
        QTest::qWait(400);
        test::saveWidgetPng(w.window, u"looks_in_window-tip-under-sheet-"_s + look);
        const QRect covered = sheetWindow->frameGeometry();
        for (TipBubble *bubble : w.shownTips()) {
            const QRect tip(bubble->mapToGlobal(QPoint(0, 0)), bubble->size());
            QVERIFY2(!tip.intersects(covered), qPrintable(bubble->accessibleName()));
        }
        StyledButton *cancel = sheet->cancelButton();
        QVERIFY(cancel && cancel->isVisible());
        QTest::mouseClick(cancel, Qt::LeftButton, {}, cancel->rect().center());
        QTRY_VERIFY_WITH_TIMEOUT(!sheetWindow->isVisible(), test::kHangLimitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!w.shownTips().isEmpty(), test::kHangLimitMs);
        w.window->close();
    }

    // The edge of the Ask field is no lighter than the glass inside it and the card round it, by more than a
    // faint line: a near-white ring drawn on the dark card was the field's outline.
    void askFieldHasNoLightOutline_data() { looks_data(); }
    void askFieldHasNoLightOutline()
    {
        using namespace pelko;
        using tst_looks_in_window_detail::lightness;
        QFETCH(QString, look);
        Settings::standard().setString(u"app.appearance"_s, look);
        tst_looks_in_window_detail::LookWindow w;
        w.open();
        if (QTest::currentTestFailed())
            return;
        AskInputRow *field = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((field = w.window->findChild<AskInputRow *>()) && field->isVisible(),
                                 test::kHangLimitMs);
        QTest::qWait(400);
        const QImage picture = w.window->grab().toImage();
        picture.save(test::artifactsFolder() + u"/looks_in_window-ask-field-"_s + look + u".png"_s);
        const qreal dpr = picture.devicePixelRatio();
        const QRect area(field->mapTo(w.window, QPoint(0, 0)), field->size());
        // Along the straight top edge, away from the round ends and the Send button.
        int worst = -255;
        for (int x = area.left() + area.height(); x < area.left() + area.width() / 2; x += 7) {
            const auto at = [&](int y) { return lightness(picture.pixel(QPoint(x, y) * dpr)); };
            const int edge = std::max(at(area.top()), at(area.top() + 1));
            const int inside = at(area.top() + 4);
            const int outside = at(area.top() - 3);
            worst = std::max(worst, edge - std::max(inside, outside));
        }
        QVERIFY2(worst <= 30, qPrintable(u"the edge is %1 lighter than beside it"_s.arg(worst)));
        w.window->close();
    }

    // The language list's scroll bar is drawn as the program draws its scroll bars: the bar in the sheet's picture
    // is the picture of a bar of the same size and position drawn alone.
    void languageListHasTheProgramsScrollBar_data() { looks_data(); }
    void languageListHasTheProgramsScrollBar()
    {
        using namespace pelko;
        QFETCH(QString, look);
        Settings::standard().setString(u"app.appearance"_s, look);
        tst_looks_in_window_detail::LookWindow w;
        w.open();
        if (QTest::currentTestFailed())
            return;
        LanguagePickerSheet *sheet = w.openLanguageSheet();
        QVERIFY(sheet);
        auto *scroll = sheet->findChild<QScrollArea *>();
        QVERIFY(scroll);
        QScrollBar *bar = scroll->verticalScrollBar();
        QTRY_VERIFY_WITH_TIMEOUT(bar->isVisible() && bar->maximum() > 0, test::kHangLimitMs);
        QTest::qWait(400);
        QWidget *sheetWindow = sheet->window();
        const QImage picture = sheetWindow->grab().toImage();
        picture.save(test::artifactsFolder() + u"/looks_in_window-language-sheet-"_s + look + u".png"_s);
        QScrollBar alone(Qt::Vertical);
        alone.setRange(bar->minimum(), bar->maximum());
        alone.setPageStep(bar->pageStep());
        alone.setSingleStep(bar->singleStep());
        alone.setValue(bar->value());
        alone.resize(bar->size());
        const QImage own = alone.grab().toImage();
        const QRect area(bar->mapTo(sheetWindow, QPoint(0, 0)), bar->size());
        const qreal dpr = picture.devicePixelRatio();
        int differing = 0;
        int counted = 0;
        for (int y = 0; y < area.height(); ++y) {
            for (int x = 0; x < area.width(); ++x) {
                const QColor shown = picture.pixelColor(QPoint(area.left() + x, area.top() + y) * dpr);
                const QColor drawn = own.pixelColor(QPoint(x, y) * own.devicePixelRatio());
                ++counted;
                if (std::abs(shown.red() - drawn.red()) > 24 || std::abs(shown.green() - drawn.green()) > 24
                    || std::abs(shown.blue() - drawn.blue()) > 24)
                    ++differing;
            }
        }
        QVERIFY2(differing * 20 <= counted, qPrintable(u"%1 of %2 pixels differ"_s.arg(differing).arg(counted)));
        sheetWindow->close();
        w.window->close();
    }
};

PELKO_TEST(LooksInWindowTest)
#include "tst_looks_in_window.moc"
