/*
 * Drives a real composer through key presses, mouse clicks and drop events, and checks what the
 * user sees against what it hands on. Drafts go in through setText or a drop and leave through the
 * sendRequested signal, which fires even when the send button is disabled. Quotes take another
 * path: they are set in the shared quote state, and the composer shows only the one whose project
 * id is its own. That state outlives each composer, so it is cleared after every test.
 */
#include "ai/chat_quote_state.h"
#include "core/app_language.h"
#include "support/test_registry.h"
#include "ui/chat/chat_composer.h"
#include "ui/chat/quote_chip.h"
#include "ui/kit/styled_button.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko {
namespace chat_composer_test {

// A drop through the box's own drop handling, then the queued hand-over.
bool drop(QWidget *box, QMimeData *mime)
{
    // Both events start out unaccepted, so a true result can only come from a handler that took
    // the drop. A drag enter goes first, as in a real drag.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    enter.setAccepted(false);
    QApplication::sendEvent(box, &enter);
    QDropEvent event(QPointF(5, 5), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    event.setAccepted(false);
    QApplication::sendEvent(box, &event);
    // sendEvent returns before queued calls have run; without this pass the caller would read the
    // draft too early.
    QCoreApplication::processEvents();
    return event.isAccepted();
}

} // namespace chat_composer_test

class ChatComposerTest : public QObject
{
    Q_OBJECT
    QUuid m_project = QUuid::createUuid();

private Q_SLOTS:
    // The placeholder checks compare against Chinese text, so the language has to be fixed before
    // a composer is built.
    void init() { AppLanguage::applyLive(AppLanguage::zhHans); }
    void cleanup()
    {
        // All tests of this object use the same project id, so a quote left behind would show up
        // in the next test's composer.
        ChatQuoteState::shared().clearQuote(m_project);
        AppLanguage::resetForTesting();
    }

    void sendButtonFollowsTheDraftAndTheQuestionInFlight_data()
    {
        QTest::addColumn<QString>("draft");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("canSend");
        QTest::newRow("empty") << QString() << false << false;
        QTest::newRow("white space") << u"  \n \n  "_s << false << false;
        // Spaces around real text do not block sending, and they are still there in the text that
        // is handed on.
        QTest::newRow("question") << u" 总结一下 "_s << false << true;
        QTest::newRow("question while busy") << u"总结一下"_s << true << false;
    }
    void sendButtonFollowsTheDraftAndTheQuestionInFlight()
    {
        QFETCH(QString, draft);
        QFETCH(bool, busy);
        QFETCH(bool, canSend);
        ChatComposer composer(m_project);
        composer.setBusy(busy);
        composer.setText(draft);
        QCOMPARE(composer.canSend(), canSend);
        QCOMPARE(composer.sendButton()->isEnabled(), canSend);
        // Return hands the draft on untouched whatever the button shows; the page decides.
        QSignalSpy sent(&composer, &ChatComposer::sendRequested);
        QTest::keyClick(composer.field(), Qt::Key_Return);
        // This holds for the empty and busy rows too: the key press always sends one signal, and
        // the draft stays in the field.
        QCOMPARE(sent.count(), 1);
        QCOMPARE(sent.first().first().toString(), draft);
        QCOMPARE(composer.text(), draft);
    }

    void returnWithShiftBreaksTheLine()
    {
        ChatComposer composer(m_project);
        QSignalSpy sent(&composer, &ChatComposer::sendRequested);
        composer.setText(u"a"_s);
        QTest::keyClick(composer.field(), Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(sent.count(), 0);
        // The letter and the line break make two characters.
        QCOMPARE(composer.text().size(), 2);
    }

    void placeholderFollowsOnlyThisRecordingsQuote()
    {
        ChatComposer composer(m_project);
        QCOMPARE(composer.field()->placeholderText(), u"问问这段录音…"_s);
        // The shared state does hold this quote, but its id is a fresh one, so the composer must
        // ignore it.
        ChatQuoteState::shared().setQuote({QUuid::createUuid(), u"别的录音"_s, 3.0, {}});
        QCOMPARE(composer.field()->placeholderText(), u"问问这段录音…"_s);
        QVERIFY(!composer.quoteChip());
        ChatQuoteState::shared().setQuote({m_project, u"这段"_s, 3.0, {}});
        QCOMPARE(composer.field()->placeholderText(), u"问问这段引用…"_s);
        ChatQuoteState::shared().clearQuote(m_project);
        QCOMPARE(composer.field()->placeholderText(), u"问问这段录音…"_s);
    }

    // The quote of this recording stands above the field, all of its text in the chip's tooltip; the chip's
    // button removes the quote and the chip with it. A quote made before the composer was shows at once.
    void thisRecordingsQuoteShowsItsChip()
    {
        // A passage on one line at the chip's usual width and on two in a narrower panel: there the chip is as tall
        // as both lines need, in a composer as tall as it asks to be.
        const QString passage = u"We plan the release today. The beta goes"_s;
        // The wrapping width depends on the font, so it is measured on a chip that is never shown.
        // Starting at 320, the width shrinks by one until the height changes.
        const QuoteChip probe({m_project, passage, {}, {}}, {});
        int chipWidth = 320;
        while (chipWidth > 160 && probe.heightForWidth(chipWidth) == probe.heightForWidth(320))
            --chipWidth;
        // The loop also ends at 160 without a wrap; this check stops the test there rather than
        // letting it go on with a one-line chip.
        QVERIFY(probe.heightForWidth(chipWidth) > probe.heightForWidth(320));
        ChatQuoteState::shared().setQuote({m_project, passage, 3.0, {}});
        ChatComposer composer(m_project);
        // The composer's padding is 16 on each side.
        composer.resize(chipWidth + 32, composer.heightForWidth(chipWidth + 32));
        composer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&composer));
        auto *chip = qobject_cast<QuoteChip *>(composer.quoteChip());
        QVERIFY(chip);
        QCOMPARE(chip->quote().text, passage);
        QTRY_VERIFY(chip->isVisible());
        QCOMPARE(chip->width(), chipWidth);
        QCOMPARE(chip->lineCount(), 2);
        QVERIFY2(chip->height() >= chip->heightForWidth(chip->width()),
                 qPrintable(u"the chip is %1 px tall, its lines need %2"_s.arg(chip->height())
                                .arg(chip->heightForWidth(chip->width()))));
        QVERIFY(chip->geometry().bottom() < composer.inputBox()->geometry().top());

