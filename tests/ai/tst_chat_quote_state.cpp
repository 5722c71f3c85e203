// The chat's one quote: its length limit in characters, the keep and clear rules by recording, and the fragments
// a transcript line marks.
#include "ai/chat_quote_state.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;

class ChatQuoteStateTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void passagesAreTrimmedAndCutInCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored");
        const QString letters = QString(4100, u'x');
        QTest::newRow("long") << u"\n  "_s + letters + u"  "_s << letters.left(4000);
        // A character outside the basic plane is one character, two UTF-16 units.
        const QString faces = QString(u"\U0001F600"_s).repeated(4001);
        QTest::newRow("surrogates") << faces << faces.left(8000);
        QTest::newRow("short") << u" a\nb "_s << u"a\nb"_s;
    }
    void passagesAreTrimmedAndCutInCharacters()
    {
        QFETCH(QString, text);
        QFETCH(QString, stored);
        ChatQuoteState state;
        state.setQuote({m_a, text, 3.0, {}});
        QCOMPARE(state.quote()->text, stored);
    }

    void keepAndClearRules()
    {
        ChatQuoteState state;
        QSignalSpy changes(&state, &ChatQuoteState::quoteChanged);
        const ChatQuoteState::Quote quote{m_a, u"passage"_s, 12.5, {}};
        state.setQuote(quote);
        state.setQuote(quote); // the same quote: nothing
        state.setQuote({m_a, u" \n\t "_s, {}, {}}); // white space only keeps the passage
        QCOMPARE(changes.count(), 1);
        QCOMPARE(state.lastTransition(), ChatQuoteState::Transition::soft);
        QCOMPARE(state.quoteFor(m_a), quote);
        QCOMPARE(state.quoteFor(m_b), std::nullopt);

        state.clearQuote(m_b);
        state.clearQuote(std::nullopt);
        state.keepOnlyFor(m_a);
        QCOMPARE(state.quote(), quote);
        state.clearQuote(m_a);
        QCOMPARE(state.quote(), std::nullopt);
        QCOMPARE(state.lastTransition(), ChatQuoteState::Transition::stiff);

        // Another recording's chat drops the quote at once; a missing recording too.
        for (const std::optional<QUuid> &shown : {std::optional<QUuid>(m_b), std::optional<QUuid>()}) {
            state.setQuote(quote);
            state.keepOnlyFor(shown);
            QCOMPARE(state.quote(), std::nullopt);
            QCOMPARE(state.lastTransition(), ChatQuoteState::Transition::none);
        }
        // An editor's selection quotes its text without start or rows; emptied, it removes its recording's quote.
        state.offerEditorSelection(m_a, u" edited text \n"_s);
        QCOMPARE(state.quote(), (ChatQuoteState::Quote{m_a, u"edited text"_s, std::nullopt, {}}));
        state.offerEditorSelection(m_b, QString());
        QVERIFY(state.quote());
        state.offerEditorSelection(m_a, QString());
        QCOMPARE(state.quote(), std::nullopt);
        QCOMPARE(changes.count(), 8);
    }

    void fragmentsOfTheLinesAQuoteWasSelectedIn()
    {
        ChatQuoteState state;
        const QString line = u"we went to the café, then the café closed"_s;
        QVERIFY(state.quotedFragments(line).isEmpty());
        state.setQuote({m_a, u"the café\n  \nclosed \nnot here"_s, {}, {line, u"other"_s}});
        QCOMPARE(state.quotedFragments(line), (QStringList{u"the café"_s, u"closed"_s}));
        QVERIFY(state.quotedFragments(u"the café"_s).isEmpty()); // not a line the selection was made in
        state.setQuote({m_a, u"the café"_s, {}, {}});            // whole lines mark nothing
        QVERIFY(state.quotedFragments(line).isEmpty());
    }

private:
    const QUuid m_a = QUuid::createUuid();
    const QUuid m_b = QUuid::createUuid();
};

PELKO_TEST(ChatQuoteStateTest)
#include "tst_chat_quote_state.moc"
