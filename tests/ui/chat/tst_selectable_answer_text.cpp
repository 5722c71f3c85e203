/*
 * Checks the read-only looking text view that shows a styled answer: what it keeps or rebuilds
 * when rendered again, how runs become character formats, which sizes it reports, and what it does
 * with clicks, the pointer and the wheel. Most tests render the same short sentence from answer(),
 * and the character positions they use are offsets into that sentence. Tests that depend on real
 * mouse or wheel delivery show the view and wait until its window is exposed. The theme test
 * changes the shared ThemeStore and puts the default theme back before it compares.
 */
#include "core/date.h"
#include "support/test_registry.h"
#include "ui/chat/selectable_answer_text.h"
#include "ui/kit/appearance.h"
#include "ui/kit/arrow_overlay.h"
#include "ui/kit/dynamic_color.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/theme_store.h"

#include <QFontDatabase>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QWheelEvent>

using namespace Qt::StringLiterals;

namespace pelko {
namespace selectable_answer_text_test {

// Seven runs that read "See 01:33 for the second law, and dS >= 0." The link starts at offset 4,
// the bold italic run at 18 and the italic code run at 34. displayFonts() relies on these offsets
// and linkPoint() on the length of "See ", so a changed text has to be matched there.
StyledText answer(const QString &link = u"pelko-time:93.5"_s)
{
    StyledText text;
    text.append({u"See "_s});
    text.append({u"01:33"_s, false, false, false, false, QUrl(link)});
    text.append({u" for the "_s});
    text.append({u"second law"_s, true, true});
    text.append({u", and "_s});
    text.append({u"dS >= 0"_s, false, true, false, true});
    text.append({u"."_s});
    return text;
}

// The centre of the first character of the link's text, in the viewport.
QPoint linkPoint(SelectableAnswerText &view)
{
    QTextCursor cursor(view.document());
    // Position 5 lies between the "0" and the "1" of "01:33", so there is link text on both sides
    // of the point.
    cursor.setPosition(int(u"See "_s.size()) + 1);
    return view.cursorRect(cursor).center();
}

} // namespace selectable_answer_text_test

class TestSelectableAnswerText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Rendering with the same arguments leaves the document alone, and with it the reader's
    // selection. A change of size from 15 to 16 gives a new key, so the text is built again and
    // the selection is lost.
    void sameKeyKeepsTheSelection()
    {
        SelectableAnswerText view;
        view.render(selectable_answer_text_test::answer(), 15, 5, {});
        view.selectAll();
        QVERIFY(view.textCursor().hasSelection());
        view.render(selectable_answer_text_test::answer(), 15, 5, {});
        QVERIFY(view.textCursor().hasSelection());
        view.render(selectable_answer_text_test::answer(), 16, 5, {});
        QVERIFY(!view.textCursor().hasSelection());
        QCOMPARE(view.key()->size, 16.0);
    }

