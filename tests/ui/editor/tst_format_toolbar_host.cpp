/*
 * Tests where the toolbar is placed over a real text view and how inline questions travel through
 * its host into the model. A Stage bundles view, model and host; tests select a word, show the
 * toolbar, open panels, and read back the hosting view's frame and active rectangles. The
 * selection has to be set before the toolbar is shown, because the bar is placed relative to it.
 * Inline answers come from a test gateway with scripted replies, and a manual clock steps through
 * the delayed shrinking of the frame.
 */
#include "support/gateway_replies.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ai/chat_gateway_fixture.h"
#include "ai/notes_ask_service.h"
#include "ui/editor/doc_text_view.h"
#include "ui/editor/editor_fixtures.h"
#include "ui/editor/format_toolbar.h"
#include "ui/editor/format_toolbar_host.h"
#include "ui/editor/toolbar_inline_ask.h"
#include "ui/kit/kit_looks.h"

#include <QTest>
#include <QTextBlock>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace pelko {
namespace format_toolbar_host_test {

using Panel = FormatToolbarModel::Panel;

// A shown editor of forty numbered paragraphs that scrolls itself, with its toolbar host.
struct Stage {
    // The view is loaded and shown before the host is attached to it. Inline mode is then set
    // through host->model(), which is also where the tests read their results.
    explicit Stage(QSize size = QSize(640, 360), bool notes = false, NotesAsk ask = {})
    {
        std::vector<DocBlock> blocks;
        for (int i = 0; i < 40; ++i)
            blocks.push_back(editor_test::paragraph(DocBlock::Kind::text, u"Paragraph %1 of the meeting notes"_s.arg(i)));
        view.resize(size);
        view.loadDocument(editor_test::documentOf(blocks));
        view.show();
        host = std::make_unique<FormatToolbarHost>(&view, model, std::move(ask));
        host->model().setInline(notes);
    }
    // Selects the word "Paragraph" of paragraph `index` and shows the toolbar over it.
    void selectAndShow(int index)
    {
        const int start = view.document()->findBlockByNumber(index).position();
        QTextCursor cursor = view.textCursor();
        cursor.setPosition(start);
        // "Paragraph" has 9 letters. KeepAnchor leaves the anchor at the start, so the text in
        // between becomes the selection.
        cursor.setPosition(start + 9, QTextCursor::KeepAnchor);
        view.setTextCursor(cursor);
        host->showToolbar();
    }
    // rectForCharacters takes a start and a length, not a start and an end: a selection from 40 to
    // 49 is passed as {40, 9}.
    QRectF selectionRect() const
    {
        const QTextCursor cursor = view.textCursor();
        return view.rectForCharacters({cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()});
    }
    // The last paragraph whose first line ends 20 points or more above the viewport's bottom.
    int paragraphNearBottom() const
    {
        int found = 0;
        // Measures the first character of each paragraph, so one whose later lines run past the
        // edge still counts. In a viewport 360 high the first line must end at 340 or higher up.
        // The result stays 0 when no paragraph fits.
        for (int i = 0; i < 40; ++i) {
            const QTextBlock block = view.document()->findBlockByNumber(i);
            if (view.rectForCharacters({block.position(), 1}).bottom() <= view.viewport()->height() - 20)
                found = i;
        }
        return found;
    }
    QRect hostGeometry() const { return host->hostingView()->frame(); }
    // The active rectangles in the toolbar's frame.
    QList<QRectF> activeRects() const
    {
        QList<QRectF> rects;
        // The hosting view's own coordinates include a margin for the shadows. Shifting by it puts
        // the toolbar's corner at (0, 0), so tests can compare with plain bar and panel sizes.
        for (const QRectF &rect : host->hostingView()->activeRects())
            rects.append(rect.translated(-ToolbarHostingView::kShadowMargin, -ToolbarHostingView::kShadowMargin));
        return rects;
    }

    // Members are destroyed in reverse order, so the host goes before the view and the model it
    // was built with.
    DocTextView view;
    FormatToolbarModel model;
    std::unique_ptr<FormatToolbarHost> host;
};

} // namespace format_toolbar_host_test

class FormatToolbarHostTest : public QObject
{
    Q_OBJECT

