// A review set seen in another language: the fingerprint of an item's texts, the lookups that tell a current
// translation from a stale or unfitting one, the languages a set can go into, and merging a batch into a set.
#include "review/review_set.h"
#include "review/translation_fingerprint.h"
#include "support/test_registry.h"

#include <QObject>
#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace tst_review_set_translation_detail {

// The id takes no part in telling a stale translation from a current one; the tests tie a card to
// its entry by id and then compare the fingerprint of its texts.
ReviewCard card(const QString &id, const QString &front, const QString &back = u"back"_s)
{
    ReviewCard made;
    made.id = id;
    made.front = front;
    made.back = back;
    return made;
}

// Question text and explanation are the same for every id, so the choices are what a test varies.
// Their number matters as well as their wording, because a translated question has to bring as
// many.
ReviewQuestion question(const QString &id, const QStringList &choices)
{
    ReviewQuestion made;
    made.id = id;
    made.question = u"Which organelle makes ATP?"_s;
    made.choices = choices;
    made.explanation = u"Cellular respiration."_s;
    return made;
}

// Kind, chapter and source are filled in so that a test can see them survive: a translated item
// replaces the question, the answer and the points, and keeps the rest of the original.
ReviewPracticeItem practiceItem(const QString &id, const QStringList &points)
{
    ReviewPracticeItem item;
    item.id = id;
    item.question = u"Explain osmosis."_s;
    item.answer = u"Water moves across a membrane."_s;
    item.points = points;
    item.kind = u"explain"_s;
    item.chapter = u"Cells"_s;
    item.source = ReviewSource{u"rec-1"_s, 1200};
    return item;
}

// Seven texts go to translation here: title, gist, two for each of the two points, and one check
// line. The first point's empty detail still takes its place in that count. The chapter is the one
// part that callers vary, and it is not among the fingerprinted texts.
ReviewCramSection cramSection(const std::optional<QString> &chapter)
{
    ReviewCramSection section;
    section.title = u"Lecture 3"_s;
    section.gist = u"Membranes"_s;
    section.points = {{u"def"_s, u"Osmosis"_s, u""_s}, {u"fact"_s, u"ATP"_s, u"energy"_s}};
    section.check = {u"What is osmosis?"_s};
    section.chapter = chapter;
    return section;
}

// The fingerprint is taken from the card as passed in, so the entry is current for exactly those
// texts. Passing a card that is edited afterwards gives a stale entry.
ReviewTranslatedCard translatedCard(const ReviewCard &source)
{
    return {u"正面"_s, u"背面"_s, translationFingerprint(source.translationTexts())};
}

// The number of points is chosen apart from the fingerprint. For an item with two points, 2 gives
// a fitting entry and 1 gives one whose fingerprint matches but which must still be refused.
ReviewTranslatedPractice translatedPractice(const ReviewPracticeItem &item, qsizetype points)
{
    return {u"解释渗透。"_s, u"水穿过膜。"_s, QStringList(points, u"要点"_s), translationFingerprint(item.translationTexts())};
}

// Each call builds a new set with the same fixed id and no translations, so a test can change its
// copy and call again for the untouched cards. The two cram sections differ in their chapter
// alone, and the practice item has two points.
ReviewSet set()
{
    ReviewSet made;
    made.id = QUuid::fromString(u"{6F9619FF-8B86-D011-B42D-00C04FC964FF}"_s);
    made.cards = {card(u"c1"_s, u"Mitochondria"_s), card(u"c2"_s, u"Ribosome"_s)};
    made.questions = {question(u"q1"_s, {u"Nucleus"_s, u"Mitochondria"_s})};
    made.practice = QList<ReviewPracticeItem>{practiceItem(u"p1"_s, {u"membrane"_s, u"gradient"_s})};
    made.cram = QList<ReviewCramSection>{cramSection(std::nullopt), cramSection(u"Chapter 3"_s)};
    return made;
}

} // namespace tst_review_set_translation_detail

