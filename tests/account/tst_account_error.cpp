/*
 * Checks how a failed account request becomes an AccountError and how that error reads to the
 * user. Statuses and server codes go through the conversion first, and the resulting case and
 * wording are compared. Errors built directly are then compared by text and by equality. The
 * display language is shared by these tests, so a test that switches it relies on cleanup() to put
 * English back.
 */
#include "account/account_error.h"
#include "core/app_language.h"
#include "support/test_registry.h"

#include <QSet>
#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;

class AccountErrorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after each data row, also after one that failed. A failing QCOMPARE returns from the
    // test function at once, so a reset at the end of the function would be skipped and the next
    // row would start in Chinese.
    void cleanup() { AppLanguage::applyLive(AppLanguage::en); }

    // A known code beats the status, which decides only when the code is missing or unknown. 500
    // with "email_taken" gives emailTaken, but 502 with "EMAIL_TAKEN" gives serverUnavailable,
    // because the case of the letters counts.
    void fromStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code"); // null: no code
        QTest::addColumn<int>("expected");
        QTest::newRow("401") << 401 << QString() << int(AccountError::unauthorized);
        QTest::newRow("401 email_taken") << 401 << u"email_taken"_s << int(AccountError::emailTaken);
        QTest::newRow("429") << 429 << QString() << int(AccountError::rateLimited);
        QTest::newRow("403") << 403 << QString() << int(AccountError::unexpected);
        QTest::newRow("502 EMAIL_TAKEN") << 502 << u"EMAIL_TAKEN"_s << int(AccountError::serverUnavailable);
        QTest::newRow("500 email_taken") << 500 << u"email_taken"_s << int(AccountError::emailTaken);
        QTest::newRow("200 unknown code") << 200 << u"mystery"_s << int(AccountError::unexpected);
        QTest::newRow("google_not_configured") << 400 << u"google_not_configured"_s << int(AccountError::googleFailed);
        QTest::newRow("google_expired") << 400 << u"google_expired"_s << int(AccountError::googleFailed);
        QTest::newRow("link_expired") << 400 << u"link_expired"_s << int(AccountError::googleFailed);
        QTest::newRow("invalid_apple_token") << 400 << u"invalid_apple_token"_s << int(AccountError::appleFailed);
        QTest::newRow("provider_unavailable on 400") << 400 << u"provider_unavailable"_s
                                                    << int(AccountError::serverUnavailable);
        QTest::newRow("realtime_paused on 200") << 200 << u"realtime_paused"_s << int(AccountError::serverUnavailable);
        QTest::newRow("unauthorized code on 403") << 403 << u"unauthorized"_s << int(AccountError::unauthorized);
        QTest::newRow("reauth_required is no table code") << 403 << u"reauth_required"_s
                                                          << int(AccountError::unexpected);
    }
    void fromStatus()
    {
        QFETCH(int, status);
        QFETCH(QString, code);
        QFETCH(int, expected);
        // Only a null QString stands for no code. An empty string that is not null would be passed
        // on as a code.
        const std::optional<QString> given = code.isNull() ? std::nullopt : std::optional(code);
        // Equality leaves serverAnswered() out: the "realtime_paused on 200" row matches a
        // directly built serverUnavailable here, although the next test shows that the two differ
        // in that flag.
        QCOMPARE(AccountError::fromStatus(status, given), AccountError(AccountError::Case(expected)));
    }

    // A server that answered with a failure is told as unavailable or busy; "Can't reach" is kept for a server
    // that gave no answer.
    void answeredFailuresAreNotUnreachable_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code"); // null: no code
        QTest::newRow("500") << 500 << QString();
        QTest::newRow("503 realtime_unavailable") << 503 << u"realtime_unavailable"_s;
        QTest::newRow("realtime_paused on 200") << 200 << u"realtime_paused"_s;
        QTest::newRow("provider_unavailable on 400") << 400 << u"provider_unavailable"_s;
    }
    void answeredFailuresAreNotUnreachable()
    {
        QFETCH(int, status);
        QFETCH(QString, code);
        const AccountError error = AccountError::fromStatus(status, code.isNull() ? std::nullopt : std::optional(code));
        QCOMPARE(error.kind(), AccountError::serverUnavailable);
        QVERIFY(error.serverAnswered());
        QCOMPARE(error.description(), u"The Pelko server is unavailable or busy right now. Try again later."_s);
        // The same error object is read again after the switch, so the text must be looked up on
        // each call and not stored when the error is made.
        AppLanguage::applyLive(AppLanguage::zhHans);
        QCOMPARE(error.description(), u"Pelko 服务器暂时不可用或繁忙，请稍后再试。"_s);
        AppLanguage::applyLive(AppLanguage::en);
        // Built without a status, the same kind reports no answer and takes the "Can’t reach"
        // wording.
        QVERIFY(!AccountError(AccountError::serverUnavailable).serverAnswered());
        QCOMPARE(AccountError(AccountError::serverUnavailable).description(),
                 u"Can’t reach the Pelko server right now. Try again later."_s);
    }

    // Every case has its own text in both languages, apart from the two that share "Something went wrong".
    void descriptions_data()
    {
        QTest::addColumn<bool>("chinese");
        QTest::newRow("en") << false;
        QTest::newRow("zh") << true;
    }
    void descriptions()
    {
        QFETCH(bool, chinese);
        AppLanguage::applyLive(chinese ? AppLanguage::zhHans : AppLanguage::en);
        QSet<QString> texts;
        // The cast relies on the cases being numbered from 0 to kCaseCount - 1 without gaps.
        for (int i = 0; i < AccountError::kCaseCount; ++i) {
            const QString text = AccountError(AccountError::Case(i)).description();
            QVERIFY2(!text.isEmpty(), qPrintable(QString::number(i)));
            QVERIFY2(!text.contains(u'\''), qPrintable(text)); // typographic apostrophes only
            // CJK punctuation and Han characters start at U+3000. The typographic apostrophe is
            // U+2019, so English text that contains it still counts as having none.
            const bool hasHanzi = std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= 0x3000; });
            QCOMPARE(hasHanzi, chinese);
            texts.insert(text);
        }
        // One less than the number of cases, because endpointMissing and unexpected add the same
        // text to the set. A second shared text would make the set smaller and fail here.
        QCOMPARE(texts.size(), AccountError::kCaseCount - 1);
        QCOMPARE(AccountError(AccountError::endpointMissing).description(),
                 AccountError(AccountError::unexpected).description());
        // The way of verifying is part of the error but does not change its text.
        for (const auto verify : {AccountDeletionStatus::Verify::email, AccountDeletionStatus::Verify::signIn})
            QCOMPARE(AccountError::reauth(verify).description(),
                     AccountError(AccountError::reauthRequired).description());
        const QString banned = AccountError(AccountError::accountBanned).description();
        QVERIFY(banned.contains(u"api.pelko.app/appeal"_s));
        QVERIFY(banned.contains(u"support@pelko.app"_s));
        if (!chinese)
            QCOMPARE(AccountError(AccountError::offline).description(), u"You’re offline."_s);
    }

    void equality()
    {
        using Verify = AccountDeletionStatus::Verify;
        QCOMPARE(AccountError(AccountError::offline), AccountError(AccountError::offline));
        QVERIFY(AccountError::reauth(Verify::email) != AccountError::reauth(Verify::signIn));
        // Verify::none is what a plain reauthRequired holds, so these two are equal, while email
        // and signIn above are not.
        QCOMPARE(AccountError::reauth(Verify::none), AccountError(AccountError::reauthRequired));
        QVERIFY(AccountError(AccountError::offline) != AccountError(AccountError::serverUnavailable));
    }
};

// The class has Q_OBJECT inside a .cpp file, so the moc output has to be included below it.
PELKO_TEST(AccountErrorTest)

#include "tst_account_error.moc"
