// The settings page over real stores: the signed-out and signed-in forms and the redraw between them, the keys the
// page writes and reads, the course section over a timetable store, the microphone list over a scripted device
// list, the subpage sheets, and pictures of the page and its pages.
#include "account/account_store.h"
#include "core/app_language.h"
#include "core/clock.h"
#include "core/settings.h"
#include "core/stored_settings.h"
#include "platform/in_memory_key_storage.h"
#include "platform/keychain_store.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "timetable/timetable_store.h"
#include "ui/kit/elastic_switch.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/menu_picker_views.h"
#include "ui/kit/sheet_dialog.h"
#include "ui/kit/sheet_icon_button.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/theme_store.h"
#include "ui/settings/course_settings_section.h"
#include "ui/settings/mac_microphone_row.h"
#include "ui/settings/mac_settings_subpage.h"
#include "ui/settings/settings_form.h"
#include "ui/settings/settings_looks.h"
#include "ui/settings/settings_view.h"
#include "ui/settings/summary_purpose_row.h"
#include "ui/settings/sheet_parts.h"
#include "ui/settings/summary_purpose_row.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace settings_view_test {

// Gives each id its own token, "tok-U1" for "U1", while the display name is the same for every id.
// The page tests compare the account row with that name, so a change here has to be made there
// too.
AccountSession session(const QString &id)
{
    AccountSession made;
    made.sessionToken = u"tok-"_s + id;
    made.user.id = id;
    made.user.displayName = u"Ada Lovelace"_s;
    return made;
}

// A private settings file and key storage, English, for one test.
struct Defaults {
    // Members are destroyed after the destructor's body has run, so the folder still exists while
    // that body takes the settings and the key storage down.
    QTemporaryDir folder;
    Defaults()
    {
        // Settings, key storage and language belong to the whole process, not to this object. Only
        // one Defaults should therefore be alive at a time, and it has to exist before any store
        // or widget that reads them.
        Settings::setStandard(std::make_shared<Settings>(folder.filePath(u"settings.json"_s)));
        KeychainStore::setStorage(std::make_shared<InMemoryKeyStorage>());
        // The new storage goes in first, then the cached values and the process's copy of the
        // session are dropped. In the other order something could be read from the old storage
        // again in between, and a test could start signed in.
        KeychainStore::clearCacheForTesting();
        AccountSession::forgetProcessCopy();
        AppLanguage::applyLive(AppLanguage::en);
    }
    ~Defaults()
    {
        // The session is removed while this test's storage is still the one in use, and the
        // process copy is forgotten after it, so the next test finds no session in either place.
        KeychainStore::remove(KeychainStore::Key::accountSession);
        AccountSession::forgetProcessCopy();
        Settings::setStandard(nullptr);
        AppLanguage::resetForTesting();
    }
};

// A term of 10281600 seconds, which is 119 days or 17 whole weeks, with one default course so that
// the course list is not empty. The id is new on each call, so two calls give two different
// timetables.
Timetable timetable()
{
    Timetable made;
    made.id = QUuid::createUuid();
    made.name = u"Autumn"_s;
    made.termStart = Date::fromReferenceSeconds(747100800);
    made.termEnd = Date::fromReferenceSeconds(757382400);
    made.courses = {TimetableCourse{}};
    return made;
}

} // namespace settings_view_test

class SettingsViewPageTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<settings_view_test::Defaults> m_defaults;
    // The page gets this as a plain pointer and does not own it, so the account store has to
    // outlive each page made from it.
    std::unique_ptr<AccountStore> m_account;
    QString m_version = u"2.4.1"_s;
    int m_updateChecks = 0;

    // The environment holds a raw account pointer and functions that capture this test object.
    // Callers keep the page in a local variable, which ends it before cleanup() drops the account.
    // Events are processed once after show(), so that posted layout and update work is done before
    // the first check.
    std::unique_ptr<SettingsView> makePage()
    {
        SettingsEnvironment environment;
        environment.account = m_account.get();
        environment.devices = [] { return QList<AudioInputDevice>{{u"mic-1"_s, u"Desk Mic"_s}}; };
        // Read from the member when the page asks, so a test that wants another text changes
        // m_version before it calls makePage().
        environment.versionText = [this] { return m_version; };
        environment.checkForUpdates = [this] { ++m_updateChecks; };
        auto page = std::make_unique<SettingsView>(std::move(environment));
        page->resize(900, 1600);
        page->show();
        QCoreApplication::processEvents();
        return page;
    }

