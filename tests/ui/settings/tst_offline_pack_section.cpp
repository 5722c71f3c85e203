/*
 * Tests the offline pack section and the summary purpose row by driving their controls, the pack
 * and the stored settings, then reading back titles, status lines and which buttons are hidden.
 * Fixture puts an OfflinePack over scripted speech packs, or over this system's provider when a
 * test asks for it, and each section is built on that pack. Time and animations are moved on by
 * hand, so a toast's end or a fade can be checked at an exact point. The language and the snackbar
 * centre are shared by the whole process; cleanup() resets the language.
 */
#include "audio/offline_pack.h"
#include "audio/pocketsphinx_speech_packs.h"
#include "core/clock.h"
#include "core/detached_task.h"
#include "core/settings.h"
#include "core/snackbar_center.h"
#include "support/animation_stepper.h"
#include "support/scripted_speech_packs.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/kit/elastic_switch.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/menu_picker_views.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/theme_colors.h"
#include "ui/onboarding/pelko_loader.h"
#include "ui/settings/offline_pack_section.h"
#include "ui/settings/settings_form.h"
#include "ui/settings/summary_purpose_row.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QMenu>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;


namespace pelko {
namespace offline_section_test {

using State = OfflinePack::SpeechState;
using Accessory = OfflinePackSection::SpeechAccessory;

// The settings page's ground under the section, as the pictures show it.
class Backdrop : public QWidget
{
public:
    Backdrop()
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(20, 20, 20, 20);
        layout->setSpacing(20);
        // The height is provisional: snap() in pictures() sets it from the layout's size hint once
        // there is content, and keeps the width of 520.
        resize(520, 10);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), themeWindowBackground().color());
    }
};

// A pack over the scripted speech packs (or this system's, from a model folder holding English) and no on-device
// translation.
struct Fixture : test::OfflinePackWorld {
    // Declared before pack, so it is destroyed after it and the model folder exists for as long as
    // the pack does.
    QTemporaryDir models;
    std::unique_ptr<OfflinePack> pack;

    explicit Fixture(bool thisSystem = false)
    {
        // The scripted packs are the default. With thisSystem set, the pack gets another provider,
        // and changes a test makes to speech no longer reach it.
        std::shared_ptr<SpeechPackProvider> speechPacks = speech;
        if (thisSystem) {
            // Written before the provider is made, so the English model is there whether the
            // folder is looked at on construction or later.
            test::writeEnglishModelFolder(models.path());
            speechPacks = std::make_shared<PocketSphinxSpeechPacks>(models.path());
        }
        pack = std::make_unique<OfflinePack>(
            OfflinePack::Services{speechPacks, std::make_shared<UnavailableTranslationPacks>(), {}});
    }
};

} // namespace offline_section_test

class OfflinePackSectionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Tests here apply the language their expected texts need; this puts it back even when a check
    // failed halfway.
    void cleanup() { AppLanguage::resetForTesting(); }

    void speechStatusAndAccessory_data()
    {
        using offline_section_test::State;
        using offline_section_test::Accessory;
        QTest::addColumn<State>("state");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("chinese");
        QTest::addColumn<Accessory>("accessory");
        // A fraction of 0 shows no percentage at all, just the bare word, while the loader is
        // already there.
        QTest::newRow("starting") << State::downloading(0) << u"Downloading…"_s << u"正在下载…"_s << Accessory::loader;
        // Percentages are cut, not rounded up: 0.425 is 42.5 and reads 42%.
        QTest::newRow("42%") << State::downloading(0.425) << u"Downloading 42%"_s << u"正在下载 42%"_s
                             << Accessory::loader;
        // 0.999 is 99.9 and still reads 99%, so 100% doesn't appear before the fraction reaches
        // 1.0.
        QTest::newRow("99%") << State::downloading(0.999) << u"Downloading 99%"_s << u"正在下载 99%"_s
                             << Accessory::loader;
        QTest::newRow("100%") << State::downloading(1.0) << u"Downloading 100%"_s << u"正在下载 100%"_s
                              << Accessory::loader;
        QTest::newRow("built in") << State::systemManaged(true) << u"Built in, works offline"_s
                                  << u"系统自带，可离线识别"_s << Accessory::none;
        // Neither system-managed state has an accessory, because the pack comes with the system
        // and there is nothing to download or delete here.
        QTest::newRow("system update") << State::systemManaged(false) << u"Available after a system update"_s
                                       << u"更新系统后可用"_s << Accessory::none;
        // The reason is put into the sentence as it came, so it stays the same text in both
        // languages. The download button serves as the retry.
        QTest::newRow("failed") << State::failed(u"Disk full"_s) << u"Download didn’t finish: Disk full"_s
                                << u"下载没完成：Disk full"_s << Accessory::download;
        // The flag picks the reason for waiting: true is for Wi‑Fi, false for the end of a
        // recording. Both leave the download button, so the user needn't wait.
        QTest::newRow("wifi") << State::waiting(true) << u"Downloads on Wi‑Fi"_s << u"等 Wi‑Fi 时下载"_s
                              << Accessory::download;
        QTest::newRow("after recording") << State::waiting(false) << u"Downloads automatically after recording"_s
                                         << u"录音结束后自动下载"_s << Accessory::download;
        QTest::newRow("checking") << State::checking() << u"Checking…"_s << u"正在检查…"_s << Accessory::none;
        QTest::newRow("installed") << State::installed() << u"Downloaded"_s << u"已下载"_s << Accessory::remove;
        QTest::newRow("not downloaded") << State::notDownloaded() << u"Not downloaded"_s << u"未下载"_s
                                        << Accessory::download;
        QTest::newRow("unsupported") << State::unsupported() << u"Not supported on this device"_s
                                     << u"这台设备不支持"_s << Accessory::none;
        // A released pack offers the same download as one never downloaded, but its status says
        // that it was removed.
        QTest::newRow("released") << State::released() << u"Removed"_s << u"已删除"_s << Accessory::download;
    }
    void speechStatusAndAccessory()
    {
        QFETCH(offline_section_test::State, state);
        QFETCH(QString, english);
        QFETCH(QString, chinese);
        QFETCH(offline_section_test::Accessory, accessory);
        AppLanguage::applyLive(AppLanguage::en);
        // The text depends on the state and the current language alone, so no section has to be
        // built. The accessory has one expected value, as it doesn't vary with the language.
        QCOMPARE(OfflinePackSection::speechStatusText(state), english);
        AppLanguage::applyLive(AppLanguage::zhHans);
        QCOMPARE(OfflinePackSection::speechStatusText(state), chinese);
        QCOMPARE(OfflinePackSection::speechAccessory(state), accessory);
    }

    // This system's packs: English is built in, other languages are not supported, the same language needs no
    // translation and no pair can be translated on the device; no row offers a button.
    void thisSystemsRows_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("speech");
        QTest::addColumn<QString>("translation");
        QTest::newRow("en-US") << u"en-US"_s << u"zh-Hans"_s << false << u"Built in, works offline"_s
                               << u"Offline translation isn’t available on Linux"_s;
        QTest::newRow("en-US zh") << u"en-US"_s << u"zh-Hans"_s << true << u"系统自带，可离线识别"_s
                                  << u"Linux 上没有离线翻译"_s;
        QTest::newRow("ja-JP") << u"ja-JP"_s << u"en"_s << false << u"Not supported on this device"_s
                               << u"Offline translation isn’t available on Linux"_s;
        QTest::newRow("ja-JP zh") << u"ja-JP"_s << u"en"_s << true << u"这台设备不支持"_s
                                  << u"Linux 上没有离线翻译"_s;
        // zh-CN and zh-Hans count as the same language although the codes differ, so the
        // translation row has nothing to download. Speech recognition is still unsupported, as the
        // model folder holds English.
        QTest::newRow("zh-CN zh") << u"zh-CN"_s << u"zh-Hans"_s << true << u"这台设备不支持"_s
                                  << u"同一种语言，不用下载"_s;
        QTest::newRow("zh-CN") << u"zh-CN"_s << u"zh-Hans"_s << false << u"Not supported on this device"_s
                               << u"Same language, nothing to download"_s;
    }
    void thisSystemsRows()
    {
        QFETCH(QString, language);
        QFETCH(QString, target);
        QFETCH(bool, chinese);
        QFETCH(QString, speech);
        QFETCH(QString, translation);
        offline_section_test::Fixture f(true);
        AppLanguage::applyLive(chinese ? AppLanguage::zhHans : AppLanguage::en);
        f.settings->setString(u"transcription.language"_s, language);
        f.settings->setString(u"translation.target"_s, target);
        // The pack rows stay hidden until this key is on, so without it there would be no rows to
        // read.
        f.settings->setBool(u"offline.enabled"_s, true);
        OfflinePackSection section(*f.pack);
        section.show();
        QVERIFY(section.packRowsShown());
        QCOMPARE(section.speechRow()->status(), speech);
        QCOMPARE(section.translationRow()->status(), translation);
        // isHidden() looks at the widget's own state and not at its parents', so it tells whether
        // the section itself put the button away.
        QVERIFY(section.speechDownloadButton()->isHidden());
        QVERIFY(section.speechDeleteButton()->isHidden());
        QVERIFY(section.speechLoader()->isHidden());
        QVERIFY(section.translationDownloadButton()->isHidden());
    }

    // Delete: the toast names the language for 6 s, and its Undo downloads that language even after the
    // recording language changed.
    void deleteAnnouncesTheRemovalWithUndo()
    {
        offline_section_test::Fixture f;
        AppLanguage::applyLive(AppLanguage::en);
        // Both languages are installed, so the row has a delete button before and after the
        // recording language changes.
        f.speech->statuses.insert(u"en-US"_s, SpeechPackProvider::Status::installed);
        f.speech->statuses.insert(u"ja-JP"_s, SpeechPackProvider::Status::installed);
        f.settings->setBool(u"offline.enabled"_s, true);
        OfflinePackSection section(*f.pack);
        section.show();
        // No recording language has been stored at this point; the row starts with English.
        QCOMPARE(section.speechRow()->title(), u"Speech recognition: English"_s);
        QCOMPARE(section.speechRow()->status(), u"Downloaded"_s);
        QVERIFY(!section.speechDeleteButton()->isHidden());

        QTest::mouseClick(section.speechDeleteButton(), Qt::LeftButton);
        const auto &toast = SnackbarCenter::shared().current();
        QVERIFY(toast);
        QCOMPARE(toast->message, u"Removed offline speech recognition for English"_s);
        QCOMPARE(section.speechRow()->status(), u"Removed"_s);
        QVERIFY(!section.speechDownloadButton()->isHidden());

        // Changing the language before the undo separates the deleted language from the current
        // one. An undo that read the setting would reserve ja-JP, but en-US is expected below.
        f.settings->setString(u"transcription.language"_s, u"ja-JP"_s);
        QCOMPARE(section.speechRow()->title(), u"Speech recognition: Japanese"_s);
        f.speech->nothingToInstall = true;
        SnackbarCenter::shared().undo();
        QCOMPARE(f.speech->installationRequests, 1);
        QCOMPARE(f.speech->reserveCalls, QStringList{u"en-US"_s});
        // A missing key becomes a list holding "-", so this passes when the key is stored and
        // empty, and fails when it was never written.
        QCOMPARE(f.settings->stringListValue(u"offline.releasedLanguages"_s).value_or(QStringList{u"-"_s}),
                 QStringList());

        // The row now stands for Japanese, so the same button removes that pack and the new toast
        // has to name it.
        QTest::mouseClick(section.speechDeleteButton(), Qt::LeftButton);
        QCOMPARE(SnackbarCenter::shared().current()->message, u"Removed offline speech recognition for Japanese"_s);
        // 5999 ms leaves the toast up and 1 ms more, 6000 in all, takes it down. The test's clock
        // is moved by hand, so nothing waits for six seconds.
        f.clock->advance(std::chrono::milliseconds(5999));
        QVERIFY(SnackbarCenter::shared().current());
        f.clock->advance(std::chrono::milliseconds(1));
        QVERIFY(!SnackbarCenter::shared().current());
    }

    // The switch goes through the pack, and the two rows fade in and out with the stored key.
    void theSwitchFadesThePackRows()
    {
        offline_section_test::Fixture f;
        f.speech->statuses.insert(u"en-US"_s, SpeechPackProvider::Status::installed);
        OfflinePackSection section(*f.pack);
        section.show();
        // Nothing is stored under the offline key yet, and that counts as off.
        QVERIFY(section.speechRow()->isHidden());
        QVERIFY(section.translationRow()->isHidden());

        // One click stores two keys: the switch's own state and the mark that the user has been
        // prompted.
        section.enabledSwitch()->click();
        QVERIFY(f.settings->boolValue(u"offline.enabled"_s).value_or(false));
        QVERIFY(f.settings->boolValue(u"offline.prompted"_s).value_or(false));
        QVERIFY(!section.speechRow()->isHidden());
        auto *fade = qobject_cast<QGraphicsOpacityEffect *>(section.speechRow()->graphicsEffect());
        // The row is already shown but still mostly transparent. An opacity below 0.5 proves that
        // the fade starts low instead of jumping to its end value of 1.0.
        QVERIFY(fade->opacity() < 0.5);
        test::stepAnimations(&section, 1000);
        QCOMPARE(fade->opacity(), 1.0);
        QCOMPARE(section.speechRow()->status(), u"Downloaded"_s);

        // Written by someone else: the section follows the key.
        f.pack->setEnabled(false);
        QVERIFY(section.enabledSwitch()->isChecked() == false);
        // The switch follows the key at once, but the rows fade out first, so their hiding is
        // checked after the animation has been moved on.
        test::stepAnimations(&section, 1000);
        QVERIFY(section.speechRow()->isHidden());
        QVERIFY(section.translationRow()->isHidden());
    }

    // A fresh install shows the study line and writes nothing; a stored text that is neither value shows the
    // study line with an empty menu label; a pick writes its value.
    void thePurposeRowWritesOnlyAPick()
    {
        offline_section_test::Fixture f;
        AppLanguage::applyLive(AppLanguage::en);
        // The row takes no settings as an argument and still follows changes made through
        // f.settings, so the fixture has to exist before it.
        SummaryPurposeRow row;
        QCOMPARE(row.row()->title(), u"Summaries For"_s);
        QCOMPARE(row.row()->status(), u"Explains concepts and marks exam points"_s);
        QCOMPARE(row.picker()->labelTitle(), u"Study"_s);
        // Showing the default must not store it, so the test asks whether the key exists at all
        // and not what it holds.
        QVERIFY(!f.settings->contains(u"summary.purpose"_s));

        // Differs from the valid value "work" by its capital letter alone, which shows that the
        // comparison is case-sensitive: the status falls back to study and the menu label stays
        // empty.
        f.settings->setString(u"summary.purpose"_s, u"Work"_s);
        QCOMPARE(row.row()->status(), u"Explains concepts and marks exam points"_s);
        QCOMPARE(row.picker()->labelTitle(), QString());

        const QList<QAction *> actions = row.picker()->menu()->actions();
        QCOMPARE(actions.size(), 2);
        QCOMPARE(actions.at(1)->text(), u"Work"_s);
        // Triggering the action directly makes the pick without opening the menu. The label "Work"
        // is what the user sees; the stored value is the lower-case "work".
        actions.at(1)->trigger();
        QCOMPARE(f.settings->stringValue(u"summary.purpose"_s), u"work"_s);
        QCOMPARE(row.row()->status(), u"Leads with outcomes, decisions and tasks"_s);
        QCOMPARE(row.picker()->labelTitle(), u"Work"_s);
    }

    // Pictures of the section in its states, with the purpose row, in both looks and languages.
    void pictures_data() { kit_test::addLookAndLanguageRows(); }
    void pictures()
    {
        offline_section_test::Fixture f;
        kit_test::RowLook look;
        f.speech->statuses.insert(u"en-US"_s, SpeechPackProvider::Status::installed);
        // Supported but not installed, so there is something left to download for the later
        // pictures.
        f.speech->statuses.insert(u"ja-JP"_s, SpeechPackProvider::Status::supported);
        // Holds the installation open until open() is called below, which leaves time to take the
        // picture of a running download.
        f.speech->installGate = std::make_shared<test::TestGate>();
        f.settings->setString(u"summary.purpose"_s, u"work"_s);

        offline_section_test::Backdrop backdrop;
        // The backdrop owns the section and is declared after f, so the section is destroyed
        // before the pack it refers to.
        auto *section = new OfflinePackSection(*f.pack, &backdrop);
        auto *purpose = new SettingsFormGroup(&backdrop);
        purpose->addRow(new SummaryPurposeRow);
        backdrop.layout()->addWidget(section);
        backdrop.layout()->addWidget(purpose);
        // The stretch takes up any spare height, so the two groups keep their own height at the
        // top. The cast is needed because QLayout has no addStretch().
        static_cast<QVBoxLayout *>(backdrop.layout())->addStretch();
        backdrop.show();
        // Animations are finished first, because rows that appear or vanish change the size hint.
        // The height is then fitted to the content at a constant width, so the pictures differ in
        // height alone.
        const auto snap = [&](const QString &name) {
            test::stepAnimations(&backdrop, 1000);
            backdrop.adjustSize();
            backdrop.resize(520, backdrop.sizeHint().height());
            test::saveWidgetPng(&backdrop, u"offline-section-"_s + name + u'-' + look.suffix());
        };
        snap(u"off"_s);
        f.pack->setEnabled(true);
        snap(u"installed"_s);
        f.settings->setString(u"transcription.language"_s, u"ja-JP"_s);
        f.pack->download(SpeechLanguage::jaJP);
        f.speech->fraction = 0.425;
        // The new fraction is picked up when the clock moves on by one progress interval. The
        // check on the next line makes sure that 0.425 has arrived as 42% before the picture is
        // taken.
        f.clock->advance(OfflinePack::kProgressInterval);
        QVERIFY(section->speechRow()->status().contains(u"42%"_s));
        snap(u"downloading"_s);
        // The error is set before the gate opens, so the held installation ends with it.
        // Processing events then lets the result reach the row before the last picture.
        f.speech->installError = u"The network connection was lost."_s;
        f.speech->installGate->open();
        QCoreApplication::processEvents();
        snap(u"failed"_s);
    }
};

PELKO_TEST(OfflinePackSectionTest)

} // namespace pelko

#include "tst_offline_pack_section.moc"
