// What a message shows in the inbox: the kind label, the date text in the in-app language's locale, the sender
// name, the one-line preview of the body, and the sender picture's fallback to the logo.
#include "core/app_language.h"
#include "core/calendar.h"
#include "core/date_formatters.h"
#include "core/internet_date.h"
#include "platform/api_base_url.h"
#include "support/fake_server.h"
#include "support/test_metatypes.h"
#include "support/test_registry.h"
#include "support/time_zone_override.h"
#include "ui/inbox/inbox_message_body.h"
#include "ui/inbox/inbox_row.h"

#include <QBuffer>
#include <QImage>
#include <QLocale>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <unicode/locid.h>

using namespace Qt::StringLiterals;

namespace pelko {

namespace inbox_row_test {

// Builds bare inbox messages in memory and checks the text and widgets made from them, with no
// store in between. Each test starts from message(), sets the further fields it cares about and
// calls the inbox functions, rows or avatars directly. The app language, the desktop clock locale,
// ICU's default locale, the base URL variable and the picture cache are shared by the whole
// process, so one test's change could reach the next. cleanup() therefore resets the language
// after each run, and the tests that touch the others set them back themselves.
InboxMessage message(const QString &kind, std::optional<QString> label = std::nullopt)
{
    InboxMessage m;
    m.id = 1;
    m.kind = kind;
    m.categoryLabel = std::move(label);
    m.title = u"Title"_s;
    return m;
}

// The result is dereferenced unchecked, so `text` must be a timestamp the parser accepts; this is
// for literals in the tests only.
Date at(const QString &text)
{
    return *parseInternetDateTime(text);
}

// ICU puts narrow no-break spaces before "AM"/"PM" in some versions and plain spaces in others.
QString normalized(QString text)
{
    // Both no-break spaces become plain ones, so "9:05", U+202F, "AM" compares equal to the
    // expected "9:05 AM".
    text.replace(QChar(0x202F), u' ');
    text.replace(QChar(0x00A0), u' ');
    return text;
}

} // namespace inbox_row_test

class InboxRowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after each test function and each data row, failed ones included, so a
    // language applied by one row does not reach the next.
    void cleanup() { AppLanguage::resetForTesting(); }

