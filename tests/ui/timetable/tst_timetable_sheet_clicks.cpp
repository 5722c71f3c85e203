// The upload sheet and its typing sheet clicked as a user clicks them: each press goes to the window at the button's
// place, so whatever lies on top there, or a sheet that holds the window, takes it first.
#include "support/test_registry.h"
#include "ui/kit/sheet_icon_button.h"
#include "ui/kit/styled_button.h"
#include "ui/timetable/timetable_typing_sheet.h"
#include "ui/timetable/timetable_upload_fixture.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QWindow>

using namespace pelko;
using namespace Qt::Literals::StringLiterals;

namespace tst_timetable_sheet_clicks_detail {

// A left click at the middle of `target`, delivered to its window as the windowing system delivers it.
void clickInWindow(QWidget *target)
{
    QWidget *window = target->window();
    QVERIFY(window->windowHandle());
    const QPoint at = target->mapTo(window, target->rect().center());
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
}

} // namespace tst_timetable_sheet_clicks_detail

class TimetableSheetClicksTest : public QObject
{
    Q_OBJECT
    using Fixture = test::TimetableUploadFixture;
    Fixture m_fixture;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_fixture.startServer()); }
    void init() { m_fixture.setUp(); }
    void cleanup() { m_fixture.tearDown(); }

    // Type opens the typing sheet, its Cancel closes it with what was typed, and then the upload sheet's × closes
    // the upload sheet.
    void cancelThenClose()
    {
        using Kind = TimetableImporter::Kind;
        namespace detail = tst_timetable_sheet_clicks_detail;
        auto sheet = m_fixture.openSheet();
        QVERIFY(QTest::qWaitForWindowExposed(sheet.get()));
        detail::clickInWindow(sheet->row(Kind::classes).type);
        QPointer<TimetableTypingSheet> typing = sheet->typingSheet();
        QVERIFY(typing);
        QVERIFY(QTest::qWaitForWindowExposed(typing));
        typing->editor()->setPlainText(u"Mon 8:00 Physics A1"_s);
        detail::clickInWindow(typing->cancelButton());
        QTRY_VERIFY(!typing || !typing->isVisible());
        QVERIFY(!sheet->typingKind());
        QCOMPARE(sheet->typedText(), QString());

        detail::clickInWindow(sheet->closeButton());
        QTRY_VERIFY(!sheet->isVisible());
    }
};

PELKO_TEST(TimetableSheetClicksTest)
#include "tst_timetable_sheet_clicks.moc"
