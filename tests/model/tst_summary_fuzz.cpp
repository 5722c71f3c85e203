/*
 * Feeds randomly altered replies to MeetingSummary::decode and checks whatever it accepts. The
 * test slot parses the fixture replies into seed objects, stacks one to six structural changes on
 * a copy, turns it back into text, sometimes damages the bytes, and passes it to check. There a
 * reply either counts as rejected or has its invariants tested and is taken through encoding and
 * decoding again. One generator with a fixed seed is passed by reference through the helpers, so
 * an extra draw anywhere shifts the cases that follow it. Two counters, raised in check and read
 * after the last round, show whether the mix of replies was useful.
 */
#include "model/meeting_summary.h"
#include "model/summary_fixtures.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <random>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace tst_summary_fuzz_detail {

using Rng = std::mt19937_64;

// Inserting a name the object already holds replaces that member's value, so an addition drawn
// from this list can also turn out to be an overwrite.
const QStringList kKeys{
    u"basicInfo"_s, u"overview"_s, u"sections"_s, u"timeline"_s, u"conclusion"_s, u"terms"_s, u"decisions"_s,
    u"actionItems"_s, u"uncertainties"_s, u"cardSummary"_s, u"eventsChecked"_s, u"topic"_s, u"meetingType"_s,
    u"domains"_s, u"coreIssues"_s, u"title"_s, u"keyPoints"_s, u"explanations"_s, u"examples"_s, u"data"_s,
    u"viewpoints"_s, u"sources"_s, u"text"_s, u"source"_s, u"startSegment"_s, u"endSegment"_s, u"startTime"_s,
    u"endTime"_s, u"english"_s, u"chinese"_s, u"explanation"_s, u"task"_s, u"owner"_s, u"deadline"_s,
    u"important"_s, u"dueDate"_s, u"location"_s, u"notes"_s, u"sameAs"_s,
};

// Texts a model writes where it should not, and texts at the edges of the readers.
const QStringList kTexts{
    QString(), u" "_s, u"null"_s, u" N/A "_s, u"None"_s, u"无"_s, u"未提及"_s, u"#3"_s, u"第12段"_s, u"3, 5"_s,
    u"5.0"_s, u"TRUE"_s, u"yes"_s, u"2025-03-07"_s, u"2025-3-7"_s, u"2024-02-30"_s, u"٢٠٢٥-٠٣-٠٧"_s,
    u"99999999999999999999999"_s, u"-9223372036854775808"_s, u"½Ⅻ三"_s, u"\u2028\u3000x\u0085"_s, u"\u200b"_s,
    u"a/b \"quoted\" \\ back"_s, u"\U0001D7D9"_s, u"\t\n"_s, u"😀"_s,
};

// Includes fractions to be cut or refused, values beyond 64-bit integers, 2^63 itself, which is
// one more than the largest qint64, and 2^52 + 1, which a double still holds exactly.
const QList<double> kNumbers{0.0, -0.0, 1.0, 3.9, -2.5, 42.0, 725.5, 1e20, -1e20, 9.2233720368547758e18, 1e300,
                             -1e-300, 4503599627370497.0, 0.1};

bool chance(Rng &rng, double probability)
{
    return std::bernoulli_distribution(probability)(rng);
}

// The list must not be empty, because size() - 1 would wrap around to a huge upper bound. The
// result refers into the list, so a caller that passes a temporary has to copy the element within
// the same expression.
template<typename List>
const auto &pick(Rng &rng, const List &list)
{
    return list.at(qsizetype(std::uniform_int_distribution<size_t>(0, size_t(list.size()) - 1)(rng)));
}

QJsonValue randomValue(Rng &rng, int depth)
{
    // Past depth 3 only the cases up to 5 can be drawn, and these are all scalars, which ends the
    // recursion. Starting from depth 0, containers can appear at depths 0 to 3, and whatever sits
    // at depth 4 is a plain value.
    switch (std::uniform_int_distribution<int>(0, depth > 3 ? 5 : 8)(rng)) {
    case 0: return QJsonValue(QJsonValue::Null);
    case 1: return chance(rng, 0.5);
    case 2: return pick(rng, kNumbers);
    case 3: return qint64(std::uniform_int_distribution<qint64>(-5, 40)(rng));
    case 4:
    case 5: return pick(rng, kTexts);
    case 6: {
        QJsonArray array;
        for (int i = std::uniform_int_distribution<int>(0, 4)(rng); i > 0; --i)
            array.append(randomValue(rng, depth + 1));
        return array;
    }
    default: {
        QJsonObject object;
        // Up to five inserts, but a name drawn twice leaves a single member, so the object can end
        // up smaller than the count.
        for (int i = std::uniform_int_distribution<int>(0, 5)(rng); i > 0; --i)
            object.insert(pick(rng, kKeys), randomValue(rng, depth + 1));
        return object;
    }
    }
}

