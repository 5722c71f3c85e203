/*
 * Drives the transcript view and its tools bar through a project on a manual clock, and checks
 * what a user would see, hear read out or copy. View tests pass segments from the helpers through
 * makeView, then act with synthetic mouse, wheel and key events or with direct calls. Timed
 * effects such as the highlight of a jump end when a test advances the clock, and settleScrolling
 * runs before a centred line is measured. Row frames are in content coordinates, so the scroll
 * bar's value is subtracted to get a position in the viewport.
 */
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "core/bilingual_text.h"
#include "core/clock.h"
#include "model/meeting_project.h"
#include "ui/editor/format_toolbar.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/styled_button.h"
#include "ui/transcript/transcript_line_row.h"
#include "ui/transcript/transcript_selection_model.h"
#include "ui/transcript/transcript_tools.h"
#include "ui/transcript/transcript_view.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QClipboard>
#include <QGuiApplication>
#include <QScrollBar>
#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko {

namespace transcript_view_test {

// `count` lines five seconds apart, speakers A and B taking turns every three lines; every seventh line is an
// acknowledgement.
QList<TranscriptSegment> lines(int count)
{
    QList<TranscriptSegment> result;
    for (int i = 0; i < count; ++i) {
        TranscriptSegment segment;
        segment.id = i;
        segment.start = i * 5.0;
        segment.end = i * 5.0 + 4.5;
        segment.speaker = (i / 3) % 2 == 0 ? u"Speaker 1"_s : u"Speaker 2"_s;
        segment.text = i % 7 == 6 ? u"ok"_s
                                  : u"Line %1: we walked from the old café to the station and talked about the plan."_s.arg(i);
        result.append(segment);
    }
    return result;
}

// Ties a translation to its line by id. The state keeps its default here, so a test that needs a
// failed translation sets it afterwards.
TranslationSegment translation(qint64 id, const QString &text, const QString &language = u"zh-Hans"_s)
{
    TranslationSegment segment;
    segment.segmentID = id;
    segment.language = language;
    segment.text = text;
    return segment;
}

} // namespace transcript_view_test