    void displayFonts()
    {
        QTextDocument document;
        // Fills a bare document without any view; the last argument picks the dark look.
        SelectableAnswerText::buildDisplayText(document, selectable_answer_text_test::answer(), 14, 5, true);
        QCOMPARE(document.toPlainText(), u"See 01:33 for the second law, and dS >= 0."_s);
        const auto formatAt = [&](int position) {
            QTextCursor cursor(&document);
            // charFormat() describes the character before the cursor, so the cursor goes one past
            // the character asked for.
            cursor.setPosition(position + 1);
            return cursor.charFormat();
        };
        // Body text is lighter in the dark look; bold and code are not.
        QCOMPARE(formatAt(0).font().weight(), 360);
        QCOMPARE(formatAt(0).font().pixelSize(), 14);
        const QTextCharFormat link = formatAt(4);
        QVERIFY(link.isAnchor());
        QCOMPARE(link.anchorHref(), u"pelko-time:93.5"_s);
        // The link is a real anchor but is not underlined, so its colour has to set it apart.
        QVERIFY(!link.fontUnderline());
        const QFont boldItalic = formatAt(18).font();
        QCOMPARE(boldItalic.weight(), 700);
        QVERIFY(boldItalic.italic());
        const QFont code = formatAt(34).font();
        QVERIFY(code.italic());
        // Compared with the system's fixed font instead of a fixed name, because the family
        // differs between platforms.
        QCOMPARE(code.family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    }

    // An answer already on screen takes the new theme's brand colour for its time links.
    void aThemeChangeRedrawsTheLinks()
    {
        SelectableAnswerText view;
        view.render(selectable_answer_text_test::answer(), 15, 5, {});
        const ColorTheme &sage = ColorTheme::theme(u"Sage");
        // Adopting the theme is all that happens between the render and the reading of the colour:
        // the view has to recolour its links without another render() call.
        ThemeStore::shared().adopt(sage, Date::now());
        QTextCursor cursor(view.document());
        cursor.setPosition(int(u"See "_s.size()) + 1);
        const QColor shown = cursor.charFormat().foreground().color();
        // The default theme returns before the comparison, because a failing QCOMPARE leaves the
        // function at once and later tests would then run with Sage.
        ThemeStore::shared().adopt(ColorTheme::theme(ColorTheme::kDefaultId), Date::now());
        QCOMPARE(shown, dynamicColor(sage.brandL, sage.brandD).resolved(Appearance::currentColorScheme()));
    }

    // Without a proposed width the answer is 320 wide. Zero and negative widths give no size at
    // all, and a fraction is rounded up, so 80.5 becomes 81.
    void sizes()
    {
        SelectableAnswerText view;
        view.render(selectable_answer_text_test::answer(), 15, 5, {});
        QCOMPARE(view.sizeFor(std::nullopt)->width(), 320);
        QVERIFY(!view.sizeFor(0.0));
        QVERIFY(!view.sizeFor(-5.0));
        const QSize narrow = *view.sizeFor(80.5);
        QCOMPARE(narrow.width(), 81);
        QVERIFY(narrow.height() > view.sizeFor(320.0)->height());
        // -1 is what QWidget returns for a widget whose height does not depend on its width.
        QCOMPARE(view.heightForWidth(0), -1);
    }

    void linkClicksGoOnlyToThePageAction_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("calls");
        QTest::newRow("time link") << u"pelko-time:93.5"_s << 1;
        QTest::newRow("web link") << u"https://example.com/"_s << 1;
    }
    // Time links and web links take the same path: one call of the action passed to render(), with
    // the address unchanged, and no navigation in the view.
    void linkClicksGoOnlyToThePageAction()
    {
        QFETCH(QString, link);
        QFETCH(int, calls);
        SelectableAnswerText view;
        QList<QUrl> opened;
        view.render(selectable_answer_text_test::answer(link), 15, 5, [&](const QUrl &url) { opened << url; });
        view.resize(320, 80);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QString before = view.toPlainText();
        const QPoint at = selectable_answer_text_test::linkPoint(view);
        // Sent to the viewport, which receives the mouse events of a scroll area, and in whose
        // coordinates linkPoint() answers.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at);
        // Must come before the next line: when the count is wrong the test returns here, and
        // first() is not called on an empty list.
        QCOMPARE(opened.size(), calls);
        QCOMPARE(opened.first(), QUrl(link));
        // The browser did not go anywhere.
        QVERIFY(view.source().isEmpty());
        QCOMPARE(view.toPlainText(), before);
    }

    void arrowOverFloatingPieces()
    {
        QWidget window;
        window.resize(320, 120);
        auto *view = new SelectableAnswerText(&window);
        view->render(selectable_answer_text_test::answer(), 15, 5, {});
        view->setGeometry(0, 0, 320, 120);
        // Covers only the top 40 pixels of the view. The first move, to y 80, is outside it and
        // keeps the text cursor; the second, to y 10, is inside and gets the arrow.
        auto *zone = new ArrowCursorZone(&window);
        zone->setGeometry(0, 0, 320, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        view->viewport()->setCursor(Qt::IBeamCursor);
        QTest::mouseMove(view->viewport(), QPoint(10, 80));
        QCOMPARE(view->viewport()->cursor().shape(), Qt::IBeamCursor);
        QTest::mouseMove(view->viewport(), QPoint(10, 10));
        QCOMPARE(view->viewport()->cursor().shape(), Qt::ArrowCursor);
    }

    // The answer never scrolls itself: it leaves the wheel to the chat list around it (the application passes an
    // ignored wheel event on to the parent).
    void wheelIsLeftToTheList()
    {
        SelectableAnswerText view;
        StyledText longer;
        // Three long lines in a view of 120 by 30 pixels, so there is more text than fits and a
        // scroll would be possible.
        longer.append({QString(40, u'w') + u'\n' + QString(40, u'w') + u'\n' + QString(40, u'w')});
        view.render(longer, 15, 5, {});
        view.resize(120, 30);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QPointF at(20, 10);
        // An angle delta of -120 is one notch of an ordinary wheel, turned to scroll down.
        QWheelEvent wheel(at, view.viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view.viewport(), &wheel);
        // Events start out accepted, so this shows that the view actively ignored the wheel.
        QVERIFY(!wheel.isAccepted());
        QCOMPARE(view.verticalScrollBar()->value(), 0);
    }
};

PELKO_TEST(TestSelectableAnswerText)

} // namespace pelko

#include "tst_selectable_answer_text.moc"