// The value with one change somewhere inside it: a node replaced, wrapped, unwrapped or retyped, a member
// removed or added, an element dropped or repeated.
QJsonValue mutated(const QJsonValue &value, Rng &rng, int depth = 0)
{
    // Four times in five a filled container is entered; otherwise control falls through to the
    // switch and this node itself is changed. Empty containers go straight there, as there is no
    // member to pick.
    if (value.isObject() && !value.toObject().isEmpty() && chance(rng, 0.8)) {
        QJsonObject object = value.toObject();
        const QString key = pick(rng, object.keys());
        // The second chance is drawn only when the first fails, so about 10% of the visits remove
        // the member, 9% insert a random one and 81% go deeper.
        if (chance(rng, 0.1))
            object.remove(key);
        else if (chance(rng, 0.1))
            object.insert(pick(rng, kKeys), randomValue(rng, depth + 1));
        else
            object.insert(key, mutated(object.value(key), rng, depth + 1));
        return object;
    }
    if (value.isArray() && !value.toArray().isEmpty() && chance(rng, 0.8)) {
        QJsonArray array = value.toArray();
        const auto index = std::uniform_int_distribution<qsizetype>(0, array.size() - 1)(rng);
        if (chance(rng, 0.1))
            array.removeAt(index);
        else if (chance(rng, 0.1))
            array.insert(index, array.at(index));
        else
            array.replace(index, mutated(array.at(index), rng, depth + 1));
        return array;
    }
    // Cases 3 and 4 both reach the default, so two draws in five replace the node. Unwrapping
    // something that is not a filled array, or retyping something that is not a number, hands the
    // value back unchanged, so a mutation may have no effect.
    switch (std::uniform_int_distribution<int>(0, 4)(rng)) {
    case 0: return QJsonArray{value};
    case 1: return value.isArray() && !value.toArray().isEmpty() ? value.toArray().first() : value;
    case 2:
        // QString::number keeps six significant digits by default: 725.5 becomes "725.5", while
        // 4503599627370497 becomes "4.5036e+15".
        if (value.isDouble())
            return QString::number(value.toDouble());
        return value;
    // Passing the current depth on keeps replacements deep in the reply small.
    default: return randomValue(rng, depth);
    }
}

// The same reply with its text damaged: cut short, a stretch removed, bytes changed or put in.
QByteArray damaged(QByteArray text, Rng &rng)
{
    // The upper end is the size itself, so a cut may remove nothing and an insertion may land
    // after the last byte.
    const auto position = [&] { return std::uniform_int_distribution<qsizetype>(0, text.size())(rng); };
    switch (std::uniform_int_distribution<int>(0, 3)(rng)) {
    case 0: text.truncate(position()); break;
    case 1: {
        const qsizetype from = position();
        text.remove(from, std::uniform_int_distribution<qsizetype>(1, 40)(rng));
        break;
    }
    case 2:
        // The three positions are drawn independently and may coincide. Bytes are overwritten
        // without regard to characters, so the result need not be valid UTF-8.
        for (int i = 0; i < 3 && !text.isEmpty(); ++i)
            text[std::uniform_int_distribution<qsizetype>(0, text.size() - 1)(rng)] = char(rng() & 0xff);
        break;
    default: {
        // Among the tokens are a number too large for a double, an escape without its hex digits,
        // and the first two bytes of a three-byte UTF-8 character.
        static const QList<QByteArray> tokens{"{", "}", "[", "]", ",", ":", "\"", "null", "1e999", "\\u", "\xe4\xb8"};
        text.insert(position(), pick(rng, tokens));
        break;
    }
    }
    return text;
}

