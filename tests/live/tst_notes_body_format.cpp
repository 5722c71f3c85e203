// Shared notes bodies become documents whatever their format, and the hand-off snapshots of recordings continued
// elsewhere are read, forgotten and fingerprinted the same way everywhere.
#include "core/clock.h"
#include "core/settings.h"
#include "core/stored_json.h"
#include "live/relay/handoff_pending.h"
#include "live/notes_body_format.h"
#include "support/test_registry.h"

#include <QScopeGuard>
#include <QTest>

using namespace pelko;
using namespace Qt::Literals::StringLiterals;

// These tests go through two shared objects, the standard settings and the shared clock. Hand-off
// snapshots are kept in the settings, so whatever one test saves would be visible to the next if
// the settings were not replaced in between.
class NotesBodyFormatTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before every test slot and every data row, so each starts with empty
    // snapshot storage.
    void init() { Settings::setStandard(std::make_shared<Settings>()); }
    void cleanup() { Settings::setStandard(nullptr); }

    // One line of Markdown: the block it makes ("kind text", "todo+" for a ticked to-do).
    void linePrefixesDecideTheBlock_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("block");
        QTest::newRow("h3") << u"### Plan"_s << u"h3 Plan"_s;
        // Headings end at three hashes. A longer row of hashes is no prefix at all, so the line
        // stays a paragraph with its hashes.
        QTest::newRow("four hashes") << u"#### Plan"_s << u"text #### Plan"_s;
        QTest::newRow("hash then word") << u"#Plan"_s << u"text #Plan"_s;
        // Only the one space that ends the prefix is removed. The text is " Plan", and with the
        // separator of the notation this shows as two spaces.
        QTest::newRow("h1 keeps the second space") << u"#  Plan"_s << u"h1  Plan"_s;
        QTest::newRow("open to-do") << u"- [ ] Call"_s << u"todo Call"_s;
        QTest::newRow("ticked with capital X") << u"- [X] Call"_s << u"todo+ Call"_s;
        // A to-do needs text after its brackets. Without it the line is read by the next rule that
        // fits, the dash bullet, and the brackets become its text.
        QTest::newRow("brackets without text") << u"  - [ ]  "_s << u"bullet [ ]"_s;
        QTest::newRow("star bullet") << u"* Item"_s << u"bullet Item"_s;
        QTest::newRow("quote") << u"> Said"_s << u"quote Said"_s;
        // The indent and the number are both dropped, so the 12 cannot be found again in the
        // block.
        QTest::newRow("indented numbered") << u"   12. Step"_s << u"numbered Step"_s;
        QTest::newRow("number without space") << u"12.Step"_s << u"text 12.Step"_s;
        QTest::newRow("single dash") << u"-"_s << u"text -"_s;
        QTest::newRow("inline marks stay") << u"**bold**"_s << u"text **bold**"_s;
    }
    void linePrefixesDecideTheBlock()
    {
        QFETCH(QString, line);
        QFETCH(QString, block);
        const SummaryDocument document = markdownToDocument(line);
        QCOMPARE(document.blocks.size(), 1u);
        const DocBlock &made = document.blocks.front();
        QCOMPARE(made.kind.toRaw() + (made.checked ? u"+"_s : QString()) + u' ' + made.plainText(), block);
    }

    void bodiesDecodeByTheirFormat()
    {
        // The body mixes a Windows line break, a blank line, spaces around a word and the Unicode
        // line separator. Both kinds of break split it, the blank line makes no block and the
        // spaces are trimmed, which leaves three paragraphs.
        const auto text = decodeNotesBody(u"text"_s, u"One\r\n\r\n  Two  \u2028Three"_s);
        QVERIFY(text);
        QCOMPARE(text->plainText(), u"One\nTwo\nThree"_s);
        // Positional ids: the same body decodes to equal documents.
        QCOMPARE(decodeNotesBody(u"text"_s, u"One\r\n\r\n  Two  \u2028Three"_s), text);
        // A body of nothing but blank lines still gives one empty block, so the document is not
        // left without blocks.
        const auto empty = decodeNotesBody(u"markdown"_s, u" \n \n"_s);
        QVERIFY(empty);
        QCOMPARE(empty->blocks.size(), 1u);
        QCOMPARE(empty->plainText(), QString());
        const QString stored = QString::fromUtf8(*text->encoded());
        QCOMPARE(decodeNotesBody(u"pelko-doc"_s, stored), text);
        // The body would be valid Markdown, but the stated format decides alone and there is no
        // second try with another one.
        QVERIFY(!decodeNotesBody(u"pelko-doc"_s, u"# not json"_s));
        // Format names are matched with their case, and a missing format, as in the next check, is
        // not taken for plain text.
        QVERIFY(!decodeNotesBody(u"Markdown"_s, u"One"_s));
        QVERIFY(!decodeNotesBody(std::nullopt, u"One"_s));
    }

    void handOffSnapshotsAreForgottenOneByOne()
    {
        const QUuid kept = QUuid::createUuid();
        const QUuid dropped = QUuid::createUuid();
        // The large negative title needs all 64 bits. It is far beyond 2^53, so passing through a
        // double on the way to storage and back would change its last digits.
        HandoffPending::save({{uuidText(kept), {7, u"C-1"_s, 0, Date::fromReferenceSeconds(100.0)}},
                              {uuidText(dropped), {-3750763034362895579, std::nullopt, 5, std::nullopt}}});
        QCOMPARE(HandoffPending::load().value(uuidText(dropped)).title, -3750763034362895579);
        QVERIFY(HandoffPending::forget(dropped));
        QCOMPARE(HandoffPending::load().keys(), QStringList{uuidText(kept)});
        QCOMPARE(HandoffPending::load().value(uuidText(kept)),
                 (HandoffPending::Snap{7, u"C-1"_s, 0, Date::fromReferenceSeconds(100.0)}));
        // The result tells whether something was removed, so a second call for the same recording
        // returns false.
        QVERIFY(!HandoffPending::forget(dropped));

        // One snapshot without its notes digest makes the whole value unreadable.
        Settings::standard().setBytes(QString::fromLatin1(kHandoffPendingKey),
                                      R"({"A":{"title":1,"notes":2},"B":{"title":1}})");
        QVERIFY(HandoffPending::load().isEmpty());
        // A value of another type reads as empty too, and the next snapshot replaces it.
        Settings::standard().setString(QString::fromLatin1(kHandoffPendingKey), uR"({"A":{"title":1,"notes":2}})"_s);
        QVERIFY(HandoffPending::load().isEmpty());
    }

    // A snapshot stays current for 48 hours; one without a time stamp is stamped at its first look-up.
    void snapshotsAgeOut()
    {
        auto clock = std::make_shared<ManualClock>();
        Clock::setShared(clock);
        // A failed check leaves the slot early. The guard puts the shared clock back in that case
        // too, so later tests do not run on the stopped one.
        const auto restore = qScopeGuard([] { Clock::setShared(nullptr); });
        const QUuid young = QUuid::createUuid();
        const QUuid old = QUuid::createUuid();
        const QUuid unstamped = QUuid::createUuid();
        const Date now = clock->now();
        // 48 hours are 172800 seconds. The first snapshot is one second younger and still counts,
        // while the second is exactly that old and has already expired.
        HandoffPending::save({{uuidText(young), {1, std::nullopt, 0, now.addingTimeInterval(-172799.0)}},
                              {uuidText(old), {2, std::nullopt, 0, now.addingTimeInterval(-172800.0)}},
                              {uuidText(unstamped), {3, std::nullopt, 0, std::nullopt}}});
        QCOMPARE(HandoffPending::snap(young)->title, 1);
        QVERIFY(!HandoffPending::snap(old));
        // The look-up returns the snapshot as it was stored, without a stamp. The stamp goes into
        // storage only, as the next check shows.
        QCOMPARE(HandoffPending::snap(unstamped), (HandoffPending::Snap{3, std::nullopt, 0, std::nullopt}));
        QCOMPARE(HandoffPending::load().value(uuidText(unstamped)).at, std::optional(now));
        clock->advance(std::chrono::hours(47));
        // This look-up at 47 hours must not renew the stamp. If it did, the snapshot would be only
        // 2 hours old at the next look-up, where it has to be 49 and expired.
        QCOMPARE(HandoffPending::snap(unstamped)->title, 3);
        clock->advance(std::chrono::hours(2));
        QVERIFY(!HandoffPending::snap(unstamped));
        // Looking up an expired snapshot also removes it from storage.
        QVERIFY(!HandoffPending::load().contains(uuidText(unstamped)));
    }

    void notesDigestIsZeroWithoutADocument()
    {
        // Zero stands for "no notes", and bytes that cannot be read as a document count as none. A
        // real document therefore has to give another value.
        QCOMPARE(HandoffPending::notesDigest(std::nullopt), 0);
        QCOMPARE(HandoffPending::notesDigest(QByteArray("not a document")), 0);
        const SummaryDocument document = markdownToDocument(u"# Plan"_s);
        QVERIFY(HandoffPending::notesDigest(document.encoded()) != 0);
        // The digest is of the canonical form: block ids do not matter.
        QCOMPARE(HandoffPending::notesDigest(document.encoded()),
                 HandoffPending::notesDigest(markdownToDocument(u"# Plan"_s).encoded()));
    }
};

PELKO_TEST(NotesBodyFormatTest)
#include "tst_notes_body_format.moc"