    test::ChatGateway m_gateway;

private Q_SLOTS:
    // One gateway serves the whole class and is reset before each test instead of being started
    // again.
    void initTestCase() { QVERIFY(m_gateway.start()); }
    void cleanupTestCase() { test::ChatGateway::stop(); }
    void init() { m_gateway.reset(); }
    void cleanup()
    {
        test::ChatGateway::release();
        kit_test::useLook(u"light"_s);
    }

    void barSide_data()
    {
        QTest::addColumn<bool>("nearBottom");
        QTest::newRow("near the top: below") << false;
        QTest::newRow("near the bottom: above") << true;
    }
    void barSide()
    {
        QFETCH(bool, nearBottom);
        format_toolbar_host_test::Stage stage;
        // Paragraph 1 has room for the bar below it; the low paragraph does not, so the bar flips
        // to the other side of the selection.
        stage.selectAndShow(nearBottom ? stage.paragraphNearBottom() : 1);
        const QRectF selection = stage.selectionRect();
        QCOMPARE(stage.host->barBelow(), !nearBottom);
        const QRect frame = stage.hostGeometry();
        QCOMPARE(frame.height(), 42);
        // The gap to the selection is 10 on either side. If the selection starts at 300, the frame
        // must end at 290, where QRect::bottom() reports 289.
        if (nearBottom)
            QCOMPARE(frame.bottom() + 1, qRound(selection.top() - 10));
        else
            QCOMPARE(frame.top(), qRound(selection.bottom() + 10));
        // The bar starts at the selection's left edge, but not closer than 8 to the edge of the
        // view.
        QCOMPARE(frame.left(), qRound(std::max(selection.left(), 8.0)));
        // With no panel open, the bar is the single area that takes clicks.
        QCOMPARE(stage.activeRects(), (QList<QRectF>{QRectF(QPointF(0, 0), stage.host->barSize())}));
    }

    void narrowViewKeepsTheLeftMargin()
    {
        format_toolbar_host_test::Stage stage(QSize(220, 300));
        stage.selectAndShow(2);
        // Makes sure the bar really cannot fit. It must then run off at the right instead of
        // giving up the margin at the left.
        QVERIFY(stage.host->barSize().width() > 220);
        QCOMPARE(stage.hostGeometry().left(), 8);
    }

    void askPanelAboveTheBarAndClicksBesideIt()
    {
        using Panel = FormatToolbarModel::Panel;
        format_toolbar_host_test::Stage stage(QSize(640, 600));
        QVERIFY(QTest::qWaitForWindowExposed(&stage.view));
        stage.selectAndShow(stage.paragraphNearBottom());
        const QRect bar = stage.hostGeometry();
        stage.host->openPanel(Panel::ask);
        QCOMPARE(stage.host->model().panel(), Panel::ask);
        QVERIFY(stage.host->model().panelAbove());
        const QSizeF panel = stage.host->panelSize();
        // The bar must not move when a panel opens above it: the frame keeps its bottom and grows
        // upwards by the panel and a gap of 6. A panel 100 high gives a frame of 148.
        QCOMPARE(stage.hostGeometry().bottom(), bar.bottom());
        QCOMPARE(stage.hostGeometry().height(), qRound(panel.height() + 6 + 42));

        // The styles panel is narrower than the bar: the host is transparent beside it.
        stage.host->openPanel(Panel::styles);
        QCOMPARE(stage.host->model().panel(), Panel::styles);
        const qreal stylesX = stage.host->model().stylesX();
        // Leaves room to the left of the panel for the two points clicked below.
        QVERIFY(stylesX > 20);
        const QList<QRectF> rects = stage.activeRects();
        QCOMPARE(rects.size(), 2);
        QVERIFY(stage.host->model().panelAbove());
        // The panel's rectangle comes second, after the bar's. Its y is 0 because a panel above
        // the bar sits at the top of the frame.
        QCOMPARE(rects[1], QRectF(stylesX, 0, 220, stage.host->panelSize().height()));
        // With stylesX at 100 this point is 50 in and 10 down: inside the frame, but left of the
        // panel.
        const QPoint beside = stage.hostGeometry().topLeft() + QPoint(int(stylesX / 2), 10);
        QVERIFY(!stage.host->hostingView()->hits(beside));
        QVERIFY(stage.host->hostingView()->hits(stage.hostGeometry().topLeft() + QPoint(int(stylesX) + 20, 10)));
        // A real click there lands in the text, and so does one in the margin the shadows are drawn in.
        QWindow *window = stage.view.window()->windowHandle();
        const QPoint inShadow = stage.hostGeometry().topLeft() + QPoint(int(stylesX) - 5, 10);
        for (const QPoint point : {beside, inShadow}) {
            // The click clears the selection, so each pass selects and opens again. The points
            // were computed once and rely on the toolbar coming back to the same place.
            stage.selectAndShow(stage.paragraphNearBottom());
            stage.host->openPanel(Panel::styles);
            QVERIFY(stage.view.textCursor().hasSelection());
            QTest::mouseClick(window, Qt::LeftButton, {}, stage.view.viewport()->mapTo(stage.view.window(), point));
            QVERIFY(!stage.view.textCursor().hasSelection());
        }
    }