    void kindLabel_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<std::optional<QString>>("label");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("chinese");
        QTest::newRow("review") << u"review"_s << std::optional<QString>() << u"Profile review"_s << u"资料审核"_s;
        QTest::newRow("feedback") << u"feedback"_s << std::optional<QString>() << u"Feedback"_s << u"反馈回复"_s;
        // Kinds match by exact case: "Review" is not "review" and gets the same "Notice" as the
        // unknown kind "plan".
        QTest::newRow("letter case counts") << u"Review"_s << std::optional<QString>() << u"Notice"_s << u"通知"_s;
        QTest::newRow("custom label as received")
            << u"custom"_s << std::optional<QString>(u"Campus News"_s) << u"Campus News"_s << u"Campus News"_s;
        // An empty label differs from a missing one. The optional holds an empty string here,
        // which is shown as it is; without a value, the next row, the translated "Custom" stands
        // in.
        QTest::newRow("custom empty label") << u"custom"_s << std::optional<QString>(QString()) << QString()
                                            << QString();
        QTest::newRow("custom without label") << u"custom"_s << std::optional<QString>() << u"Custom"_s
                                              << u"自定义"_s;
        QTest::newRow("anything else") << u"plan"_s << std::optional<QString>() << u"Notice"_s << u"通知"_s;
    }
    void kindLabel()
    {
        QFETCH(QString, kind);
        QFETCH(std::optional<QString>, label);
        QFETCH(QString, english);
        QFETCH(QString, chinese);
        const InboxMessage m = inbox_row_test::message(kind, label);
        // The same message is asked twice with only the language changed in between, so a label
        // remembered from the first call would fail the second comparison.
        AppLanguage::applyLive(AppLanguage::en);
        QCOMPARE(inboxKindLabel(m), english);
        AppLanguage::applyLive(AppLanguage::zhHans);
        QCOMPARE(inboxKindLabel(m), chinese);
    }

    void emptyCustomLabelStartsTheLineWithTheDot()
    {
        AppLanguage::applyLive(AppLanguage::en);
        // The separator stays even with nothing before it. Only the start is compared, because the
        // helper sets no creation date and the text after the dot is not pinned here.
        QVERIFY(inboxKindAndDate(inbox_row_test::message(u"custom"_s, QString())).startsWith(u" · "_s));
    }

    void senderName()
    {
        AppLanguage::applyLive(AppLanguage::en);
        InboxMessage m = inbox_row_test::message(u"notice"_s);
        QCOMPARE(inboxSenderName(m), u"Administrator"_s);
        m.senderType = u"ai"_s;
        QCOMPARE(inboxSenderName(m), u"AI"_s);
        // The sender type is matched by exact case too: "AI" is not "ai" and falls back to the
        // administrator, as an unset type does.
        m.senderType = u"AI"_s;
        QCOMPARE(inboxSenderName(m), u"Administrator"_s);
        AppLanguage::applyLive(AppLanguage::zhHans);
        QCOMPARE(inboxSenderName(m), u"管理员"_s);
    }

    void dateText_data()
    {
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<QString>("created");
        QTest::addColumn<QString>("expected");
        // Berlin is two hours ahead of UTC in June, so 07:05Z reads 9:05.
        QTest::newRow("en today") << false << u"en_US"_s << u"2025-06-15T07:05:00Z"_s << u"9:05 AM"_s;
        // In early March Berlin is only one hour ahead, so 13:30Z reads 2:30 PM; an offset taken
        // from today's date would give 3:30 PM.
        QTest::newRow("en this year") << false << u"en_US"_s << u"2025-03-03T13:30:00Z"_s << u"Mar 3, 2:30 PM"_s;
        // In an earlier year the year takes the place of the time.
        QTest::newRow("en last year") << false << u"en_US"_s << u"2024-11-20T13:30:00Z"_s << u"Nov 20, 2024"_s;
        QTest::newRow("zh today") << true << u"zh_CN"_s << u"2025-06-15T07:05:00Z"_s << u"09:05"_s;
        QTest::newRow("zh this year") << true << u"zh_CN"_s << u"2025-03-03T13:30:00Z"_s << u"3月3日 14:30"_s;
        QTest::newRow("zh last year") << true << u"zh_CN"_s << u"2024-11-20T13:30:00Z"_s << u"2024年11月20日"_s;
        // The hours are the desktop's clock's, whichever the interface language.
        QTest::newRow("en today, 24-hour desktop") << false << u"en_GB"_s << u"2025-06-15T07:05:00Z"_s << u"09:05"_s;
        QTest::newRow("zh this year, 12-hour desktop")
            << true << u"en_US"_s << u"2025-03-03T13:30:00Z"_s << u"3月3日 下午2:30"_s;
    }
    void dateText()
    {
        QFETCH(bool, chinese);
        QFETCH(QString, desktop);
        QFETCH(QString, created);
        QFETCH(QString, expected);
        setDesktopClockLocaleForTesting(QLocale(desktop));
        // A guard rather than a last line, since a failing QCOMPARE returns from the function at
        // once.
        const auto systemClock = qScopeGuard([] { setDesktopClockLocaleForTesting(std::nullopt); });
        test::TimeZoneOverride zone(u"Europe/Berlin"_s);
        // The system's region is neither language's: the app language alone picks the locale.
        const icu::Locale previous = icu::Locale::getDefault();
        // ICU functions do nothing when handed a status that already holds a failure, so it has to
        // start as U_ZERO_ERROR.
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale("de_DE"), status);
        AppLanguage::applyLive(chinese ? AppLanguage::zhHans : AppLanguage::en);
        InboxMessage m = inbox_row_test::message(u"notice"_s);
        m.createdAt = inbox_row_test::at(created);
        const Calendar calendar(u"gregorian"_s, u"Europe/Berlin"_s);
        // The present moment is passed in, noon on 15 June 2025 in Berlin, so "today" and "this
        // year" do not depend on the day the test runs.
        const QString text = inboxDateText(m, inbox_row_test::at(u"2025-06-15T10:00:00Z"_s), calendar);
        // Put back before the comparison, which would skip this line on a failure and leave later
        // tests with a German default.
        icu::Locale::setDefault(previous, status);
        QCOMPARE(inbox_row_test::normalized(text), expected);
    }

    void preview()
    {
        AppLanguage::applyLive(AppLanguage::en);
        QCOMPARE(inboxPreviewText(u"one\n\n   two"_s), u"one two"_s);
        // Any run of whitespace counts, not just ASCII: the em space U+2003 becomes one plain
        // space, and the tab in front and the line end behind are trimmed away.
        QCOMPARE(inboxPreviewText(u"\t a\u2003b\r\n"_s), u"a b"_s);
        QCOMPARE(inboxPreviewText(QString()), QString());

        InboxMessage m = inbox_row_test::message(u"notice"_s);
        m.body = u"one\n\n   two"_s;
        InboxRow withBody(m);
        QVERIFY(withBody.preview());
        QCOMPARE(withBody.preview()->toPlainText(), u"one two"_s);
        QVERIFY(withBody.unreadDot());
        QCOMPARE(withBody.unreadDot()->accessibleName(), u"Unread"_s);
        // With no body and the message read, the row has no preview and no dot at all: the
        // accessors return null, not a hidden widget.
        m.body.clear();
        m.read = true;
        InboxRow empty(m);
        QVERIFY(!empty.preview());
        QVERIFY(!empty.unreadDot());
    }

    // Without an address, off the API host or over http the logo shows and nothing is asked for.
    void avatarWithoutAUsableAddress()
    {
        // The base URL decides which picture addresses are accepted. The second address below
        // fails on its host; the third has the right host and fails on its scheme.
        qputenv(kAPIBaseURLVariable, "https://api.pelko.app");
        for (const std::optional<QString> &address :
             {std::optional<QString>(), std::optional<QString>(u"https://elsewhere.example/a.png"_s),
              std::optional<QString>(u"http://api.pelko.app/a.png"_s)}) {
            InboxMessage m = inbox_row_test::message(u"notice"_s);
            m.senderAvatarURL = address;
            QVERIFY(!m.resolvedAvatarURL());
            InboxSenderAvatar avatar(m, 44);
            QVERIFY(!avatar.showsPicture());
            // The logo takes the full size asked for, so a row's layout is the same with or
            // without a picture.
            QCOMPARE(avatar.size(), QSize(44, 44));
        }
        InboxMessage m = inbox_row_test::message(u"notice"_s);
        m.senderType = u"ai"_s;
        QCOMPARE(InboxSenderAvatar(m, 44).accessibleName(), u"AI"_s);
        qunsetenv(kAPIBaseURLVariable);
    }

    // A picture is asked for once per address; a failed or undecodable answer stays failed.
    void avatarCache()
    {
        test::FakeServer server;
        QVERIFY(server.start());
        InboxAvatarCache &cache = InboxAvatarCache::shared();
        // The cache is shared by the process, so entries left by earlier tests are dropped before
        // requests are counted.
        cache.resetForTesting();
        QImage picture(8, 8, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        server.route("GET", u"/a.png"_s, test::FakeResponse::text(200, png, "image/png"));
        // This answer succeeds and claims to be a PNG, so it fails only at decoding, while
        // gone.png fails on its status.
        server.route("GET", u"/broken.png"_s, test::FakeResponse::text(200, "nope", "image/png"));
        server.route("GET", u"/gone.png"_s, test::FakeResponse::text(404, "", "text/plain"));

        const auto load = [&](const QString &path) {
            const QUrl url = server.baseUrl().resolved(QUrl(path));
            QSignalSpy done(&cache, &InboxAvatarCache::finished);
            // Waits, for at most five seconds, only when the cache knows neither a picture nor a
            // failure for the address; a repeated load therefore returns at once.
            if (!cache.image(url) && !cache.hasFailed(url))
                done.wait(5000);
            return cache.image(url);
        };
        QVERIFY(!load(u"/broken.png"_s));
        QVERIFY(!load(u"/gone.png"_s));
        const std::optional<QImage> loaded = load(u"/a.png"_s);
        QVERIFY(loaded);
        QCOMPARE(loaded->size(), QSize(8, 8));
        QVERIFY(load(u"/a.png"_s));
        QVERIFY(!load(u"/gone.png"_s));
        // Both addresses were loaded twice, so a single request for each shows that pictures and
        // failures alike are remembered.
        QCOMPARE(server.requests("GET", u"/a.png"_s).size(), 1);
        QCOMPARE(server.requests("GET", u"/gone.png"_s).size(), 1);
        cache.resetForTesting();
    }
};

PELKO_TEST(InboxRowTest)

} // namespace pelko

#include "tst_inbox_row.moc"