private Q_SLOTS:
    // The private settings and key storage are put in place before the account store is built, so
    // the store cannot pick up a session from outside the test.
    void init()
    {
        m_defaults = std::make_unique<settings_view_test::Defaults>();
        m_account = std::make_unique<AccountStore>(QUrl(u"https://api.example.invalid"_s));
        m_version = u"2.4.1"_s;
        m_updateChecks = 0;
    }
    // The reverse of init(): the account store goes while the private settings and key storage are
    // still installed.
    void cleanup()
    {
        m_account.reset();
        m_defaults.reset();
    }

    // The same page object is kept through signing in and signing out. What is checked is
    // therefore the redraw of an existing page, not the building of a new one.
    void signedOutThenSignedInInPlace()
    {
        auto page = makePage();
        QCOMPARE(page->titleBar()->titleLabel()->text(), u"Settings"_s);
        QCOMPARE(page->liveValue(), u"On-device (sign in for cloud)"_s);
        QCOMPARE(page->translationValue(), u"Available after signing in"_s);
        QVERIFY(page->signInNotice()->isVisible());
        QVERIFY(!page->keytermsRow()->isVisible());
        QVERIFY(!page->marketingSection());
        QCOMPARE(page->accountValue(), u"Not signed in"_s);
        QCOMPARE(page->accountButtonText(), u"Sign In / Sign Up"_s);
        QVERIFY(!page->engineFooter()->text().contains(u"Mac"_s) && !page->engineFooter()->text().contains(u"Apple"_s));

        // The keyword-hints key keeps its value while the row is hidden.
        Settings::standard().setBool(QString::fromLatin1(kDeepgramKeytermsKey), false);
        // The page is told nothing directly; it has to notice the account store's change.
        // Processing events afterwards lets a redraw that was posted to the event loop run before
        // the values are read.
        m_account->adoptSession(settings_view_test::session(u"U1"_s));
        QCoreApplication::processEvents();
        QCOMPARE(page->liveValue(), u"Fast cloud"_s);
        QCOMPARE(page->translationValue(), u"Built into cloud transcription"_s);
        QVERIFY(!page->signInNotice()->isVisible());
        QVERIFY(page->keytermsRow()->isVisible());
        // The row comes back with the false that was stored while it was hidden, so it reads the
        // key and not a state of its own.
        QVERIFY(!page->keytermsRow()->toggle()->isChecked());
        QCOMPARE(page->accountValue(), u"Ada Lovelace"_s);
        QCOMPARE(page->accountButtonText(), u"Manage Account…"_s);

        m_account->signOut();
        QCoreApplication::processEvents();
        QCOMPARE(page->liveValue(), u"On-device (sign in for cloud)"_s);
        QVERIFY(!page->keytermsRow()->isVisible());
        // Comparing with std::optional(false) also proves that the key still exists: a removed key
        // would read as nullopt. Signing out hides the row but leaves the choice for the next
        // sign-in.
        QCOMPARE(Settings::standard().boolValue(QString::fromLatin1(kDeepgramKeytermsKey)), std::optional(false));
    }

    // The stored values and the empty version are set before the page is made, because the checks
    // that follow are about what the page does with them on its first showing.
    void keysWrittenAndRead()
    {
        Settings::standard().setString(QString::fromLatin1(kTranslationEngineKey), u"system"_s);
        Settings::standard().setString(QString::fromLatin1(kSummaryPurposeKey), u"x"_s);
        Settings::standard().setString(QString::fromLatin1(kLiveEngineKey), u"deepgram"_s);
        m_version.clear();
        auto page = makePage();
        // Making and showing the page is enough to replace the stored "system" with "ai"; no
        // control has been touched.
        QCOMPARE(Settings::standard().stringValue(QString::fromLatin1(kTranslationEngineKey)), std::optional(u"ai"_s));
        // The stored purpose "x" is not shown as it stands: the row falls back to a full
        // description.
        QCOMPARE(page->purposeRow()->status(), u"Explains concepts and marks exam points"_s);
        QCOMPARE(page->versionValue(), u"-"_s);
        // The stored live engine plays no part: signed out, the page says on-device.
        QCOMPARE(page->liveValue(), u"On-device (sign in for cloud)"_s);

        // Switches write at once; the defaults read as on.
        struct Case {
            SettingsSwitchRow *row;
            const char *key;
        };
        // None of these keys has been written yet, so a checked switch proves the default. One
        // click then has to store false, and std::optional(false) tells that from a key that was
        // never written.
        for (const Case &c : {Case{page->voiceBoostRow(), kVoiceBoostKey}, Case{page->quickRecordRow(), kQuickRecordEnabledKey},
                              Case{page->autoRemindRow(), kEventsAutoRemindKey}}) {
            QVERIFY2(c.row->toggle()->isChecked(), c.key);
            c.row->toggle()->click();
            QCOMPARE(Settings::standard().boolValue(QString::fromLatin1(c.key)), std::optional(false));
        }
        QCOMPARE(page->quickRecordRow()->title(), u"Start Recording from Quick Actions"_s);

        page->updateButton()->click();
        QCOMPARE(m_updateChecks, 1);

        // Shown again after another writer: "ai" once more.
        page->hide();
        Settings::standard().setString(QString::fromLatin1(kTranslationEngineKey), u"system"_s);
        // No events are processed between show() and the check, so the page has to write the key
        // back within show() itself. Moving that work to a posted call would break this test.
        page->show();
        QCOMPARE(Settings::standard().stringValue(QString::fromLatin1(kTranslationEngineKey)), std::optional(u"ai"_s));
    }

    // Each page is opened twice, closed once with Escape and once with its own button. Both ways
    // have to clear subpage(), or the next click on a button would not open a sheet.
    void subpageOpensAgainAfterClosing()
    {
        auto page = makePage();
        for (const MacSettingsPageInfo &info : macSettingsPages()) {
            page->moreButton(info.page)->click();
            QCOMPARE(page->subpage(), std::optional(info.page));
            // A QPointer turns null when the dialog is deleted, which lets the test see the
            // deletion without touching a dead object.
            QPointer<QDialog> sheet = page->subpageSheet();
            QVERIFY(sheet && sheet->isVisible());
            QCOMPARE(sheet->size(), MacSettingsSubpage::sizeFor(info.page));
            // Escape closes it and clears the state.
            QTest::keyClick(static_cast<SheetDialog *>(sheet.data())->content(), Qt::Key_Escape);
            // The state is cleared within the key press, but the dialog may be deleted later from
            // the event loop. The state is therefore compared at once and the deletion waited for.
            QCOMPARE(page->subpage(), std::nullopt);
            QTRY_VERIFY(!sheet);
            page->moreButton(info.page)->click();
            QVERIFY(page->subpageSheet());
            // Closed from its own button this time.
            auto *subpage = qobject_cast<MacSettingsSubpage *>(static_cast<SheetDialog *>(page->subpageSheet())->content());
            // The cast gives null if the sheet shows another kind of widget, and the test then
            // stops here before it uses the header.
            QVERIFY(subpage);
            subpage->header()->closeButton()->click();
            // The loop goes straight on to the next page's button, so a new sheet has to open even
            // if the old dialog has not been deleted yet.
            QCOMPARE(page->subpage(), std::nullopt);
        }
        QCOMPARE(MacSettingsSubpage::sizeFor(MacSettingsPage::privacy), QSize(640, 660));
        // Raw names are matched to pages, and an unknown name gives no page instead of a default
        // one.
        QCOMPARE(macSettingsPageFromRaw(u"deleteAccount"_s), std::optional(MacSettingsPage::deleteAccount));
        QCOMPARE(macSettingsPageFromRaw(u"nope"_s), std::nullopt);

        page->accountButton()->click();
        QVERIFY(page->showAccount() && page->accountSheet());
        page->accountSheet()->reject();
        // Rejecting the sheet directly, without its buttons, also has to reset the page's flag;
        // the wait allows for that happening from the event loop.
        QTRY_VERIFY(!page->showAccount());
    }

    void pictures_data() { settings_test::addLookLanguageRows({u"PelkoBlue"_s, u"Sage"_s}); }
    // Signed out comes first because the adopted session is not undone inside the loop. Each pass
    // builds its own page, so the second picture shows a page that started signed in. The height
    // of 2300 leaves room for the long form.
    void pictures()
    {
        QFETCH(QString, variant);
        kit_test::RowLook look;
        ThemeStore::shared().choose(ColorTheme::theme(variant), false);
        for (const bool signedIn : {false, true}) {
            if (signedIn)
                m_account->adoptSession(settings_view_test::session(u"U1"_s));
            auto page = makePage();
            page->resize(820, 2300);
            QCoreApplication::processEvents();
            test::saveWidgetPng(page.get(), u"settings-%1-%2-%3"_s.arg(variant, signedIn ? u"in"_s : u"out"_s, look.suffix()));
        }
        // The theme store is shared by the whole process, so the theme is put back for the tests
        // that run after this one.
        ThemeStore::shared().choose(ColorTheme::theme(u"PelkoBlue"_s), false);
    }
};

class CourseSettingsSectionTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<settings_view_test::Defaults> m_defaults;
    // The section takes this store by reference, so the store is reset only in cleanup(), after
    // the section in the test's scope has gone.
    std::unique_ptr<TimetableStore> m_timetables;

private Q_SLOTS:
    void init()
    {
        m_defaults = std::make_unique<settings_view_test::Defaults>();
        m_timetables = std::make_unique<TimetableStore>();
        m_timetables->load(u"U1"_s);
    }
    void cleanup()
    {
        m_timetables.reset();
        m_defaults.reset();
    }

    // The checks after saving and deleting run without processing events, so the section has to
    // follow the store's changes at once. The chained row does not depend on a timetable and
    // starts switched off.
    void rowsFollowTheTimetable()
    {
        CourseSettingsSection section(*m_timetables);
        section.show();
        QVERIFY(!section.autoFileRow()->isVisible());
        QVERIFY(!section.namingRow()->isVisible());
        QVERIFY(section.chainedRow()->isVisible());
        QVERIFY(!section.chainedRow()->toggle()->isChecked());
        // Showing the section writes nothing: the filing key is still absent, not false. That
        // absence is what lets filing count as on once a timetable arrives.
        QCOMPARE(Settings::standard().boolValue(QString::fromLatin1(kAutoFileEnabledKey)), std::nullopt);

        // A fresh install gaining a timetable: filing on, the AI topic title.
        m_timetables->save(settings_view_test::timetable());
        QVERIFY(section.autoFileRow()->isVisible() && section.autoFileRow()->toggle()->isChecked());
        QVERIFY(section.namingRow()->isVisible());
        QCOMPARE(section.namingPicker()->selection(), u"ai"_s);
        QCOMPARE(section.namingPicker()->labelTitle(), u"AI Topic"_s);

        // Sends the picker's signal by hand in place of a choice from the open menu, so the test
        // covers the section's handler and the key it writes.
        Q_EMIT section.namingPicker()->selectionWritten(u"course"_s);
        QCOMPARE(Settings::standard().stringValue(QString::fromLatin1(kAutoFileNamingKey)), std::optional(u"course"_s));
        section.autoFileRow()->toggle()->click();
        QCOMPARE(Settings::standard().boolValue(QString::fromLatin1(kAutoFileEnabledKey)), std::optional(false));
        // namingShown() changes with the click, while the row itself may stay visible a little
        // longer as it closes, hence the wait. Switching on again has to show the row at once,
        // with the earlier choice kept.
        QVERIFY(!section.namingShown());
        QTRY_VERIFY(!section.namingRow()->isVisible());
        section.autoFileRow()->toggle()->click();
        QVERIFY(section.namingShown() && section.namingRow()->isVisible());
        QCOMPARE(section.namingPicker()->selection(), u"course"_s);

        // Dropping the timetable hides both rows and changes no key.
        m_timetables->deleteTimetable();
        QVERIFY(!section.autoFileRow()->isVisible() && !section.namingRow()->isVisible());
        // True comes from the last click on the switch, and "course" from the picker, so a
        // timetable added later finds both choices again.
        QCOMPARE(Settings::standard().boolValue(QString::fromLatin1(kAutoFileEnabledKey)), std::optional(true));
        QCOMPARE(Settings::standard().stringValue(QString::fromLatin1(kAutoFileNamingKey)), std::optional(u"course"_s));
    }
};

class MacMicrophoneRowTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<settings_view_test::Defaults> m_defaults;
    // The row asks for this list through a function, so a test changes the member and calls
    // reload() to play a device being plugged in or taken away.
    QList<AudioInputDevice> m_devices;

private Q_SLOTS:
    void init()
    {
        m_defaults = std::make_unique<settings_view_test::Defaults>();
        // "zoom H1" is listed first on purpose: the row is expected to show "Built-in" before it,
        // which a plain copy of the list would not do.
        m_devices = {{u"b"_s, u"zoom H1"_s}, {u"a"_s, u"Built-in"_s}};
    }
    void cleanup() { m_defaults.reset(); }

    void absentDeviceStaysChosen()
    {
        const QString key = QString::fromLatin1(kAudioInputDeviceKey);
        // The id holds a space and a quotation mark to show that it is stored and compared exactly
        // as it is. The absent device is expected last, although "Previous microphone" would fall
        // between the other two by name.
        Settings::standard().setString(key, u"usb-42 weird\" id"_s);
        MacMicrophoneRow row([this] { return m_devices; });
        row.show();
        const QList<QPair<QString, QString>> expected{
            {u"a"_s, u"Built-in"_s}, {u"b"_s, u"zoom H1"_s}, {u"usb-42 weird\" id"_s, u"Previous microphone (not connected)"_s}};
        QCOMPARE(row.inputs(), expected);
        QCOMPARE(row.picker()->labelTitle(), u"Previous microphone (not connected)"_s);

        // Plugged in: its own name, the setting untouched.
        m_devices.append({u"usb-42 weird\" id"_s, u"Podcast Mic"_s});
        row.reload();
        // Still three entries: the two first devices and the one just connected. The placeholder
        // has given way to the real device and does not stand beside it.
        QCOMPARE(row.inputs().size(), 3);
        QCOMPARE(row.picker()->labelTitle(), u"Podcast Mic"_s);
        QCOMPARE(Settings::standard().stringValue(key), std::optional(u"usb-42 weird\" id"_s));

        // The empty key: the system default, no previous entry; choosing writes at once.
        Settings::standard().setString(key, QString());
        // There is no reload() after the key was emptied, so the row has to follow the setting by
        // itself. The three entries are the connected devices.
        QCOMPARE(row.inputs().size(), 3);
        QCOMPARE(row.picker()->labelTitle(), u"System Default Microphone"_s);
        Q_EMIT row.picker()->selectionWritten(u"a"_s);
        QCOMPARE(Settings::standard().stringValue(key), std::optional(u"a"_s));
        m_devices.clear();
        row.reload();
        // With no devices left, the chosen "a" remains as the only entry, now under the
        // placeholder name, so the list can still show what the setting holds.
        QCOMPARE(row.inputs(), (QList<QPair<QString, QString>>{{u"a"_s, u"Previous microphone (not connected)"_s}}));
    }
};

// Registers each class with the test runner. The moc include below is needed because the Q_OBJECT
// classes are declared in a source file, not in a header.
PELKO_TEST(SettingsViewPageTest)
PELKO_TEST(CourseSettingsSectionTest)
PELKO_TEST(MacMicrophoneRowTest)

#include "tst_settings_view.moc"