// Qt Test runs init before and cleanup after each test function, and again for each data row, so
// no test sees another's clock, project or view. The view is not made in init, because several
// tests must change the project first.
class TranscriptViewTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // The manual clock is installed before the project and the view exist, so that their
        // timers and timestamps can run on it from the start.
        m_clock = std::make_shared<ManualClock>();
        Clock::setShared(m_clock);
        m_project = std::make_unique<MeetingProject>(u"Lecture"_s, SourceKind::recording);
    }
    void cleanup()
    {
        // The view goes while the project it refers to and the shared clock are still in place.
        // The project itself stays until the next init replaces it, which is harmless only because
        // no view is left by then.
        m_view.reset();
        Clock::setShared(nullptr);
    }

    // The empty text depends on the segments handed in, not on the lines shown: a transcript
    // holding a single acknowledgement shows no line, yet does not count as empty.
    void emptyTranscripts()
    {
        makeView({});
        QVERIFY(m_view->showsEmptyText());
        QCOMPARE(m_view->emptyText(), appLocalized(u"还没有转录内容。"_s));
        TranscriptSegment ack;
        ack.text = u"嗯嗯"_s;
        m_view->setSegments({ack});
        QVERIFY(!m_view->showsEmptyText());
        QVERIFY(m_view->shownLines().isEmpty());
    }

    void speakerTagsAndTranslations()
    {
        QList<TranscriptSegment> single = transcript_view_test::lines(4);
        for (TranscriptSegment &segment : single)
            segment.speaker = u"Speaker 1"_s;
        makeView(single);
        QCOMPARE(m_view->lineRow(single.at(0)).speakerLabel, std::nullopt);
        const QList<TranscriptSegment> two = transcript_view_test::lines(8);
        m_view->setSegments(two);
        QCOMPARE(m_view->lineRow(two.at(0)).speakerLabel, u"Speaker 1"_s);
        QCOMPARE(m_view->lineRow(two.at(1)).speakerLabel, std::nullopt);
        QCOMPARE(m_view->lineRow(two.at(3)).speakerLabel, u"Speaker 2"_s);

        // A stored language that names none counts as Simplified Chinese; a line without a translation in it
        // shows nothing, and a failed one shows nothing either.
        TranslationSegment failed = transcript_view_test::translation(1, QString());
        failed.state = TranslationSegment::State::failed;
        m_project->setTranslations({transcript_view_test::translation(0, u"第零行"_s), failed,
                                    transcript_view_test::translation(2, u"Línea dos"_s, u"es"_s)});
        m_project->setTranslationLanguageRaw(u"klingon"_s);
        m_project->setTranslationEnabled(true);
        using Block = TranscriptLineRow::TranslationBlock;
        QCOMPARE(m_view->lineRow(two.at(0)).translationBlock(), Block::text);
        QCOMPARE(m_view->lineRow(two.at(1)).translationBlock(), Block::none);
        QCOMPARE(m_view->lineRow(two.at(2)).translationBlock(), Block::none);
        m_project->setTranslationLanguageRaw(u"es"_s);
        QCOMPARE(m_view->lineRow(two.at(2)).translation->text, u"Línea dos"_s);
        QCOMPARE(m_view->lineRow(two.at(0)).translationBlock(), Block::none);
    }

    // A screen reader reads the shown lines as a list of static texts (speaker of a new turn, time, words), each
    // at its row; an element whose line went reads as gone, and the elements go with the view.
    void theLinesReadAsAListAndGoWithTheirLines()
    {
        makeView(transcript_view_test::lines(8));
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(m_view.get());
        QVERIFY(list);
        QCOMPARE(list->role(), QAccessible::List);
        const qsizetype shown = m_view->shownLines().size();
        QCOMPARE(shown, 7);
        // Only a lower bound is checked, so the list may expose children beyond the lines.
        QVERIFY(list->childCount() >= shown);
        QAccessibleInterface *first = list->child(0);
        QCOMPARE(first->role(), QAccessible::StaticText);
        QCOMPARE(first->text(QAccessible::Name),
                 u"Speaker 1\n00:00:00\nLine 0: we walked from the old café to the station and talked about the plan."_s);
        QCOMPARE(list->child(1)->text(QAccessible::Name),
                 u"00:00:05\nLine 1: we walked from the old café to the station and talked about the plan."_s);
        QCOMPARE(list->indexOfChild(first), 0);
        QCOMPARE(first->parent(), list);
        // Accessible rectangles are in screen coordinates. The list has not been scrolled, so the
        // row's content position can be mapped from the viewport without subtracting an offset.
        QCOMPARE(first->rect().topLeft(), m_view->viewport()->mapToGlobal(m_view->rowFrame(0)->topLeft().toPoint()));
        const QRect firstRect = first->rect();
        QCOMPARE(list->childAt(firstRect.center().x(), firstRect.center().y()), first);
        QAccessibleInterface *fifth = list->child(4);
        QVERIFY(fifth->isValid());
        // The id is taken while the element lives, since after the view has gone the pointer may
        // no longer be used and only a lookup by id can tell that the element went too.
        const QAccessible::Id firstID = QAccessible::uniqueId(first);

        m_view->setSegments(transcript_view_test::lines(3));
        QVERIFY(!fifth->isValid());
        QVERIFY(fifth->text(QAccessible::Name).isEmpty());
        QVERIFY(fifth->rect().isEmpty());
        QVERIFY(first->isValid());
        m_view.reset();
        QCOMPARE(QAccessible::accessibleInterface(firstID), nullptr);
    }

    void aJumpCentresItsLineEvenAfterAUserScroll()
    {
        makeView(transcript_view_test::lines(300));
        // Puts the view in the state where following would pause, to show that an explicit jump is
        // not held back by it.
        m_view->noteUserScroll();
        m_view->setScrollTarget(150);
        QCOMPARE(m_view->scrollTarget(), 150);
        // The request stays pending until the clock has moved on by 150 ms. Only then is the
        // target cleared and the line highlighted.
        m_clock->advance(Milliseconds(150));
        m_view->settleScrolling();
        QCOMPARE(m_view->scrollTarget(), std::nullopt);
        QCOMPARE(m_view->marks().highlighted(), 150);
        // One pixel of slack is needed because the scroll bar holds whole numbers, while a row's
        // centre and half the viewport can fall on fractions.
        QVERIFY(qAbs(visibleCentreOf(150) - m_view->viewport()->height() / 2.0) <= 1);
        // The highlight is still there 2400 ms after the jump and gone at 2500 ms, which brackets
        // its length to the last 100 ms.
        m_clock->advance(Milliseconds(2400));
        QCOMPARE(m_view->marks().highlighted(), 150);
        m_clock->advance(Milliseconds(100));
        QCOMPARE(m_view->marks().highlighted(), std::nullopt);

        // The same line again, after scrolling away.
        m_view->verticalScrollBar()->setValue(0);
        // The first request was cleared when it was served, so the same id counts as a new request
        // and is not ignored as unchanged.
        m_view->setScrollTarget(150);
        m_clock->advance(Milliseconds(150));
        m_view->settleScrolling();
        QCOMPARE(m_view->marks().highlighted(), 150);
        QVERIFY(qAbs(visibleCentreOf(150) - m_view->viewport()->height() / 2.0) <= 1);

        // An acknowledgement is not shown: nothing scrolls, the request is cleared all the same.
        const int before = m_view->verticalScrollBar()->value();
        m_view->setScrollTarget(6);
        m_clock->advance(Milliseconds(150));
        m_view->settleScrolling();
        QCOMPARE(m_view->verticalScrollBar()->value(), before);
        QCOMPARE(m_view->scrollTarget(), std::nullopt);
    }

    void followingPausesForFourSecondsAfterAUserScroll()
    {
        makeView(transcript_view_test::lines(300));
        m_view->verticalScrollBar()->setValue(0);
        QTest::keyClick(m_view->viewport(), Qt::Key_Space); // no effect on following
        // One notch downwards: the angle delta is -120 and the pixel delta is empty. It is sent to
        // the viewport as a real event, so the view has to recognise the user's scroll by itself.
        QWheelEvent wheel(QPointF(50, 50), m_view->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(m_view->viewport(), &wheel);
        const int scrolled = m_view->verticalScrollBar()->value();
        m_view->followPlayingLine(100);
        m_view->settleScrolling();
        QCOMPARE(m_view->marks().playing(), 100);
        QCOMPARE(m_view->verticalScrollBar()->value(), scrolled);
        m_clock->advance(Milliseconds(4100));
        // The clock is now 4100 ms past the wheel event, just over the pause. A different line is
        // played, so this is a line change that can bring the list along.
        m_view->followPlayingLine(101);
        m_view->settleScrolling();
        QCOMPARE(m_view->marks().playing(), 101);
        QVERIFY(qAbs(visibleCentreOf(101) - m_view->viewport()->height() / 2.0) <= 1);
    }

    void dragsHandlesAndEscape()
    {
        makeView(transcript_view_test::lines(20));
        QWidget *viewport = m_view->viewport();
        // The marquee starts beside the lines' texts (a press on a text selects text).
        const QPoint inFirst = rowPoint(0, 40);
        const QPoint inThird = rowPoint(2, 50);

        // Under four points: nothing.
        QTest::mousePress(viewport, Qt::LeftButton, {}, inFirst);
        QTest::mouseMove(viewport, inFirst + QPoint(2, 2));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, inFirst + QPoint(2, 2));
        QVERIFY(m_view->selection().selected().isEmpty());

        // Bottom-up over three rows.
        QTest::mousePress(viewport, Qt::LeftButton, {}, inThird);
        // A first short move of 10 px passes the drag threshold, and the second carries the
        // marquee up to the first row. The toolbar stays hidden until the button is released.
        QTest::mouseMove(viewport, inThird - QPoint(0, 10));
        QTest::mouseMove(viewport, inFirst);
        QVERIFY(m_view->selection().marquee());
        QVERIFY(m_view->toolbarView()->isHidden());
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, inFirst);
        QCOMPARE(m_view->selection().selected(), (QSet<qint64>{0, 1, 2}));
        QVERIFY(!m_view->toolbarView()->isHidden());
        // The copy comes out in transcript order, although the drag ran upwards and the selection
        // is a set without an order.
        m_view->selection().toolbar().perform(FormatAction::plain(FormatAction::Type::copy));
        const QList<TranscriptSegment> &lines = m_view->segments();
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 lines.at(0).text + u'\n' + lines.at(1).text + u'\n' + lines.at(2).text);

        // A click on a row changes nothing; a click on the handle of an unselected row selects it alone.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, rowPoint(4, 300));
        QCOMPARE(m_view->selection().selected().size(), 3);
        QTest::mouseMove(viewport, rowPoint(4, 300));
        QCOMPARE(m_view->selection().hovering(), 4);
        const QRectF frame = *m_view->rowFrame(4);
        // The handle lies to the left of the row's frame, hence the negative offset. The added 9
        // and 11 move the point inside it, and the scroll value turns content into viewport
        // coordinates.
        const QPoint handle = (frame.topLeft() + QPointF(-TranscriptView::kHandleLeft + 9, TranscriptView::kHandleDown + 11)
                               - QPointF(0, m_view->verticalScrollBar()->value()))
                                  .toPoint();
        QTest::mouseClick(viewport, Qt::LeftButton, {}, handle);
        QCOMPARE(m_view->selection().selected(), QSet<qint64>{4});

        QTest::keyClick(m_view.get(), Qt::Key_Escape);
        QVERIFY(m_view->selection().selected().isEmpty());
        QVERIFY(m_view->toolbarView()->isHidden());
    }

    void theTranslationToggleAndCopyAll()
    {
        const QList<TranscriptSegment> lines = transcript_view_test::lines(3);
        TranscriptTools tools(*m_project, false);
        // Without a translation in the project the toggle is disabled and dimmed, and its tooltip
        // says why.
        tools.setSegments(lines);
        QVERIFY(!tools.translationToggle()->isEnabled());
        QCOMPARE(tools.toggleOpacity(), 0.5);
        QCOMPARE(tools.translationToggle()->toolTip(), appLocalized(u"录音时没有开翻译，没有译文"_s));
        tools.copyAll();
        // Three lines joined by single line breaks contain two of them. The copied state then
        // lasts until the clock has moved 1500 ms.
        QCOMPARE(QGuiApplication::clipboard()->text().count(u'\n'), 2);
        QVERIFY(tools.copied());
        m_clock->advance(Milliseconds(1500));
        QVERIFY(!tools.copied());

        // One translated line out of three is enough to enable the toggle, and the tools pick the
        // change up from the project without being called.
        m_project->setTranslations({transcript_view_test::translation(1, u"第一行"_s)});
        QVERIFY(tools.translationToggle()->isEnabled());
        QCOMPARE(tools.toggleOpacity(), 1.0);
        tools.translationToggle()->click();
        QVERIFY(m_project->translationEnabled());
        tools.copyAll();
        // With translations on, a blank line separates the segments, and a translation follows its
        // line inside the same block. Splitting on two line breaks so gives one block for each
        // segment, the second ending in its translation.
        const QStringList blocks = QGuiApplication::clipboard()->text().split(u"\n\n"_s);
        QCOMPARE(blocks.size(), 3);
        QVERIFY(blocks.at(1).endsWith(u"第一行"_s));

        // Tools that were given no segments have nothing to copy, so the button is disabled.
        TranscriptTools empty(*m_project, true);
        QVERIFY(!empty.copyButton()->isEnabled());
    }

    // A long transcript's rows far from the view stand on estimates that read only the lengths of the texts and
    // learn how wide their characters are from a sample of lines: the height they add up to is near the height of
    // the rows once every one of them has been measured, whatever script the lines and their translations are in.
    void aLongTranscriptsEstimatesAddUpToItsMeasuredHeight_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("translated");
        QTest::newRow("English lines, Chinese translations")
            << u"Line %1: we walked from the old café to the station and talked about the plan for the day."_s
            << u"第 %1 行：我们从老咖啡馆走到车站，谈了谈今天的计划。"_s;
        QTest::newRow("Chinese lines, English translations")
            << u"第 %1 行：我们从老咖啡馆走到车站，一路上谈了谈今天的计划和明天要交的作业，还有下周的考试安排。"_s
            << u"Line %1: we walked from the old café to the station and talked about the plan."_s;
    }
    void aLongTranscriptsEstimatesAddUpToItsMeasuredHeight()
    {
        QFETCH(QString, line);
        QFETCH(QString, translated);
        QList<TranscriptSegment> segments;
        QList<TranslationSegment> translations;
        for (int i = 0; i < 1500; ++i) {
            TranscriptSegment segment;
            segment.id = i;
            segment.start = i * 5.0;
            segment.speaker = u"Speaker 1"_s;
            // Lines of three lengths, so that a line's own length counts.
            segment.text = line.arg(i).repeated(1 + i % 3);
            segments.append(segment);
            translations.append(transcript_view_test::translation(i, translated.arg(i)));
        }
        // The translations are in place before the view is built, so its first estimates already
        // have to allow for them.
        m_project->setTranslations(translations);
        m_project->setTranslationEnabled(true);
        makeView(segments);
        QScrollBar *bar = m_view->verticalScrollBar();
        // The scroll range ends one viewport short of the content, so adding the viewport's height
        // gives the whole height. It must be read before any scrolling, while far rows still stand
        // on estimates.
        const double estimated = bar->maximum() + m_view->viewport()->height();
        // Page by page to the end: every row comes near the view and is measured.
        for (int steps = 0; bar->value() < bar->maximum() && steps < 100000; ++steps)
            bar->setValue(bar->value() + bar->pageStep() / 2);
        // The maximum can move as rows are measured, so the loop reads it anew at each half-page
        // step. The step limit keeps a range that never settles from hanging the test, and this
        // check then fails.
        QCOMPARE(bar->value(), bar->maximum());
        const double measured = bar->maximum() + m_view->viewport()->height();
        // The tolerance is a tenth of the measured height: for 100000 px measured, estimates from
        // 90000 to 110000 px pass.
        QVERIFY2(qAbs(estimated - measured) <= 0.1 * measured,
                 qPrintable(u"estimated %1 px, measured %2 px"_s.arg(estimated).arg(measured)));
    }

    void pictures_data() { kit_test::addLookAndLanguageRows(); }
    void pictures()
    {
        kit_test::RowLook look;
        makeView(transcript_view_test::lines(12));
        m_project->setTranslations({transcript_view_test::translation(1, u"第一行：我们从老咖啡馆走到车站。"_s)});
        m_project->setTranslationEnabled(true);
        // The query is typed without the accent that the lines have in café, so the picture shows
        // how the search treats accents.
        m_view->setSearch(u"cafe"_s, u"t-2"_s);
        m_view->marks().setPlaying(3);
        test::saveWidgetPng(m_view.get(), u"transcript_view-find-"_s + look.suffix());
        m_view->setSearch(QString(), std::nullopt);
        QWidget *viewport = m_view->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, {}, rowPoint(2, 40));
        QTest::mouseMove(viewport, rowPoint(2, 40) - QPoint(0, 10));
        QTest::mouseMove(viewport, rowPoint(1, 50));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, rowPoint(1, 50));
        test::saveWidgetPng(m_view.get(), u"transcript_view-selection-"_s + look.suffix());
        // Text selected from the middle of one line into the next.
        QTest::keyClick(m_view.get(), Qt::Key_Escape);
        // At x = 300 the press lands on a line's text, so this drag selects characters and not
        // rows, unlike the one from x = 40 above. Escape has cleared the row selection first.
        QTest::mousePress(viewport, Qt::LeftButton, {}, rowPoint(4, 300));
        QTest::mouseMove(viewport, rowPoint(5, 420));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, rowPoint(5, 420));
        QCoreApplication::processEvents();
        test::saveWidgetPng(m_view.get(), u"transcript_view-text-"_s + look.suffix());
        // This destroys the view pictured so far, so the viewport pointer taken above must not be
        // used from here on.
        makeView({});
        test::saveWidgetPng(m_view.get(), u"transcript_view-empty-"_s + look.suffix());
        for (const bool compact : {false, true}) {
            TranscriptTools tools(*m_project, compact);
            tools.setSegments(transcript_view_test::lines(3));
            tools.setAutoFillBackground(true);
            tools.resize(220, 44);
            tools.show();
            test::saveWidgetPng(&tools, u"transcript_tools-%1-"_s.arg(compact ? u"compact"_s : u"wide"_s) + look.suffix());
        }
    }

