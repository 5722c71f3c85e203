#include "ai/chat_service.h"
#include "chat_cross_fixture.h"
#include "core/app_language.h"
#include "support/test_registry.h"

#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace tst_class_relevance_detail {

QStringList titles(const QList<const MeetingProject *> &projects)
{
    QStringList result;
    for (const MeetingProject *project : projects)
        result.append(project->title());
    return result;
}

} // namespace tst_class_relevance_detail

class ClassRelevanceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { AppLanguage::applyLive(AppLanguage::en); }

    void tokens_data()
    {
        QTest::addColumn<QString>("question");
        QTest::addColumn<QStringList>("tokens");
        QTest::newRow("stop words") << u"What did the teacher say about entropy?"_s << QStringList{u"entropy"_s};
        QTest::newRow("two letters") << u"AI"_s << QStringList();
        QTest::newRow("two digits") << u"12"_s << QStringList{u"12"_s};
        QTest::newRow("one digit") << u"3"_s << QStringList();
        QTest::newRow("year") << u"2024"_s << QStringList{u"2024"_s};
        QTest::newRow("letters and digits") << u"h2o cs61 x1"_s << QStringList{u"h2o"_s, u"cs61"_s};
        QTest::newRow("Chinese pairs") << u"量子力学"_s << QStringList{u"量子"_s, u"子力"_s, u"力学"_s};
        QTest::newRow("Chinese stop pairs") << u"讲了什么？"_s << QStringList();
        QTest::newRow("stop character splits pairs") << u"熵的定义"_s << QStringList{u"定义"_s};
        QTest::newRow("lone ideograph") << u"the 熵 law"_s << QStringList{u"law"_s};
        QTest::newRow("mixed, repeated, upper case")
            << u"GPU加速 gpu 加速"_s << QStringList{u"gpu"_s, u"加速"_s};
        QTest::newRow("kana and Hangul") << u"カナ 한국어"_s << QStringList{u"カナ"_s, u"한국"_s, u"국어"_s};
        // A letter with a combining mark is one character of its word, not a separator.
        QTest::newRow("combining mark") << u"re\u0301sume\u0301"_s << QStringList{u"re\u0301sume\u0301"_s};
        QTest::newRow("punctuation") << u"Carnot-cycle, (efficiency)!"_s
                                     << QStringList{u"carnot"_s, u"cycle"_s, u"efficiency"_s};
    }
    void tokens()
    {
        QFETCH(QString, question);
        QFETCH(QStringList, tokens);
        QCOMPARE(ChatService::relevanceTokens(question), tokens);
    }

    void stopLists()
    {
        QCOMPARE(ChatService::relevanceStopWords().size(), 74);
        QCOMPARE(ChatService::relevanceStopBigrams().size(), 31);
        QCOMPARE(ChatService::relevanceStopCharacters().size(), 15);
    }

    void ranking_data()
    {
        QTest::addColumn<QString>("question");
        QTest::addColumn<QStringList>("expected");
        // Entropy I: 7 times and in the title, 5 × 2 + 4 = 14. Entropy laws: 4 times and in the title, 12. Gas laws:
        // 6 times, capped at 5, 10 (uncapped it would tie and, newer, come second). Entropy II: once and in the
        // title, 6, fourth and left out.
        QTest::newRow("by score") << u"entropy"_s
                                  << QStringList{u"Entropy I"_s, u"Entropy laws"_s, u"Gas laws"_s};
        // "heat" twice weighs 2 × 2 = 4; "mol" three times only 3 × 1.
        QTest::newRow("long tokens weigh double") << u"heat mol"_s << QStringList{u"Engines"_s, u"Chemistry"_s};
        // Only the title holds it: a token missing from the search text adds nothing.
        QTest::newRow("title alone") << u"laws"_s << QStringList{u"Chemistry"_s, u"Engines"_s};
        QTest::newRow("nothing matches") << u"quantum"_s << QStringList{u"Chemistry"_s, u"Engines"_s};
        QTest::newRow("no tokens") << u"what is it"_s << QStringList{u"Chemistry"_s, u"Engines"_s};
    }
    void ranking()
    {
        QFETCH(QString, question);
        QFETCH(QStringList, expected);
        test::ChatLibrary library;
        const QString sevenTimes = u"entropy "_s.repeated(7);
        const QList<const MeetingProject *> candidates{
            &library.add(u"Entropy I"_s, 1, sevenTimes),
            &library.add(u"Entropy II"_s, 2, u"entropy once"_s),
            &library.add(u"Nothing"_s, 3, u"nothing here"_s),
            &library.add(u"Entropy laws"_s, 0, u"entropy "_s.repeated(4)),
            &library.add(u"Gas laws"_s, 4, u"entropy "_s.repeated(6)),
            &library.add(u"Chemistry"_s, 6, u"mol mol mol"_s),
            &library.add(u"Engines"_s, 5, u"heat heat"_s),
        };
        QCOMPARE(tst_class_relevance_detail::titles(ChatService::relevantClasses(candidates, question)), expected);
    }

    void equalScoresNewestFirst()
    {
        test::ChatLibrary library;
        // Given out of date order, so that the list's own order cannot pass for the ranking.
        const QList<const MeetingProject *> candidates{
            &library.add(u"B"_s, 2, u"carnot"_s),
            &library.add(u"D"_s, 4, u"carnot"_s),
            &library.add(u"A"_s, 1, u"carnot"_s),
            &library.add(u"C"_s, 3, u"carnot"_s),
        };
        QCOMPARE(tst_class_relevance_detail::titles(ChatService::relevantClasses(candidates, u"Carnot?"_s)),
                 (QStringList{u"D"_s, u"C"_s, u"B"_s}));
    }

    void emptySearchTextUsesTitle()
    {
        test::ChatLibrary library;
        const QList<const MeetingProject *> candidates{
            &library.add(u"Carnot engines"_s, 1),
            &library.add(u"Later"_s, 2, u"unrelated"_s),
            &library.add(u"Latest"_s, 3, u"unrelated"_s),
        };
        QCOMPARE(tst_class_relevance_detail::titles(ChatService::relevantClasses(candidates, u"carnot"_s)),
                 QStringList{u"Carnot engines"_s});
        // An empty title reads as its localized placeholder, which the question can match too.
        MeetingProject &untitled = library.add(QString(), 0);
        QCOMPARE(ChatService::relevantClasses({&untitled, candidates.at(2)}, untitled.displayTitle()).first(),
                 &untitled);
    }

    void fallbackSizes()
    {
        test::ChatLibrary library;
        const MeetingProject &only = library.add(u"Only"_s, 1, u"text"_s);
        QCOMPARE(ChatService::relevantClasses({&only}, u"quantum"_s), QList<const MeetingProject *>{&only});
        QVERIFY(ChatService::relevantClasses({}, u"entropy"_s).isEmpty());
        QVERIFY(ChatService::relevantClasses({}, QString()).isEmpty());
    }
};

PELKO_TEST(ClassRelevanceTest)
#include "tst_class_relevance.moc"