// Qt Test runs each private slot as a test, and a slot with the same name plus _data supplies its
// rows. The column names there must match the names fetched with QFETCH.
class ReviewSetTranslationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The expected values are spelled out rather than computed, because fingerprints are stored
    // with translations. A change in how they are made would turn every stored translation stale,
    // and these rows would show it.
    void fingerprints_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("fingerprint");
        QTest::newRow("no texts") << QStringList() << u"cbf29ce484222325"_s;
        // A single empty text gives the same value as no texts at all, so nothing is added after
        // the last text. What tells lists apart has to come between texts.
        QTest::newRow("one empty text") << QStringList{QString()} << u"cbf29ce484222325"_s;
        QTest::newRow("abc") << QStringList{u"abc"_s} << u"e71fa2190541574b"_s;
        // This value has 15 hex digits where the others have 16: the number is written without
        // padding. Padding it with a zero would no longer match fingerprints already stored.
        QTest::newRow("no leading zero") << QStringList{u"t0"_s} << u"8c80007b56a5fc9"_s;
    }
    void fingerprints()
    {
        QFETCH(QStringList, texts);
        QFETCH(QString, fingerprint);
        QCOMPARE(translationFingerprint(texts), fingerprint);
    }

    void fingerprintsKeepTextsApart()
    {
        // Plain joining would make both sides "ab". The next check does the same for an empty text
        // at the end, which must count as soon as another text stands before it.
        QVERIFY(translationFingerprint({u"a"_s, u"b"_s}) != translationFingerprint({u"ab"_s}));
        QVERIFY(translationFingerprint({u"a"_s, u""_s}) != translationFingerprint({u"a"_s}));
        // The variable hides the helper of the same name, which is why the helper is called with
        // its full namespace. The order fixed below is question, choices as they stand,
        // explanation; another order would give another fingerprint.
        const ReviewQuestion question = tst_review_set_translation_detail::question(u"q"_s, {u"x"_s, u"y"_s});
        QCOMPARE(question.translationFingerprint(),
                 translationFingerprint({question.question, u"x"_s, u"y"_s, question.explanation}));
    }

    // A lookup gives a translation when the language is there, the id has an entry, the
    // fingerprint matches the item passed in and, for questions, the number of choices agrees.
    // Each refusal below breaks one of these conditions.
    void cardsAndQuestionsShowOnlyCurrentTranslations()
    {
        using namespace tst_review_set_translation_detail;
        ReviewSet shown = set();
        ReviewTranslation zh;
        zh.cards.insert(u"c1"_s, translatedCard(shown.cards.at(0)));
        ReviewTranslatedQuestion q1{u"哪个？"_s, {u"细胞核"_s, u"线粒体"_s}, u"呼吸。"_s,
                                    shown.questions.at(0).translationFingerprint()};
        zh.questions.insert(u"q1"_s, q1);
        shown.translations = QMap<QString, ReviewTranslation>{{u"zh-Hans"_s, zh}};

        QCOMPARE(shown.translatedCard(shown.cards.at(0), u"zh-Hans"_s), translatedCard(shown.cards.at(0)));
        QCOMPARE(shown.translatedQuestion(shown.questions.at(0), u"zh-Hans"_s), q1);
        QVERIFY(!shown.translatedCard(shown.cards.at(1), u"zh-Hans"_s));
        // There is a translation for zh-Hans but no entry for ja. The lookup gives nothing and
        // does not fall back to another language.
        QVERIFY(!shown.translatedCard(shown.cards.at(0), u"ja"_s));

        // The front edited after translating: stale, though still stored.
        ReviewCard edited = shown.cards.at(0);
        edited.front = u"Mitochondrion"_s;
        QVERIFY(!shown.translatedCard(edited, u"zh-Hans"_s));

        // One choice fewer than the question, with a fingerprint that matches all the same.
        shown.translations->find(u"zh-Hans"_s)->questions[u"q1"_s].choices.removeLast();
        // The entry now has one choice against the question's two. Shown, it would leave a choice
        // without text, so the count is checked besides the fingerprint.
        QVERIFY(!shown.translatedQuestion(shown.questions.at(0), u"zh-Hans"_s));
    }

    void practiceItemsTakeTheirTextsFromTheTranslation()
    {
        using namespace tst_review_set_translation_detail;
        ReviewSet shown = set();
        const ReviewPracticeItem item = shown.practice->at(0);
        ReviewTranslation zh;
        zh.practice = QMap<QString, ReviewTranslatedPractice>{{u"p1"_s, translatedPractice(item, 2)}};
        shown.translations = QMap<QString, ReviewTranslation>{{u"zh-Hans"_s, zh}};

        const std::optional<ReviewPracticeItem> translated = shown.translatedPracticeItem(item, u"zh-Hans"_s);
        QVERIFY(translated);
        // The expected item starts as a copy of the original, so the comparison also proves that
        // id, kind, chapter and source come through unchanged.
        ReviewPracticeItem expected = item;
        expected.question = u"解释渗透。"_s;
        expected.answer = u"水穿过膜。"_s;
        expected.points = {u"要点"_s, u"要点"_s};
        QCOMPARE(*translated, expected);

        // The same item and fingerprint as before, but one point for an item that has two: the
        // number of points alone makes the lookup refuse it.
        shown.translations->find(u"zh-Hans"_s)->practice->insert(u"p1"_s, translatedPractice(item, 1));
        QVERIFY(!shown.translatedPracticeItem(item, u"zh-Hans"_s));
    }

    // An empty chapter in a row means that no translation is expected. The position is signed, so
    // that a place before the list can be asked for too.
    void cramSections_data()
    {
        QTest::addColumn<qsizetype>("position");
        QTest::addColumn<int>("missingTexts");
        QTest::addColumn<QString>("chapter");
        // The section has no chapter of its own, so the translated one gets the original title as
        // its chapter. The translated title is not used for this, which keeps the chapter the same
        // in every language.
        QTest::newRow("without chapter: the untranslated title") << qsizetype(0) << 0 << u"Lecture 3"_s;
        QTest::newRow("with chapter: kept") << qsizetype(1) << 0 << u"Chapter 3"_s;
        QTest::newRow("one text short") << qsizetype(0) << 1 << QString();
        QTest::newRow("past the list") << qsizetype(2) << 0 << QString();
        QTest::newRow("before the list") << qsizetype(-1) << 0 << QString();
    }
    void cramSections()
    {
        using namespace tst_review_set_translation_detail;
        QFETCH(qsizetype, position);
        QFETCH(int, missingTexts);
        QFETCH(QString, chapter);
        ReviewSet shown = set();
        // 2 + 2 × 2 points + 1 check line.
        const QStringList texts{u"第三讲"_s, u"膜"_s, u"渗透"_s, u""_s, u"ATP"_s, u"能量"_s, u"什么是渗透？"_s};
        QMap<QString, ReviewTranslatedCram> cram;
        // Entries are stored under "-1", "0", "1" and "2", though the set has sections 0 and 1.
        // The two rows outside the list therefore fail because of the position and not for want of
        // an entry. The same fingerprint serves section 1, whose chapter differs.
        for (qsizetype n = -1; n < 3; ++n)
            cram.insert(QString::number(n), {texts.mid(0, texts.size() - missingTexts),
                                             translationFingerprint(cramSection(std::nullopt).translationTexts())});
        ReviewTranslation zh;
        zh.cram = cram;
        shown.translations = QMap<QString, ReviewTranslation>{{u"zh-Hans"_s, zh}};

        const std::optional<ReviewCramSection> translated = shown.translatedCramSection(position, u"zh-Hans"_s);
        QCOMPARE(translated.has_value(), !chapter.isEmpty());
        if (!translated)
            return;
        QCOMPARE(translated->title, u"第三讲"_s);
        // Texts are dealt out in order: 0 is the title, 1 the gist, 2 and 3 the first point, 4 and
        // 5 the second, 6 the check line. The kind, "def" here, comes from the original, and the
        // empty detail stays empty instead of taking the next text.
        QCOMPARE(translated->points.at(0), (ReviewCramSection::Point{u"def"_s, u"渗透"_s, u""_s}));
        QCOMPARE(translated->points.at(1), (ReviewCramSection::Point{u"fact"_s, u"ATP"_s, u"能量"_s}));
        QCOMPARE(translated->check, QStringList{u"什么是渗透？"_s});
        QCOMPARE(translated->chapter, std::optional<QString>(chapter));
    }

    // The targets are compared as a list, so their order counts as much as their content.
    void translationTargets_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("targets");
        const QStringList all{u"zh-Hans"_s, u"en"_s, u"es"_s, u"ru"_s, u"fr"_s, u"de"_s,
                              u"nl"_s,      u"ja"_s, u"ko"_s, u"vi"_s, u"id"_s};
        const auto without = [&all](const QString &code) {
            QStringList left = all;
            left.removeOne(code);
            return left;
        };
        QTest::newRow("en-US") << u"en-US"_s << without(u"en"_s);
        // Both forms of Chinese count as one language here, so a set in zh-Hant is not offered
        // zh-Hans.
        QTest::newRow("zh-Hant") << u"zh-Hant"_s << without(u"zh-Hans"_s);
        QTest::newRow("zh") << u"zh"_s << without(u"zh-Hans"_s);
        // Case makes no difference to the comparison.
        QTest::newRow("EN") << u"EN"_s << without(u"en"_s);
        QTest::newRow("pt-BR") << u"pt-BR"_s << all;
        QTest::newRow("ja") << u"ja"_s << without(u"ja"_s);
        // Only a two-letter code followed by "-" counts as the same language.
        QTest::newRow("english") << u"english"_s << all;
    }
    void translationTargets()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, targets);
        ReviewSet shown = tst_review_set_translation_detail::set();
        shown.language = language;
        QStringList codes;
        for (const TranslationLanguage target : shown.translationTargets())
            codes.append(target.code());
        QCOMPARE(codes, targets);
    }

    // The batch wins over a stored entry with the same id, and entries for cards or questions the
    // set no longer has are dropped. This happens in the language of the batch only.
    void batchesMergeIntoTheirLanguage()
    {
        using namespace tst_review_set_translation_detail;
        ReviewSet stored = set();
        ReviewTranslation zh;
        zh.cards.insert(u"c1"_s, {u"旧"_s, u"旧"_s, u"old"_s});
        zh.cards.insert(u"gone"_s, {u"删"_s, u"删"_s, u"old"_s});
        zh.questions.insert(u"gone"_s, {u"删"_s, {}, u""_s, u"old"_s});
        // Extra values stand for no item of the set, so neither the merge nor the pruning may lose
        // them.
        zh.extra.insert(u"model"_s, JSONValue::string(u"v2"_s));
        ReviewTranslation ja;
        ja.cards.insert(u"gone"_s, {u"消"_s, u"消"_s, u"old"_s});
        stored.translations = QMap<QString, ReviewTranslation>{{u"zh-Hans"_s, zh}, {u"ja"_s, ja}};

        ReviewTranslationBatch batch;
        batch.cards.insert(u"c1"_s, translatedCard(stored.cards.at(0)));
        const ReviewSet changed = stored.applyingTranslations(u"zh-Hans"_s, batch);

        const ReviewTranslation merged = changed.translations->value(u"zh-Hans"_s);
        QCOMPARE(merged.cards, (QMap<QString, ReviewTranslatedCard>{{u"c1"_s, translatedCard(stored.cards.at(0))}}));
        QVERIFY(merged.questions.isEmpty());
        // The batch brought no cram or practice entries and none were stored, so both stay unset
        // rather than becoming empty maps.
        QVERIFY(!merged.cram);
        QVERIFY(!merged.practice);
        QCOMPARE(merged.extra, zh.extra);
        // Another language is left as it was, removed cards and all.
        QCOMPARE(changed.translations->value(u"ja"_s), ja);
        // Nothing but the translations changed.
        ReviewSet rest = changed;
        // With the old translations put back, whatever still differs would be something the merge
        // had no business changing.
        rest.translations = stored.translations;
        QCOMPARE(rest, stored);
    }

    // An empty batch is not a call without effect: it still cuts entries whose item is gone, and
    // it leaves an entry for the language even when there is nothing to put in it.
    void emptyBatchesStillCreateTheEntryAndPrune()
    {
        using namespace tst_review_set_translation_detail;
        ReviewSet stored = set();
        stored.cards.removeFirst();
        ReviewTranslation zh;
        // The entry is current for the c1 card of a full set, but that card was removed from the
        // stored one. It is dropped for its missing id, not for its fingerprint.
        zh.cards.insert(u"c1"_s, translatedCard(set().cards.at(0)));
        // Position 7 is far past the two sections and the fingerprint is out of date, and the
        // entry is kept all the same.
        zh.cram = QMap<QString, ReviewTranslatedCram>{{u"7"_s, {{u"x"_s}, u"old"_s}}};
        stored.translations = QMap<QString, ReviewTranslation>{{u"zh-Hans"_s, zh}};

        const ReviewSet changed = stored.applyingTranslations(u"zh-Hans"_s, {});
        QVERIFY(changed.translations->value(u"zh-Hans"_s).cards.isEmpty());
        // Cram entries are never cut.
        QCOMPARE(changed.translations->value(u"zh-Hans"_s).cram, zh.cram);

        const ReviewSet fresh = set().applyingTranslations(u"ko"_s, {});
        QCOMPARE(fresh.translations, (std::optional<QMap<QString, ReviewTranslation>>(
                                         QMap<QString, ReviewTranslation>{{u"ko"_s, ReviewTranslation()}})));
    }

    // Practice entries are checked against the set while merging: the id must exist and the
    // fingerprint must match the item at that moment. An item edited while its translation was
    // being made thus gets no entry.
    void practiceEntriesMustFitTheSetAsItIsNow()
    {
        using namespace tst_review_set_translation_detail;
        ReviewSet stored = set();
        const ReviewPracticeItem item = stored.practice->at(0);
        ReviewPracticeItem edited = item;
        edited.answer = u"Edited while translating."_s;

        ReviewTranslationBatch stale;
        stale.practice.insert(u"p1"_s, translatedPractice(edited, 2));
        // The fingerprint belongs to an item of the set, but no item has this id, and that is
        // enough to drop the entry.
        stale.practice.insert(u"removed"_s, translatedPractice(item, 2));
        // When no entry is left, practice is unset, not an empty map.
        QVERIFY(!stored.applyingTranslations(u"zh-Hans"_s, stale).translations->value(u"zh-Hans"_s).practice);

        ReviewTranslationBatch current = stale;
        current.practice.insert(u"p1"_s, translatedPractice(item, 2));
        // Cram entries go in as they are: one text for a section that has seven, and a fingerprint
        // that is not its own, are both accepted at this stage.
        current.cram.insert(u"0"_s, {{u"t"_s}, u"src"_s});
        const ReviewTranslation merged = stored.applyingTranslations(u"zh-Hans"_s, current).translations->value(u"zh-Hans"_s);
        QCOMPARE(merged.practice,
                 (std::optional<QMap<QString, ReviewTranslatedPractice>>({{u"p1"_s, translatedPractice(item, 2)}})));
        QCOMPARE(merged.cram, (std::optional<QMap<QString, ReviewTranslatedCram>>({{u"0"_s, {{u"t"_s}, u"src"_s}}})));
    }
};

PELKO_TEST(ReviewSetTranslationTest)

#include "tst_review_set_translation.moc"
