/*
 * Checks the summary document model: its strict JSON form, its plain text, how runs and blocks
 * compare, and the properties and titles of block kinds. Several JSON tests share one valid
 * document, which is decoded field by field, encoded and decoded again, or altered in one place to
 * see whether it still decodes. Other tests build runs and blocks through two small helpers or
 * walk the list of kinds. The title test switches the application language, which is shared state,
 * and ends with English in force.
 */
#include "core/app_language.h"
#include "model/document/summary_document.h"
#include "support/test_registry.h"

#include <QJsonObject>
#include <QJsonDocument>
#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace tst_document_model_detail {

DocRun plainRun(const QString &text)
{
    DocRun run;
    run.text = text;
    return run;
}

// Each text becomes a run of its own, so an empty list gives a block with no runs.
DocBlock textBlock(const QStringList &texts, DocBlock::Kind kind = DocBlock::Kind::text)
{
    DocBlock block;
    block.kind = kind;
    for (const QString &text : texts)
        block.runs.push_back(plainRun(text));
    return block;
}

// A document that uses every field; the strict-decoding rows change one piece of it.
const QByteArray kValidDocument = R"({"version":1,"blocks":[{"id":"0a1b2c3d-0000-4000-8000-00000000000f",)"
                                  R"("kind":"todo","checked":true,"level":2,"runs":[{"text":"a/b","bold":true,)"
                                  R"("italic":false,"strike":false,"code":false,"link":"https://x.y/z","size":14.5,)"
                                  R"("segment":3,"unbold":false}],"origin":4,"style":"h2","spacing":12}],)"
                                  R"("feedback":[{"date":12.5,"rating":"comment","excerpt":"a","comment":"c"}]})";

} // namespace

class DocumentModelTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void decodesEveryField()
    {
        const auto document = SummaryDocument::decode(tst_document_model_detail::kValidDocument);
        // QVERIFY leaves the test when decoding failed, so the accesses below are made only on a
        // document that exists.
        QVERIFY(document);
        QCOMPARE(document->blocks.size(), size_t(1));
        const DocBlock &block = document->blocks.front();
        QCOMPARE(uuidText(block.id), u"0A1B2C3D-0000-4000-8000-00000000000F"_s);
        QVERIFY(block.kind == DocBlock::Kind::todo);
        QVERIFY(block.checked);
        QCOMPARE(block.level, 2);
        QCOMPARE(block.origin, std::optional<qint64>(4));
        QVERIFY(block.style == DocBlock::Kind::h2);
        QCOMPARE(block.spacing, std::optional<qint64>(12));
        const DocRun &run = block.runs.front();
        QCOMPARE(run.text, u"a/b"_s);
        QVERIFY(run.bold && !run.italic);
        QCOMPARE(run.link, std::optional<QString>(u"https://x.y/z"_s));
        QCOMPARE(run.size, std::optional<double>(14.5));
        QCOMPARE(run.segment, std::optional<qint64>(3));
        QCOMPARE(run.unbold, std::optional<bool>(false));
        QCOMPARE(document->feedback.size(), size_t(1));
        QCOMPARE(document->feedback.front().date, Date::fromReferenceSeconds(12.5));
        QVERIFY(document->feedback.front().rating == DocFeedback::Rating::comment);
        QCOMPARE(document->feedback.front().comment, std::optional<QString>(u"c"_s));
    }

    void encodesAndDecodesBack()
    {
        const auto document = SummaryDocument::decode(tst_document_model_detail::kValidDocument);
        QVERIFY(document);
        const auto bytes = document->encoded();
        QVERIFY(bytes);
        // The encoder writes ids in upper case and escapes a slash as \/, so the bytes differ from
        // the input though the content is equal. Checking long stretches at the start, middle and
        // end pins the key order too.
        QVERIFY(bytes->startsWith(R"({"version":1,"blocks":[{"id":"0A1B2C3D-0000-4000-8000-00000000000F","kind":"todo")"));
        QVERIFY(bytes->contains(R"("text":"a\/b","bold":true,"italic":false,"strike":false,"code":false,)"
                                R"("link":"https:\/\/x.y\/z","size":14.5,"segment":3,"unbold":false})"));
        QVERIFY(bytes->endsWith(R"("origin":4,"style":"h2","spacing":12}],"feedback":[{"date":12.5,"rating":"comment","excerpt":"a","comment":"c"}]})"));
        QCOMPARE(SummaryDocument::decode(*bytes), document);
    }

    void absentOptionalsAreLeftOut()
    {
        SummaryDocument document;
        DocBlock block = tst_document_model_detail::textBlock({u"x"_s});
        block.id = *parseUuid(u"00000000-0000-4000-8000-000000000001"_s);
        document.blocks.push_back(block);
        // Optional fields without a value leave out their keys instead of writing null. Plain
        // fields are written even when false or 0, and feedback even when empty, because decoding
        // refuses a document where such a key is missing, as the rows for bold and feedback below
        // show.
        QCOMPARE(*document.encoded(),
                 QByteArray(R"({"version":1,"blocks":[{"id":"00000000-0000-4000-8000-000000000001","kind":"text",)"
                            R"("checked":false,"level":0,"runs":[{"text":"x","bold":false,"italic":false,)"
                            R"("strike":false,"code":false}]}],"feedback":[]})"));
    }

    void strictDecoding_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<bool>("decodes");
        // Renaming the key keeps the JSON well formed, so the failure comes from the missing list
        // and not from syntax.
        QTest::newRow("no feedback key") << QByteArray(R"(,"feedback":[{)") << QByteArray(R"(,"x":[{)") << false;
        QTest::newRow("empty feedback") << QByteArray(R"("feedback":[{"date":12.5,"rating":"comment","excerpt":"a","comment":"c"}])")
                                        << QByteArray(R"("feedback":[])") << true;
        QTest::newRow("no version") << QByteArray(R"("version":1,)") << QByteArray() << false;
        QTest::newRow("no blocks key") << QByteArray(R"("blocks":)") << QByteArray(R"("other":)") << false;
        QTest::newRow("kind h7") << QByteArray(R"("kind":"todo")") << QByteArray(R"("kind":"h7")") << false;
        QTest::newRow("kind in other case") << QByteArray(R"("kind":"todo")") << QByteArray(R"("kind":"Todo")") << false;
        // Null counts as absent for an optional field, but a value that is there must be valid: h9
        // fails the whole document, whereas BlockInfo::parse just drops such a style.
        QTest::newRow("null style") << QByteArray(R"("style":"h2")") << QByteArray(R"("style":null)") << true;
        QTest::newRow("unknown style") << QByteArray(R"("style":"h2")") << QByteArray(R"("style":"h9")") << false;
        QTest::newRow("run without bold") << QByteArray(R"("bold":true,)") << QByteArray() << false;
        QTest::newRow("unbold as text") << QByteArray(R"("unbold":false)") << QByteArray(R"("unbold":"no")") << false;
        QTest::newRow("null unbold") << QByteArray(R"("unbold":false)") << QByteArray(R"("unbold":null)") << true;
        // Types aren't converted, so 1 isn't a boolean and a quoted 2 isn't a level. An integer
        // field goes by value and not spelling: 2.0 is accepted, 2.5 isn't.
        QTest::newRow("bold as number") << QByteArray(R"("bold":true)") << QByteArray(R"("bold":1)") << false;
        QTest::newRow("level as text") << QByteArray(R"("level":2)") << QByteArray(R"("level":"2")") << false;
        QTest::newRow("level fractional") << QByteArray(R"("level":2)") << QByteArray(R"("level":2.5)") << false;
        QTest::newRow("level written 2.0") << QByteArray(R"("level":2)") << QByteArray(R"("level":2.0)") << true;
        QTest::newRow("size as text") << QByteArray(R"("size":14.5)") << QByteArray(R"("size":"14.5")") << false;
        QTest::newRow("bad id") << QByteArray(R"("0a1b2c3d-)") << QByteArray(R"("0a1b2c3dx)") << false;
        QTest::newRow("unknown rating") << QByteArray(R"("rating":"comment")") << QByteArray(R"("rating":"Up")") << false;
        QTest::newRow("missing excerpt") << QByteArray(R"("excerpt":"a",)") << QByteArray() << false;
        QTest::newRow("extra keys ignored") << QByteArray(R"("kind":)") << QByteArray(R"("extra":[1],"kind":)") << true;
    }
    void strictDecoding()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(bool, decodes);
        QByteArray json = tst_document_model_detail::kValidDocument;
        // Without this check, a pattern that no longer occurs would leave the JSON valid, and a
        // row expecting success would pass without testing anything.
        QVERIFY(json.contains(from));
        json.replace(from, to);
        QCOMPARE(SummaryDocument::decode(json).has_value(), decodes);
    }

    void runWithoutOptionalsDecodesAbsent()
    {
        const auto run = DocRun::fromJson(
            QJsonDocument::fromJson(R"({"text":"","bold":false,"italic":false,"strike":false,"code":false})").object());
        QVERIFY(run);
        QVERIFY(!run->link && !run->size && !run->segment && !run->unbold);
    }

    void plainText()
    {
        QCOMPARE(tst_document_model_detail::textBlock({u"Hello"_s, u" "_s, u"world"_s}).plainText(), u"Hello world"_s);
        QCOMPARE(tst_document_model_detail::textBlock({}).plainText(), QString());
        SummaryDocument document;
        // The block without runs still takes its place between two newlines, so the result has an
        // empty line between a and bc.
        document.blocks = {tst_document_model_detail::textBlock({u"a"_s}), tst_document_model_detail::textBlock({}), tst_document_model_detail::textBlock({u"b"_s, u"c"_s})};
        QCOMPARE(document.plainText(), u"a\n\nbc"_s);
        QCOMPARE(SummaryDocument().plainText(), QString());
    }

    void sameFormat()
    {
        DocRun a = tst_document_model_detail::plainRun(u"a"_s);
        DocRun b = tst_document_model_detail::plainRun(u"b"_s);
        QVERIFY(a.sameFormat(b));
        b.size = 14;
        QVERIFY(!a.sameFormat(b));
        a.size = 14;
        QVERIFY(a.sameFormat(b));
        // Unbold false and unbold absent are different formats here, although a trip through
        // DocMarkup turns the first into the second.
        a.unbold = false;
        QVERIFY(!a.sameFormat(b));
        a.unbold.reset();
        // NaN isn't equal to itself, so two runs with a NaN size don't share a format even when
        // both were set from one value.
        a.size = b.size = qQNaN();
        QVERIFY(!a.sameFormat(b));
    }

    void blockIdentityTakesPart()
    {
        DocBlock a = tst_document_model_detail::textBlock({u"x"_s});
        DocBlock b = a;
        QVERIFY(a == b);
        // The copy has the same id and is equal; a new id alone makes equal content differ.
        b.id = QUuid::createUuid();
        QVERIFY(a != b);
    }

    void kinds()
    {
        const auto &all = DocBlock::Kind::allCases();
        // The count is fixed, so adding a kind means changing it here as well as the groups string
        // below.
        QCOMPARE(all.size(), size_t(14));
        QVERIFY(all.front() == DocBlock::Kind::text);
        QVERIFY(all.back() == DocBlock::Kind::footer);
        for (DocBlock::Kind kind : all)
            QVERIFY(DocBlock::Kind::fromRaw(kind.toRaw()) == kind);
        QVERIFY(!DocBlock::Kind::fromRaw(u"H1"));
        QCOMPARE(DocBlock::Kind(DocBlock::Kind::h4).symbolName(), u"textformat.alt"_s);
        QCOMPARE(DocBlock::Kind(DocBlock::Kind::h5).symbolName(), u"textformat.alt"_s);
        QCOMPARE(DocBlock::Kind(DocBlock::Kind::code).symbolName(), u"chevron.left.forwardslash.chevron.right"_s);

        QString groups;
        // Each kind adds its raw name, a colon and one letter for each property that holds. The
        // single comparison covers every kind and also fixes the order of allCases. For example,
        // h6 gives h6:HTS, the only heading that is secondary text, while code has no letters.
        for (DocBlock::Kind kind : all) {
            groups += kind.toRaw() + u':' + (kind.isHeading() ? u"H"_s : u""_s) + (kind.isTextStyle() ? u"T"_s : u""_s)
                + (kind.carriesStyle() ? u"C"_s : u""_s) + (kind.isList() ? u"L"_s : u""_s)
                + (kind.isSecondaryText() ? u"S"_s : u""_s) + u' ';
        }
        QCOMPARE(groups, u"text:T h1:HT h2:HT h3:HT h4:HT h5:HT h6:HTS bullet:CL numbered:CL todo:CL quote:C code: "
                         u"header:TS footer:TS "_s);
    }

    void kindTitles()
    {
        // title() takes no language and follows the current one, so the language must be applied
        // before each group of checks.
        AppLanguage::applyLive(AppLanguage::zhHans);
        QCOMPARE(DocBlock::Kind(DocBlock::Kind::h6).title(), u"说明文字"_s);
        QCOMPARE(DocBlock::Kind(DocBlock::Kind::h4).title(), u"标题 4"_s);
        AppLanguage::applyLive(AppLanguage::en);
        QCOMPARE(DocBlock::Kind(DocBlock::Kind::h5).title(), u"Heading 5"_s);
        // Chinese characters have codes far above 127, so a label left in Chinese fails on its
        // first character. A title must not be empty, since front() needs a character.
        for (DocBlock::Kind kind : DocBlock::Kind::allCases())
            QVERIFY2(kind.title().front().unicode() < 128, qPrintable(kind.toRaw())); // every label has English
    }
};

PELKO_TEST(DocumentModelTest)
#include "tst_document_model.moc"
