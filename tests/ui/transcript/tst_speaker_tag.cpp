/*
 * Checks how raw speaker names become numbers, display labels and colour indexes, where labels
 * appear in a list of lines, and which texts the transcription engine badge carries. The
 * table-driven tests pair a function ending in _data, which fills the rows, with the test of the
 * same name, which fetches one row per run by column name. English is applied before each run
 * because the expected labels and badge texts are English; the Chinese label test switches the
 * language itself. The last test renders tags and badges side by side into one image per look and
 * language row.
 */
#include "core/app_language.h"
#include "model/speaker_labels.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/kit/kit_looks.h"
#include "ui/transcript/speaker_tag.h"
#include "ui/transcript/transcription_engine_badge.h"

#include <QHBoxLayout>
#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;

class SpeakerTagTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init and cleanup around each test function and each data row, so a language
    // switched inside one test does not reach the next, even when a check fails halfway.
    void init() { AppLanguage::applyLive(AppLanguage::en); }
    void cleanup() { AppLanguage::resetForTesting(); }

    void numbersLabelsAndColours_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<std::optional<qint64>>("number");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("index");
        // Names without a number take their colour from their text: the code points are added up
        // and the sum is taken modulo 6. "Speaker2" adds up to 765, so its index is 765 % 6 = 3.
        const auto sumIndex = [](const QString &text) {
            quint64 sum = 0;
            for (char32_t c : text.toUcs4())
                sum += c;
            return int(sum % 6);
        };
        // Positive numbers are expected at (number - 1) % 6: 2 gives 1, 3 gives 2, and 7 further
        // down wraps round to 0.
        QTest::newRow("Speaker 2") << u"Speaker 2"_s << std::optional<qint64>(2) << u"Speaker 2"_s << 1;
        QTest::newRow("capitals") << u"SPEAKER 2"_s << std::optional<qint64>(2) << u"Speaker 2"_s << 1;
        QTest::newRow("trailing space") << u"speaker 2 "_s << std::optional<qint64>(2) << u"Speaker 2"_s << 1;
        QTest::newRow("说话人2") << u"说话人2"_s << std::optional<qint64>(2) << u"Speaker 2"_s << 1;
        QTest::newRow("ideographic space") << u"发言人\u3000 3"_s << std::optional<qint64>(3) << u"Speaker 3"_s << 2;
        // A name that does not parse keeps its raw text as the label, the leading space included.
        // The Latin word needs a space before its number, while 说话人2 above parses without one.
        QTest::newRow("leading space") << u" Speaker 2"_s << std::optional<qint64>() << u" Speaker 2"_s
                                       << sumIndex(u" Speaker 2"_s);
        QTest::newRow("Speaker2") << u"Speaker2"_s << std::optional<qint64>() << u"Speaker2"_s << sumIndex(u"Speaker2"_s);
        QTest::newRow("发言人 A") << u"发言人 A"_s << std::optional<qint64>() << u"发言人 A"_s << sumIndex(u"发言人 A"_s);
        QTest::newRow("bare 7") << u"7"_s << std::optional<qint64>(7) << u"Speaker 7"_s << 0;
        // Zero and negative numbers still count as numbers and get a "Speaker" label, but their
        // colour is expected at 0, not at a negative remainder.
        QTest::newRow("bare -2") << u"-2"_s << std::optional<qint64>(-2) << u"Speaker -2"_s << 0;
        QTest::newRow("Speaker 0") << u"Speaker 0"_s << std::optional<qint64>(0) << u"Speaker 0"_s << 0;
        QTest::newRow("Speaker 3.5") << u"Speaker 3.5"_s << std::optional<qint64>() << u"Speaker 3.5"_s
                                     << sumIndex(u"Speaker 3.5"_s);
        // This is one more than the largest qint64, so there is no number to hold and the name is
        // treated as plain text.
        QTest::newRow("beyond 64 bits") << u"Speaker 9223372036854775808"_s << std::optional<qint64>()
                                        << u"Speaker 9223372036854775808"_s
                                        << sumIndex(u"Speaker 9223372036854775808"_s);
        // The smallest qint64 still parses. Subtracting 1 from it would overflow, so the (number -
        // 1) rule cannot be applied to it as it stands.
        QTest::newRow("most negative") << u"-9223372036854775808"_s
                                       << std::optional<qint64>(std::numeric_limits<qint64>::min())
                                       << u"Speaker -9223372036854775808"_s << 0;
        QTest::newRow("empty") << QString() << std::optional<qint64>() << QString() << 0;
    }

    void numbersLabelsAndColours()
    {
        QFETCH(QString, raw);
        QFETCH(std::optional<qint64>, number);
        QFETCH(QString, label);
        QFETCH(int, index);
        QCOMPARE(speakerNumber(raw), number);
        QCOMPARE(SpeakerTag::label(raw), label);
        QCOMPARE(SpeakerTag::colorIndex(raw), index);
    }

    void chineseLabel()
    {
        AppLanguage::applyLive(AppLanguage::zhHans);
        // The word is translated where a number was found; the next name has none and stays as
        // written in either language.
        QCOMPARE(SpeakerTag::label(u"speaker 12"_s), u"说话人 12"_s);
        QCOMPARE(SpeakerTag::label(u"发言人 A"_s), u"发言人 A"_s);
    }

    void labelsOnlyWhereTheSpeakerChanges()
    {
        // Ids equal list positions here, so the keys of the resulting hash read as indexes into
        // the speakers passed in.
        const auto lines = [](const QList<std::optional<QString>> &speakers) {
            QList<TranscriptSegment> list;
            for (qsizetype i = 0; i < speakers.size(); ++i) {
                TranscriptSegment line;
                line.id = i;
                line.speaker = speakers.at(i);
                list.append(line);
            }
            return list;
        };
        const QHash<qint64, QString> labels =
            speakerLabels(lines({u"A"_s, u"A"_s, std::nullopt, u"A"_s, u"B"_s, u"  "_s, u"B"_s, u"A"_s}));
        // The runs are A from 0 to 3, B from 4 to 6 and A again at 7. The missing speaker at 2 and
        // the blank one at 5 get no label and do not end the run around them.
        QCOMPARE(labels, (QHash<qint64, QString>{{0, u"A"_s}, {4, u"B"_s}, {7, u"A"_s}}));
        // A transcript with a single speaker gets no labels at all, and a trailing space does not
        // make a second speaker.
        QVERIFY(speakerLabels(lines({u"Speaker 1"_s, u"Speaker 1 "_s, u"Speaker 1"_s})).isEmpty());
        QVERIFY(speakerLabels({}).isEmpty());
    }

    void engineBadgeTexts_data()
    {
        using Reason = TranscriptionEngineBadge::Reason;
        QTest::addColumn<bool>("onDevice");
        QTest::addColumn<std::optional<Reason>>("reason");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<std::optional<QString>>("shown");
        QTest::addColumn<QString>("tooltip");
        const QString device = u"Using on-device recognition, which is slower and less accurate than cloud."_s;
        const QString cloud = u"Using cloud live transcription"_s;
        QTest::newRow("compact reconnecting") << true << std::optional(Reason::reconnecting) << true
                                              << std::optional(u"Reconnecting"_s) << device + u" Reconnecting"_s;
        QTest::newRow("full reconnecting") << true << std::optional(Reason::reconnecting) << false
                                           << std::optional(u"Reconnecting to cloud"_s)
                                           << device + u" Reconnecting to cloud"_s;
        QTest::newRow("not signed in") << true << std::optional(Reason::notSignedIn) << true
                                       << std::optional(u"Not signed in"_s) << device + u" Not signed in"_s;
        QTest::newRow("device without reason") << true << std::optional<Reason>() << true << std::optional<QString>()
                                               << device;
        // With the cloud engine the reason is left out of both the shown text and the tooltip.
        QTest::newRow("cloud ignores a reason") << false << std::optional(Reason::cloudUnavailable) << true
                                                << std::optional<QString>() << cloud;
    }

    void engineBadgeTexts()
    {
        QFETCH(bool, onDevice);
        QFETCH(std::optional<TranscriptionEngineBadge::Reason>, reason);
        QFETCH(bool, compact);
        QFETCH(std::optional<QString>, shown);
        QFETCH(QString, tooltip);
        TranscriptionEngineBadge badge(onDevice ? LiveTranscriptionEngine::onDevice : LiveTranscriptionEngine::soniox,
                                       reason, compact);
        QCOMPARE(badge.shownReason(), shown);
        QCOMPARE(badge.tooltip(), tooltip);
        // tooltip() is the badge's own method and toolTip() the QWidget property, so this checks
        // that the text really reaches the widget.
        QCOMPARE(badge.toolTip(), tooltip);
        QCOMPARE(badge.engineText(), onDevice ? u"On-device"_s : u"Cloud"_s);
        QCOMPARE(badge.symbolName(), onDevice ? u"cpu"_s : u"cloud.fill"_s);
        QCOMPARE(badge.sizeHint().height(), compact ? 21 : 24);
    }

    void pictures_data() { kit_test::addLookAndLanguageRows(); }

    void pictures()
    {
        kit_test::RowLook look;
        // The row is on the stack and becomes the parent of what its layout holds, so the tags and
        // badges are deleted with it.
        QWidget row;
        auto *layout = new QHBoxLayout(&row);
        for (const QString &raw : {u"Speaker 1"_s, u"说话人 2"_s, u"3"_s, u"发言人 A"_s, u"Anna"_s, u"Speaker 6"_s})
            layout->addWidget(new SpeakerTag(raw, 12, &row));
        using Reason = TranscriptionEngineBadge::Reason;
        layout->addWidget(new TranscriptionEngineBadge(LiveTranscriptionEngine::onDevice, Reason::reconnecting, true));
        layout->addWidget(new TranscriptionEngineBadge(LiveTranscriptionEngine::onDevice, Reason::cloudUnavailable, false));
        layout->addWidget(new TranscriptionEngineBadge(LiveTranscriptionEngine::soniox, Reason::notSignedIn, false));
        row.resize(row.sizeHint());
        test::saveWidgetPng(&row, u"speaker-tags-"_s + look.suffix());
    }
};

PELKO_TEST(SpeakerTagTest)
#include "tst_speaker_tag.moc"