private:
    void makeView(const QList<TranscriptSegment> &segments)
    {
        // The old view is destroyed first. Assignment alone would build the new one while the old
        // one was still attached to the same project.
        m_view.reset();
        m_view = std::make_unique<TranscriptView>(*m_project, nullptr);
        // The size is fixed because line wrapping, row heights and the x positions used in the
        // tests depend on it.
        m_view->resize(760, 560);
        m_view->setSegments(segments);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }

    // A point inside row `index` of the shown lines, `x` from the left, in viewport coordinates.
    QPoint rowPoint(qsizetype index, int x) const
    {
        // Takes an index among the shown lines, not an id, and the row must exist, since the frame
        // is dereferenced unchecked.
        const QRectF frame = *m_view->rowFrame(m_view->shownLines().at(index).id);
        return QPoint(x, int(frame.center().y()) - m_view->verticalScrollBar()->value());
    }

    // Takes a line id, unlike rowPoint, and gives the row's centre as a distance from the top of
    // the viewport.
    double visibleCentreOf(qint64 line) const
    {
        return m_view->rowFrame(line)->center().y() - m_view->verticalScrollBar()->value();
    }

    // Members are destroyed in reverse order, so the view goes before the project it refers to,
    // and the clock goes last.
    std::shared_ptr<ManualClock> m_clock;
    std::unique_ptr<MeetingProject> m_project;
    std::unique_ptr<TranscriptView> m_view;
};

PELKO_TEST(TranscriptViewTest)

} // namespace pelko

#include "tst_transcript_view.moc"
