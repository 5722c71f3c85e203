// The practice answer box and its pieces: the length budget, the numbered marks and their sink, the note cards and
// curves, the phase transitions with their callbacks, the shimmer's frame rate and the reveal's steps, drawn in
// both looks and languages with normal and reduced motion.
#include "core/app_language.h"
#include "core/clock.h"
#include "support/test_registry.h"
#include "support/text_measures.h"
#include "support/widget_snapshot.h"
#include "ui/kit/app_visibility.h"
#include "ui/kit/kit_looks.h"
#include "ui/review/practice_answer_box.h"
#include "ui/review/practice_budget.h"
#include "ui/review/practice_marks.h"
#include "ui/review/practice_result.h"
#include "ui/review/practice_small_views.h"
#include "ui/review/practice_style.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QColor>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainterPath>
#include <QScopeGuard>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QVBoxLayout>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko::tst_practice_views_detail {

// words(3) gives "word0 word1 word2": single spaces between and none at the end, so a test that
// needs a trailing space adds it itself. A count of 0 gives an empty string.
QString words(int count, const QString &word = u"word"_s)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(word + QString::number(i));
    return list.join(u' ');
}

// Characters run upwards from U+4E00, so cjk(99) is a prefix of cjk(100). Passing both as old and
// proposed text therefore looks like one character typed at the end.
QString cjk(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text.append(QChar(0x4E00 + i));
    return text;
}

// A segment without a note holds no value at all, which is what makes practiceNotes and the
// numbering pass over it.
PracticeGrade::Segment segment(const QString &text, const QString &mark, std::optional<QString> note = {})
{
    return PracticeGrade::Segment{text, mark, note};
}

// Two wrong spans with notes around one without.
PracticeGrade twoNotes(bool chinese)
{
    // Both languages keep the same shape: seven segments with the wrong ones at indexes 1, 3 and
    // 5, and notes only on 1 and 5. Tests that expect two marks, two cards and two menu entries
    // rely on this, so change both branches together.
    PracticeGrade grade;
    grade.verdict = u"partial"_s;
    grade.score = 60;
    if (chinese) {
        grade.segments = {segment(u"光合作用发生在"_s, u"correct"_s),
                          segment(u"线粒体中"_s, u"wrong"_s, u"应为叶绿体。"_s),
                          segment(u"，它需要"_s, u"neutral"_s), segment(u"氧气"_s, u"wrong"_s),
                          segment(u"和光，产生"_s, u"neutral"_s),
                          segment(u"蛋白质"_s, u"wrong"_s, u"产物是葡萄糖和氧气。"_s), segment(u"。"_s, u"neutral"_s)};
    } else {
        grade.segments = {segment(u"Photosynthesis happens in "_s, u"correct"_s),
                          segment(u"the mitochondria"_s, u"wrong"_s, u"It happens in the chloroplasts."_s),
                          segment(u", it needs "_s, u"neutral"_s), segment(u"oxygen"_s, u"wrong"_s),
                          segment(u" and light, and makes "_s, u"neutral"_s),
                          segment(u"proteins"_s, u"wrong"_s, u"It makes glucose and releases oxygen."_s),
                          segment(u"."_s, u"neutral"_s)};
    }
    return grade;
}

// The spans put end to end are the whole answer. An index into this string also serves as a cursor
// position in the graded document, which holds the same text in one block.
QString joined(const PracticeGrade &grade)
{
    QString text;
    for (const auto &s : grade.segments)
        text += s.text;
    return text;
}

} // namespace pelko::tst_practice_views_detail

namespace pelko {

using namespace tst_practice_views_detail;

// Animations run on a ManualClock shared through Clock, so time passes only when a test calls
// advance(). Most tests build a box with makeBox(), change its phase, hover or focus, move the
// clock and read the state the box exposes. What is reported on a later event loop turn, such as
// mark positions, also needs processEvents() before it can be read.
class PracticeViewsTest : public QObject
{
    Q_OBJECT

    std::shared_ptr<ManualClock> m_clock;

    void advance(int ms)
    {
        // In small steps, so that each frame of a tween runs at its own time.
        for (int done = 0; done < ms; done += 16)
            m_clock->advance(Milliseconds(std::min(16, ms - done)));
        // Events are delivered once, after the last time step, not between steps. advance(50)
        // moves the clock by 16, 16, 16 and 2 ms and then runs the event loop a single time.
        QCoreApplication::processEvents();
    }

