// Answers become inline Markdown whose only links are clock times, drawn in the theme's brand colour; a click on a
// time posts a jump to the transcript.
#include "core/date.h"
#include "support/test_registry.h"
#include "ui/chat/chat_reply_renderer.h"
#include "ui/chat/transcript_jump_bus.h"
#include "ui/kit/dynamic_color.h"
#include "ui/kit/theme_store.h"

#include <QSignalSpy>
#include <QTest>
#include <QUrl>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace reply_renderer_test {

// "text=seconds" for each linked stretch, adjacent runs of one link read as one.
QStringList links(const StyledText &text)
{
    QStringList out;
    QUrl last;
    // Joins neighbouring runs that share a link, so a time split by styling counts once: "00:0=60"
    // followed by a run "1:00" becomes "00:01:00=60".
    for (const TextRun &run : text.runs()) {
        if (run.hasLink() && run.link == last) {
            // Replacing zero characters at the equals sign inserts the run's text just before it.
            out.last().replace(out.last().indexOf(u'='), 0, run.text);
            continue;
        }
        // Plain runs are remembered too, with their empty link. That keeps two mentions of the
        // same time apart when there is text between them.
        last = run.link;
        if (run.hasLink())
            out << run.text + u'=' + QString::number(*timeLinkSeconds(run.link));
    }
    return out;
}

// A text of a single run, for feeding the linker directly without going through Markdown.
StyledText runOf(const QString &text, bool bold = false, bool code = false)
{
    TextRun run;
    run.text = text;
    run.bold = bold;
    run.code = code;
    StyledText styled;
    styled.append(run);
    return styled;
}

} // namespace reply_renderer_test

class ChatReplyRendererTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The theme store is shared, and the theme test leaves Sage adopted; the tests after it expect
    // the default again.
    void cleanup() { ThemeStore::shared().adopt(ColorTheme::theme(ColorTheme::kDefaultId), Date::now()); }

    void clockTimesBecomeLinks_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("links");
        // 1:02:03 is 3600 + 120 + 3 = 3723 s. A span is one link that leads to its start: 12 × 60
        // + 5 = 725 s.
        QTest::newRow("time and tilde span") << u"see 1:02:03 and 00:12:05 ~ 00:13:40"_s
                                             << u"see 1:02:03 and 00:12:05 ~ 00:13:40"_s
                                             << QStringList{u"1:02:03=3723"_s, u"00:12:05 ~ 00:13:40=725"_s};
        QTest::newRow("en dash span") << u"00:12:05–00:13:40"_s << u"00:12:05–00:13:40"_s
                                      << QStringList{u"00:12:05–00:13:40=725"_s};
        QTest::newRow("hyphen span") << u"00:12:05 - 00:13:40."_s << u"00:12:05 - 00:13:40."_s
                                     << QStringList{u"00:12:05 - 00:13:40=725"_s};
        // Two fields could be a time of day or minutes and seconds, so a link needs all three.
        QTest::newRow("minutes only") << u"at 12:05"_s << u"at 12:05"_s << QStringList{};
        // Minutes and seconds above 59 are not refused but added up: 75 × 60 + 99 = 4599.
        QTest::newRow("out of range") << u"00:75:99"_s << u"00:75:99"_s << QStringList{u"00:75:99=4599"_s};
        // The match starts at the second digit and leaves the "1" plain: 23 × 3600 + 45 × 60 + 6 =
        // 85506.
        QTest::newRow("no word boundary") << u"123:45:06"_s << u"123:45:06"_s << QStringList{u"23:45:06=85506"_s};
        QTest::newRow("same time twice") << u"00:00:10, again 00:00:10"_s << u"00:00:10, again 00:00:10"_s
                                         << QStringList{u"00:00:10=10"_s, u"00:00:10=10"_s};
        QTest::newRow("in bold and code") << u"**00:01:00** and `00:02:00`"_s << u"00:01:00 and 00:02:00"_s
                                          << QStringList{u"00:01:00=60"_s, u"00:02:00=120"_s};
        // The Markdown link keeps its words but loses its target, and the bare address stays plain
        // text. The time inside the words is still linked.
        QTest::newRow("in a web link") << u"[from 00:03:00](https://example.com) or https://example.com"_s
                                       << u"from 00:03:00 or https://example.com"_s
                                       << QStringList{u"00:03:00=180"_s};
        // The carriage return is dropped, and the list dash turns into a bullet followed by two
        // spaces.
        QTest::newRow("heading and bullet") << u"# Start 00:00:05\r\n- end 01:00:00"_s
                                            << u"Start 00:00:05\n•  end 01:00:00"_s
                                            << QStringList{u"00:00:05=5"_s, u"01:00:00=3600"_s};
    }

    void clockTimesBecomeLinks()
    {
        QFETCH(QString, answer);
        QFETCH(QString, shown);
        QFETCH(QStringList, links);
        const ReplyText reply = renderReplyText(answer);
        QCOMPARE(reply.value.plainText(), shown);
        // The helper is named in full because the fetched column of the same name hides it here.
        QCOMPARE(reply_renderer_test::links(reply.value), links);
    }

    // Only ASCII digits make a time, and a time past the end of the recording is shown as plain text: the model
    // may write anything, and a link that jumps somewhere else than it says is worse than none.
    void timesOutsideTheRecordingStayPlain_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<double>("length"); // seconds; -1: not known
        QTest::addColumn<QStringList>("links");
        // 99:59:59 lies far past 120 s and stays plain, while 00:01:30 is 90 s and is linked.
        QTest::newRow("past a two-minute recording") << u"see [99:59:59] and 00:01:30"_s << 120.0
                                                     << QStringList{u"00:01:30=90"_s};
        QTest::newRow("at its last second") << u"00:02:00"_s << 120.0 << QStringList{u"00:02:00=120"_s};
        // 121 s is past 120.5 s, so it stays plain. The row above shows that the end itself still
        // counts as inside.
        QTest::newRow("a second past its end") << u"00:02:01"_s << 120.5 << QStringList{};
        // A span is judged by its start: 60 s is inside, though its end at 540 s is not.
        QTest::newRow("span starting inside") << u"00:01:00–00:09:00"_s << 120.0
                                              << QStringList{u"00:01:00–00:09:00=60"_s};
        QTest::newRow("length not known") << u"99:59:59"_s << -1.0 << QStringList{u"99:59:59=359999"_s};
        QTest::newRow("Arabic-Indic digits") << u"at \u0660\u0661:\u0660\u0662:\u0660\u0663"_s << 3600.0
                                             << QStringList{};
        // These digits spell 01:02:03, or 3723 s, which the row above could also refuse for being
        // past 3600 s. Without a length, the digits are the one reason left.
        QTest::newRow("Arabic-Indic, length not known")
            << u"at \u0660\u0661:\u0660\u0662:\u0660\u0663"_s << -1.0 << QStringList{};
        QTest::newRow("full-width digits") << u"\uFF10\uFF11:\uFF10\uFF12:\uFF10\uFF13"_s << -1.0
                                           << QStringList{};
        // It would be 63 s, well inside the recording, so one field in other digits is enough to
        // refuse the whole time.
        QTest::newRow("Devanagari seconds") << u"00:01:\u0966\u0969"_s << 3600.0 << QStringList{};
    }
    void timesOutsideTheRecordingStayPlain()
    {
        QFETCH(QString, answer);
        QFETCH(double, length);
        QFETCH(QStringList, links);
        const std::optional<double> known = length < 0 ? std::nullopt : std::optional(length);
        const ReplyText reply = renderReplyText(answer, known);
        QCOMPARE(reply.value.plainText(), answer);
        QCOMPARE(reply_renderer_test::links(reply.value), links);
        // The linker alone gives the same result as the full rendering, so the rule holds for
        // callers that skip the Markdown step.
        QCOMPARE(reply_renderer_test::links(linkTimeReferences(reply_renderer_test::runOf(answer), known)), links);
    }

    void linksKeepTheirRunsStyle()
    {
        // A time across two runs is linked in both, each keeping its own look.
        StyledText text = reply_renderer_test::runOf(u"at 00:0"_s, true);
        text.append(reply_renderer_test::runOf(u"1:00 ok"_s, false, true).runs().first());
        const StyledText linked = linkTimeReferences(text);
        QCOMPARE(linked.plainText(), text.plainText());
        // The runs are "at " in bold, "00:0" bold and linked, "1:00" as code and linked, and " ok"
        // as code.
        QCOMPARE(linked.runs().size(), 4);
        QVERIFY(linked.runs().at(1).bold && linked.runs().at(1).hasLink());
        QVERIFY(linked.runs().at(2).code && linked.runs().at(2).hasLink());
        QVERIFY(!linked.runs().at(3).hasLink());
        QCOMPARE(reply_renderer_test::links(linked), QStringList{u"00:01:00=60"_s});
    }

    void aThemeChangeRendersTheNewBrandColour()
    {
        const QString answer = u"jump to 00:00:42"_s;
        const ReplyText before = renderReplyText(answer);
        const ColorTheme &blue = ColorTheme::theme(ColorTheme::kDefaultId);
        QCOMPARE(before.linkColor, dynamicColor(blue.brandL, blue.brandD));
        // The same answer has now been rendered twice under the first theme, so a cached result
        // that ignored the theme would bring back the old colour below.
        QCOMPARE(renderReplyText(answer), before);

        const ColorTheme &sage = ColorTheme::theme(u"Sage");
        // If both themes had the same light brand colour, the comparison after the switch would
        // prove little.
        QVERIFY(sage.brandL != blue.brandL);
        ThemeStore::shared().adopt(sage, Date::now());
        const ReplyText after = renderReplyText(answer);
        QCOMPARE(after.linkColor, dynamicColor(sage.brandL, sage.brandD));
        // The colour is kept beside the text, so a theme change leaves the runs and their links
        // equal.
        QCOMPARE(after.value, before.value);
    }

    void theCacheHoldsAtMost200()
    {
        // 260 different answers are more than the cache holds. The count ends exactly at the
        // limit, so a full cache makes room without being emptied.
        for (int i = 0; i < 260; ++i)
            renderReplyText(u"answer %1 at 00:00:01"_s.arg(i));
        QCOMPARE(replyRenderCacheCount(), kReplyRenderCacheLimit);
    }

    void timeLinkSeconds_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<double>("seconds"); // -1: none
        QTest::newRow("whole") << u"pelko-time:3723"_s << 3723.0;
        QTest::newRow("decimal") << u"pelko-time:12.5"_s << 12.5;
        QTest::newRow("word") << u"pelko-time:abc"_s << -1.0;
        QTest::newRow("empty") << u"pelko-time:"_s << -1.0;
        // Qt's number conversion accepts "inf", so infinity has to be refused separately.
        QTest::newRow("infinite") << u"pelko-time:inf"_s << -1.0;
        // The link is refused as a whole and not read as 12 with the rest ignored.
        QTest::newRow("trailing query") << u"pelko-time:12?x=1"_s << -1.0;
        QTest::newRow("other scheme") << u"https://example.com/3723"_s << -1.0;
    }

    void timeLinkSeconds()
    {
        QFETCH(QString, link);
        QFETCH(double, seconds);
        // Spelled out in full because this slot has the same name as the function it tests.
        const std::optional<double> read = ::pelko::timeLinkSeconds(QUrl(link));
        QCOMPARE(read.value_or(-1), seconds);
    }

    void clicksPostJumpsThatOnlyTheirRecordingTakes()
    {
        // A bus of its own, so the signal count below is not mixed with requests made through the
        // shared one.
        TranscriptJumpBus bus;
        QSignalSpy changes(&bus, &TranscriptJumpBus::pendingChanged);
        const QUuid a = QUuid::createUuid();
        const QUuid b = QUuid::createUuid();
        QVERIFY(bus.openTimeLink(timeLinkUrl(725), a));
        // Copied, because the next click replaces the pending request and the two ids are
        // compared.
        const TranscriptJumpBus::Request first = *bus.pending();
        QVERIFY(bus.openTimeLink(timeLinkUrl(725), a));
        // The same moment twice is two requests, so the transcript moves both times.
        QCOMPARE(changes.count(), 2);
        QVERIFY(bus.pending()->id != first.id);
        QCOMPARE(bus.pending()->seconds, 725.0);

        // A link whose seconds are no number changes nothing.
        QVERIFY(!bus.openTimeLink(QUrl(u"pelko-time:soon"_s), b));
        QCOMPARE(changes.count(), 2);

        // Another recording's view leaves the request where it is.
        QCOMPARE(bus.take(b), std::nullopt);
        QVERIFY(bus.pending());
        QCOMPARE(bus.take(a)->projectID, a);
        QVERIFY(!bus.pending());
        // Two posts and one successful take; the refused link and the take for the other recording
        // sent no signal.
        QCOMPARE(changes.count(), 3);
    }
};

PELKO_TEST(ChatReplyRendererTest)
#include "tst_chat_reply_renderer.moc"
