// The devices sheet against the account store on the fake server: the loading, failure and list states, the rows
// and the all-others section, the two sign-outs with their confirmations, toasts and reloads, and pictures of the
// sheet in its states.
#include "account/account_store_fixture.h"
#include "core/dialog_center.h"
#include "core/snackbar_center.h"
#include "support/accessible_tree.h"
#include "support/hang_limit.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/account/account_text.h"
#include "ui/account/devices/devices_sections.h"
#include "ui/account/devices/mac_devices_sheet.h"
#include "ui/account/error_line.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/sheet_icon_button.h"
#include "ui/kit/styled_button.h"

#include <QJsonArray>
#include <QTest>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tst_devices_sections_detail {

// Serves both to route the list's answer and to count loads. The sign-out paths extend it and are
// written out where they are used, so a count on this path and GET covers list loads alone.
const QString kDevices = u"/v1/account/devices"_s;

// One record of the server's list. Leaving `current` out drops the key altogether, which is a
// different input from false: the "no current key" row relies on it.
QJsonObject device(const QString &id, const QString &name, std::optional<bool> current = std::nullopt)
{
    QJsonObject record{{u"id"_s, id}, {u"device"_s, name}, {u"system"_s, u"Linux"_s}, {u"app"_s, u"Pelko 1.2"_s},
                       {u"location"_s, u"Shanghai"_s}, {u"last_active_at"_s, u"2026-01-05T09:30:00Z"_s}};
    // Tests whether a value was given, not the value itself, so a given false is still written as
    // `"current": false`.
    if (current)
        record.insert(u"current"_s, *current);
    return record;
}

QJsonObject list(const QJsonArray &devices)
{
    return QJsonObject{{u"devices"_s, devices}};
}

// The destructive action of the dialog on screen.
void confirm()
{
    const auto &dialog = DialogCenter::shared().current();
    // A failed check returns from this helper and not from the test that called it; the failure is
    // recorded all the same.
    QVERIFY(dialog);
    for (const DialogAction &action : dialog->actions) {
        if (action.kind == DialogAction::Kind::destructive) {
            // The search ends with the first destructive action, so the loop does not go on over a
            // dialog that the choice may have taken down.
            DialogCenter::shared().choose(dialog->id, action.id);
            return;
        }
    }
    QFAIL("no destructive action");
}

} // namespace tst_devices_sections_detail

// The tests share one order: the fake server's answer is set first, then openSheet(), then
// settle(). The sheet asks for the list by itself once opened, so an answer set later could miss
// the first load. Sign-outs go from a button to DialogCenter, are answered there by confirm(), and
// end in a toast, a reload or the error line.
class DevicesSectionsTest : public QObject
{
    Q_OBJECT
    AccountStoreFixture f;