    // Gives the caller a box that is already shown and laid out in the given phase. Callbacks set
    // on it afterwards therefore see only later changes.
    std::unique_ptr<PracticeAnswerBox> makeBox(int width, PracticePhase phase, std::optional<PracticeGrade> grade,
                                               const QString &text)
    {
        // Text and result go in before the phase, and the phase before show(). A graded box so
        // finds its grade when it enters the phase and opens in it without a transition.
        auto box = std::make_unique<PracticeAnswerBox>();
        box->setHint(u"Write your answer in your own words…"_s);
        box->setText(text);
        box->setResult(grade);
        box->setPhase(phase);
        // The height of 400 is provisional. Once the box is shown, the second resize gives it the
        // height its content needs at this width.
        box->resize(width, 400);
        box->show();
        box->resize(width, box->heightForWidth(width));
        QCoreApplication::processEvents();
        return box;
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row. Every row thus starts with a
    // new clock, in place before any widget is built, and in English.
    void init()
    {
        m_clock = std::make_shared<ManualClock>();
        Clock::setShared(m_clock);
        AppLanguage::applyLive(AppLanguage::en);
    }
    // Qt Test also runs this after a failed check, so the shared clock and the language don't leak
    // into the next test. Widgets local to the test function are already destroyed by then.
    void cleanup()
    {
        Clock::setShared(nullptr);
        AppLanguage::resetForTesting();
    }

    // Qt Test calls a function ending in _data once, then runs the function of the same name for
    // each row it added. The rows here pin two units: 70 words for English, 100 characters for
    // Chinese, Japanese and Korean, with the warning starting at 10 left.
    void budgetLabel_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("warning");
        QTest::newRow("empty, English") << QString() << u"en"_s << u"70 words left"_s << false;
        QTest::newRow("empty, Chinese") << QString() << u"zh-Hans"_s << u"还能写 100 字"_s << false;
        QTest::newRow("empty, Japanese") << QString() << u"ja"_s << u"100 characters left"_s << false;
        QTest::newRow("empty, Korean") << QString() << u"ko"_s << u"100 characters left"_s << false;
        // 70 - 69 leaves 1. The next two rows pin the edge of the warning: 10 left still warns, 11
        // left does not.
        QTest::newRow("69 words") << words(69) << u"en"_s << u"1 words left"_s << true;
        QTest::newRow("60 words") << words(60) << u"en"_s << u"10 words left"_s << true;
        QTest::newRow("59 words") << words(59) << u"en"_s << u"11 words left"_s << false;
        // A single CJK character changes the unit even when the language is English. A word then
        // weighs 100/70, about 1.43 characters: 100 - 2 × 1.43 - 1 is about 96.1, shown as 96.
        QTest::newRow("one CJK character switches to characters")
            << (words(2) + u" 中"_s) << u"en"_s << u"96 characters left"_s << false;
        // The same weight in the other direction: 7 words count as 7 × 100/70 = 10 characters,
        // which leaves 90.
        QTest::newRow("Chinese words") << words(7) << u"zh-Hans"_s << u"还能写 90 字"_s << false;
        // Runs without a letter or digit weigh nothing, so the whole budget remains.
        QTest::newRow("punctuation is no word") << u"-- ... !!"_s << u"en"_s << u"70 words left"_s << false;
    }
    void budgetLabel()
    {
        QFETCH(QString, text);
        QFETCH(QString, language);
        QFETCH(QString, label);
        QFETCH(bool, warning);
        // The result of fromRaw is dereferenced unchecked, so rows may name only language codes it
        // knows.
        const PracticeBudgetLabel made = practiceBudgetLabel(text, *AppLanguage::fromRaw(language));
        QCOMPARE(made.text, label);
        QCOMPARE(made.warning, warning);
    }

    // Each row gives the text before an edit, the text the edit would produce and the text that
    // may stay. The limit itself is allowed: exactly 70 words or 100 characters pass unchanged.
    void clamp_data()
    {
        QTest::addColumn<QString>("old");
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<QString>("kept");
        const QString seventy = words(70);
        QTest::newRow("70 words fit") << words(69) << seventy << seventy;
        // When the old text already fills the budget, the edit is dropped as a whole, including
        // the space in front of the new word.
        QTest::newRow("a 71st word typed is refused") << seventy << (seventy + u" x"_s) << seventy;
        // From an empty field the paste is cut instead of refused. The space after the 70th word
        // weighs nothing and stays; the cut falls just before the first letter that would go over.
        QTest::newRow("71 words pasted keep what comes before the 71st's first letter")
            << QString() << words(71) << (seventy + u" "_s);
        // 69 words, 3000 spaces that weigh nothing, then "last" as the 70th word and "over" as the
        // 71st. The cut comes more than 3000 characters in, so a limit on raw length would give a
        // wrong result here.
        const QString spaced = words(69) + QString(3000, u' ') + u"last over"_s;
        QTest::newRow("the cut lies far past the first characters")
            << QString() << spaced << (words(69) + QString(3000, u' ') + u"last "_s);
        QTest::newRow("100 CJK characters fit") << cjk(99) << cjk(100) << cjk(100);
        QTest::newRow("a 101st character is refused") << cjk(100) << cjk(101) << cjk(100);
        QTest::newRow("text after the insertion point is cut too")
            << cjk(90) << (cjk(5) + u"一二三四五六七八九十"_s + cjk(90).mid(5))
            << QString(cjk(5) + u"一二三四五六七八九十"_s + cjk(90).mid(5)).left(100);
    }
    void clamp()
    {
        QFETCH(QString, old);
        QFETCH(QString, proposed);
        QFETCH(QString, kept);
        QCOMPARE(practiceClampAnswer(old, proposed), kept);
    }

    void boxEditsPassTheBudget()
    {
        auto box = makeBox(600, PracticePhase::input, {}, words(70));
        QStringList edits;
        // Connected after makeBox(), so the text set while building the box is not among the
        // recorded edits.
        connect(box.get(), &PracticeAnswerBox::textEdited, this, [&](const QString &t) { edits.append(t); });
        QCOMPARE(box->budgetLabel()->text(), u"0 words left"_s);
        box->editor()->setFocus();
        // The cursor must stand at the end, or the typed characters would land inside an existing
        // word and change it instead of starting a new one.
        box->editor()->moveCursor(QTextCursor::End);
        // keyClicks sends two separate edits. The space is weightless and is accepted; the x would
        // start a 71st word and is refused, which is why the text below ends in a space.
        QTest::keyClicks(box->editor(), u" x"_s);
        QCOMPARE(box->text(), words(70) + u" "_s);
        QCOMPARE(box->editor()->toPlainText(), words(70) + u" "_s);
        // A paste of any size is clamped before it is laid out.
        box->setText(QString());
        // 20000 repeats of six characters make 120000 characters. One repeat weighs 100/70 + 1,
        // about 2.43, so only about 41 of them, some 246 characters, fit the budget.
        QString huge;
        for (int i = 0; i < 20000; ++i)
            huge += u"abc 中 "_s;
        QGuiApplication::clipboard()->setText(huge);
        box->editor()->paste();
        // A word's weight of 100/70 has no exact binary form, so a sum that should be exactly 100
        // can come out a hair above it. The margin covers that rounding.
        QVERIFY(practiceWeight(box->text()) <= 100.000000001);
        // The budget counts weight and not characters, so a paste of words and spaces keeps more
        // than 100 characters.
        QVERIFY(box->text().size() > 100);
        // The box must give the same result as the clamp function called with an empty old text,
        // since the field was cleared before the paste.
        QCOMPARE(box->text(), practiceClampAnswer(QString(), huge));
        // The signal carries the text after clamping, so a listener never receives the raw paste
        // as the last edit.
        QCOMPARE(edits.last(), box->text());
    }

