// The account manage page against the account store on the fake server: the header and its e-mail line, the sync
// pill, photo uploads and removals with the review notice, the name and e-mail editors, and signing out.
#include "account/account_error.h"
#include "account/account_store_fixture.h"
#include "core/calendar.h"
#include "core/date_formatters.h"
#include "core/dialog_center.h"
#include "core/settings.h"
#include "core/snackbar_center.h"
#include "platform/reduce_motion.h"
#include "support/animation_stepper.h"
#include "support/hang_limit.h"
#include "support/test_registry.h"
#include "sync/sync_engine.h"
#include "ui/account/account_sheet.h"
#include "ui/account/account_text.h"
#include "ui/account/error_line.h"
#include "ui/account/manage/account_manage_view.h"
#include "ui/account/manage/manage_form_section.h"
#include "ui/account/manage/profile_review_notice.h"
#include "ui/account/manage/sync_status_pill.h"
#include "ui/account/widgets/code_field.h"
#include "ui/kit/dialog_host.h"
#include "ui/kit/fitted_text.h"
#include "ui/kit/shape_effect.h"
#include "ui/kit/sheet_icon_button.h"
#include "ui/kit/styled_button.h"
#include "ui/onboarding/pelko_loader.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <utility>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::StringLiterals;

namespace tst_account_manage_detail {

// The server's form of a refusal, with the code nested under `error`. The status is passed
// separately to f.reply().
QJsonObject errorBody(const QString &code)
{
    return QJsonObject{{u"error"_s, QJsonObject{{u"code"_s, code}}}};
}

// Takes the user by value, so the caller's object stays as it was. This is the form in which a
// PATCH answer carries its review along with the user.
QJsonObject withReview(QJsonObject user, const QString &status)
{
    user.insert(u"profile_review"_s, QJsonObject{{u"status"_s, status}});
    return user;
}

// Gives an empty string when no toast is up, so one comparison can check either a message or its
// absence.
QString toast()
{
    return SnackbarCenter::shared().current() ? SnackbarCenter::shared().current()->message : QString();
}

// An unset key reads as an empty string, the same as a stored empty one.
QString setting(const QString &key)
{
    return Settings::standard().stringValue(key).value_or(QString());
}

} // namespace tst_account_manage_detail

// The parts of the manage page that are texts of their inputs: the e-mail line and the review notice.
class AccountManageTextsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The expected texts in this class are English, and the language is process-wide; cleanup()
    // undoes the choice for the tests that follow.
    void init() { AppLanguage::applyLive(AppLanguage::en); }
    void cleanup() { AppLanguage::resetForTesting(); }

    void emailLines_data()
    {
        // A QVariant, because an optional has to travel through the table; the test turns an
        // invalid one into nullopt.
        QTest::addColumn<QVariant>("email"); // a string, or invalid for none
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("row");
        QTest::newRow("address") << QVariant(u"ana@example.com"_s) << u"ana@example.com"_s << u"ana@example.com"_s;
        // The domain is matched without regard to case, and both places then show the same
        // replacement text.
        QTest::newRow("relay, any case") << QVariant(u"x7q@PrivateRelay.AppleID.com"_s) << u"Hidden by Apple"_s
                                         << u"Hidden by Apple"_s;
        // The relay's name before the @ does not count: the address is shown as it is, since its
        // domain is another one.
        QTest::newRow("relay name elsewhere") << QVariant(u"privaterelay.appleid.com@example.com"_s)
                                              << u"privaterelay.appleid.com@example.com"_s
                                              << u"privaterelay.appleid.com@example.com"_s;
        // The two places differ here: the header leaves its line empty, while the row shows a dash
        // so that its value is not blank.
        QTest::newRow("none") << QVariant() << QString() << u"—"_s;
    }
    void emailLines()
    {
        QFETCH(QVariant, email);
        QFETCH(QString, header);
        QFETCH(QString, row);
        const std::optional<QString> address = email.isValid() ? std::optional(email.toString()) : std::nullopt;
        QCOMPARE(AccountManageView::headerEmailLine(address), header);
        QCOMPARE(AccountManageView::emailRowValue(address), row);
    }

    void notice_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("title"); // empty: no notice
        QTest::addColumn<QString>("text");
        QTest::newRow("avatar pending") << u"avatar"_s << u"pending"_s << u"Photo under review"_s
                                        << u"Your new photo will appear once approved. You can’t change it again "
                                           u"until then."_s;
        QTest::newRow("avatar rejected") << u"avatar"_s << u"rejected"_s << u"Photo not approved"_s
                                         << u"The photo you uploaded wasn’t approved, so your previous photo is still "
                                            u"shown. Please choose another photo."_s;
        QTest::newRow("name pending") << u"name"_s << u"pending"_s << u"Name under review"_s
                                      << u"Your new name will appear once approved. You can’t change it again until "
                                         u"then."_s;
        QTest::newRow("name rejected") << u"name"_s << u"rejected"_s << u"Name not approved"_s
                                       << u"The name you entered wasn’t approved, so your previous name is still "
                                          u"shown. Please choose another name."_s;
        // An empty field means that it is not known which change the review is about, so the texts
        // speak of photo or name together.
        QTest::newRow("no field pending") << QString() << u"pending"_s << u"Changes under review"_s
                                          << u"Your new photo or name will appear once approved. You can’t change it "
                                             u"again until then."_s;
        QTest::newRow("no field rejected") << QString() << u"rejected"_s << u"Changes not approved"_s
                                           << u"Your last photo or name change wasn’t approved. Please change it and "
                                              u"submit again."_s;
        // Three fields by two statuses give six rows without a notice: an approved review and an
        // unrecognised status both stay silent.
        for (const QString &field : {u"avatar"_s, u"name"_s, QString()})
            for (const QString &status : {u"approved"_s, u"other"_s})
                QTest::newRow(qPrintable(field + u" "_s + status)) << field << status << QString() << QString();
    }
    void notice()
    {
        QFETCH(QString, field);
        QFETCH(QString, status);
        QFETCH(QString, title);
        QFETCH(QString, text);
        // The last argument is the key of a dismissed rejection; empty means that none was closed.
        // The review's own message, "why", is not part of any expected text.
        const auto content = profileReviewNotice(field, ProfileReview{status, u"why"_s}, QString());
        if (title.isEmpty()) {
            QVERIFY(!content);
            return;
        }
        QVERIFY(content);
        QCOMPARE(content->title, title);
        QCOMPARE(content->text, text);
        QCOMPARE(content->rejected, status == u"rejected"_s);

        ProfileReviewNotice widget([] {});
        widget.setContent(*content);
        // The widget is checked apart from the content: a clock for pending, an exclamation mark
        // for a rejection.
        QCOMPARE(widget.symbolName(), status == u"pending"_s ? u"clock.fill"_s : u"exclamationmark.circle.fill"_s);
        // A rejection can be closed and a pending review cannot. isVisibleTo() answers for a
        // widget that was not shown, where isVisible() would be false.
        QCOMPARE(widget.closeButton()->isVisibleTo(&widget), status == u"rejected"_s);
    }

    // The key is the field, a bar, and the review written out, with nil for a missing message.
    // Quotes and backslashes inside the texts get a backslash before them. The page stores this
    // text in the settings when a rejection is closed, so a change to its form would bring closed
    // rejections back.
    void dismissKey_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QVariant>("message");
        QTest::addColumn<QString>("key");
        QTest::newRow("quoted message") << u"name"_s << u"rejected"_s << QVariant(u"He said \"no\""_s)
                                        << u"name|ProfileReview(status: \"rejected\", message: Optional(\"He said \\\"no\\\"\"))"_s;
        QTest::newRow("no message") << u"avatar"_s << u"rejected"_s << QVariant()
                                    << u"avatar|ProfileReview(status: \"rejected\", message: nil)"_s;
        // One backslash in the status or the message becomes two in the key. With no field the key
        // starts directly with the bar.
        QTest::newRow("backslash, no field") << QString() << u"re\\jected"_s << QVariant(u"a\\b"_s)
                                             << u"|ProfileReview(status: \"re\\\\jected\", message: Optional(\"a\\\\b\"))"_s;
        // A line break and a tab go into the key unescaped, unlike quotes and backslashes.
        QTest::newRow("control characters as they are") << u"name"_s << u"rejected"_s << QVariant(u"a\nb\t"_s)
                                                        << u"name|ProfileReview(status: \"rejected\", message: "
                                                           u"Optional(\"a\nb\t\"))"_s;
    }
    void dismissKey()
    {
        QFETCH(QString, field);
        QFETCH(QString, status);
        QFETCH(QVariant, message);
        QFETCH(QString, key);
        const ProfileReview review{status, message.isValid() ? std::optional(message.toString()) : std::nullopt};
        QCOMPARE(reviewDismissKey(field, review), key);
        // A closed rejection stays closed for exactly that key.
        QVERIFY(!profileReviewNotice(field, review, key) || status != u"rejected"_s);
        // A new message makes a new key, so the notice is back although the earlier rejection was
        // closed. The second half of the condition lets the row through whose status is not a
        // rejection and has no notice to check.
        QVERIFY(profileReviewNotice(field, ProfileReview{status, u"other"_s}, key) || status != u"rejected"_s);
    }
};

