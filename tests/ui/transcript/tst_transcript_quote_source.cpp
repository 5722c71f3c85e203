// Text selected in a transcript list becomes the chat's quote: real drags and Shift-arrow keys on an offscreen
// transcript view inside a window with another widget above it.
#include "ai/chat_quote_state.h"
#include "model/meeting_project.h"
#include "support/test_registry.h"
#include "ui/transcript/transcript_quote_source.h"
#include "ui/transcript/transcript_line_row.h"
#include "ui/transcript/transcript_selection_model.h"
#include "ui/transcript/transcript_view.h"

#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {

// Each test gets a fresh project, window and view, while the quote lives in a shared
// ChatQuoteState that outlasts them. The tests send input to the view and then read that shared
// state, running the event loop in between because the quote is picked up a turn later.
class TranscriptQuoteSourceTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // The shared quote is cleared before the view exists, so nothing left by another test can
        // pass for a result of this one.
        ChatQuoteState::shared().clear();
        m_project = std::make_unique<MeetingProject>(u"Lecture"_s, SourceKind::recording);
        m_window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(m_window.get());
        m_outside = new QWidget;
        m_outside->setFixedHeight(60);
        layout->addWidget(m_outside);
        // The view is built on a reference to the project, so the project has to be created first
        // and outlive it. Adding the view to the layout makes the window its parent and thereby
        // its owner.
        m_view = new TranscriptView(*m_project, nullptr);
        layout->addWidget(m_view);
        QList<TranscriptSegment> lines;
        for (int i = 0; i < 6; ++i)
            lines.append(TranscriptSegment{i, i == 0 ? std::nullopt : std::optional<double>(i * 7.5), std::nullopt,
                                           std::nullopt, u"Line %1 says something about the plan."_s.arg(i)});
        m_view->setSegments(lines);
        m_window->resize(760, 560);
        m_window->show();
        // The tests aim at positions taken from laid-out rows, so they wait until the window is
        // exposed.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup()
    {
        // Deletes the view and the upper widget along with the window, while the project is still
        // alive. The raw pointers to them dangle until init sets them again.
        m_window.reset();
        ChatQuoteState::shared().clear();
    }

    void aDragAcrossThreeLinesQuotesThemTopFirst()
    {
        QWidget *viewport = m_view->viewport();
        // Bottom-up, from inside line 3 to inside line 1.
        QTest::mousePress(viewport, Qt::LeftButton, {}, textPoint(3, 5));
        QTest::mouseMove(viewport, textPoint(2, 10));
        QTest::mouseMove(viewport, textPoint(1, 5));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, textPoint(1, 5));
        QVERIFY(!ChatQuoteState::shared().quote()); // read on the next turn, after the list has the release
        QCoreApplication::processEvents();
        const std::optional<ChatQuoteState::Quote> quote = ChatQuoteState::shared().quoteFor(m_project->id());
        QVERIFY(quote);
        const QList<TranscriptSegment> &lines = m_view->segments();
        const QStringList parts = quote->text.split(u'\n');
        QCOMPARE(parts.size(), 3);
        // The outer lines are checked with endsWith and startsWith because the drag begins and
        // ends inside them, at a character that depends on the font. The middle line has to be
        // complete.
        QVERIFY(lines.at(1).text.endsWith(parts.at(0)));
        QCOMPARE(parts.at(1), lines.at(2).text);
        QVERIFY(lines.at(3).text.startsWith(parts.at(2)));
        // While the quote's text is cut to the selection, its rows hold the full text of each line
        // touched, in transcript order even though the drag ran upwards.
        QCOMPARE(quote->rows, (QStringList{lines.at(1).text, lines.at(2).text, lines.at(3).text}));
        QCOMPARE(quote->start, 7.5);

        // A click on a line's text leaves nothing selected and takes the recording's quote away.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, textPoint(4, 3));
        QCoreApplication::processEvents();
        QCOMPARE(ChatQuoteState::shared().quote(), std::nullopt);
    }

    void startOfTheTopLine_data()
    {
        QTest::addColumn<QString>("top");
        QTest::addColumn<std::optional<double>>("start");
        QTest::newRow("equal") << u"Line 2 says something about the plan."_s << std::optional<double>(15);
        QTest::newRow("contained") << u"says something"_s << std::optional<double>(7.5);
        // The line is found but has no start, which gives the same empty result as finding no line
        // at all.
        QTest::newRow("line without start") << u"Line 0"_s << std::optional<double>();
        QTest::newRow("no line") << u"elsewhere"_s << std::optional<double>();
    }
    void startOfTheTopLine()
    {
        QFETCH(QString, top);
        QFETCH(std::optional<double>, start);
        QList<TranscriptSegment> lines = m_view->segments();
        // The list is a copy, so swapping leaves the view's own segments as they were.
        std::swap(lines[0], lines[1]); // the first line in transcript order wins
        QCOMPARE(TranscriptQuoteSource::startOf(top, lines), start);
    }

    void aPressOutsideTheListCapturesNothing()
    {
        const ChatQuoteState::Quote kept{m_project->id(), u"kept"_s, {}, {}};
        ChatQuoteState::shared().setQuote(kept);
        // The press goes to the widget above the list and just the release reaches the viewport,
        // as when a drag from elsewhere ends over the transcript. The existing quote has to
        // survive that.
        QTest::mousePress(m_outside, Qt::LeftButton, {}, QPoint(20, 20));
        QTest::mouseRelease(m_view->viewport(), Qt::LeftButton, {}, textPoint(1, 5));
        QCoreApplication::processEvents();
        QCOMPARE(ChatQuoteState::shared().quote(), kept);
    }

    void shiftArrowsExtendTheQuoteAndKeysNeverClearIt()
    {
        const ChatQuoteState::Quote kept{m_project->id(), u"kept"_s, {}, {}};
        ChatQuoteState::shared().setQuote(kept);
        QTest::keyClick(m_view, Qt::Key_Left, Qt::ShiftModifier); // nothing selected: the quote stays
        QCoreApplication::processEvents();
        QCOMPARE(ChatQuoteState::shared().quote(), kept);

        QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, textPoint(2, 0));
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(m_view, Qt::Key_Right, Qt::ShiftModifier);
        QCoreApplication::processEvents();
        QCOMPARE(ChatQuoteState::shared().quote()->text, u"Line"_s);
        QTest::keyClick(m_view, Qt::Key_Down, Qt::ShiftModifier);
        QCoreApplication::processEvents();
        QCOMPARE(ChatQuoteState::shared().quote()->text, m_view->segments().at(2).text + u"\nLine"_s);
        QCOMPARE(ChatQuoteState::shared().quote()->start, 15.0);
    }

    void linesPickedWithTheMarqueeStayQuotedAfterTheRelease()
    {
        QWidget *viewport = m_view->viewport();
        // The points lie 40 from the left at half the row's height, and dragging from there picks
        // whole rows, where a drag from textPoint selects characters.
        const QPoint first = rowPoint(1, 40);
        const QPoint third = rowPoint(3, 40);
        QTest::mousePress(viewport, Qt::LeftButton, {}, first);
        QTest::mouseMove(viewport, first + QPoint(0, 10));
        QTest::mouseMove(viewport, third);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, third);
        QCoreApplication::processEvents();
        QCOMPARE(m_view->selection().selected(), (QSet<qint64>{1, 2, 3}));
        const std::optional<ChatQuoteState::Quote> quote = ChatQuoteState::shared().quote();
        QVERIFY(quote);
        QCOMPARE(quote->text.count(u'\n'), 2);
        // A quote made of picked lines leaves rows empty; a text selection across lines fills it.
        QVERIFY(quote->rows.isEmpty());
    }

    void anotherRecordingsTranscriptDropsTheQuote()
    {
        // The quote belongs to a random id that matches neither project. Constructing a view for
        // another recording is enough to drop it, without showing the view or giving it lines.
        ChatQuoteState::shared().setQuote({QUuid::createUuid(), u"elsewhere"_s, {}, {}});
        MeetingProject other(u"Other"_s, SourceKind::recording);
        TranscriptView view(other, nullptr);
        QCOMPARE(ChatQuoteState::shared().quote(), std::nullopt);
    }