    void numberedMarks()
    {
        const PracticeGrade grade = twoNotes(false);
        QCOMPARE(practiceNotes(grade),
                 QStringList({u"It happens in the chloroplasts."_s, u"It makes glucose and releases oxygen."_s}));
        auto document = practiceGradedDocument(grade, QFont(), true);
        // At this width the sentence stays on one line, so no mark is moved by wrapping.
        document->setTextWidth(2000);
        const QMap<int, QRectF> rects = practiceMarkRects(*document);
        // Marks in the document are numbered from 1, while the box's badges and cards count from
        // 0.
        QCOMPARE(rects.keys(), QList<int>({1, 2}));
        // Mark 2 ends "proteins", the third wrong span: the one without a note is skipped.
        QTextCursor cursor(document.get());
        // "proteins" has 8 letters, so the cursor stands right behind its last one, where the mark
        // belongs.
        cursor.setPosition(joined(grade).indexOf(u"proteins"_s) + 8);
        const QTextLine line = cursor.block().layout()->lineForTextPosition(cursor.positionInBlock());
        // The right edge of the mark's rectangle is the x position of the cursor after the span,
        // taken from the text layout itself. The check therefore holds for whatever font is in
        // use.
        QCOMPARE(rects.value(2).right(), line.cursorToX(cursor.positionInBlock()));
        // The dot sits 4 to the right of the rectangle's right edge and 1 below its top: a
        // rectangle ending at x = 300 with top 0 gives (304, 1).
        QCOMPARE(practiceMarkCentre(rects.value(2)), QPointF(rects.value(2).right() + 4, rects.value(2).top() + 1));
        // Spans are text: markup from a model stays as written.
        PracticeGrade markup;
        markup.segments = {segment(u"<b>bold</b>"_s, u"wrong"_s, u"<i>n</i>"_s)};
        QCOMPARE(practiceGradedDocument(markup, QFont(), true)->toPlainText(), u"<b>bold</b>"_s);
    }

    void markFollowsAWrappedSpanToItsLastLine()
    {
        PracticeGrade grade;
        grade.segments = {segment(u"Start "_s, u"neutral"_s),
                          segment(u"a wrong span long enough to wrap onto the next line"_s, u"wrong"_s, u"note"_s),
                          segment(u" end"_s, u"neutral"_s)};
        auto document = practiceGradedDocument(grade, QFont(), true);
        // Narrow enough to break the long span over several lines. The checks on the line count
        // and on the last line's number make sure that it really wrapped.
        document->setTextWidth(160);
        const QMap<int, QRectF> rects = practiceMarkRects(*document);
        const QTextLayout *layout = document->begin().layout();
        QVERIFY(layout->lineCount() >= 2);
        // One span gives one rectangle however many lines it covers.
        QCOMPARE(rects.size(), 1);
        // The wrong span ends where " end" begins, so this is the position just behind its last
        // letter.
        const int end = int(joined(grade).indexOf(u" end"_s));
        const QTextLine last = layout->lineForTextPosition(end);
        QVERIFY(last.lineNumber() > 0);
        // Top and right edge come from the line that holds the end of the span, not from the line
        // on which it starts.
        QCOMPARE(rects.value(1).top(), last.y());
        QCOMPARE(rects.value(1).right(), last.cursorToX(end));
    }

    // publish() never calls back directly: the report waits for the next turn of the event loop,
    // and points equal to the last ones reported are dropped. That is why each publish() here is
    // followed by processEvents() before the count is read again.
    void sinkReportsOnlyChangesAndLater()
    {
        PracticeBadgeSink sink;
        int calls = 0;
        sink.setOnChange([&](const PracticeMarkPoints &) { ++calls; });
        const PracticeMarkPoints points{{0, QPointF(10, 20)}, {1, QPointF(30, 40)}};
        sink.publish(points);
        QCOMPARE(calls, 0);
        QCoreApplication::processEvents();
        QCOMPARE(calls, 1);
        sink.publish(points);
        QCoreApplication::processEvents();
        QCOMPARE(calls, 1);
        // A sink gone before the turn comes reports nothing.
        auto gone = std::make_unique<PracticeBadgeSink>();
        gone->setOnChange([&](const PracticeMarkPoints &) { ++calls; });
        gone->publish(points);
        // The sink is destroyed while its report is still pending. The pending report must not
        // reach the callback, so the count stays at 1.
        gone.reset();
        QCoreApplication::processEvents();
        QCOMPARE(calls, 1);
    }