    void closingThenReopeningDoesNotShrink()
    {
        using Panel = FormatToolbarModel::Panel;
        auto clock = std::make_shared<ManualClock>();
        // Installed before the Stage exists, so the host runs on this clock from the start and
        // time moves by advance() alone.
        Clock::setShared(clock);
        format_toolbar_host_test::Stage stage;
        stage.selectAndShow(2);
        stage.host->openPanel(Panel::ask);
        const int open = stage.hostGeometry().height();
        QVERIFY(open > 42 + 6);
        QVERIFY(!stage.host->model().panelAbove());
        stage.host->openPanel(Panel::none);
        // Reopens 100 ms into the close. The next step ends 500 ms after that close, late enough
        // for a shrink left pending to have cut the open panel off.
        clock->advance(std::chrono::milliseconds(100));
        stage.host->openPanel(Panel::ask);
        clock->advance(std::chrono::milliseconds(400));
        QCOMPARE(stage.hostGeometry().height(), open);

        stage.host->openPanel(Panel::none);
        // After a close the frame keeps its full height for a while: unchanged at 310 ms, down to
        // the bare bar by 330 ms.
        clock->advance(std::chrono::milliseconds(310));
        QCOMPARE(stage.hostGeometry().height(), open); // still shrinking
        clock->advance(std::chrono::milliseconds(20));
        QCOMPARE(stage.hostGeometry().height(), 42);

        // Showing again while a panel is open shows the bare bar.
        stage.host->openPanel(Panel::styles);
        // No clock step follows, so the panel and the extra height must go at once.
        stage.host->showToolbar();
        QCOMPARE(stage.host->model().panel(), Panel::none);
        QCOMPARE(stage.hostGeometry().height(), 42);
    }