    // Gives the sheet a close callback that does nothing; closingEndsTheLoad() builds its own to
    // count the calls. The caller owns the sheet, and as a local of the test it is gone before
    // cleanup() tears the fixture down.
    std::unique_ptr<MacDevicesSheet> openSheet()
    {
        auto sheet = std::make_unique<MacDevicesSheet>(f.store.get(), [] {});
        sheet->show();
        return sheet;
    }
    static void settle(DevicesSections *sections, DevicesSections::State state)
    {
        // Runs the event loop while it polls, which is what lets the reply arrive. A plain
        // comparison here would still see the loading state.
        QTRY_VERIFY_WITH_TIMEOUT(sections->state() == state, kHangLimitMs);
    }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        f.signIn();
        // With an empty presenter no alert is put up by one; the tests read the question from
        // DialogCenter::current() and answer it there.
        DialogCenter::shared().setAlertPresenter({});
    }
    void cleanup()
    {
        // The snackbar centre is shared by the whole process, so a toast left by one test would
        // still be current in the next. dismiss() takes the id of the toast, or nullopt when none
        // is up.
        const auto &toast = SnackbarCenter::shared().current();
        SnackbarCenter::shared().dismiss(toast ? std::optional(toast->id) : std::nullopt);
        // The language is process-wide too, and the texts compared in this class are English.
        AppLanguage::applyLive(AppLanguage::en);
        f.tearDown();
    }

    void firstFailureOffersTryAgain()
    {
        using namespace tst_devices_sections_detail;
        f.reply("GET", kDevices, 500, QJsonObject());
        auto sheet = openSheet();
        DevicesSections *sections = sheet->sections();
        // Read before the event loop runs again, so the reply cannot have been handled yet and the
        // state is still the first one.
        QCOMPARE(sections->state(), DevicesSections::State::loading);
        QCOMPARE(sheet->size(), MacDevicesSheet::kSize);
        settle(sections, DevicesSections::State::error);
        QCOMPARE(sections->failureText()->text(), u"The Pelko server is unavailable or busy right now. Try again later."_s);
        QVERIFY(sections->retryButton()->isVisible());

        // Takes the place of the 500 for the same method and path, and has to be set before the
        // click that sends the second request.
        f.reply("GET", kDevices, 200, list({device(u"d1"_s, u"ThinkPad"_s, true)}));
        QTest::mouseClick(sections->retryButton(), Qt::LeftButton);
        settle(sections, DevicesSections::State::list);
        // A successful retry must also clear the stored error, not merely switch the state to the
        // list.
        QVERIFY(!sections->error());
        QCOMPARE(sections->rows().size(), 1);
    }

    void unreadableListsFail_data()
    {
        QTest::addColumn<QByteArray>("body");
        // A missing key is a failure, while an empty array under the key is a valid list with no
        // rows, as the "empty" row of rowsAndTheOthersSection() shows.
        QTest::newRow("no devices key") << QByteArray(R"({"items":[]})");
        // The first record is readable and the second is not: one bad id fails the whole list
        // instead of being skipped. A number as id is accepted, see the record with id 7 in
        // pictures().
        QTest::newRow("id true") << QByteArray(R"({"devices":[{"id":"a"},{"id":true}]})");
        QTest::newRow("id object") << QByteArray(R"({"devices":[{"id":{}}]})");
        QTest::newRow("not JSON") << QByteArray("<html>");
    }
    void unreadableListsFail()
    {
        QFETCH(QByteArray, body);
        // Sent as raw bytes because one of the bodies is not JSON and could not be passed as a
        // QJsonObject. Status and content type are those of a good answer, so the body alone
        // causes the failure.
        f.server->route("GET", tst_devices_sections_detail::kDevices, FakeResponse::text(200, body, "application/json"));
        auto sheet = openSheet();
        settle(sheet->sections(), DevicesSections::State::error);
        // An unreadable body gives the general text, unlike the "unavailable or busy" text that a
        // 500 gives in firstFailureOffersTryAgain().
        QCOMPARE(*sheet->sections()->error(), u"Something went wrong. Try again later."_s);
    }

    void rowsAndTheOthersSection_data()
    {
        QTest::addColumn<QJsonArray>("devices");
        // One entry per expected row: true for a row that can be signed out, false for the current
        // device, which gets a badge instead. In these cases `others` is true exactly when the
        // list holds a true.
        QTest::addColumn<QList<bool>>("signOutButtons");
        QTest::addColumn<bool>("others");
        using tst_devices_sections_detail::device;
        QTest::newRow("empty") << QJsonArray() << QList<bool>() << false;
        QTest::newRow("this device alone") << QJsonArray{device(u"d1"_s, u"ThinkPad"_s, true)} << QList<bool>{false}
                                           << false;
        QTest::newRow("no current key") << QJsonArray{device(u"d1"_s, u"ThinkPad"_s)} << QList<bool>{true} << true;
        // The current device comes second from the server and must stay second; it is not moved to
        // the top.
        QTest::newRow("server order kept")
            << QJsonArray{device(u"d2"_s, u"Pixel 8"_s, false), device(u"d1"_s, u"ThinkPad"_s, true)}
            << QList<bool>{true, false} << true;
    }
    void rowsAndTheOthersSection()
    {
        QFETCH(QJsonArray, devices);
        QFETCH(QList<bool>, signOutButtons);
        QFETCH(bool, others);
        f.reply("GET", tst_devices_sections_detail::kDevices, 200, tst_devices_sections_detail::list(devices));
        auto sheet = openSheet();
        DevicesSections *sections = sheet->sections();
        settle(sections, DevicesSections::State::list);
        // Checked first, since the loop below indexes both the rows and the sent records by the
        // expected size.
        QCOMPARE(sections->rows().size(), signOutButtons.size());
        for (int i = 0; i < signOutButtons.size(); ++i) {
            DeviceRow *row = sections->rows().at(i);
            QCOMPARE(row->device().id, devices.at(i).toObject().value(u"id"_s).toString());
            QCOMPARE(row->signOutButton() != nullptr, signOutButtons.at(i));
            QCOMPARE(row->badge() != nullptr, !signOutButtons.at(i));
            // The current device's detail leaves the activity out.
            QCOMPARE(row->detailText().contains(u"Last active"_s), signOutButtons.at(i));
            // The device's picture is left out for assistive technologies, the row's texts are not.
            QWidget *symbol = row->findChild<QWidget *>(u"deviceSymbol"_s);
            QVERIFY(symbol);
            QVERIFY(test::hiddenFromAccessibility(sheet.get(), symbol));
        }
        QCOMPARE(sections->othersSection()->isVisible(), others);
    }

    void signOutOneDevice()
    {
        using namespace tst_devices_sections_detail;
        f.reply("GET", kDevices, 200, list({device(u"me"_s, u"ThinkPad"_s, true), device(u"d2"_s, u"Work laptop"_s)}));
        auto sheet = openSheet();
        DevicesSections *sections = sheet->sections();
        settle(sections, DevicesSections::State::list);
        f.reply("POST", u"/v1/account/devices/d2/sign-out"_s, 200, QJsonObject());
        // Replaces the list's route after the first load is done, so the reload after the sign-out
        // hangs and the state in between can be inspected.
        const auto reload = HeldReply::make();
        f.server->route("GET", kDevices, FakeResponse::heldBy(reload));

        QTest::mouseClick(sections->rows().at(1)->signOutButton(), Qt::LeftButton);
        QVERIFY(DialogCenter::shared().current());
        QCOMPARE(DialogCenter::shared().current()->title, u"Sign out of “Work laptop”?"_s);
        confirm();
        // Busy is set by the choice itself, before any reply has come.
        QVERIFY(sections->busy());
        // A waiting request means that the reload has reached the server, so the sign-out before
        // it has been answered and its toast can be read.
        QTRY_VERIFY_WITH_TIMEOUT(reload->waiting() == 1, kHangLimitMs);
        QCOMPARE(f.count("POST", u"/v1/account/devices/d2/sign-out"_s), 1);
        QCOMPARE(SnackbarCenter::shared().current()->message, u"Signed out of “Work laptop”"_s);
        // The row goes only with the reload; while it runs a second confirmation does nothing.
        QCOMPARE(sections->rows().size(), 2);
        QVERIFY(!sections->rows().at(1)->signOutButton()->isEnabled());
        sections->askSignOutOthers();
        confirm();
        QCOMPARE(f.count("POST", u"/v1/account/devices/sign-out-others"_s), 0);

        // The new list lacks d2. Its row goes, and with the current device alone left the
        // all-others section hides as well.
        reload->release(FakeResponse::json(200, list({device(u"me"_s, u"ThinkPad"_s, true)})));
        QTRY_VERIFY_WITH_TIMEOUT(!sections->busy(), kHangLimitMs);
        QCOMPARE(sections->rows().size(), 1);
        QVERIFY(!sections->othersSection()->isVisible());
        // Moves the fixture's clock, not real time, past the life of the toast.
        f.clock->advance(3s);
        QVERIFY(!SnackbarCenter::shared().current());
    }

    void failuresAfterTheList_data()
    {
        QTest::addColumn<bool>("signOutFails");
        QTest::newRow("sign-out fails") << true;
        QTest::newRow("reload fails") << false;
    }
    void failuresAfterTheList()
    {
        QFETCH(bool, signOutFails);
        using namespace tst_devices_sections_detail;
        f.reply("GET", kDevices, 200, list({device(u"me"_s, u"ThinkPad"_s, true), device(u"d2"_s, u"Work laptop"_s)}));
        auto sheet = openSheet();
        DevicesSections *sections = sheet->sections();
        settle(sections, DevicesSections::State::list);
        f.reply("POST", u"/v1/account/devices/sign-out-others"_s, signOutFails ? 429 : 200, QJsonObject());
        // Set in both rows, but requested in one: a refused sign-out is not followed by a reload.
        f.reply("GET", kDevices, 503, QJsonObject());
        // Drops the first load from the record. Without this the counts below would be 1 and 2
        // instead of 0 and 1.
        f.server->clearRequests();

        QTest::mouseClick(sections->signOutOthersButton(), Qt::LeftButton);
        QCOMPARE(DialogCenter::shared().current()->title, u"Sign out all other devices?"_s);
        confirm();
        QTRY_VERIFY_WITH_TIMEOUT(!sections->busy(), kHangLimitMs);
        // Unlike a failed first load, a failure after the list is shown keeps the list and goes to
        // the error line.
        QCOMPARE(sections->state(), DevicesSections::State::list);
        QCOMPARE(sections->rows().size(), 2);
        QCOMPARE(f.count("GET", kDevices), signOutFails ? 0 : 1);
        // The toast follows the sign-out and not the reload: with 200 and then 503 both the toast
        // and an error are shown.
        QCOMPARE(SnackbarCenter::shared().current().has_value(), !signOutFails);
        QCOMPARE(*sections->errorLine()->text(), signOutFails ? u"Too many requests. Wait a moment and try again."_s
                                                              : u"The Pelko server is unavailable or busy right now. Try again later."_s);
    }

    void anIdTheStoreRefusesIsNeverSent()
    {
        using namespace tst_devices_sections_detail;
        // The slash and the space in this id would change the path it is put into. The row is
        // still listed, with its button; the refusal comes when the sign-out is confirmed.
        f.reply("GET", kDevices, 200, list({device(u"a/b c"_s, u"Odd"_s)}));
        auto sheet = openSheet();
        DevicesSections *sections = sheet->sections();
        settle(sections, DevicesSections::State::list);
        f.server->clearRequests();
        QTest::mouseClick(sections->rows().at(0)->signOutButton(), Qt::LeftButton);
        confirm();
        QTRY_VERIFY_WITH_TIMEOUT(!sections->busy(), kHangLimitMs);
        // Holds because the requests were cleared after the list came in, so even a single
        // sign-out or reload would show here.
        QVERIFY(f.server->requests().isEmpty());
        QCOMPARE(*sections->errorLine()->text(), u"Something went wrong. Try again later."_s);
    }

    void closingEndsTheLoad()
    {
        const auto held = HeldReply::make();
        f.server->route("GET", tst_devices_sections_detail::kDevices, FakeResponse::heldBy(held));
        // Declared before the sheet, whose callback refers to it, so it outlives the sheet.
        int closed = 0;
        MacDevicesSheet sheet(f.store.get(), [&closed] { ++closed; });
        sheet.show();
        // Escape is pressed once the request is known to be at the server, so the close really
        // meets a load in progress.
        QTRY_VERIFY_WITH_TIMEOUT(held->waiting() == 1, kHangLimitMs);
        QTest::keyClick(&sheet, Qt::Key_Escape);
        QCOMPARE(closed, 1);
        held->release(FakeResponse::json(200, tst_devices_sections_detail::list({})));
        // A fixed wait, because the expected outcome is that nothing changes: the late, valid list
        // must not move the state on from loading.
        QTest::qWait(100);
        QCOMPARE(sheet.sections()->state(), DevicesSections::State::loading);
    }

    void pictures_data()
    {
        QTest::addColumn<QString>("look");
        QTest::addColumn<bool>("chinese");
        // Two looks by two languages give four rows, named light-en, light-zh, dark-en and
        // dark-zh.
        for (const QString &look : {u"light"_s, u"dark"_s}) {
            for (const bool chinese : {false, true})
                QTest::newRow(qPrintable(look + (chinese ? u"-zh"_s : u"-en"_s))) << look << chinese;
        }
    }
    void pictures()
    {
        using namespace tst_devices_sections_detail;
        kit_test::RowLook look;
        // The third record differs on purpose: a number as id, `label` in place of `device`, no
        // app and no last activity, and texts long enough to be cut or wrapped.
        const QJsonArray devices{
            device(u"me"_s, u"ThinkPad X1 Carbon"_s, true), device(u"d2"_s, u"Galaxy S23"_s, false),
            QJsonObject{{u"id"_s, 7},
                        {u"label"_s, u"Work laptop with a name far too long to fit on one line of the sheet at all"_s},
                        {u"system"_s, u"Ubuntu 24.04"_s},
                        {u"location"_s, u"A place with a long name that wraps onto a second line of the row"_s}}};
        // Fills the sheet with the theme's window colour before the picture. The colour is read
        // when the lambda runs, after `look` has been set up.
        const auto backed = [this] {
            auto sheet = openSheet();
            sheet->setAutoFillBackground(true);
            QPalette palette = sheet->palette();
            palette.setColor(QPalette::Window, themeWindowBackground().color());
            sheet->setPalette(palette);
            return sheet;
        };
        const auto held = HeldReply::make();
        // One sheet serves two pictures: the held reply keeps it loading for the first, and
        // releasing it as a 500 brings the error for the second.
        f.server->route("GET", kDevices, FakeResponse::heldBy(held));
        auto failing = backed();
        QTRY_VERIFY_WITH_TIMEOUT(held->waiting() == 1, kHangLimitMs);
        f.clock->advance(1500ms); // the loader's frames come from the clock
        saveWidgetPng(failing.get(), u"devices-sheet-loading-"_s + look.suffix());
        held->release(FakeResponse::json(500, QJsonObject()));
        settle(failing->sections(), DevicesSections::State::error);
        saveWidgetPng(failing.get(), u"devices-sheet-error-"_s + look.suffix());
        f.reply("GET", kDevices, 200, list(devices));
        auto listed = backed();
        settle(listed->sections(), DevicesSections::State::list);
        QTest::qWait(500);
        saveWidgetPng(listed.get(), u"devices-sheet-list-"_s + look.suffix());
    }
};

PELKO_TEST(DevicesSectionsTest)
#include "tst_devices_sections.moc"