// What every summary read from a reply is promised to be.
QString brokenInvariant(const MeetingSummary &summary)
{
    const auto badList = [](const QStringList &list) {
        return std::any_of(list.begin(), list.end(), [](const QString &t) { return t.isEmpty() || t != t.trimmed(); });
    };
    // An absent value is fine; a present one must hold text.
    const auto badOptional = [](const std::optional<QString> &text) { return text && text->isEmpty(); };
    if (badList(summary.basicInfo.domains) || badList(summary.basicInfo.coreIssues) || badList(summary.uncertainties))
        return u"summary string list"_s;
    for (const TopicSection &section : summary.sections) {
        if (badList(section.explanations) || badList(section.examples) || badList(section.data)
            || badList(section.viewpoints))
            return u"section string list"_s;
        for (const KeyPoint &point : section.keyPoints) {
            if (point.text.isEmpty())
                return u"empty key point"_s;
        }
    }
    for (const ActionItem &item : summary.actionItems) {
        if (badOptional(item.owner) || badOptional(item.deadline) || badOptional(item.dueDate)
            || badOptional(item.location) || badOptional(item.notes))
            return u"empty optional text"_s;
        // Tests the shape only: "2024-02-30" has ten characters and a dash at index 4, so it
        // passes here although no such day exists.
        if (item.dueDate && (item.dueDate->size() < 10 || item.dueDate->at(4) != u'-'))
            return u"due date shape"_s;
    }
    return {};
}

} // namespace

class SummaryFuzzTest : public QObject
{
    Q_OBJECT

    int m_read = 0;
    int m_rejected = 0;

    // Reading never crashes; a summary that was read is sound, is written, and reads back to a fixed point.
    void check(const QByteArray &reply)
    {
        const auto summary = MeetingSummary::decode(reply);
        if (!summary) {
            ++m_rejected;
            // Mutations often remove members, so a missing key must never be the reason a reply is
            // refused.
            QVERIFY2(summary.error().kind != SummaryDecodeError::Kind::keyNotFound, reply.constData());
            return;
        }
        ++m_read;
        QCOMPARE(tst_summary_fuzz_detail::brokenInvariant(*summary), QString());
        const auto blob = summary->encoded();
        QVERIFY2(blob.has_value(), reply.constData());
        const auto stored = MeetingSummary::decode(*blob);
        QVERIFY2(stored.has_value(), blob->constData());
        // The first read may tidy the reply, so it is compared with the stored form by list sizes
        // only. Full equality is asked between the second and third reads.
        QCOMPARE(stored->sections.size(), summary->sections.size());
        QCOMPARE(stored->timeline.size(), summary->timeline.size());
        QCOMPARE(stored->terms.size(), summary->terms.size());
        QCOMPARE(stored->decisions.size(), summary->decisions.size());
        QCOMPARE(stored->actionItems.size(), summary->actionItems.size());
        const auto again = MeetingSummary::decode(*stored->encoded());
        QVERIFY2(again.has_value() && *again == *stored, blob->constData());
        QCOMPARE(qHash(*again), qHash(*stored));
    }

private Q_SLOTS:
    void mutatedRepliesNeverBreakReading()
    {
        tst_summary_fuzz_detail::Rng rng(20250307);
        QList<QJsonObject> seeds;
        const QStringList names = test::summaryReplyFixtures() << u"full_summary.golden.json"_s;
        for (const QString &name : names)
            seeds.append(QJsonDocument::fromJson(test::summaryFixture(name)).object());
        QVERIFY(seeds.size() >= 4);

        for (int round = 0; round < 3000; ++round) {
            QJsonValue reply = tst_summary_fuzz_detail::pick(rng, seeds);
            for (int i = std::uniform_int_distribution<int>(1, 6)(rng); i > 0; --i)
                reply = tst_summary_fuzz_detail::mutated(reply, rng);
            // A QJsonDocument holds an object or an array at its top. When a mutation has turned
            // the whole reply into a scalar, a fixed JSON string stands in for it.
            const QByteArray text = reply.isObject() ? QJsonDocument(reply.toObject()).toJson(QJsonDocument::Compact)
                                  : reply.isArray()  ? QJsonDocument(reply.toArray()).toJson(QJsonDocument::Compact)
                                                     : QByteArray("\"not an object\"");
            check(tst_summary_fuzz_detail::chance(rng, 0.2) ? tst_summary_fuzz_detail::damaged(text, rng) : text);
            // A failed QVERIFY or QCOMPARE returns from check alone, so without this test the loop
            // would carry on with the next reply.
            if (QTest::currentTestFailed())
                return;
        }
        // The mutations must leave most replies readable, or the soundness checks above test nothing.
        QVERIFY2(m_read > 1500, qPrintable(u"%1 read, %2 rejected"_s.arg(m_read).arg(m_rejected)));
        QVERIFY(m_rejected > 100);
    }
};

PELKO_TEST(SummaryFuzzTest)
#include "tst_summary_fuzz.moc"