    void inlineAsk()
    {
        using Panel = FormatToolbarModel::Panel;
        // The first question is answered late; "fail" fails.
        m_gateway.answerWith([](const test::RecordedRequest &request) {
            const QString user = test::messageContent(request, u"user"_s);
            if (user.contains(u"fail"_s))
                return test::ChatGateway::failing(500, u"Upstream exploded"_s);
            if (user.contains(u"first"_s))
                return test::chatReply(u"Answer to the first"_s).withDelay(std::chrono::milliseconds(300));
            return test::chatReply(u"Answer to the **second**"_s);
        });
        int finished = 0;
        // Wraps the real service to count finished requests, including those whose answers the
        // host drops and the model never shows. The request is taken by value, so it lives in the
        // coroutine's frame across the await. The counter is declared before the stage and so
        // outlives it.
        const NotesAsk counted = [&finished](NotesAskRequest request) -> QCoro::Task<NotesAskResult> {
            const NotesAskResult result = co_await NotesAskService::notesAsk()(std::move(request));
            ++finished;
            co_return result;
        };
        format_toolbar_host_test::Stage stage(QSize(640, 360), true, counted);
        FormatToolbarModel &model = stage.host->model();
        stage.selectAndShow(3);
        stage.host->openPanel(Panel::ask);

        m_gateway.nextQuestion();
        stage.host->askInline(u"first"_s, u"Paragraph"_s, u"Team sync"_s);
        m_gateway.nextQuestion();
        stage.host->askInline(u"second"_s, u"Paragraph"_s, u"Team sync"_s);
        QCOMPARE(model.asked(), u"second"_s);
        // Waits for both requests, so the late first reply is back as well. Checking as soon as
        // the second arrived would miss an old answer overwriting the newer one.
        QTRY_COMPARE(finished, 2);
        QCOMPARE(model.answer(), u"Answer to the **second**"_s);
        QCOMPARE(model.answerHeight(), ToolbarInlineAsk::answerHeight(u"Answer to the **second**"_s, model.barWidth()));
        const QString sent = test::messageContent(m_gateway.sent().last(), u"system"_s);
        // Paragraph 39 is the last one, far from the selected word in paragraph 3, so finding it
        // shows that the context reaches beyond the selection.
        QVERIFY(sent.contains(u"Team sync"_s) && sent.contains(u"Paragraph 39 of the meeting notes"_s));
        QVERIFY(stage.hostGeometry().height() > 42 + 6 + 40);

        // Hiding the toolbar drops the answer on its way.
        m_gateway.nextQuestion();
        stage.host->askInline(u"first again"_s, u"Paragraph"_s, u"Team sync"_s);
        stage.host->hideToolbar();
        // The request still runs to its end after hiding: the count reaches 3 while question,
        // answer and error stay unset.
        QTRY_COMPARE(finished, 3);
        QVERIFY(!model.asked() && !model.answer() && !model.answerError());

        stage.selectAndShow(3);
        stage.host->openPanel(Panel::ask);
        m_gateway.nextQuestion();
        stage.host->askInline(u"fail"_s, u"Paragraph"_s, u"Team sync"_s);
        // A failed request also returns a result, or the count would stop at 3. Its message is
        // measured as plain text, unlike an answer.
        QTRY_COMPARE(finished, 4);
        QVERIFY(!model.answer());
        QVERIFY(model.answerError() && !model.answerError()->isEmpty());
        QCOMPARE(model.answerHeight(), ToolbarInlineAsk::plainTextHeight(*model.answerError(), model.barWidth()));
    }

    void answerWidth()
    {
        const QString text = QString(u"word "_s).repeated(40);
        // A width of 50 gives the same height as 64, so a very narrow bar does not stretch the
        // text further. The comparison with 360 shows that the width does count above that.
        QCOMPARE(ToolbarInlineAsk::plainTextHeight(text, 50), ToolbarInlineAsk::plainTextHeight(text, 64));
        QVERIFY(ToolbarInlineAsk::plainTextHeight(text, 360) < ToolbarInlineAsk::plainTextHeight(text, 64));
    }

    void pictures_data() { kit_test::addLookAndLanguageRows(); }
    void pictures()
    {
        using Panel = FormatToolbarModel::Panel;
        QFETCH(QString, look);
        QFETCH(bool, chinese);
        Clock::setShared(nullptr); // the fade and the springs run on the real clock here
        kit_test::useLook(look);
        AppLanguage::applyLive(chinese ? AppLanguage::zhHans : AppLanguage::en);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        // Gives six pictures per row: two sides of the selection times three panel states.
        for (const bool nearBottom : {false, true}) {
            for (const Panel panel : {Panel::none, Panel::ask, Panel::styles}) {
                format_toolbar_host_test::Stage stage(QSize(640, 420));
                QVERIFY(QTest::qWaitForWindowExposed(&stage.view));
                stage.selectAndShow(nearBottom ? stage.paragraphNearBottom() : 1);
                if (panel != Panel::none)
                    stage.host->openPanel(panel);
                QTest::qWait(400); // the fade and the panel's spring come to rest
                const QString name = u"format-toolbar-host-"_s + (nearBottom ? u"above"_s : u"below"_s)
                    + (panel == Panel::ask ? u"-ask"_s : panel == Panel::styles ? u"-styles"_s : QString()) + u"-"_s + tag;
                // Saved from the view and not from the toolbar, so the picture shows the bar in
                // place over the text.
                QVERIFY(!QImage(test::saveWidgetPng(&stage.view, name)).isNull());
            }
        }
    }
};

PELKO_TEST(FormatToolbarHostTest)

} // namespace pelko

#include "tst_format_toolbar_host.moc"
