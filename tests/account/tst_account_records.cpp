/*
 * Checks how account records are read from JSON and written back: the user, the session around it
 * and the improve-consent status, plus the object that holds that status. Many cases are
 * data-driven, with a _data slot filling rows that the slot of the same name fetches. JSON goes
 * into fromJson, which gives either a record or an error. A date rule passed along separates
 * server replies from the app's own stored form, and the two accept different dates. The language
 * is shared by the whole process, so it is put back after each test.
 */
#include "account/account_session.h"
#include "account/account_user.h"
#include "account/improve_consent.h"
#include "core/app_language.h"
#include "core/internet_date.h"
#include "support/test_registry.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace tst_account_records_detail {

// Text that does not parse, or whose top level is not an object, comes out as an empty object. The
// decoder then sees missing keys, not a parse error.
QJsonObject object(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// Reads as a server reply, where fractions of a second are accepted; the stored rule is exercised
// through AccountSession instead.
AccountDecoding<AccountUser> readUser(const QByteArray &json)
{
    return AccountUser::fromJson(object(json), AccountDateRule::reply);
}

const Date kMorning = Date::fromUnixSeconds(1767605400.0); // 2026-01-05T09:30:00Z

} // namespace tst_account_records_detail

class AccountRecordsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after each test and data row, also when a check failed early, so the Chinese set in
    // minimalUser cannot leak into shownName, which expects English text.
    void cleanup() { AppLanguage::applyLive(AppLanguage::en); }

    void dates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("reads");
        QTest::addColumn<double>("unixSeconds");
        QTest::newRow("whole seconds") << u"2026-01-05T09:30:00Z"_s << true << 1767605400.0;
        QTest::newRow("fraction") << u"2026-01-05T09:30:00.250Z"_s << true << 1767605400.25;
        // 17:30 at +08:00 is 09:30 UTC, so this is the same instant as the first row.
        QTest::newRow("zone offset") << u"2026-01-05T17:30:00+08:00"_s << true << 1767605400.0;
        QTest::newRow("date alone") << u"2026-01-05"_s << false << 0.0;
        QTest::newRow("space separated") << u"2026-01-05 09:30:00Z"_s << false << 0.0;
        QTest::newRow("no zone") << u"2026-01-05T09:30:00"_s << false << 0.0;
        QTest::newRow("no fraction digits") << u"2026-01-05T09:30:00.Z"_s << false << 0.0;
        // The day is checked against the month: the text fails instead of rolling over to 2 March.
        QTest::newRow("30 February") << u"2026-02-30T09:30:00Z"_s << false << 0.0;
        QTest::newRow("trailing text") << u"2026-01-05T09:30:00Zx"_s << false << 0.0;
    }
    // The date parser is reached through created_at, with the rest of the user kept to the least
    // that reads. One bad date fails the whole user.
    void dates()
    {
        QFETCH(QString, text);
        QFETCH(bool, reads);
        QFETCH(double, unixSeconds);
        const auto user = AccountUser::fromJson(
            QJsonObject{{u"id"_s, u"u1"_s}, {u"providers"_s, QJsonArray()}, {u"created_at"_s, text}},
            AccountDateRule::reply);
        QCOMPARE(bool(user), reads);
        if (reads)
            QCOMPARE(user->createdAt, Date::fromUnixSeconds(unixSeconds));
        else
            QCOMPARE(user.error(), u"bad date"_s);
    }

    void minimalUser()
    {
        const auto user = tst_account_records_detail::readUser(R"({"id":"u1","providers":[]})");
        QVERIFY(user);
        // An absent key has to leave its field at the default; a field that got some other value
        // would break this equality.
        QCOMPARE(*user, (AccountUser{.id = u"u1"_s}));
        QCOMPARE(user->effectiveSignInMethods().enabledCount(), 0);
        QCOMPARE(user->shownName(), u"Pelko User"_s);
        // The same user answers in the new language, so the fallback name is chosen at the call
        // and not kept in the record.
        AppLanguage::applyLive(AppLanguage::zhHans);
        QCOMPARE(user->shownName(), u"Pelko 用户"_s);
    }

    // Whatever is wrong anywhere fails the whole user; what nobody declared is ignored.
    void strictReading_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("reads");
        QTest::newRow("providers null") << QByteArray(R"({"id":"u1","providers":null})") << false;
        QTest::newRow("providers absent") << QByteArray(R"({"id":"u1"})") << false;
        QTest::newRow("id a number") << QByteArray(R"({"id":7,"providers":[]})") << false;
        QTest::newRow("a provider not text") << QByteArray(R"({"id":"u1","providers":["apple",1]})") << false;
        QTest::newRow("email a number") << QByteArray(R"({"id":"u1","providers":[],"email":5})") << false;
        // An object that lacks a flag fails, while a null or absent sign_in_methods reads.
        QTest::newRow("sign_in_methods without google")
            << QByteArray(R"({"id":"u1","providers":[],"sign_in_methods":{"email":true,"apple":false}})") << false;
        QTest::newRow("marketing flag as text")
            << QByteArray(R"({"id":"u1","providers":[],"marketing":{"asked":"yes"}})") << false;
        QTest::newRow("terms not an object") << QByteArray(R"({"id":"u1","providers":[],"terms":"2026"})") << false;
        QTest::newRow("optional nulls") << QByteArray(R"({"id":"u1","providers":[],"email":null,"terms":null})")
                                        << true;
        QTest::newRow("unknown keys, deep too")
            << QByteArray(R"({"id":"u1","providers":[],"plan":3,"terms":{"version":"1","x":[]}})") << true;
    }
    void strictReading()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, reads);
        QCOMPARE(bool(tst_account_records_detail::readUser(json)), reads);
    }

    // A flag the server left out stays nullopt and does not turn into false, so "not told" and
    // "no" remain distinct.
    void marketingStaysThreeState()
    {
        const auto user =
            tst_account_records_detail::readUser(R"({"id":"u1","providers":[],"marketing":{"asked":true}})");
        QVERIFY(user);
        QCOMPARE(user->marketing->asked, std::optional(true));
        QCOMPARE(user->marketing->optedIn, std::nullopt);
        QCOMPARE(user->marketing->receivesOffers, std::nullopt);
    }

    void shownName_data()
    {
        QTest::addColumn<QJsonValue>("displayName");
        QTest::addColumn<QJsonValue>("email");
        QTest::addColumn<QString>("shown");
        // Undefined marks a key to leave out, as distinct from a JSON null, which would be
        // inserted.
        const QJsonValue absent(QJsonValue::Undefined);
        QTest::newRow("spaces and tabs only") << QJsonValue(u" \t\u3000"_s) << QJsonValue(u"lin@x.org"_s)
                                              << u"lin"_s;
        QTest::newRow("word in spaces") << QJsonValue(u"\u00a0 Mei\t"_s) << absent << u"Mei"_s;
        // Spaces and tabs are trimmed but line breaks are not. QString::trimmed() would strip the
        // break too and lead to the generic name.
        QTest::newRow("line break kept") << QJsonValue(u"\n"_s) << absent << u"\n"_s;
        // Empty pieces around the @ signs are skipped, so the first piece with text is shown.
        QTest::newRow("nothing before @") << absent << QJsonValue(u"@@host.org"_s) << u"host.org"_s;
        QTest::newRow("@ alone") << absent << QJsonValue(u"@"_s) << u"Pelko User"_s;
        QTest::newRow("empty e-mail") << absent << QJsonValue(u""_s) << u"Pelko User"_s;
    }
    void shownName()
    {
        QFETCH(QJsonValue, displayName);
        QFETCH(QJsonValue, email);
        QFETCH(QString, shown);
        QJsonObject json{{u"id"_s, u"u1"_s}, {u"providers"_s, QJsonArray()}};
        if (!displayName.isUndefined())
            json.insert(u"display_name"_s, displayName);
        if (!email.isUndefined())
            json.insert(u"email"_s, email);
        const auto user = AccountUser::fromJson(json, AccountDateRule::reply);
        QVERIFY(user);
        QCOMPARE(user->shownName(), shown);
    }

    void effectiveSignInMethods()
    {
        const auto derived = tst_account_records_detail::readUser(
            R"({"id":"u1","providers":["google","Apple"],"email":"","sign_in_methods":null})");
        QVERIFY(derived);
        // The middle flag is apple. Provider names match by exact case, so "Apple" leaves it false
        // while "google" counts.
        QCOMPARE(derived->effectiveSignInMethods(), (AccountUser::SignInMethods{true, false, true}));
        QCOMPARE(derived->effectiveSignInMethods().enabledCount(), 2);
        const auto capitalG = tst_account_records_detail::readUser(R"({"id":"u1","providers":["Google"]})");
        QVERIFY(!capitalG->effectiveSignInMethods().google);
        const auto sent = tst_account_records_detail::readUser(
            R"({"id":"u1","providers":["google"],"sign_in_methods":{"email":false,"apple":true,"google":false}})");
        // The provider list says google, but the flags that were sent win as they stand.
        QCOMPARE(sent->effectiveSignInMethods(), (AccountUser::SignInMethods{false, true, false}));
    }

    // The stored form drops the fraction of a second and every absent optional, and reads back equal.
    void sessionRoundTrip()
    {
        const QByteArray reply = R"({"session_token":"tok-1","expires_at":"2026-01-05T09:30:00.750Z",
            "user":{"id":"u1","providers":["apple"],"created_at":"2026-01-05T09:30:00.250Z",
                    "marketing":{"asked":true},"display_name":"Mei"},"extra":1})";
        const auto session =
            AccountSession::fromJson(tst_account_records_detail::object(reply), AccountDateRule::reply);
        QVERIFY(session);
        QCOMPARE(session->restored, std::nullopt);
        QCOMPARE(session->user.createdAt, tst_account_records_detail::kMorning.addingTimeInterval(0.25));

        const QByteArray stored = session->toStoredJson();
        // An absent optional is left out of the text altogether, not written as null.
        QVERIFY(!stored.contains("null"));
        QVERIFY(!stored.contains("restored"));
        QVERIFY(stored.contains(R"("created_at":"2026-01-05T09:30:00Z")"));
        const auto back = AccountSession::fromJson(tst_account_records_detail::object(stored), AccountDateRule::stored);
        QVERIFY(back);
        QCOMPARE(back->sessionToken, u"tok-1"_s);
        // Cut, not rounded: 09:30:00.750 is stored as 09:30:00, where rounding would give
        // 09:30:01.
        QCOMPARE(back->expiresAt, tst_account_records_detail::kMorning);
        QCOMPARE(back->user.createdAt, tst_account_records_detail::kMorning);
        // The lost fraction in created_at is the one difference allowed, so it is evened out and
        // the rest compared whole.
        AccountUser expected = session->user;
        expected.createdAt = tst_account_records_detail::kMorning;
        QCOMPARE(back->user, expected);

        // The stored form takes whole seconds only.
        const auto fraction = AccountSession::fromJson(tst_account_records_detail::object(reply), AccountDateRule::stored);
        QCOMPARE(fraction.error(), u"bad date"_s);
    }

    // Each row has one thing wrong, in the session or in the user inside it, and either way no
    // session comes back.
    void signInReplyFailsWithItsUser_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("sign_in_methods without google")
            << QByteArray(R"({"session_token":"t","user":{"id":"u1","providers":[],
                              "sign_in_methods":{"email":true,"apple":false}}})");
        QTest::newRow("token null") << QByteArray(R"({"session_token":null,"user":{"id":"u1","providers":[]}})");
        QTest::newRow("restored as text")
            << QByteArray(R"({"session_token":"t","restored":"yes","user":{"id":"u1","providers":[]}})");
        QTest::newRow("user missing") << QByteArray(R"({"session_token":"t"})");
    }
    void signInReplyFailsWithItsUser()
    {
        QFETCH(QByteArray, json);
        QVERIFY(!AccountSession::fromJson(tst_account_records_detail::object(json), AccountDateRule::reply));
    }

    void improveConsentStatus_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("reads");
        QTest::newRow("complete, extra key")
            << QByteArray(R"({"collecting":true,"answered":false,"enabled":true,"x":1})") << true;
        QTest::newRow("answered missing") << QByteArray(R"({"collecting":true,"enabled":true})") << false;
        QTest::newRow("enabled as text") << QByteArray(R"({"collecting":true,"answered":true,"enabled":"1"})")
                                         << false;
    }
    void improveConsentStatus()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, reads);
        const auto status = ImproveConsent::Status::fromJson(tst_account_records_detail::object(json));
        QCOMPARE(bool(status), reads);
        // The flags stand in the order collecting, answered, enabled; the single false is the
        // row's answered.
        if (reads)
            QCOMPARE(*status, (ImproveConsent::Status{true, false, true}));
    }

    // Observers hear of changes only; reset leaves a save under way alone.
    void improveConsentReset()
    {
        ImproveConsent consent;
        QSignalSpy status(&consent, &ImproveConsent::statusChanged);
        QSignalSpy dismissed(&consent, &ImproveConsent::dismissedChanged);
        QSignalSpy owner(&consent, &ImproveConsent::ownerTokenChanged);
        QSignalSpy saving(&consent, &ImproveConsent::savingChanged);
        consent.setStatus(ImproveConsent::Status{true, true, false});
        consent.setStatus(ImproveConsent::Status{true, true, false});
        consent.setDismissed(true);
        consent.setOwnerToken(u"tok-1"_s);
        consent.setSaving(true);
        QCOMPARE(status.size(), 1);
        consent.reset();
        // The first reset clears and signals, the second finds nothing to clear. Status, dismissed
        // and owner token therefore end at two signals apiece: one when set, one when cleared.
        consent.reset();
        QCOMPARE(consent.status(), std::nullopt);
        QVERIFY(!consent.dismissed());
        QCOMPARE(consent.ownerToken(), std::nullopt);
        // Still true after both resets, and its spy stays at the one signal from setSaving(true).
        QVERIFY(consent.saving());
        QCOMPARE(status.size(), 2);
        QCOMPARE(dismissed.size(), 2);
        QCOMPARE(owner.size(), 2);
        QCOMPARE(saving.size(), 1);
    }
};

// The class uses Q_OBJECT in a .cpp file, so the .moc include below must come after its
// definition.
PELKO_TEST(AccountRecordsTest)

#include "tst_account_records.moc"
