/*
 * Checks the model behind selecting whole transcript lines: the selected ids, the marquee drag,
 * the hovered row, the place of the floating toolbar, and what copying, asking and quoting do with
 * the selection. Row frames are fed in by hand, so drags and toolbar positions are worked out
 * without a view. The selection holds ids without order; actions therefore take the list of lines
 * as well, and the list decides the order of the texts. Asking and quoting write to shared
 * objects, which are reset after each test.
 */
#include "support/test_registry.h"
#include "ai/chat_ask_bus.h"
#include "ai/chat_quote_state.h"
#include "ui/chat/chat_panel_state.h"
#include "ui/editor/format_action.h"
#include "ui/editor/format_toolbar_model.h"
#include "ui/transcript/transcript_selection_model.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko {

namespace selection_model_test {

// A missing start is passed explicitly as an empty optional, because it decides whether a quote
// gets a time.
TranscriptSegment line(qint64 id, const QString &text, std::optional<double> start)
{
    TranscriptSegment segment;
    segment.id = id;
    segment.text = text;
    segment.start = start;
    return segment;
}

// Three rows 40 points high, 2 apart, ids 10, 11, 12; the first line has no start.
QList<TranscriptSegment> lines()
{
    return {line(10, u"First line"_s, std::nullopt), line(11, u"Second line"_s, 4.5), line(12, u"Third"_s, 9)};
}

// Gives the rows the vertical ranges 14 to 54, 56 to 96 and 98 to 138, each from 18 to 618 across.
// The expected selections and toolbar positions below are worked out from these numbers.
void frameRows(TranscriptSelectionModel &model)
{
    for (qint64 i = 0; i < 3; ++i)
        model.setFrame(10 + i, QRectF(18, 14 + 42 * i, 600, 40));
}

} // namespace selection_model_test

class TranscriptSelectionModelTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup()
    {
        // The bus and the quote state are shared across tests, so a request or quote left there
        // would be seen by the next one.
        ChatAskBus::shared().setPending(std::nullopt);
        ChatQuoteState::shared().clearQuote(m_project);
    }

    void theToolbarOffersOnlyAskAndCopy()
    {
        TranscriptSelectionModel model;
        QVERIFY(!model.toolbar().formatting());
    }

    void settersNotifyOnlyRealChanges()
    {
        TranscriptSelectionModel model;
        QSignalSpy selected(&model, &TranscriptSelectionModel::selectedChanged);
        QSignalSpy marquee(&model, &TranscriptSelectionModel::marqueeChanged);
        QSignalSpy hovering(&model, &TranscriptSelectionModel::hoveringChanged);
        QSignalSpy frames(&model, &TranscriptSelectionModel::framesChanged);
        // The first three calls set what the model already holds, so they send no signal and the
        // counts start with the calls after them.
        model.setSelected({});
        model.setMarquee(std::nullopt);
        model.setHovering(std::nullopt);
        model.setSelected({2, 1});
        // The ids are compared as a set, so giving them in another order is no change.
        model.setSelected({1, 2});
        model.setMarquee(QRectF(1, 2, 3, 4));
        model.setMarquee(QRectF(1, 2, 3, 4));
        model.setHovering(3);
        model.leaveRow(4); // another row's leave does not undo the hover of row 3
        QCOMPARE(model.hovering(), 3);
        // Frames differ from the other setters: storing the same rectangle a second time still
        // sends framesChanged, hence the count of 2 below.
        model.setFrame(1, QRectF(0, 0, 1, 1));
        model.setFrame(1, QRectF(0, 0, 1, 1));
        QCOMPARE(selected.count(), 1);
        QCOMPARE(marquee.count(), 1);
        QCOMPARE(hovering.count(), 1);
        QCOMPARE(frames.count(), 2);
    }

    void aMarqueeReplacesTheSelection_data()
    {
        QTest::addColumn<QPointF>("start");
        QTest::addColumn<QPointF>("end");
        QTest::addColumn<QList<qint64>>("expected");
        // The drag is about 3.2 long (2 across, 2.5 down), below the threshold of 4, so the
        // earlier selection of row 10 stays.
        QTest::newRow("under four points") << QPointF(30, 20) << QPointF(32, 22.5) << QList<qint64>{10};
        // The rectangle spans 20 to 60 vertically, and row 11 begins at 56: touching a row is
        // enough, it need not be covered.
        QTest::newRow("down over two rows") << QPointF(30, 20) << QPointF(40, 60) << QList<qint64>{10, 11};
        // The end lies above and to the left of the start, so the rectangle has to be normalised
        // before it can meet any row.
        QTest::newRow("up over three rows") << QPointF(700, 130) << QPointF(5, 30) << QList<qint64>{10, 11, 12};
        // The drag stays to the right of 618, where the rows end. It empties the selection, which
        // shows that a marquee replaces the earlier rows and does not add to them.
        QTest::newRow("touching no row") << QPointF(630, 20) << QPointF(700, 100) << QList<qint64>{};
    }
    void aMarqueeReplacesTheSelection()
    {
        QFETCH(QPointF, start);
        QFETCH(QPointF, end);
        QFETCH(QList<qint64>, expected);
        TranscriptSelectionModel model;
        selection_model_test::frameRows(model);
        model.setSelected({10});
        // Opens the ask panel beforehand, so that the test can tell a real drag, which closes it,
        // from a tiny movement, which leaves it open.
        model.toolbar().setAskOpen(true);
        QSignalSpy marquee(&model, &TranscriptSelectionModel::marqueeChanged);
        model.dragTo(start, end);
        QCOMPARE(model.selected(), QSet<qint64>(expected.begin(), expected.end()));
        // Below the threshold nothing has started: no marquee signal, and the panel is still open.
        if (QLineF(start, end).length() < 4) {
            QCOMPARE(marquee.count(), 0);
            QCOMPARE(model.toolbar().panel(), FormatToolbarModel::Panel::ask);
            return;
        }
        QCOMPARE(model.marquee(), TranscriptSelectionModel::marqueeRect(start, end));
        QCOMPARE(model.toolbar().panel(), FormatToolbarModel::Panel::none);
        QCOMPARE(model.toolbarOrigin(), std::nullopt); // hidden while dragging
        // Once under way, the drag follows the pointer back to its start.
        model.dragTo(start, start + QPointF(1, 1));
        // This distance is about 1.4, less than the threshold of 4, but the threshold counts just
        // for starting a drag. Without that, the marquee would stick at its last size when the
        // pointer returns.
        QCOMPARE(model.marquee(), QRectF(start, QSizeF(1, 1)));
        model.endDrag();
        QCOMPARE(model.marquee(), std::nullopt);
    }

    void theToolbarSitsUnderTheFramedSelection()
    {
        TranscriptSelectionModel model;
        selection_model_test::frameRows(model);
        model.setSelected({12, 10});
        // The bar hangs 8 below the lowest selected row and 70 in from its left edge: x is 88 and
        // y is 98 + 40 + 8 = 146.
        QCOMPARE(model.toolbarOrigin(), QPointF(18 + 70, 14 + 42 * 2 + 40 + 8));
        // A selected row scrolled out of the laid-out rows no longer places the bar; with none left it hides.
        model.removeFrame(12);
        // Row 10 is now the lowest selected row with a frame, which moves the bar up to 54 + 8 =
        // 62.
        QCOMPARE(model.toolbarOrigin(), QPointF(88, 14 + 40 + 8));
        model.removeFrame(10);
        QCOMPARE(model.toolbarOrigin(), std::nullopt);
        // Losing its frame does not deselect a row; it just stops counting for the toolbar's
        // position.
        QCOMPARE(model.selected(), (QSet<qint64>{10, 12}));
    }

    void theHandleSelectsItsRowAlone()
    {
        TranscriptSelectionModel model;
        model.setSelected({10, 11});
        // Replaces the two rows selected before and does not add to them.
        model.selectOnly(12);
        QCOMPARE(model.selected(), QSet<qint64>{12});
        model.clear();
        QVERIFY(model.selected().isEmpty());
    }

    void copyingGivesTheTextsInListOrder()
    {
        TranscriptSelectionModel model;
        // Without frames there is nothing for the rectangle to meet, so even a long drag selects
        // nothing.
        model.dragTo({700, 130}, {5, 60}); // no frames: nothing
        QVERIFY(model.selected().isEmpty());
        model.setSelected({12, 10});
        // A known text on the clipboard makes it visible that the bold action, which means nothing
        // for a transcript, leaves it alone.
        QGuiApplication::clipboard()->setText(u"before"_s);
        model.performSelectionAction(FormatAction::plain(FormatAction::Type::bold), m_project,
                                     selection_model_test::lines());
        QCOMPARE(QGuiApplication::clipboard()->text(), u"before"_s);
        model.performSelectionAction(FormatAction::plain(FormatAction::Type::copy), m_project,
                                     selection_model_test::lines());
        // The ids were given as 12, 10, but the texts follow the list, joined by a line break.
        // Copying keeps the selection.
        QCOMPARE(QGuiApplication::clipboard()->text(), u"First line\nThird"_s);
        QCOMPARE(model.selected(), (QSet<qint64>{10, 12}));
    }

    void askingPostsTheQuoteAndOpensTheChat()
    {
        ChatPanelState &panel = ChatPanelState::shared();
        // Starts from the opposite state, notes mode and closed, so that the later checks prove
        // that asking switched and opened the panel.
        panel.setMode(ChatPanelState::Mode::notes);
        panel.setOpen(false);
        TranscriptSelectionModel model;
        model.setSelected({12, 11});
        model.performSelectionAction(FormatAction::askAI(u"What next?"_s), m_project, selection_model_test::lines());
        QVERIFY(ChatAskBus::shared().pending());
        // Copied, not referenced, because the second question below replaces the pending request
        // and its id is compared with this one.
        const ChatAskBus::Request request = *ChatAskBus::shared().pending();
        QCOMPARE(request.projectID, m_project);
        QCOMPARE(request.question, u"What next?"_s);
        QCOMPARE(request.quote, std::optional<QString>(u"Second line\nThird"_s));
        QCOMPARE(request.quoteStart, 4.5);
        QCOMPARE(panel.mode(), ChatPanelState::Mode::chat);
        QVERIFY(panel.isOpen());

        // The first selected line has no start: no quote start.
        model.setSelected({11, 10});
        model.performSelectionAction(FormatAction::askAI(u"Why?"_s), m_project, selection_model_test::lines());
        QCOMPARE(ChatAskBus::shared().pending()->quoteStart, std::nullopt);
        QVERIFY(ChatAskBus::shared().pending()->id != request.id);
        QVERIFY(panel.isOpen());
    }

    void theSelectionIsOfferedAsTheChatQuote()
    {
        TranscriptSelectionModel model;
        const QList<TranscriptSegment> lines = selection_model_test::lines();
        // The signal hands over the selection as it was before the change, while the model already
        // holds the new one. offerQuote gets both and can tell a selection just emptied from one
        // that was empty all along.
        connect(&model, &TranscriptSelectionModel::selectedChanged, &model,
                [&](const QSet<qint64> &before) { model.offerQuote(before, m_project, lines); });
        model.setSelected({12, 11});
        QVERIFY(ChatQuoteState::shared().quote());
        QCOMPARE(ChatQuoteState::shared().quote()->text, u"Second line\nThird"_s);
        QCOMPARE(ChatQuoteState::shared().quote()->start, 4.5);
        QCOMPARE(ChatQuoteState::shared().quote()->projectID, m_project);
        // Emptying the selection takes back the quote it had offered.
        model.clear();
        QCOMPARE(ChatQuoteState::shared().quote(), std::nullopt);
    }

private:
    // Created once with the test object, so cleanup can clear the quote under the same id the
    // tests used.
    QUuid m_project = QUuid::createUuid();
};

PELKO_TEST(TranscriptSelectionModelTest)

} // namespace pelko

#include "tst_transcript_selection_model.moc"