private:
    QPoint rowPoint(qsizetype index, int x) const
    {
        // Row frames are in the coordinates of the scrolled content, so the scroll offset is
        // subtracted to get a viewport position. The row has to be laid out, since the optional
        // frame is dereferenced unchecked.
        const QRectF frame = *m_view->rowFrame(m_view->shownLines().at(index).id);
        return QPoint(x, int(frame.center().y()) - m_view->verticalScrollBar()->value());
    }
    // A point in line `index`'s text, just right of character `character` of its first line.
    QPoint textPoint(qsizetype index, int character) const
    {
        const TranscriptSegment &line = m_view->shownLines().at(index);
        const QRectF text = m_view->lineRow(line).textRect(*m_view->rowFrame(line.id));
        // Counts 8 points per character, which is an estimate: character 5 lands 41 to the right
        // of the text's left edge. Character 0 lands 1 inside the edge, before the middle of the
        // first letter.
        return QPoint(int(text.left()) + 1 + character * 8, int(text.top() + 8) - m_view->verticalScrollBar()->value());
    }

    // Declared before the window so that it is destroyed after it, since the view inside the
    // window refers to the project.
    std::unique_ptr<MeetingProject> m_project;
    std::unique_ptr<QWidget> m_window;
    QWidget *m_outside = nullptr;
    TranscriptView *m_view = nullptr;
};

PELKO_TEST(TranscriptQuoteSourceTest)

} // namespace pelko

#include "tst_transcript_quote_source.moc"
