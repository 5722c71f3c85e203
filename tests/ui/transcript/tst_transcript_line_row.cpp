/*
 * Checks a transcript line row and the helpers around it: time labels, the state of the
 * translation block, text counting, context menu items, playing and highlight marks, the memo of
 * shown lines and speaker labels, and the choice of translations by language. Two small builders
 * make segments and translations, so that each test states just the fields it depends on. Most
 * checks set plain fields on a row value and ask it for a result, without a widget. The picture
 * test is different: it hands finished rows to a strip widget, which asks each for its height and
 * has it paint itself.
 */
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "core/bilingual_text.h"
#include "ui/kit/kit_looks.h"
#include "model/meeting_project.h"
#include "ui/transcript/transcript_line_marks.h"
#include "ui/transcript/transcript_line_row.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace pelko {

namespace line_row_test {

// A segment without a start or speaker is a case of its own in these tests, so both default to
// empty optionals and not to 0 or an empty string.
TranscriptSegment line(qint64 id, const QString &text, std::optional<double> start = {},
                       std::optional<QString> speaker = {})
{
    TranscriptSegment segment;
    segment.id = id;
    segment.text = text;
    segment.start = start;
    segment.speaker = speaker;
    return segment;
}

TranslationSegment translated(qint64 id, const QString &text, TranslationSegment::State state, QString language)
{
    TranslationSegment segment;
    segment.segmentID = id;
    segment.text = text;
    segment.state = state;
    segment.language = std::move(language);
    return segment;
}

// Paints rows one under another, as a list would.
class RowStrip : public QWidget
{
public:
    // Sizes the strip from the rows' own heights at width 560, plus a gap of 2 after each. The
    // extra 20 in both directions is the margin of 10 on each side. The loop reads m_rows because
    // the parameter has already been moved from.
    explicit RowStrip(QList<TranscriptLineRow> rows) : m_rows(std::move(rows))
    {
        qreal h = 0;
        for (const TranscriptLineRow &row : m_rows)
            h += row.height(560) + 2;
        resize(580, int(h) + 20);
    }

protected:
    // Repeats the constructor's layout: same width, same gap, starting 10 down. If the width or
    // gap changes in one place but not the other, the last rows are cut off or leave empty space.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
        qreal y = 10;
        for (const TranscriptLineRow &row : m_rows) {
            const qreal h = row.height(560);
            row.paint(painter, QRectF(10, y, 560, h));
            y += h + 2;
        }
    }

private:
    QList<TranscriptLineRow> m_rows;
};

} // namespace line_row_test

class TranscriptLineRowTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void timeLabel_data()
    {
        QTest::addColumn<std::optional<double>>("start");
        QTest::addColumn<std::optional<qint64>>("page");
        QTest::addColumn<QString>("label");
        // 3725.9 seconds is 1 hour, 2 minutes and 5.9 seconds; the fraction is dropped, not
        // rounded up to 6.
        QTest::newRow("hour") << std::optional<double>(3725.9) << std::optional<qint64>() << u"01:02:05"_s;
        // A start before zero is shown as zero, without a minus sign.
        QTest::newRow("negative") << std::optional<double>(-3) << std::optional<qint64>() << u"00:00:00"_s;
        // 360000 / 3600 = 100: the hours grow to three digits and do not wrap at a day or at 99.
        QTest::newRow("long") << std::optional<double>(360000) << std::optional<qint64>() << u"100:00:00"_s;
        QTest::newRow("page") << std::optional<double>() << std::optional<qint64>(3) << u"p.3"_s;
        // With neither a start nor a page, the label falls back to the segment's id, which the
        // test sets to 12.
        QTest::newRow("neither") << std::optional<double>() << std::optional<qint64>() << u"#12"_s;
    }
    void timeLabel()
    {
        QFETCH(std::optional<double>, start);
        QFETCH(std::optional<qint64>, page);
        QFETCH(QString, label);
        TranscriptSegment segment = line_row_test::line(12, u"x"_s, start);
        segment.page = page;
        QCOMPARE(TranscriptLineRow::timeLabel(segment), label);
    }

    void translationBlock_data()
    {
        using Block = TranscriptLineRow::TranslationBlock;
        QTest::addColumn<bool>("shown");
        QTest::addColumn<int>("state"); // -1: no translation, 0: done, 1: failed
        QTest::addColumn<bool>("queued");
        QTest::addColumn<bool>("skipped");
        QTest::addColumn<Block>("block");
        // The switch for showing translations wins over a finished translation.
        QTest::newRow("off") << false << 0 << false << false << Block::none;
        QTest::newRow("done") << true << 0 << false << false << Block::text;
        QTest::newRow("awaited") << true << -1 << false << false << Block::pending;
        // A skipped line is not waiting for anything, so it shows no placeholder, unlike the
        // awaited row above.
        QTest::newRow("awaited, skipped") << true << -1 << false << true << Block::none;
        QTest::newRow("failed") << true << 1 << false << false << Block::none;
        // Queueing a failed translation again brings the placeholder back, although the old failed
        // result is still attached to the row.
        QTest::newRow("failed, queued again") << true << 1 << true << false << Block::pending;
    }
    void translationBlock()
    {
        QFETCH(bool, shown);
        QFETCH(int, state);
        QFETCH(bool, queued);
        QFETCH(bool, skipped);
        QFETCH(TranscriptLineRow::TranslationBlock, block);
        TranscriptLineRow row;
        row.segment = line_row_test::line(1, u"Hello"_s);
        // State -1 leaves the optional empty, which differs from a translation that is present but
        // failed: the first can be pending by itself, the second needs to be queued.
        if (state >= 0)
            row.translation = line_row_test::translated(1, state == 0 ? u"你好"_s : QString(),
                                                        state == 0 ? TranslationSegment::State::done : TranslationSegment::State::failed, u"zh-Hans"_s);
        row.showTranslation = shown;
        row.translationQueued = queued;
        row.translationSkipped = skipped;
        QCOMPARE(row.translationBlock(), block);
    }

    // The estimate of a long list counts each text's narrow and wide characters eight at a time: every length
    // around the eight, and the first wide character, count as one by one.
    void textCountsOfEachLength_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("wide");
        QTest::newRow("empty") << QString() << qsizetype(0);
        QTest::newRow("seven latin") << u"enzymes"_s << qsizetype(0);
        QTest::newRow("eight latin") << u"enzyme s"_s << qsizetype(0);
        // The ideograph is the ninth unit, just past a full group of eight, so it is lost if the
        // remainder is not counted.
        QTest::newRow("nine, one ideograph last") << u"enzymes 酶"_s << qsizetype(1);
        // U+1100 is the first unit counted as wide and U+10FF the last narrow one. Eight narrow
        // units fill one group; the nine wide ones fill another and leave one over.
        QTest::newRow("just below wide, just wide") << (QString(8, QChar(0x10FF)) + QString(9, QChar(0x1100)))
                                                     << qsizetype(9);
        // 0xFFFF is the top of the 16-bit range, so a comparison that treats units as signed would
        // take it for -1 and count it as narrow. Two groups of eight and a rest of two are read.
        QTest::newRow("highest units") << (QString(17, QChar(0xFFFF)) + u"a"_s) << qsizetype(17);
        // The full-width colon counts as wide as well: 3 units in 第, 行 and the colon, 6 in the
        // next phrase and 7 at the end make 16, leaving 22 narrow.
        QTest::newRow("mixed, 38 long") << u"第 12 行：酶与底物结合 the enzyme binds 咖啡馆研究测量"_s << qsizetype(16);
    }
    void textCountsOfEachLength()
    {
        QFETCH(QString, text);
        QFETCH(qsizetype, wide);
        const TranscriptLineRow::TextCounts counts = TranscriptLineRow::TextCounts::of(text);
        QCOMPARE(counts.wide, wide);
        QCOMPARE(counts.narrow, text.size() - wide);
        // Read from the middle of a longer string too, where the eight are not aligned as an allocation is.
        const QString padded = u"x"_s + text;
        // fromRawData refers to the characters in place without copying them, so the view really
        // starts one unit into the buffer. That also means padded has to stay alive and unchanged
        // while it is read.
        const TranscriptLineRow::TextCounts inner =
            TranscriptLineRow::TextCounts::of(QString::fromRawData(padded.constData() + 1, text.size()));
        QCOMPARE(inner.wide, wide);
    }

    void contextMenuOffersWhatApplies()
    {
        TranscriptLineRow row;
        row.segment = line_row_test::line(1, u"The line"_s, 3);
        row.segment.speaker = u"Ann"_s;
        row.translation = line_row_test::translated(1, u"这一行"_s, TranslationSegment::State::done, u"zh-Hans"_s);
        bool retried = false;
        row.onRetryTranslation = [&retried] { retried = true; };
        // Translations off: the translation can still be copied, not translated again.
        QList<TranscriptLineRow::MenuItem> items = row.contextMenuItems();
        QCOMPARE(items.size(), 2);
        // Running the actions and reading the clipboard proves which item is which: the line's own
        // text comes first, its translation second.
        items.at(0).action();
        QCOMPARE(QGuiApplication::clipboard()->text(), u"The line"_s);
        items.at(1).action();
        QCOMPARE(QGuiApplication::clipboard()->text(), u"这一行"_s);
        row.showTranslation = true;
        // The list is built from the row's fields at the time of the call, so it is fetched again
        // after each change.
        items = row.contextMenuItems();
        QCOMPARE(items.size(), 3);
        QCOMPARE(items.at(2).title, appLocalized(u"重新翻译这一段"_s));
        items.at(2).action();
        QVERIFY(retried);
        // A failed translation has no text worth copying, and without the callback there is
        // nothing to retry with, so copying the line is all that remains.
        row.translation->state = TranslationSegment::State::failed;
        row.onRetryTranslation = nullptr;
        QCOMPARE(row.contextMenuItems().size(), 1);
    }

    void marksNotifyOnlyTheirChanges()
    {
        TranscriptLineMarks marks;
        QSignalSpy playing(&marks, &TranscriptLineMarks::playingChanged);
        marks.setPlaying(4);
        marks.setPlaying(4);
        marks.setPlaying(5);
        // Three calls give two signals, since setting 4 a second time changes nothing.
        QCOMPARE(playing.count(), 2);
        // The signal carries the previous value: the move from 4 to 5 reports 4, which lets a
        // listener find the line that has just lost the mark.
        QCOMPARE(playing.last().at(0).value<std::optional<qint64>>(), 4);
        marks.setHighlighted(std::nullopt);
        QCOMPARE(marks.highlighted(), std::nullopt);
    }

    void memoLeavesOutAcknowledgementsAndTagsSpeakers()
    {
        using line_row_test::line;
        TranscriptLineMemo memo;
        const QList<TranscriptSegment> lines{line(0, u"Welcome everyone."_s, 0, u"A"_s), line(1, u"ok"_s, 1, u"B"_s),
                                             line(2, u"Thanks for having me."_s, 2, u"B"_s),
                                             line(3, u"Let us begin."_s, 3), line(4, u"Right."_s, 4, u"B"_s)};
        const TranscriptLineMemo::Rows &rows = memo.rows(lines);
        QCOMPARE(rows.shown.size(), 4);
        QCOMPARE(rows.labels.keys().size(), 2); // A at 0, B at 2; the line without a speaker ends no run
        QCOMPARE(rows.labels.value(2), u"B"_s);
        // Comparing addresses shows that an unchanged list gets the stored result back, not an
        // equal one worked out anew.
        QCOMPARE(&memo.rows(lines), &rows);
        // With a single speaker no line is labelled, even though both lines are shown.
        QCOMPARE(memo.rows({line(0, u"One voice."_s, 0, u"A"_s), line(1, u"Still."_s, 1, u"A"_s)}).labels.size(), 0);
        QVERIFY(memo.rows({line(0, u"嗯嗯"_s), line(1, u"ok"_s)}).shown.isEmpty());
    }

    void followingPausesAfterTheUsersScroll()
    {
        QVERIFY(!followsPlayingLine(false, 0.5));
        // The limit itself still pauses: following resumes above 4.0, not at it. A first argument
        // of true follows whatever the second says, as the last check shows with 0.5.
        QVERIFY(!followsPlayingLine(false, 4.0));
        QVERIFY(followsPlayingLine(false, 4.01));
        QVERIFY(followsPlayingLine(true, 0.5));
    }

    void translationsOfTheShownLanguage()
    {
        using line_row_test::translated;
        MeetingProject project(u"Talk"_s, SourceKind::recording);
        // Both translations belong to segment 1, so the language decides which one ends up in the
        // result. An unknown language code falls back to the zh-Hans entry and does not give an
        // empty result.
        project.setTranslations({translated(1, u"你好"_s, TranslationSegment::State::done, u"zh-Hans"_s),
                                 translated(1, u"Hola"_s, TranslationSegment::State::done, u"es"_s)});
        project.setTranslationLanguageRaw(u"no-such-language"_s);
        QCOMPARE(shownTranslations(project).value(1).text, u"你好"_s);
        project.setTranslationLanguageRaw(u"es"_s);
        QCOMPARE(shownTranslations(project).value(1).text, u"Hola"_s);
    }

    void pictures_data() { kit_test::addLookAndLanguageRows(); }
    void pictures()
    {
        using line_row_test::line;
        using line_row_test::translated;
        kit_test::RowLook look;
        // Settings shared by the four rows. The query is typed without accent or capitals, while
        // the lines contain "Café", "CAFE" and "cafe", and the active anchor carries the id of the
        // second row.
        const auto row = [](TranscriptSegment segment) {
            TranscriptLineRow r;
            r.segment = std::move(segment);
            r.showTranslation = true;
            r.query = u"cafe"_s;
            r.activeAnchor = u"t-2"_s;
            r.onPlay = [] {};
            return r;
        };
        TranscriptLineRow first = row(line(1, u"We met at the Café on Main Street."_s, 3725.9, u"Speaker 1"_s));
        first.speakerLabel = u"Speaker 1"_s;
        first.translation = translated(1, u"我们在 Main Street 的 cafe 见面。"_s, TranslationSegment::State::done,
                                       u"zh-Hans"_s);
        first.playing = true;
        // No translation is attached here although translations are shown, so this row and the
        // next one draw the pending block.
        TranscriptLineRow second = row(line(2, u"The CAFE was full, so we walked on to the park."_s, 3731));
        TranscriptLineRow third = row(line(3, u"第三行：翻译还在路上。"_s, std::nullopt, u"Speaker 2"_s));
        third.speakerLabel = u"Speaker 2"_s;
        // Without a start or a play callback, this row shows the variant that cannot be played;
        // its time label falls back to "#3".
        third.onPlay = nullptr;
        TranscriptLineRow fourth = row(line(12, u"A line that opens a document page."_s));
        fourth.highlighted = true;
        // Skipping keeps the pending block away, so the highlighted row is drawn without any
        // translation area.
        fourth.translationSkipped = true;
        line_row_test::RowStrip strip({first, second, third, fourth});
        pelko::test::saveWidgetPng(&strip, u"transcript_line_rows-"_s + look.suffix());
    }
};

PELKO_TEST(TranscriptLineRowTest)

} // namespace pelko

#include "tst_transcript_line_row.moc"
