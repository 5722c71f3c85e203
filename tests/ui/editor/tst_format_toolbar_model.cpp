/*
 * Checks the state behind the editor's formatting toolbar and the helper that fetches inline
 * answers for it. Tests drive FormatToolbarModel directly and watch what comes out: change signals
 * through QSignalSpy, actions through the perform callback, and panel wishes through requestPanel
 * when a host decides. The inline answer test puts a ManualClock behind the shared Clock, so
 * answers arrive only when the test advances time; the clock must be in place before the first
 * question sleeps on it.
 */
#include "support/test_registry.h"
#include "core/clock.h"
#include "ui/editor/format_toolbar_model.h"
#include "ui/editor/toolbar_inline_ask.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko {

// Qt Test runs the private slots one by one; a slot ending in _data only supplies rows for the one
// of the same name. Q_OBJECT inside a .cpp file is why the generated .moc is included at the end.
class FormatToolbarModelTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The shared clock outlives a single test, so a ManualClock left in it would keep later tests
    // waiting on time that nobody advances.
    void cleanup() { Clock::setShared(nullptr); }

    void notifiesOnlyRealChanges()
    {
        FormatToolbarModel model;
        QSignalSpy bold(&model, &FormatToolbarModel::boldChanged);
        QSignalSpy kind(&model, &FormatToolbarModel::kindChanged);
        QSignalSpy width(&model, &FormatToolbarModel::barWidthChanged);
        QSignalSpy asked(&model, &FormatToolbarModel::askedChanged);
        QSignalSpy height(&model, &FormatToolbarModel::answerHeightChanged);
        // All of these repeat the starting state. 360.4 is stored rounded, and the result equals
        // the width already held, so even that call stays silent.
        model.setBold(false);
        model.setKind(DocBlockKind::text);
        model.setBarWidth(360.4);
        model.clearAnswer();
        QCOMPARE(bold.count() + kind.count() + width.count() + asked.count() + height.count(), 0);
        QCOMPARE(model.barWidth(), 360);
        model.setBold(true);
        model.setKind(DocBlockKind::h2);
        model.setBarWidth(361);
        model.setAsked(u"q"_s);
        model.setAsked(u"q"_s);
        QCOMPARE(bold.count(), 1);
        QCOMPARE(kind.count(), 1);
        QCOMPARE(width.count(), 1);
        QCOMPARE(asked.count(), 1);
        model.setAnswerHeight(80);
        model.clearAnswer();
        QVERIFY(!model.asked());
        QCOMPARE(model.answerHeight(), 0);
        // One change from 0 to 80 and one back to 0 through clearAnswer; the clearAnswer on the
        // empty model earlier added none.
        QCOMPARE(height.count(), 2);
    }

    void panels()
    {
        using Panel = FormatToolbarModel::Panel;
        FormatToolbarModel model;
        QSignalSpy changes(&model, &FormatToolbarModel::panelChanged);
        model.togglePanel(Panel::styles);
        model.togglePanel(Panel::ask);
        QCOMPARE(model.panel(), Panel::ask);
        QCOMPARE(changes.last().at(0).toBool(), true); // through the spring
        model.togglePanel(Panel::ask);
        QCOMPARE(model.panel(), Panel::none);
        model.setPanel(Panel::styles);
        // Closing Ask AI touches the panel only when Ask AI is the open one, so styles stays.
        model.setAskOpen(false);
        QCOMPARE(model.panel(), Panel::styles);
        model.setAskOpen(true);
        QCOMPARE(model.panel(), Panel::ask);
        // The flag in the signal depends on the way in: togglePanel went from styles to ask with
        // true, setAskOpen makes the same switch with false.
        QCOMPARE(changes.last().at(0).toBool(), false);
        model.setAskOpen(false);
        QCOMPARE(model.panel(), Panel::none);

        // With a host deciding, the model only asks.
        QList<Panel> requested;
        model.requestPanel = [&](Panel panel) { requested.append(panel); };
        model.setPanel(Panel::styles);
        changes.clear();
        // setPanel still changes the panel itself, while togglePanel now passes its wish on. The
        // second toggle asks for none because styles is still open: the first request changed
        // nothing.
        model.togglePanel(Panel::ask);
        model.togglePanel(Panel::styles);
        QCOMPARE(requested, (QList<Panel>{Panel::ask, Panel::none}));
        QCOMPARE(model.panel(), Panel::styles);
        QCOMPARE(changes.count(), 0);
    }

    void sendingAQuestion_data()
    {
        QTest::addColumn<QString>("question");
        QTest::addColumn<bool>("inlineAnswers");
        QTest::addColumn<QString>("sent");   // empty: nothing sent
        QTest::addColumn<bool>("canSend");
        QTest::addColumn<bool>("panelOpen"); // after sending, the Ask AI panel having been open
        QTest::newRow("trimmed") << u"  why? \n"_s << false << u"why?"_s << true << false;
        QTest::newRow("inline keeps the panel") << u"why?"_s << true << u"why?"_s << true << true;
        QTest::newRow("only spaces") << u" \t "_s << false << QString() << false << true;
        // canSend is true although nothing goes out: sendQuestion checks for itself and drops a
        // question of bare line breaks.
        QTest::newRow("only line breaks") << u"\n\n"_s << false << QString() << true << true;
    }
    void sendingAQuestion()
    {
        QFETCH(QString, question);
        QFETCH(bool, inlineAnswers);
        QFETCH(QString, sent);
        QFETCH(bool, canSend);
        QFETCH(bool, panelOpen);
        FormatToolbarModel model;
        model.setInline(inlineAnswers);
        QList<FormatAction> actions;
        model.perform = [&](const FormatAction &action) { actions.append(action); };
        model.setPanel(FormatToolbarModel::Panel::ask);
        model.setQuestion(question);
        QCOMPARE(model.canSend(), canSend);
        model.sendQuestion();
        if (sent.isEmpty()) {
            QVERIFY(actions.isEmpty());
            QCOMPARE(model.question(), question);
        } else {
            QCOMPARE(actions, (QList<FormatAction>{FormatAction::askAI(sent)}));
            QCOMPARE(model.question(), QString());
        }
        QCOMPARE(model.panel() == FormatToolbarModel::Panel::ask, panelOpen);
    }

    void copiesOnceUntilShownAnew()
    {
        FormatToolbarModel model;
        int copies = 0;
        // The comparison adds 1 for a copy and 0 for other actions.
        model.perform = [&](const FormatAction &action) { copies += action.type == FormatAction::Type::copy; };
        model.copySelection();
        model.copySelection();
        QCOMPARE(copies, 1);
        QVERIFY(model.copied());
        model.setCopied(false); // the host shows the toolbar for a new selection
        model.copySelection();
        QCOMPARE(copies, 2);
    }

    void onlyTheLatestInlineAnswerIsShown()
    {
        auto clock = std::make_shared<ManualClock>();
        Clock::setShared(clock);
        // Each question is answered after as many seconds as it has characters.
        ToolbarInlineAsk asker([](NotesAskRequest request) -> QCoro::Task<NotesAskResult> {
            // The coroutine takes its request by value, so the text is still there after the
            // sleep. "first question" takes 14 seconds, "second" 6, "third" 5 and "fail" 4.
            co_await Clock::shared().sleep(std::chrono::seconds(request.question.size()));
            if (request.question == u"fail"_s)
                co_return NotesAskResult{std::unexpected(u"The service is unavailable."_s)};
            co_return NotesAskResult{u"**Answer** to "_s + request.question};
        });
        FormatToolbarModel model;
        model.setInline(true);
        int resizes = 0;
        model.resizePanel = [&] { ++resizes; };
        asker.ask(model, {u"first question"_s, u"quote"_s, u"notes"_s, u"title"_s});
        QCOMPARE(model.asked(), u"first question"_s);
        QVERIFY(!model.answer());
        asker.ask(model, {u"second"_s, u"quote"_s, u"notes"_s, u"title"_s});
        clock->advance(std::chrono::seconds(6));
        QCOMPARE(model.answer(), u"**Answer** to second"_s);
        QVERIFY(model.answerHeight() >= 20);
        // At 26 seconds the first answer, due at 14, has come in as well, and must not replace the
        // second.
        clock->advance(std::chrono::seconds(20));
        QCOMPARE(model.answer(), u"**Answer** to second"_s);
        QCOMPARE(resizes, 3);

        // A clear in between throws the late answer away; a failure shows its text.
        asker.ask(model, {u"third"_s, {}, {}, {}});
        model.clearAnswer();
        clock->advance(std::chrono::seconds(6));
        QVERIFY(!model.answer() && !model.asked());
        asker.ask(model, {u"fail"_s, {}, {}, {}});
        clock->advance(std::chrono::seconds(6));
        QVERIFY(!model.answer());
        QCOMPARE(model.answerError(), u"The service is unavailable."_s);
    }

    void answerHeightFollowsTheText()
    {
        const qreal one = ToolbarInlineAsk::answerHeight(u"Short."_s, 360);
        // 560 characters at a width of 360 need many lines; the bounds stay loose because line
        // heights depend on the font.
        const qreal many = ToolbarInlineAsk::answerHeight(QString(u"A longer answer that wraps. "_s).repeated(20), 360);
        QVERIFY(one > 4 && one < 40);
        QVERIFY(many > 3 * one);
        // The height is a whole number already, so rounding it up again changes nothing.
        QCOMPARE(one, std::ceil(one));
    }
};

PELKO_TEST(FormatToolbarModelTest)

} // namespace pelko

#include "tst_format_toolbar_model.moc"