        // The quote is replaced while the composer is showing. The chip is fetched again
        // afterwards because the old pointer need not be the chip that shows the new text.
        ChatQuoteState::shared().setQuote({m_project, u"另一段"_s, 9.0, {}});
        chip = qobject_cast<QuoteChip *>(composer.quoteChip());
        QVERIFY(chip);
        QCOMPARE(chip->quote().text, u"另一段"_s);
        QTRY_VERIFY(chip->isVisible());
        QTest::mouseClick(chip->removeButton(), Qt::LeftButton, {}, chip->removeButton()->rect().center());
        // The click has to empty the shared state, not just hide the chip.
        QCOMPARE(ChatQuoteState::shared().quote(), std::nullopt);
        QVERIFY(!composer.quoteChip());
        QCOMPARE(composer.field()->placeholderText(), u"问问这段录音…"_s);
    }

    void droppedTextJoinsTheDraft_data()
    {
        QTest::addColumn<QString>("draft");
        QTest::addColumn<QString>("dropped");
        QTest::addColumn<QString>("result");
        // The dropped text loses its outer white space, and an empty draft gets no leading line
        // break. In the next row one break separates draft and drop.
        QTest::newRow("empty draft") << QString() << u"  引用的句子 \n"_s << u"引用的句子"_s;
        QTest::newRow("draft") << u"问题"_s << u"引用的句子"_s << u"问题\n引用的句子"_s;
    }
    void droppedTextJoinsTheDraft()
    {
        QFETCH(QString, draft);
        QFETCH(QString, dropped);
        QFETCH(QString, result);
        QWidget window;
        auto *composer = new ChatComposer(m_project, &window);
        window.show();
        composer->setText(draft);
        QMimeData mime;
        mime.setText(dropped);
        QVERIFY(chat_composer_test::drop(composer->inputBox(), &mime));
        QCOMPARE(composer->text(), result);
        // Where the platform gives the test window no focus, no widget has it, and that is
        // accepted. Focus on any other widget fails.
        QVERIFY(composer->field()->hasFocus() || !QApplication::focusWidget());
    }

    void dropWithoutTextIsRefused()
    {
        ChatComposer composer(m_project);
        composer.setText(u"问题"_s);
        QMimeData mime;
        // Only image data is offered, so the drop must come back unaccepted with the draft
        // unchanged.
        mime.setData(u"image/png"_s, QByteArray("\x89PNG"));
        QVERIFY(!chat_composer_test::drop(composer.inputBox(), &mime));
        QCOMPARE(composer.text(), u"问题"_s);
    }

    void fieldShowsTwoToSixLines()
    {
        ChatComposer composer(m_project);
        composer.resize(360, 200);
        composer.show();
        ComposerField *field = composer.field();
        composer.setText(u"一行"_s);
        QCOMPARE(field->visibleLineCount(), 2);
        // One line of text still gets the height of two. A fractional line height is multiplied
        // first and then rounded up, so the second line is not cut off.
        QCOMPARE(field->height(), int(std::ceil(2 * field->lineHeight())));
        composer.setText(u"1\n2\n3\n4\n5\n6"_s);
        QCOMPARE(field->visibleLineCount(), 6);
        const int six = field->height();
        composer.setText(u"1\n2\n3\n4\n5\n6\n7"_s);
        // The seventh line is counted as content but adds no height; it is reached through the
        // scroll bar, whose range must therefore be above zero.
        QCOMPARE(field->contentLineCount(), 7);
        QCOMPARE(field->height(), six);
        QVERIFY(field->verticalScrollBar()->maximum() > 0);
    }
};

PELKO_TEST(ChatComposerTest)

} // namespace pelko

#include "tst_chat_composer.moc"