    void gradedBoxMenuAndMarks()
    {
        auto box = makeBox(600, PracticePhase::graded, twoNotes(false), joined(twoNotes(false)));
        // A box built in the graded phase shows its grade in full without any time passing.
        QCOMPARE(box->paint(), 1.0);
        // The mark positions are found while the answer text paints and arrive through the event
        // loop. Without the repaint and the processEvents() the badges could still be empty here.
        box->repaint();
        box->answerText()->repaint();
        QCoreApplication::processEvents();
        QCOMPARE(box->badges().keys(), QList<int>({0, 1}));
        QCOMPARE(box->noteCards().size(), 2);
        bool saved = false;
        box->setOnSaveCard([&] { saved = true; });
        // The caller owns the menu that makeContextMenu() returns, so it goes into a unique_ptr.
        std::unique_ptr<QMenu> menu(box->makeContextMenu());
        QStringList titles;
        for (QAction *action : menu->actions())
            titles.append(action->text());
        // The save entry is there because a save callback was set; singleNoteMenu sets none and
        // gets only the copy entry. Numbers in the titles count from 1, in the order of the notes.
        QCOMPARE(titles, QStringList({u"Save as card"_s, u"Copy correction 1"_s, u"Copy correction 2"_s}));
        // The second correction is copied first and then the first. Each trigger has to change the
        // clipboard, so text left over from the previous one cannot pass the check.
        menu->actions().at(2)->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), u"It makes glucose and releases oxygen."_s);
        menu->actions().at(1)->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), u"It happens in the chloroplasts."_s);
        menu->actions().at(0)->trigger();
        QVERIFY(saved);
    }

    void singleNoteMenu_data()
    {
        QTest::addColumn<bool>("chinese");
        QTest::newRow("en") << false;
        QTest::newRow("zh") << true;
    }
    // Two wrong spans but only one note: the copy entry follows the notes, and with a single one
    // its title carries no number.
    void singleNoteMenu()
    {
        QFETCH(bool, chinese);
        AppLanguage::applyLive(chinese ? AppLanguage::zhHans : AppLanguage::en);
        PracticeGrade grade;
        grade.segments = {segment(u"one"_s, u"wrong"_s, u"only"_s), segment(u" two"_s, u"wrong"_s)};
        auto box = makeBox(600, PracticePhase::graded, grade, u"one two"_s);
        std::unique_ptr<QMenu> menu(box->makeContextMenu());
        QCOMPARE(menu->actions().size(), 1);
        QCOMPARE(menu->actions().at(0)->text(), chinese ? u"复制更正"_s : u"Copy correction"_s);
        // No grade shown, no menu.
        auto editable = makeBox(600, PracticePhase::input, {}, u"x"_s);
        // In the input phase the function returns null instead of an empty menu.
        QVERIFY(!editable->makeContextMenu());
    }

    // The two widths pin the edge: the margin layout starts at exactly 1000.
    void notesBelowOrInTheMargin_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("margin");
        QTest::newRow("999") << 999 << false;
        QTest::newRow("1000") << 1000 << true;
    }
    void notesBelowOrInTheMargin()
    {
        QFETCH(int, width);
        QFETCH(bool, margin);
        auto box = makeBox(width, PracticePhase::graded, twoNotes(false), joined(twoNotes(false)));
        QCOMPARE(box->marginNotes(), margin);
        QCOMPARE(box->connectors()->isVisible(), margin);
        const QRect frame = box->frame()->geometry();
        for (PracticeNoteCard *card : box->noteCards()) {
            // Cards may sit inside other widgets, so their position is mapped into the box's
            // coordinates before it is compared with the frame.
            const QRect at(card->mapTo(box.get(), QPoint(0, 0)), card->size());
            // QRect::right() is the last column inside the rectangle, hence the + 1 before the gap
            // of 32. A frame from 0 with width 600 has right() = 599, so its cards would start at
            // 632.
            if (margin)
                QCOMPARE(at.left(), frame.right() + 1 + 32);
            else
                QVERIFY(at.top() >= frame.bottom());
        }
    }

    // Hover reports carry the card's index. A leave report clears the hover only if that card is
    // still the hovered one, because moving from card to card can bring the leave after the next
    // enter.
    void curvesFollowTheHover()
    {
        auto box = makeBox(1200, PracticePhase::graded, twoNotes(false), joined(twoNotes(false)));
        // The curves start at the marks, whose positions are known only after the text has painted
        // and the event loop has run.
        box->answerText()->repaint();
        QCoreApplication::processEvents();
        QCOMPARE(box->connectors()->curves().size(), 2);
        const QList<PracticeNoteCard *> cards = box->noteCards();
        // From card 1 straight onto card 2, the leave report coming last.
        Q_EMIT cards.at(0)->hoverChanged(0, true);
        Q_EMIT cards.at(1)->hoverChanged(1, true);
        Q_EMIT cards.at(0)->hoverChanged(0, false);
        QCOMPARE(box->hovered(), std::optional<int>(1));
        // Three states: the hovered curve has strength 1 and width 2, the others drop to 0.35 and
        // 1.2 while one is hovered, and with no hover each curve has 0.7.
        QCOMPARE(PracticeConnectorCanvas::emphasis(1, box->hovered()), 1.0);
        QCOMPARE(PracticeConnectorCanvas::lineWidth(1, box->hovered()), 2.0);
        QCOMPARE(PracticeConnectorCanvas::emphasis(0, box->hovered()), 0.35);
        QCOMPARE(PracticeConnectorCanvas::lineWidth(0, box->hovered()), 1.2);
        Q_EMIT cards.at(1)->hoverChanged(1, false);
        QCOMPARE(box->hovered(), std::nullopt);
        QCOMPARE(PracticeConnectorCanvas::emphasis(0, box->hovered()), 0.7);
        // Each curve ends on its card's leading edge.
        const QRectF card = box->cardFrames().value(1);
        // The curve meets the card at half its height but never lower than 18: a card 30 tall is
        // met at 15, a card 50 tall at 18. currentPosition() is the end point of the path.
        QCOMPARE(box->connectors()->curves().value(1).currentPosition(),
                 QPointF(card.left(), card.top() + std::min(card.height() / 2, 18.0)));
        // No frame, no curve.
        PracticeConnectorCanvas canvas;
        // Two marks but a frame only for card 0: the mark without a frame is left out and doesn't
        // get a curve to some default place.
        canvas.setState({{0, QPointF(1, 1)}, {1, QPointF(2, 2)}}, {{0, QRectF(100, 0, 50, 40)}}, {}, 1, 0);
        QCOMPARE(canvas.curves().keys(), QList<int>({0}));
    }

    void curvesEaseIntoTheHover_data()
    {
        QTest::addColumn<bool>("reduce");
        QTest::newRow("spring") << false;
        QTest::newRow("reduced") << true;
    }
    // A hover moves the curves' strength and width along the standard spring, from how they were drawn; with
    // motion reduced they change at once.
    void curvesEaseIntoTheHover()
    {
        QFETCH(bool, reduce);
        auto box = makeBox(1200, PracticePhase::graded, twoNotes(false), joined(twoNotes(false)));
        box->setReduceMotion(reduce);
        box->answerText()->repaint();
        QCoreApplication::processEvents();
        PracticeConnectorCanvas *canvas = box->connectors();
        QCOMPARE(canvas->curves().size(), 2);
        QCOMPARE(canvas->shownEmphasis(1), 0.7);
        // The two ends may come in either order, and values equal to an end fail. A curve that has
        // not moved yet and one that has jumped to its target are both caught.
        const auto strictlyBetween = [](qreal value, qreal a, qreal b) {
            return value > std::min(a, b) && value < std::max(a, b);
        };
        Q_EMIT box->noteCards().at(1)->hoverChanged(1, true);
        if (!reduce) {
            // Three steps of 16 ms: enough for the spring to have left its start and too little to
            // have arrived.
            advance(48);
            QVERIFY2(strictlyBetween(canvas->shownEmphasis(1), 0.7, 1.0), qPrintable(QString::number(canvas->shownEmphasis(1))));
            QVERIFY(strictlyBetween(canvas->shownLineWidth(1), 1.2, 2.0));
            QVERIFY(strictlyBetween(canvas->shownEmphasis(0), 0.7, 0.35));
            // Leaving halfway: back from where the curve stands, not from full strength.
            const qreal halfway = canvas->shownEmphasis(1);
            Q_EMIT box->noteCards().at(1)->hoverChanged(1, false);
            // The leave report by itself must not move the curve. The way back starts from the
            // value on screen, so there is no visible jump.
            QCOMPARE(canvas->shownEmphasis(1), halfway);
            advance(2000);
            QCOMPARE(canvas->shownEmphasis(1), 0.7);
            // Hovered again and left to settle, so that both rows reach the final checks in the
            // same state. With reduced motion those checks hold without moving the clock at all.
            Q_EMIT box->noteCards().at(1)->hoverChanged(1, true);
            advance(2000);
        }
        QCOMPARE(canvas->shownEmphasis(1), 1.0);
        QCOMPARE(canvas->shownLineWidth(1), 2.0);
        QCOMPARE(canvas->shownEmphasis(0), 0.35);
        QCOMPARE(canvas->shownLineWidth(0), 1.2);
    }

    void boxHeightFollowsTheGrade_data()
    {
        QTest::addColumn<bool>("reduce");
        QTest::newRow("spring") << false;
        QTest::newRow("reduced") << true;
    }
    // Into and out of the graded phase the box moves to its new height (a spring, or a short ease-out with motion
    // reduced) instead of jumping: from the three lines the field had to the two the grade needs, and back.
    void boxHeightFollowsTheGrade()
    {
        QFETCH(bool, reduce);
        const PracticeGrade grade = twoNotes(false);
        // The temporary box only measures the final height and is destroyed at the end of this
        // statement.
        const int graded = makeBox(600, PracticePhase::graded, grade, joined(grade))->frame()->height();
        auto box = makeBox(600, PracticePhase::input, {}, joined(grade));
        box->setReduceMotion(reduce);
        const int typing = box->frame()->height();
        // The later checks ask for a height strictly between the two, which is possible only if
        // they differ. This fails early, with both numbers, if font or text make them equal.
        QVERIFY2(graded < typing, qPrintable(u"%1 %2"_s.arg(graded).arg(typing)));
        box->setResult(grade);
        box->setPhase(PracticePhase::grading);
        advance(2000);
        // The result is already set, yet the height stays as it was: only entering the graded
        // phase starts the move.
        QCOMPARE(box->frame()->height(), typing);
        const auto strictlyBetween = [](int value, int a, int b) { return value > std::min(a, b) && value < std::max(a, b); };

        box->setPhase(PracticePhase::graded);
        // Four steps of 16 ms must fall inside the move in both rows, the spring as well as the
        // short ease-out.
        advance(64);
        QVERIFY2(strictlyBetween(box->frame()->height(), typing, graded), qPrintable(QString::number(box->frame()->height())));
        advance(3000);
        QCOMPARE(box->frame()->height(), graded);

        // The result is cleared before the phase changes, as when an answer is opened for editing
        // again. The height must still move back gradually.
        box->setResult({});
        box->setPhase(PracticePhase::input);
        advance(64);
        QVERIFY2(strictlyBetween(box->frame()->height(), graded, typing), qPrintable(QString::number(box->frame()->height())));
        advance(3000);
        QCOMPARE(box->frame()->height(), typing);
        QVERIFY(box->isEditable());
    }

    void phaseTransitions_data()
    {
        QTest::addColumn<bool>("reduce");
        QTest::newRow("normal") << false;
        QTest::newRow("reduced") << true;
    }
    // Counts the two callbacks over a full round trip. Each one reports the end of a transition,
    // once, and a transition interrupted by another phase change reports nothing.
    void phaseTransitions()
    {
        QFETCH(bool, reduce);
        auto box = makeBox(600, PracticePhase::input, {}, joined(twoNotes(false)));
        box->setReduceMotion(reduce);
        int painted = 0;
        int reopened = 0;
        box->setOnPainted([&] { ++painted; });
        box->setOnReopened([&] { ++reopened; });
        box->setResult(twoNotes(false));
        box->setPhase(PracticePhase::grading);
        QVERIFY(!box->isEditable());
        advance(2000);
        QCOMPARE(box->ring(), 0.0);
        // shimmer() is null when nothing shimmers. With reduced motion grading shows none, even
        // after the transition has long ended.
        QCOMPARE(bool(box->shimmer()), !reduce);
        box->setPhase(PracticePhase::graded);
        advance(3000);
        QCOMPARE(painted, 1);
        QCOMPARE(box->paint(), 1.0);
        // Back to input and graded again before the fade-out ends: only the last change reports.
        box->setPhase(PracticePhase::input);
        // 50 ms is shorter than the fade-out in both rows, so some of the grade is still painted
        // when the phase turns back.
        advance(50);
        QVERIFY(box->paint() > 0.001);
        box->setPhase(PracticePhase::graded);
        advance(3000);
        // The interrupted return to input leaves reopened at 0, while the second arrival at graded
        // counts as a new one. A leftover callback of the broken-off fade would show up here as a
        // reopened of 1.
        QCOMPARE(painted, 2);
        QCOMPARE(reopened, 0);
        box->setResult({});
        box->setPhase(PracticePhase::input);
        advance(3000);
        QCOMPARE(reopened, 1);
        QVERIFY(box->isEditable());
        QCOMPARE(box->ring(), 1.0);
        // After the full fade-out the box holds neither the grade it showed nor the badge
        // positions, so nothing of it can appear over the editable text.
        QVERIFY(!box->shownGrade());
        QVERIFY(box->badges().isEmpty());
    }

    void openedGradedShowsTheGradeAtOnce()
    {
        int painted = 0;
        auto box = std::make_unique<PracticeAnswerBox>();
        // Set before the phase changes, so any report would be counted. None may come: the box is
        // not yet shown when it enters the graded phase, and so nothing is animated.
        box->setOnPainted([&] { ++painted; });
        box->setText(joined(twoNotes(false)));
        box->setResult(twoNotes(false));
        box->setPhase(PracticePhase::graded);
        box->resize(600, 300);
        box->show();
        advance(2000);
        QCOMPARE(box->paint(), 1.0);
        QVERIFY(box->shownGrade());
        QCOMPARE(painted, 0);
    }

    void clicks()
    {
        int taps = 0;
        auto graded = makeBox(600, PracticePhase::graded, twoNotes(false), joined(twoNotes(false)));
        graded->setOnTapGraded([&] { ++taps; });
        QTest::mouseClick(graded->frame(), Qt::LeftButton, {}, QPoint(30, 30));
        QCOMPARE(taps, 1);
        auto editable = makeBox(600, PracticePhase::input, {}, u"x"_s);
        editable->setOnTapGraded([&] { ++taps; });
        editable->activateWindow();
        // A point near the frame's corner instead of on the text: a click there must still put the
        // focus into the editor. The tap count stays at 1 because the callback is for the graded
        // phase.
        QTest::mouseClick(editable->frame(), Qt::LeftButton, {}, QPoint(3, 3));
        QCOMPARE(taps, 1);
        QVERIFY(editable->editor()->hasFocus() || QApplication::focusWidget() == editable->editor());
    }

    void focusGlowFollowsTheRoundedCorners_data()
    {
        QTest::addColumn<QString>("look");
        QTest::addColumn<bool>("reduce");
        QTest::newRow("light") << u"light"_s << false;
        QTest::newRow("dark") << u"dark"_s << false;
        QTest::newRow("light, reduced motion") << u"light"_s << true;
        QTest::newRow("dark, reduced motion") << u"dark"_s << true;
    }
    // The glow of the focused box stays inside its rounded outline: the corners of the frame's rectangle beyond
    // the rounding look as they do without focus, with no faint square corner of glow.
    void focusGlowFollowsTheRoundedCorners()
    {
        QFETCH(QString, look);
        QFETCH(bool, reduce);
        kit_test::useLook(look);
        // A failed QVERIFY returns from the function at once. The guard restores the light look
        // even then, so later tests don't run in the dark one.
        const auto backToLight = qScopeGuard([] { kit_test::useLook(u"light"_s); });
        auto box = makeBox(600, PracticePhase::input, {}, u"An answer"_s);
        box->setReduceMotion(reduce);
        box->activateWindow();
        // The click gives the editor the focus, and the second that follows lets the glow reach
        // its full value of 1.
        QTest::mouseClick(box->frame(), Qt::LeftButton, {}, QPoint(300, 30));
        advance(1000);
        QVERIFY(box->editor()->hasFocus());
        QCOMPARE(box->glow(), 1.0);
        const QImage focused = box->frame()->grab().toImage();
        test::saveWidgetPng(box->frame(), u"practice-box-focus-corners-"_s + look + (reduce ? u"-reduced"_s : QString()));
        box->editor()->clearFocus();
        advance(1000);
        QCOMPARE(box->glow(), 0.0);
        const QImage idle = box->frame()->grab().toImage();
        // The glow is drawn: a pixel just inside the straight top edge changes.
        const int middle = focused.width() / 2;
        // Without this check the corner comparison would also pass if no glow were drawn at all.
        QVERIFY(focused.pixelColor(middle, 1) != idle.pixelColor(middle, 1));
        const int right = focused.width() - 1;
        const int bottom = focused.height() - 1;
        // The rounding of radius 16 leaves about 4.7 pixels of each corner's diagonal outside the box.
        for (int d = 0; d <= 3; ++d) {
            // The diagonal of a corner with radius r stays outside for r × (1 - 1/√2) in each
            // direction, here 16 × 0.293 = 4.69. Offsets 0 to 3 are therefore wholly outside. The
            // last two points run along the top and left edges from the top left corner.
            for (const QPoint &p : {QPoint(d, d), QPoint(right - d, d), QPoint(d, bottom - d),
                                    QPoint(right - d, bottom - d), QPoint(d, 0), QPoint(0, d)}) {
                QVERIFY2(focused.pixelColor(p) == idle.pixelColor(p),
                         qPrintable(u"(%1, %2): %3 with focus, %4 without"_s.arg(p.x()).arg(p.y())
                                        .arg(focused.pixelColor(p).name(QColor::HexArgb),
                                             idle.pixelColor(p).name(QColor::HexArgb))));
            }
        }
    }

    void shimmerFrameRate()
    {
        // Declared before the shimmer, which takes it as an argument, and so destroyed after it.
        AppVisibility visibility(nullptr);
        PracticeShimmer shimmer(u"Answer"_s, 0, visibility);
        shimmer.resize(300, 40);
        shimmer.show();
        advance(1000);
        // The clock makes some 60 steps in this second, but the shimmer may draw on at most 30 of
        // them. The lower bound of 25 makes sure that it does run.
        QVERIFY2(shimmer.frameCount() <= 30 && shimmer.frameCount() >= 25, qPrintable(QString::number(shimmer.frameCount())));
        visibility.setVisible(false);
        const int before = shimmer.frameCount();
        advance(1000);
        // While the app is hidden not a single frame is added; once it is visible again the count
        // grows without a restart.
        QCOMPARE(shimmer.frameCount(), before);
        visibility.setVisible(true);
        advance(200);
        QVERIFY(shimmer.frameCount() > before);
        // The band repeats every 1.5 seconds: it is at 0 halfway, at 0.75, and at 1.5 it stands
        // again where it began.
        QCOMPARE(PracticeShimmer::bandPosition(0), -1.9);
        QCOMPARE(PracticeShimmer::bandPosition(0.75), 0.0);
        QCOMPARE(PracticeShimmer::bandPosition(1.5), -1.9);
    }

    void revealSteps_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("startMs");
        // Each section waits 160 ms longer than the one before, up to index 4: index 2 starts at
        // 320 ms, and indexes 4 and 5 both start at 640 ms.
        for (int i = 0; i <= 5; ++i)
            QTest::newRow(qPrintable(QString::number(i))) << i << int(std::min(i, 4) * 160);
    }
    void revealSteps()
    {
        QFETCH(int, index);
        QFETCH(int, startMs);
        QWidget host;
        auto *column = new QVBoxLayout(&host);
        // The layout makes the reveal a child of host, which deletes it when the test ends.
        auto *reveal = new PracticeReveal(new QLabel(u"Section"_s), index, false);
        column->addWidget(reveal);
        host.show();
        reveal->setOn(true);
        // Index 0 has no waiting time to look at, and startMs - 16 would be negative.
        if (startMs > 0) {
            // Stops one step before the start. For index 2 the clock is at 304 of 320 ms, and the
            // content must still be invisible and at its full offset.
            advance(startMs - 16);
            QCOMPARE(reveal->contentOpacity(), 0.0);
            QCOMPARE(reveal->contentOffset(), PracticeReveal::kRise);
        }
        // For a delayed section this ends 48 ms past its start (304 + 64 = 368 for index 2), so
        // the fade must have begun.
        advance(64);
        QVERIFY(reveal->contentOpacity() > 0);
        advance(2000);
        QCOMPARE(reveal->contentOpacity(), 1.0);
        QCOMPARE(reveal->contentOffset(), 0.0);
        // Hiding starts at once.
        reveal->setOn(false);
        // The delay applies only to appearing: index 4 would still be waiting for most of 640 ms,
        // but here it is already fading after 48 ms.
        advance(48);
        QVERIFY(reveal->contentOpacity() < 1);
    }

    void reducedRevealFadesInPlace()
    {
        QWidget host;
        auto *column = new QVBoxLayout(&host);
        auto *reveal = new PracticeReveal(new QLabel(u"Section"_s), 3, true);
        reveal->setOn(true);
        column->addWidget(reveal);
        host.show();
        // Index 3 would wait 480 ms with normal motion. Reduced motion drops the delay as well as
        // the offset: 32 ms are enough to see it, and by 232 ms it is complete.
        advance(32);
        QVERIFY(reveal->contentOpacity() > 0);
        QCOMPARE(reveal->contentOffset(), 0.0);
        advance(200);
        QCOMPARE(reveal->contentOpacity(), 1.0);
    }

    void buttonLabelScale_data()
    {
        QTest::addColumn<bool>("full");
        QTest::addColumn<qreal>("natural");
        QTest::addColumn<qreal>("available");
        QTest::addColumn<qreal>("expected");
        QTest::newRow("fits") << true << 100.0 << 120.0 << 1.0;
        QTest::newRow("exactly") << true << 100.0 << 100.0 << 1.0;
        // The scale is available / natural, kept between 0.7 and 1: 85 / 100 gives 0.85, 40 / 100
        // is raised to 0.7, and so is the negative result when there is no room.
        QTest::newRow("squeezed") << true << 100.0 << 85.0 << 0.85;
        QTest::newRow("at most 70 %") << true << 100.0 << 40.0 << 0.7;
        QTest::newRow("no room at all") << true << 100.0 << -10.0 << 0.7;
        // Without the full width the label keeps its size even where it doesn't fit.
        QTest::newRow("fixed size never shrinks") << false << 100.0 << 40.0 << 1.0;
    }
    void buttonLabelScale()
    {
        QFETCH(bool, full);
        QFETCH(qreal, natural);
        QFETCH(qreal, available);
        QFETCH(qreal, expected);
        const qreal scale = PracticeButtonWidth{full, 0}.scale(natural, available);
        QCOMPARE(scale, expected);
    }

    void noteCardGrows()
    {
        PracticeNoteCard card(0, u"A long note "_s.repeated(12));
        // The card is built with index 0 and shows the number 1, matching the mark in the text.
        QCOMPARE(card.findChild<PracticeDot *>()->number(), 1);
        QVERIFY(card.heightForWidth(200) > card.heightForWidth(800));
        // Notes are shown as plain text for the same reason as the spans: markup in them must not
        // be interpreted.
        QCOMPARE(card.noteLabel()->textFormat(), Qt::PlainText);
        // Its lines lie 2 points further apart than a plain label's.
        QCOMPARE(test::extraLineGap(card.noteLabel(), 200), 2.0);
    }

    void estimatedScore_data()
    {
        QTest::addColumn<qint64>("score");
        QTest::addColumn<qint64>("shown");
        // A score out of 100 becomes one out of 10, with halves rounded up: 75 gives 8 and 74
        // gives 7, while 5 gives 1 and 4 gives 0.
        for (auto [score, shown] : {std::pair<qint64, qint64>{75, 8}, {74, 7}, {5, 1}, {4, 0}, {100, 10}, {0, 0}})
            QTest::newRow(qPrintable(QString::number(score))) << score << shown;
    }
    void estimatedScore()
    {
        QFETCH(qint64, score);
        QFETCH(qint64, shown);
        QCOMPARE(practiceEstimatedScore(score), shown);
    }

    // The verdict is matched exactly, including case. Whatever is neither "correct" nor "partial",
    // "Correct" and the empty string included, falls back to the look of a wrong answer.
    void verdicts_data()
    {
        QTest::addColumn<QString>("verdict");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("icon");
        QTest::newRow("correct") << u"correct"_s << u"Correct"_s << u"checkmark.circle.fill"_s;
        QTest::newRow("partial") << u"partial"_s << u"Partly right"_s << u"circle.lefthalf.filled"_s;
        QTest::newRow("incorrect") << u"incorrect"_s << u"Not quite"_s << u"xmark.circle.fill"_s;
        QTest::newRow("another word") << u"Correct"_s << u"Not quite"_s << u"xmark.circle.fill"_s;
        QTest::newRow("empty") << QString() << u"Not quite"_s << u"xmark.circle.fill"_s;
    }
    void verdicts()
    {
        QFETCH(QString, verdict);
        QFETCH(QString, label);
        QFETCH(QString, icon);
        const PracticeVerdict made = practiceVerdict(verdict);
        QCOMPARE(made.label, label);
        QCOMPARE(made.icon, icon);
        // The colour is compared only for the rows that end in the wrong verdict, the fallback
        // rows among them.
        if (icon == u"xmark.circle.fill")
            QCOMPARE(made.color, practiceWrongRed());
    }

    void cardIDsNeverRepeat()
    {
        // The id is "p" followed by the time in milliseconds in base 36: 1700000000000 is
        // loyw3v28.
        QCOMPARE(practiceCardID(1700000000000, {}), u"ployw3v28"_s);
        ReviewCard first;
        first.id = u"ployw3v28"_s;
        // If the id is taken, the number counts up until a free one is found. In base 36 the digit
        // after 9 is a, so with 28 and 29 both taken the result ends in 2a.
        QCOMPARE(practiceCardID(1700000000000, {first}), u"ployw3v29"_s);
        ReviewCard second;
        second.id = u"ployw3v29"_s;
        QCOMPARE(practiceCardID(1700000000000, {first, second}), u"ployw3v2a"_s);
    }

    void pictures_data()
    {
        kit_test::addLookAndLanguageRows();
    }
    // Saves pictures for looking at and compares nothing. Each row draws five states of the box,
    // once with normal and once with reduced motion.
    void pictures()
    {
        const kit_test::RowLook look;
        QFETCH(bool, chinese);
        const PracticeGrade grade = twoNotes(chinese);
        const QString answer = joined(grade);
        for (bool reduce : {false, true}) {
            const QString name = look.suffix() + (reduce ? u"-reduced"_s : QString());
            auto focused = makeBox(600, PracticePhase::input, {}, answer);
            focused->setReduceMotion(reduce);
            focused->activateWindow();
            focused->editor()->setFocus();
            advance(1000);
            test::saveWidgetPng(focused.get(), u"practice-box-input-focused-"_s + name);
            // Only the first 12 characters, so this picture shows the field with a short text and
            // without focus.
            auto idle = makeBox(600, PracticePhase::input, {}, answer.left(12));
            idle->setReduceMotion(reduce);
            test::saveWidgetPng(idle.get(), u"practice-box-input-"_s + name);
            // Built in the input phase and then moved to grading, so that the real transition
            // runs. After 1300 ms the picture is taken with the box well into the grading state.
            auto grading = makeBox(600, PracticePhase::input, {}, answer);
            grading->setReduceMotion(reduce);
            grading->setPhase(PracticePhase::grading);
            advance(1300);
            test::saveWidgetPng(grading.get(), u"practice-box-grading-"_s + name);
            auto inlineNotes = makeBox(600, PracticePhase::graded, grade, answer);
            inlineNotes->setReduceMotion(reduce);
            inlineNotes->resize(600, inlineNotes->heightForWidth(600));
            test::saveWidgetPng(inlineNotes.get(), u"practice-box-graded-inline-"_s + name);
            auto margin = makeBox(1200, PracticePhase::graded, grade, answer);
            margin->setReduceMotion(reduce);
            // As in the hover tests, the text has to paint and the event loop has to run before
            // the marks have positions from which curves can start.
            margin->answerText()->repaint();
            QCoreApplication::processEvents();
            Q_EMIT margin->noteCards().at(1)->hoverChanged(1, true);
            margin->resize(1200, margin->heightForWidth(1200));
            test::saveWidgetPng(margin.get(), u"practice-box-graded-margin-"_s + name);
        }
    }
};

// Registers the class with the test runner. Since a Q_OBJECT class is declared in this source
// file, its generated .moc file has to be included below it.
PELKO_TEST(PracticeViewsTest)

} // namespace pelko

#include "tst_practice_views.moc"