PELKO_TEST(AccountManageTextsTest)

class AccountManageViewTest : public QObject
{
    Q_OBJECT
    AccountStoreFixture f;
    // Pages get a plain pointer to the engine, so it has to outlive them; they are locals of the
    // tests and gone before cleanup() resets it.
    std::unique_ptr<SyncEngine> m_engine;
    // Holds the picked photos of a test. init() replaces it, which removes the directory of the
    // test before.
    std::unique_ptr<QTemporaryDir> m_files;
    // Counts the calls of the close callback given to the page or the sheet, so that a double
    // close shows as 2.
    int m_closed = 0;

    // Starts from a fixed address and name. An entry of `extra` with the same key replaces the
    // default, as insert() overwrites: an extra `email` leaves the name as it is.
    QJsonObject user(const QJsonObject &extra = {}) const
    {
        QJsonObject fields{{u"email"_s, u"ana@example.com"_s}, {u"display_name"_s, u"Ana"_s}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            fields.insert(it.key(), it.value());
        return userJson(u"U1"_s, fields);
    }
    // Signed in as `fields`, with the server answering the page's refreshes alike.
    void signIn(const QJsonObject &extra = {}, const QJsonObject &review = QJsonObject{{u"status"_s, u"none"_s}})
    {
        // The page asks for the user and the review again once it is shown. An answer that
        // differed from the signed-in user would overwrite it while a test is looking.
        f.reply("GET", u"/v1/me"_s, 200, user(extra));
        f.reply("GET", u"/v1/me/profile-review"_s, 200, review);
        QJsonObject fields = user(extra);
        // The id is passed to f.signIn() as an argument of its own, so it is taken out of the
        // remaining fields.
        fields.remove(u"id"_s);
        f.signIn(u"tok-1"_s, u"U1"_s, fields);
    }
    // Gives the page as just shown, before its refreshes are answered; settledPage() builds on it.
    std::unique_ptr<AccountManageView> page()
    {
        auto view = std::make_unique<AccountManageView>(*f.store, [this] { ++m_closed; }, m_engine.get());
        view->resize(480, AccountManageView::kHeight);
        view->show();
        // Keyboard focus goes to widgets of the active window, and the tests that wait for
        // hasFocus() depend on it.
        QApplication::setActiveWindow(view.get());
        return view;
    }
    // The page after its refreshes on showing have come back.
    std::unique_ptr<AccountManageView> settledPage()
    {
        auto view = page();
        // The review request stands for the refreshes on showing. It is counted when the server
        // gets it, which is before the page has its answer.
        const bool asked =
            QTest::qWaitFor([this] { return f.count("GET", u"/v1/me/profile-review"_s) >= 1; }, kHangLimitMs);
        // Called directly because QVERIFY contains a bare return, which does not compile in a
        // function with a result. A failure is recorded and the page is still returned.
        QTest::qVerify(asked, "the profile review asked for", "", __FILE__, __LINE__);
        // Gives the event loop time to bring the answers back to the page after the request was
        // seen.
        QTest::qWait(30);
        return view;
    }
    // Returns the full path, or an empty string when the file cannot be opened. The file is closed
    // as `file` goes out of scope, so its bytes are written out before the caller uses the path.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_files->filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(bytes);
        return path;
    }
    QJsonObject lastPatch() const
    {
        const QList<RecordedRequest> patches = f.server->requests("PATCH", u"/v1/me"_s);
        // Without a request this is an empty object, so the caller's comparison fails where last()
        // on an empty list would stop the program.
        return patches.isEmpty() ? QJsonObject() : patches.last().json().toObject();
    }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        m_engine = std::make_unique<SyncEngine>();
        m_files = std::make_unique<QTemporaryDir>();
        m_closed = 0;
    }
    void cleanup()
    {
        // The toast lives in a centre shared by the process and would otherwise be read by toast()
        // in the next test.
        const auto &current = SnackbarCenter::shared().current();
        SnackbarCenter::shared().dismiss(current ? std::optional(current->id) : std::nullopt);
        // Taken down in the reverse of the order in init(): the engine first, then the fixture.
        m_engine.reset();
        f.tearDown();
    }

    void headerFollowsTheUser()
    {
        signIn(QJsonObject{{u"email"_s, u"abc@privaterelay.appleid.com"_s}});
        auto view = settledPage();
        QCOMPARE(f.count("GET", u"/v1/me"_s) >= 1, true);
        QCOMPARE(view->nameLabel()->text(), u"Ana"_s);
        QCOMPARE(view->emailLine()->text(), u"Hidden by Apple"_s);
        QCOMPARE(view->emailValue()->text(), u"Hidden by Apple"_s);
        // A long address keeps its start and end on one line.
        const QString longAddress = QString(120, u'a') + u"@example.com"_s;
        // Changes the user in the store without a request; the page has to follow the store and
        // not just its own refreshes. The address is 120 + 12 = 132 characters long.
        f.store->applyUser(makeUser(user(QJsonObject{{u"email"_s, longAddress}})), u"tok-1"_s);
        // The visible text is cut in the middle, but the accessible name keeps the address whole.
        QCOMPARE(view->emailValue()->accessibleName(), longAddress);
        QVERIFY(view->emailValue()->text().startsWith(u"aaa"_s));
        QVERIFY(view->emailValue()->text().endsWith(u"@example.com"_s));
        QVERIFY(view->emailValue()->text().contains(u'…'));
        QVERIFY(!view->form()->findChildren<ManageFormSection *>().isEmpty());

        // Signed out while shown: the form empties.
        f.store->signOut();
        // Runs the deletions put off with deleteLater(); until then findChildren() could still
        // find the old sections.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(view->form()->findChildren<ManageFormSection *>().isEmpty());
        // The button belongs to the form, so its accessor gives null once the form is empty. Tests
        // that use it need a signed-in page.
        QCOMPARE(view->signOutButton(), nullptr);
    }

    void userWithoutAddress()
    {
        // Calls userJson() directly, because user() would fill in an address and a name.
        f.reply("GET", u"/v1/me"_s, 200, userJson(u"U1"_s));
        f.reply("GET", u"/v1/me/profile-review"_s, 200, QJsonObject{{u"status"_s, u"none"_s}});
        f.signIn(u"tok-1"_s, u"U1"_s);
        auto view = settledPage();
        QCOMPARE(view->emailLine()->text(), QString());
        QCOMPARE(view->emailValue()->text(), u"—"_s);
        // With no display name the header falls back to a general one.
        QCOMPARE(view->nameLabel()->text(), u"Pelko User"_s);
    }

    // The parts handed in from elsewhere: the sign-in methods section sits under the e-mail area and stays across a
    // new form; the devices row asks the host for the list.
    void handedInParts()
    {
        signIn();
        auto view = settledPage();
        // The guarded pointer turns null if the widget is deleted, which is how the check after
        // the second sign-in tells that the section survived.
        QPointer<QWidget> section = new QWidget;
        view->setSignInMethodsSection(section);
        QVERIFY(section->isVisibleTo(view.get()));
        // The section is taken into the form itself, so it would go with the form unless the page
        // moves it out before a rebuild.
        QVERIFY(view->form()->isAncestorOf(section));
        QSignalSpy devices(view.get(), &AccountManageView::devicesRequested);
        QTest::mouseClick(view->devicesButton(), Qt::LeftButton);
        QCOMPARE(devices.size(), 1);

        f.store->signOut();
        signIn();
        // The old form has to be really gone before the section is checked; while its deletion is
        // pending, a section left inside it would still look alive.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(section);
        QVERIFY(view->form()->isAncestorOf(section));
        QVERIFY(section->isVisibleTo(view.get()));
    }

    void signedOutShowsNoSection()
    {
        // Uses page() and not settledPage(), as nobody is signed in and there is no review request
        // to wait for.
        auto view = page();
        QVERIFY(view->form()->findChildren<ManageFormSection *>().isEmpty());
        QVERIFY(view->closeButton()->isEnabled());
    }

    void syncPill()
    {
        signIn();
        AppLanguage::applyLive(AppLanguage::zhHans);
        auto view = settledPage();
        SyncStatusPill *pill = view->syncPill();
        // The state of a new engine: no sync yet, no error and none running.
        QCOMPARE(pill->statusText(), u"等待同步"_s);
        // The error is set before syncing starts, to show which of them wins: while a sync runs
        // its text covers the error, and the error is back as soon as it stops.
        m_engine->setLastError(u"Network down"_s);
        m_engine->setSyncingForTesting(true);
        QCOMPARE(pill->statusText(), u"同步中…"_s);
        QVERIFY(pill->showsLoader());
        QVERIFY(!pill->isEnabled());
        m_engine->setSyncingForTesting(false);
        QCOMPARE(pill->statusText(), u"Network down"_s);
        QVERIFY(!pill->showsLoader());

        // Cleared before a time is set, so the pill is free to show the last sync.
        m_engine->setLastError(std::nullopt);
        const Calendar calendar = Calendar::current();
        // A minute after the day's start falls on the current day whatever hour the clock shows.
        // Counting back from the present could cross midnight.
        const Date today = calendar.startOfDay(f.clock->now()).addingTimeInterval(60);
        m_engine->setLastSyncedAt(today);
        QCOMPARE(pill->statusText(), u"已同步 · "_s + styledDateText(today, DateTextStyle::none, DateTextStyle::brief));
        // A sync of the same day shows its time alone; the date is left out.
        QVERIFY(!pill->statusText().contains(styledDateText(today, DateTextStyle::abbreviated, DateTextStyle::none)));
        // An hour before the day's start lies on the day before, however early it is now, so the
        // date must appear.
        const Date yesterday = calendar.startOfDay(f.clock->now()).addingTimeInterval(-3600);
        m_engine->setLastSyncedAt(yesterday);
        QVERIFY(pill->statusText().startsWith(u"已同步 · "_s));
        QVERIFY(pill->statusText().contains(styledDateText(yesterday, DateTextStyle::abbreviated,
                                                           DateTextStyle::none)));
        AppLanguage::applyLive(AppLanguage::en);
        // Setting the time again after the change of language makes the check run on a text
        // freshly built in English.
        m_engine->setLastSyncedAt(today);
        QVERIFY(pill->statusText().startsWith(u"Synced · "_s));
    }

    void syncButtonWaitsTenSeconds()
    {
        signIn();
        int runs = 0;
        // Stands in for the real sync: it counts and finishes at once, so what keeps the pill
        // disabled below is the waiting time and not a running sync.
        m_engine->setRunner([&runs]() -> QCoro::Task<> {
            ++runs;
            co_return;
        });
        auto view = settledPage();
        SyncStatusPill *pill = view->syncPill();
        QVERIFY(pill->isEnabled());
        QTest::mouseClick(pill, Qt::LeftButton);
        QTest::mouseClick(pill, Qt::LeftButton);
        // Two clicks and a direct call make three requests in a row, and one run must come of
        // them. The engine's own entry point is held back as well as the pill.
        m_engine->manualSync();
        QTRY_COMPARE_WITH_TIMEOUT(runs, 1, kHangLimitMs);
        QVERIFY(!pill->isEnabled());
        // Checks both sides of the limit: at 9,999 ms the pill is still disabled, and one more
        // millisecond makes the full 10,000.
        f.clock->advance(std::chrono::milliseconds(9999));
        QVERIFY(!pill->isEnabled());
        f.clock->advance(std::chrono::milliseconds(1));
        QTRY_VERIFY_WITH_TIMEOUT(pill->isEnabled(), kHangLimitMs);
        QCOMPARE(runs, 1);
    }

    void photoUpload_data()
    {
        QTest::addColumn<bool>("pending");
        QTest::addColumn<QString>("toast");
        QTest::newRow("reviewed first") << true << u"Submitted — it’ll appear once approved"_s;
        QTest::newRow("shown at once") << false << u"Photo updated"_s;
    }
    void photoUpload()
    {
        QFETCH(bool, pending);
        QFETCH(QString, toast);
        signIn();
        auto view = settledPage();
        // The review inside the answer decides the outcome: pending means that the photo was
        // submitted, while a user without a review means that it is in use at once.
        const QJsonObject answer = pending ? tst_account_manage_detail::withReview(user(), u"pending"_s) : user();
        f.reply("PATCH", u"/v1/me"_s, 200, answer);
        view->loadPickedPhoto(writeFile(u"wide.png"_s, pngPhoto(2000, 1000)));
        QTRY_VERIFY_WITH_TIMEOUT(f.count("PATCH", u"/v1/me"_s) == 1, kHangLimitMs);
        // The field is noted by the time the request is at the server, so that a review can be
        // matched to the photo.
        QCOMPARE(tst_account_manage_detail::setting(QString(kProfileReviewLastFieldKey)), u"avatar"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!view->busy(), kHangLimitMs);

        const QJsonObject body = lastPatch();
        // The change sends the photo and nothing else; the name and the address are not repeated.
        QCOMPARE(body.keys(), QStringList{u"avatar_base64"_s});
        const QString text = body.value(u"avatar_base64"_s).toString();
        // The text has to be plain base64 without line breaks. The decoding below stops at an
        // invalid character instead of skipping it, so stray ones would fail the test.
        QVERIFY(!text.contains(u'\n'));
        const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        QVERIFY(decoded);
        QCOMPARE(*decoded, QByteArray::fromBase64(text.toLatin1()));
        QByteArray jpeg = *decoded;
        QBuffer buffer(&jpeg);
        QImageReader reader(&buffer);
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        // The longer side is brought to 512 and the ratio is kept: 2000 × 1000 times 0.256 is 512
        // × 256. The PNG that was picked is sent as a JPEG.
        QCOMPARE(reader.size(), QSize(512, 256));

        QCOMPARE(tst_account_manage_detail::toast(), toast);
        QCOMPARE(view->reviewNotice()->isVisibleTo(view.get()), pending);
        // A pending review blocks another change of photo, but the avatar can still be pressed.
        if (pending) {
            QCOMPARE(view->reviewNotice()->titleLabel()->text(), u"Photo under review"_s);
            QVERIFY(!view->reviewNotice()->closeButton()->isVisibleTo(view.get()));
            QVERIFY(!view->photoChangeButton()->isEnabled());
            QVERIFY(view->avatarButton()->isEnabled());
        }
        QCOMPARE(view->error(), std::nullopt);
    }

    void unusablePhotoSendsNothing()
    {
        signIn();
        AppLanguage::applyLive(AppLanguage::zhHans);
        auto view = settledPage();
        // The name ends in .png but the content is text: the decoding decides, not the extension.
        view->loadPickedPhoto(writeFile(u"notes.png"_s, "these are lecture notes, not a picture"));
        QTRY_VERIFY_WITH_TIMEOUT(view->error().has_value(), kHangLimitMs);
        QCOMPARE(*view->error(), u"这张照片用不了，换一张试试。"_s);
        QCOMPARE(view->errorLine()->text(), view->error());
        // A path with no file behind it ends in the same message as a file that cannot be decoded.
        view->loadPickedPhoto(m_files->filePath(u"missing.png"_s));
        // The message is already on screen from the first attempt, so there is no change to wait
        // for, and a fixed time is given instead.
        QTest::qWait(50);
        QCOMPARE(*view->error(), u"这张照片用不了，换一张试试。"_s);
        QVERIFY(!view->busy());
        QCOMPARE(f.count("PATCH", u"/v1/me"_s), 0);
    }

    void photoRemovalAndFailure()
    {
        signIn();
        auto view = settledPage();
        Settings::standard().setString(QString(kProfileReviewLastFieldKey), u"name"_s);
        f.reply("PATCH", u"/v1/me"_s, 200, user());
        view->removePhoto();
        // The page is busy as soon as the call returns, and signing out is locked until the answer
        // is in.
        QVERIFY(view->busy());
        QVERIFY(!view->signOutButton()->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!view->busy(), kHangLimitMs);
        // A removal is its own flag in the request, not an empty photo.
        QCOMPARE(lastPatch(), (QJsonObject{{u"remove_avatar"_s, true}}));
        QCOMPARE(tst_account_manage_detail::toast(), u"Photo removed"_s);
        QVERIFY(view->signOutButton()->isEnabled());

        // Set to the other field first, so that "avatar" below can only have been written by the
        // upload that follows.
        Settings::standard().setString(QString(kProfileReviewLastFieldKey), u"name"_s);
        f.reply("PATCH", u"/v1/me"_s, 409, tst_account_manage_detail::errorBody(u"profile_review_pending"_s));
        // Hands over the bytes directly, without a file. The server refuses because an earlier
        // change is still under review.
        view->usePhotoBytes(pngPhoto(40, 40));
        QTRY_VERIFY_WITH_TIMEOUT(!view->busy(), kHangLimitMs);
        QCOMPARE(view->error(), std::optional(AccountError(AccountError::profileReviewPending).description()));
        QCOMPARE(tst_account_manage_detail::setting(QString(kProfileReviewLastFieldKey)), u"avatar"_s);
        // Still the toast of the removal: a failed upload reports through the error and puts up no
        // toast.
        QCOMPARE(tst_account_manage_detail::toast(), u"Photo removed"_s);
    }

    void closingARejection()
    {
        // The server's review has a status and a message but no field. This setting supplies the
        // field, and with it the "Name" in the title.
        Settings::standard().setString(QString(kProfileReviewLastFieldKey), u"name"_s);
        signIn({}, QJsonObject{{u"status"_s, u"rejected"_s}, {u"message"_s, u"He said \"no\""_s}});
        auto view = settledPage();
        QTRY_VERIFY_WITH_TIMEOUT(view->reviewNotice()->isVisibleTo(view.get()), kHangLimitMs);
        QCOMPARE(view->reviewNotice()->titleLabel()->text(), u"Name not approved"_s);
        QTest::mouseClick(view->reviewNotice()->closeButton(), Qt::LeftButton);
        // Closing stores the key at once, before the banner has faded out.
        QCOMPARE(tst_account_manage_detail::setting(QString(kProfileReviewDismissedKey)),
                 u"name|ProfileReview(status: \"rejected\", message: Optional(\"He said \\\"no\\\"\"))"_s);
        // Steps the fade to its end, since the banner keeps its place while it fades.
        test::stepAnimations(view->reviewNotice(), 2000);
        QVERIFY(!view->reviewNotice()->isVisibleTo(view.get()));

        // Another page (a relaunch) keeps it closed; a change of the field shows it again.
        view.reset();
        auto again = settledPage();
        QVERIFY(!again->reviewNotice()->isVisibleTo(again.get()));
        // Changing the field alone changes the key from "name|…" to "avatar|…", which is not the
        // one that was closed. The page reacts to the setting without a new request.
        Settings::standard().setString(QString(kProfileReviewLastFieldKey), u"avatar"_s);
        QVERIFY(again->reviewNotice()->isVisibleTo(again.get()));
        QCOMPARE(again->reviewNotice()->titleLabel()->text(), u"Photo not approved"_s);
    }

    void editorsAndBannerFade_data()
    {
        QTest::addColumn<bool>("reduceMotion");
        QTest::newRow("motion") << false;
        QTest::newRow("reduce motion") << true;
    }

    // Opening the e-mail editor puts the entry in the row's place, fading in on the settle spring; a closed review
    // banner fades out before it gives up its place. With reduce motion both are there or gone at once.
    void editorsAndBannerFade()
    {
        QFETCH(bool, reduceMotion);
        ReduceMotion::shared().setOn(reduceMotion);
        // The setting is process-wide, and a failed check leaves the test early; the guard
        // switches it back in that case too.
        const auto restore = qScopeGuard([] { ReduceMotion::shared().setOn(false); });
        Settings::standard().setString(QString(kProfileReviewLastFieldKey), u"name"_s);
        signIn({}, QJsonObject{{u"status"_s, u"rejected"_s}, {u"message"_s, u"No"_s}});
        auto view = settledPage();
        QTRY_VERIFY_WITH_TIMEOUT(view->reviewNotice()->isVisibleTo(view.get()), kHangLimitMs);
        // Lets the banner finish appearing, so that its opacity below comes from the closing
        // alone.
        test::stepAnimations(view.get(), 2000);

        // The places change at once in both rows of the table; just the opacity of the entry takes
        // time.
        view->startEmailEdit();
        QVERIFY(!view->emailRow()->isVisibleTo(view.get()));
        QVERIFY(view->emailEntry()->isVisibleTo(view.get()));
        const auto opacity = [](QWidget *widget) { return ShapeEffect::of(widget)->opacity(); };
        if (!reduceMotion) {
            // 60 ms is far enough in for the fade to have begun and too early for it to have
            // ended, so the opacity must lie strictly between 0 and 1.
            test::stepAnimations(view.get(), 60);
            QVERIFY2(opacity(view->emailEntry()) > 0 && opacity(view->emailEntry()) < 1,
                     qPrintable(QString::number(opacity(view->emailEntry()))));
            test::stepAnimations(view.get(), 2000);
        }
        QCOMPARE(opacity(view->emailEntry()), 1.0);

        QTest::mouseClick(view->reviewNotice()->closeButton(), Qt::LeftButton);
        if (!reduceMotion) {
            test::stepAnimations(view.get(), 60);
            // The banner is still in the layout halfway through. Hiding it at the start of the
            // fade would fail here.
            QVERIFY(view->reviewNotice()->isVisibleTo(view.get()));
            QVERIFY(opacity(view->reviewNotice()) > 0 && opacity(view->reviewNotice()) < 1);
            test::stepAnimations(view.get(), 2000);
        }
        QVERIFY(!view->reviewNotice()->isVisibleTo(view.get()));
    }

    void saveCapsuleGrowsAndShrinks_data()
    {
        QTest::addColumn<bool>("reduceMotion");
        QTest::newRow("motion") << false;
        QTest::newRow("reduce motion") << true;
    }

    // The Save capsule comes growing from nothing about its centre as it fades in, along the standard spring, and
    // goes the same way back before it gives up its place; with reduce motion it is there or gone at once.
    void saveCapsuleGrowsAndShrinks()
    {
        QFETCH(bool, reduceMotion);
        ReduceMotion::shared().setOn(reduceMotion);
        const auto restore = qScopeGuard([] { ReduceMotion::shared().setOn(false); });
        signIn();
        auto view = settledPage();
        QLineEdit *field = view->nameField();
        StyledButton *save = view->saveNameButton();
        // Scale and opacity are read together, as they have to travel together.
        const auto look = [save] { return std::pair(ShapeEffect::of(save)->scale(), ShapeEffect::of(save)->opacity()); };
        // Leaves a margin at both ends, so a value that has barely left 0 or nearly reached 1 does
        // not pass as halfway.
        const auto between = [](double value) { return value > 0.02 && value < 0.98; };
        field->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(field->hasFocus(), kHangLimitMs);
        // The typed letters replace the stored name instead of being added to it.
        field->selectAll();
        QTest::keyClicks(field, u"Bo"_s);
        QVERIFY(save->isVisibleTo(view.get()));
        if (!reduceMotion) {
            test::stepAnimations(view.get(), 60);
            const auto [scale, opacity] = look();
            QVERIFY2(between(scale) && between(opacity), qPrintable(QString::number(scale)));
            test::stepAnimations(view.get(), 2000);
        }
        QCOMPARE(look(), std::pair(1.0, 1.0));

        // Types the stored name again. The draft equals it at the last letter, as "A" and "An"
        // still differ, and from then on there is nothing to save.
        field->selectAll();
        QTest::keyClicks(field, u"Ana"_s);
        if (!reduceMotion) {
            test::stepAnimations(view.get(), 60);
            // While it shrinks the capsule is still in its place; it is hidden when the animation
            // is over.
            QVERIFY(save->isVisibleTo(view.get()));
            const auto [scale, opacity] = look();
            QVERIFY2(between(scale) && between(opacity), qPrintable(QString::number(scale)));
            test::stepAnimations(view.get(), 2000);
        }
        QVERIFY(!save->isVisibleTo(view.get()));
    }

    void saveButtonFollowsTheDraft()
    {
        signIn();
        auto view = settledPage();
        QLineEdit *field = view->nameField();
        QCOMPARE(field->text(), u"Ana"_s);
        QVERIFY(!view->saveNameButton()->isVisibleTo(view.get()));
        field->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(field->hasFocus(), kHangLimitMs);
        field->selectAll();
        QTest::keyClicks(field, u"Bo"_s);
        QVERIFY(view->canSaveName());
        QVERIFY(view->saveNameButton()->isVisibleTo(view.get()));
        field->selectAll();
        // Spaces around the draft are not a change: trimmed, it is the stored name again, and the
        // button leaves.
        QTest::keyClicks(field, u"  Ana "_s);
        test::stepAnimations(view.get(), 2000);
        QVERIFY(!view->saveNameButton()->isVisibleTo(view.get()));

        field->selectAll();
        QTest::keyClicks(field, u" Bo "_s);
        // Holds the answer back so that the page can be looked at in the middle of saving.
        const auto held = HeldReply::make();
        f.server->route("PATCH", u"/v1/me"_s, FakeResponse::heldBy(held));
        QTest::mouseClick(view->saveNameButton(), Qt::LeftButton);
        // Both flags are set by the click itself: one for the page as a whole, the other for the
        // name's own loader.
        QVERIFY(view->busy() && view->savingName());
        QVERIFY(view->nameLoader()->isVisibleTo(view.get()));
        test::stepAnimations(view.get(), 2000);
        QVERIFY(!view->saveNameButton()->isVisibleTo(view.get()));
        // Noted when saving starts, before the server has answered, as with the photo.
        QCOMPARE(tst_account_manage_detail::setting(QString(kProfileReviewLastFieldKey)), u"name"_s);
        // Return and a second save while it runs do nothing.
        view->saveName();
        // Waits until the request has arrived, so the count of 1 further down covers the click and
        // the repeated call alike.
        QTRY_VERIFY_WITH_TIMEOUT(held->waiting() == 1, kHangLimitMs);
        held->release(FakeResponse::json(200, user(QJsonObject{{u"display_name"_s, u"Bo"_s}})));
        QTRY_VERIFY_WITH_TIMEOUT(!view->busy(), kHangLimitMs);
        QCOMPARE(f.count("PATCH", u"/v1/me"_s), 1);
        // The draft was " Bo ": the spaces are taken off before sending, and the field shows the
        // trimmed name afterwards.
        QCOMPARE(lastPatch(), (QJsonObject{{u"display_name"_s, u"Bo"_s}}));
        QCOMPARE(tst_account_manage_detail::toast(), u"Name updated"_s);
        QCOMPARE(field->text(), u"Bo"_s);
        QVERIFY(!view->nameLoader()->isVisibleTo(view.get()));
    }

    void nameLimits_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("sent");
        QTest::newRow("45 letters") << QString(45, u'n') << false;
        // The limit counts characters as a reader sees them. This emoji is two code points and
        // four QChars, so forty of them have a size() of 160 and are still accepted.
        QTest::newRow("40 emoji of several code points") << QString(u"👋🏽"_s).repeated(40) << true;
        // The first length over the limit of 40.
        QTest::newRow("41 characters") << QString(41, u'n') << false;
    }
    void nameLimits()
    {
        QFETCH(QString, name);
        QFETCH(bool, sent);
        signIn();
        AppLanguage::applyLive(AppLanguage::zhHans);
        auto view = settledPage();
        f.reply("PATCH", u"/v1/me"_s, 200, user(QJsonObject{{u"display_name"_s, name}}));
        view->nameField()->setText(name);
        QTest::keyClick(view->nameField(), Qt::Key_Return);
        // A name that is too long is refused on the page: the message appears, the draft stays for
        // correction and the page is not busy.
        if (!sent) {
            QCOMPARE(view->error(), std::optional(u"昵称最多 40 个字。"_s));
            QCOMPARE(view->nameField()->text(), name);
            QVERIFY(!view->busy());
            // Leaves time for a request to reach the server if one had been sent, so that the
            // count of 0 means something.
            QTest::qWait(30);
            QCOMPARE(f.count("PATCH", u"/v1/me"_s), 0);
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(!view->busy(), kHangLimitMs);
        QCOMPARE(lastPatch().value(u"display_name"_s).toString(), name);
        QCOMPARE(tst_account_manage_detail::toast(), u"昵称已更新"_s);
    }

    void clearingTheNameSendsItEmpty()
    {
        signIn();
        auto view = settledPage();
        // The answer carries no display name, as for a user whose name has been cleared.
        f.reply("PATCH", u"/v1/me"_s, 200, userJson(u"U1"_s, QJsonObject{{u"email"_s, u"ana@example.com"_s}}));
        QLineEdit *field = view->nameField();
        field->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(field->hasFocus(), kHangLimitMs);
        field->clear();
        // An empty draft gets no Save button, so this change is sent another way: by leaving the
        // field, which the next line does.
        QVERIFY(!view->saveNameButton()->isVisibleTo(view.get()));
        view->signOutButton()->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(f.count("PATCH", u"/v1/me"_s) == 1, kHangLimitMs);
        // The key is sent with an empty string, which tells the server to clear the name; leaving
        // the key out would not say so.
        QCOMPARE(lastPatch(), (QJsonObject{{u"display_name"_s, QString()}}));
        QTRY_VERIFY_WITH_TIMEOUT(!view->busy(), kHangLimitMs);
    }

    void pendingReviewLocksTheName()
    {
        signIn({}, QJsonObject{{u"status"_s, u"pending"_s}});
        auto view = settledPage();
        QTRY_VERIFY_WITH_TIMEOUT(view->reviewNotice()->isVisibleTo(view.get()), kHangLimitMs);
        // No last field was noted in this test, so the notice has the title for photo or name
        // together.
        QCOMPARE(view->reviewNotice()->titleLabel()->text(), u"Changes under review"_s);
        QVERIFY(!view->nameField()->isEnabled());
        QVERIFY(!view->photoChangeButton()->isEnabled());
        QVERIFY(view->avatarButton()->isEnabled());
    }

    void emailChange()
    {
        signIn();
        AppLanguage::applyLive(AppLanguage::zhHans);
        auto view = settledPage();
        f.reply("POST", u"/v1/me/email/start"_s, 200, QJsonObject{{u"ok"_s, true}});
        f.reply("POST", u"/v1/me/email/verify"_s, 200, user(QJsonObject{{u"email"_s, u"new@example.com"_s}}));
        // Put in before the editor is open, to show that opening it starts from an empty draft.
        view->emailField()->setText(u"stale@example.com"_s);
        QTest::mouseClick(view->emailChangeButton(), Qt::LeftButton);
        QCOMPARE(view->editing(), AccountManageView::Editing::email);
        QCOMPARE(view->emailDraft(), QString());
        QVERIFY(!view->sendCodeButton()->isEnabled());
        // An address without a full domain keeps the button disabled, and Return does not get
        // round that: the count of 1 below would be 2.
        QTest::keyClicks(view->emailField(), u"a@b"_s);
        QVERIFY(!view->sendCodeButton()->isEnabled());
        QTest::keyClick(view->emailField(), Qt::Key_Return);
        // With spaces and capitals on purpose: the button accepts it, and the request carries it
        // trimmed and in lower case.
        view->emailField()->setText(u" New@Example.com "_s);
        QVERIFY(view->sendCodeButton()->isEnabled());
        QTest::mouseClick(view->sendCodeButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!view->busy(), kHangLimitMs);
        QCOMPARE(f.count("POST", u"/v1/me/email/start"_s), 1);
        QCOMPARE(f.server->requests("POST", u"/v1/me/email/start"_s).first().json().toObject(),
                 (QJsonObject{{u"email"_s, u"new@example.com"_s}}));
        // The editor moves to its second step once the server has accepted the address, not on the
        // click.
        QCOMPARE(view->editing(), AccountManageView::Editing::emailCode);
        QVERIFY(!view->confirmButton()->isEnabled());

        // The sixth digit sends the code by itself; the Confirm button is not pressed in this
        // test.
        QTest::keyClicks(view->codeField()->input(), u"123456"_s);
        QTRY_VERIFY_WITH_TIMEOUT(f.count("POST", u"/v1/me/email/verify"_s) == 1, kHangLimitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!view->busy(), kHangLimitMs);
        // The code goes out with the same cleaned address that was used to ask for it.
        QCOMPARE(f.server->requests("POST", u"/v1/me/email/verify"_s).first().json().toObject(),
                 (QJsonObject{{u"email"_s, u"new@example.com"_s}, {u"code"_s, u"123456"_s}}));
        QCOMPARE(view->editing(), AccountManageView::Editing::none);
        QCOMPARE(tst_account_manage_detail::toast(), u"邮箱已更改"_s);
        // The new address comes from the user in the answer, which goes through the store to the
        // row.
        QCOMPARE(view->emailValue()->text(), u"new@example.com"_s);
        // Both sides of the toast's life: still there at 2,999 ms, gone at 3,000.
        f.clock->advance(std::chrono::milliseconds(2999));
        QCOMPARE(tst_account_manage_detail::toast(), u"邮箱已更改"_s);
        f.clock->advance(std::chrono::milliseconds(1));
        QTRY_COMPARE_WITH_TIMEOUT(tst_account_manage_detail::toast(), QString(), kHangLimitMs);
    }

    void emailFailures()
    {
        signIn();
        auto view = settledPage();
        f.reply("POST", u"/v1/me/email/start"_s, 409, tst_account_manage_detail::errorBody(u"email_taken"_s));
        view->startEmailEdit();
        view->emailField()->setText(u"bo@example.com"_s);
        view->sendEmailCode();
        QTRY_VERIFY_WITH_TIMEOUT(!view->busy(), kHangLimitMs);
        QCOMPARE(view->error(), std::optional(AccountError(AccountError::emailTaken).description()));
        // A refused address keeps the first step open, so that it can be corrected.
        QCOMPARE(view->editing(), AccountManageView::Editing::email);

        f.reply("POST", u"/v1/me/email/start"_s, 200, QJsonObject{{u"ok"_s, true}});
        f.reply("POST", u"/v1/me/email/verify"_s, 400, tst_account_manage_detail::errorBody(u"invalid_code"_s));
        // Sent without typing again: the draft has survived the failure.
        view->sendEmailCode();
        QTRY_VERIFY_WITH_TIMEOUT(view->editing() == AccountManageView::Editing::emailCode, kHangLimitMs);
        QTest::keyClicks(view->codeField()->input(), u"111111"_s);
        QTRY_VERIFY_WITH_TIMEOUT(view->error().has_value() && !view->busy(), kHangLimitMs);
        QCOMPARE(view->error(), std::optional(AccountError(AccountError::invalidCode).description()));
        // A wrong code is emptied for the next try, while the step and its field stay.
        QCOMPARE(view->codeDraft(), QString());
        QCOMPARE(view->editing(), AccountManageView::Editing::emailCode);
        QVERIFY(view->codeField()->isVisibleTo(view.get()));
    }

    void cancelSendsNothing()
    {
        signIn();
        auto view = settledPage();
        // Drops the page's own refreshes from the record, so the single request counted below is
        // the one that asks for the code.
        f.server->clearRequests();
        view->startEmailEdit();
        // The first cancel happens before anything is sent, the second one after the code was
        // asked for. Both lead back to no editing.
        QTest::mouseClick(view->cancelEmailButton(), Qt::LeftButton);
        QCOMPARE(view->editing(), AccountManageView::Editing::none);
        f.reply("POST", u"/v1/me/email/start"_s, 200, QJsonObject{{u"ok"_s, true}});
        view->startEmailEdit();
        view->emailField()->setText(u"bo@example.com"_s);
        view->sendEmailCode();
        QTRY_VERIFY_WITH_TIMEOUT(view->editing() == AccountManageView::Editing::emailCode, kHangLimitMs);
        QTest::mouseClick(view->cancelEmailButton(), Qt::LeftButton);
        QCOMPARE(view->editing(), AccountManageView::Editing::none);
        QTest::qWait(30);
        QCOMPARE(f.server->requests().size(), 1);
        // A cancelled edit leaves nothing behind: neither the address nor the code is there on
        // reopening.
        view->startEmailEdit();
        QCOMPARE(view->emailDraft(), QString());
        QCOMPARE(view->codeDraft(), QString());
    }

    void signOut_data()
    {
        QTest::addColumn<bool>("reachable");
        QTest::newRow("server reachable") << true;
        QTest::newRow("server unreachable") << false;
    }
    void signOut()
    {
        QFETCH(bool, reachable);
        signIn();
        auto view = settledPage();
        f.reply("POST", u"/v1/auth/logout"_s, 200, QJsonObject{{u"ok"_s, true}});
        QTest::mouseClick(view->signOutButton(), Qt::LeftButton);
        // Stays true for as long as the question is open, and goes back to false when it is
        // declined.
        QVERIFY(view->askSignOut());
        const auto choose = [](int index) {
            // Copied, so that the model stays whole while choose() changes the centre's current
            // dialog.
            const std::optional<DialogModel> dialog = DialogCenter::shared().current();
            QVERIFY(dialog);
            QCOMPARE(dialog->title, u"Sign out?"_s);
            DialogCenter::shared().choose(dialog->id, dialog->actions.at(index).id);
        };
        // The first action declines: the user stays signed in and the page open.
        choose(0);
        QVERIFY(!view->askSignOut());
        QVERIFY(f.store->isSignedIn());
        QCOMPARE(m_closed, 0);

        QTest::mouseClick(view->signOutButton(), Qt::LeftButton);
        QCOMPARE(DialogCenter::shared().current()->actions.at(1).kind, DialogAction::Kind::destructive);
        // The server drops the connection in place of the 200 set above.
        if (!reachable)
            f.server->route("POST", u"/v1/auth/logout"_s, FakeResponse::dropped());
        choose(1);
        // Checked right after the choice: the account is signed out locally without waiting for
        // the server, so an unreachable one does not stand in the way.
        QVERIFY(!f.store->isSignedIn());
        QCOMPARE(tst_account_manage_detail::toast(), u"Signed out"_s);
        QCOMPARE(m_closed, 1);
        if (reachable)
            QTRY_VERIFY_WITH_TIMEOUT(f.count("POST", u"/v1/auth/logout"_s) == 1, kHangLimitMs);
        // Gives a late answer or a failed request time to come back; neither may close the page a
        // second time.
        QTest::qWait(30);
        QCOMPARE(m_closed, 1);
    }

    // The question shown as an alert on the sheet and taken away with no choice made (closed with every dialog,
    // or replaced by another alert on the sheet): the next press of Sign Out asks again.
    void signOutAsksAgainAfterItsAlertWentUnanswered_data()
    {
        QTest::addColumn<bool>("replaced");
        QTest::newRow("closed with every dialog") << false;
        QTest::newRow("replaced by another alert") << true;
    }
    void signOutAsksAgainAfterItsAlertWentUnanswered()
    {
        QFETCH(bool, replaced);
        signIn();
        auto view = settledPage();
        QList<QUuid> shown;
        // Stands in for the alerts on the sheet: it notes the id and returns true to say that it
        // shows the question. The second function reports an alert closed when the centre takes it
        // away.
        DialogCenter::shared().setAlertPresenter([&shown](const DialogModel &model) {
            shown.append(model.id);
            return true;
        }, [](const QUuid &id) { DialogCenter::shared().alertClosed(id); });
        // Puts the usual alerts back even if a check fails. It is declared after `shown`, so it
        // runs before that list goes, and no presenter is left referring to it.
        const auto restore = qScopeGuard([] { installDialogAlerts(); });
        QTest::mouseClick(view->signOutButton(), Qt::LeftButton);
        QCOMPARE(shown.size(), 1);
        // Reports the alert closed from outside, without a choice, as when another alert takes its
        // place; the other case goes through the centre.
        if (replaced)
            DialogCenter::shared().alertClosed(shown.first());
        else
            DialogCenter::shared().dismiss();
        QTest::mouseClick(view->signOutButton(), Qt::LeftButton);
        // A second alert proves that the page did not go on believing its first question was open.
        QCOMPARE(shown.size(), 2);
        // While that one shows, a press asks nothing more.
        QTest::mouseClick(view->signOutButton(), Qt::LeftButton);
        QCOMPARE(shown.size(), 2);
        // Taking the question away is not a yes: the account is still signed in.
        DialogCenter::shared().dismiss();
        QVERIFY(f.store->isSignedIn());
    }

    // In the account sheet: the page is 640 high, and Escape closes the sheet once.
    void inTheSheet()
    {
        signIn();
        AccountSheet::PageMakers makers;
        // The sheet passes its own close function to the page, so a close asked for by the page
        // goes through the sheet.
        makers.manage = [this](std::function<void()> onClose) -> QWidget * {
            return new AccountManageView(*f.store, std::move(onClose), m_engine.get());
        };
        AccountSheet::setPageMakers(makers);
        {
            // In a block of its own, so the sheet and its page are gone before the makers are
            // reset.
            AccountSheet sheet(*f.store, AccountSheetPage::account, [this] { ++m_closed; });
            sheet.show();
            QApplication::setActiveWindow(&sheet);
            auto *view = qobject_cast<AccountManageView *>(sheet.content());
            QVERIFY(view);
            QCOMPARE(sheet.height(), AccountManageView::kHeight);
            // Pressed on a button deep in the page, from where the key travels outwards. A count
            // of 1 shows that the page and the sheet do not both act on it.
            QTest::keyClick(view->signOutButton(), Qt::Key_Escape);
            QCOMPARE(m_closed, 1);
        }
        // The makers are kept for the whole class of sheets, and this one holds `this`; left in
        // place it would outlast the test object.
        AccountSheet::setPageMakers({});
    }

    void escapeWhileANameChangeRuns()
    {
        signIn();
        auto view = settledPage();
        const auto held = HeldReply::make();
        f.server->route("PATCH", u"/v1/me"_s, FakeResponse::heldBy(held));
        view->nameField()->setText(u"Bo"_s);
        view->saveName();
        QVERIFY(view->busy());
        // Closing stays possible while a change runs, unlike signing out, which is locked while
        // the page is busy.
        QVERIFY(view->closeButton()->isEnabled());
        QTest::keyClick(view->nameField(), Qt::Key_Escape);
        QCOMPARE(m_closed, 1);
        // The page is destroyed with its request still open, so the rest of the change has to
        // finish without it.
        view.reset();
        QTRY_VERIFY_WITH_TIMEOUT(held->waiting() == 1, kHangLimitMs);
        held->release(FakeResponse::json(200, user(QJsonObject{{u"display_name"_s, u"Bo"_s}})));
        // The toast and the store's user are updated after the page has gone: closing the page
        // does not cancel the change.
        QTRY_COMPARE_WITH_TIMEOUT(tst_account_manage_detail::toast(), u"Name updated"_s, kHangLimitMs);
        QCOMPARE(f.store->user()->displayName, std::optional(u"Bo"_s));
    }
};

PELKO_TEST(AccountManageViewTest)

#include "tst_account_manage.moc"
