/*
 * Shows the pack's states as form rows and passes presses back to the pack. A press doesn't change
 * the rows directly: the pack or the settings report a change, and the matching sync method reads
 * the state afresh. retranslate rewrites the texts and ends with both status syncs, while
 * syncEnabled alone decides whether the pack rows show and starts their fade. The pack is held
 * through a QPointer, which turns null when the pack is destroyed, so the section can outlive it;
 * the methods and button handlers that use it test it first.
 */
#include "ui/settings/offline_pack_section.h"

#include "core/bilingual_text.h"
#include "core/detached_task.h"
#include "core/notification_hub.h"
#include "core/settings.h"
#include "core/snackbar_center.h"
#include "ui/kit/elastic_switch.h"
#include "ui/kit/spring.h"
#include "ui/onboarding/pelko_loader.h"
#include "ui/settings/settings_form.h"

#include <QGraphicsOpacityEffect>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

OfflinePackSection::OfflinePackSection(QWidget *parent)
    : OfflinePackSection(OfflinePack::shared(), parent)
{
}

// Builds the rows, connects the signals and fills in the first state last. The given pack is not
// owned.
OfflinePackSection::OfflinePackSection(OfflinePack &pack, QWidget *parent)
    : QWidget(parent)
    , m_pack(&pack)
    , m_group(new SettingsFormGroup(this))
    , m_switchRow(new SettingsRow)
    , m_switch(new ElasticSwitch)
    , m_speechRow(new SettingsRow)
    , m_translationRow(new SettingsRow)
    , m_loader(new PelkoLoader(kLoaderSize))
    , m_speechDownload(new StyledButton(std::make_unique<BorderedButtonStyle>()))
    , m_speechDelete(new StyledButton(std::make_unique<BorderlessDestructiveButtonStyle>()))
    , m_translationDownload(new StyledButton(std::make_unique<BorderedButtonStyle>()))
    , m_speechFade(new QGraphicsOpacityEffect(m_speechRow))
    , m_translationFade(new QGraphicsOpacityEffect(m_translationRow))
    , m_fade(new SpringAnimation(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_group);

    m_switch->setCheckable(true);
    m_switchRow->addAccessory(m_switch);
    m_speechRow->addAccessory(m_loader);
    m_speechRow->addAccessory(m_speechDownload);
    m_speechRow->addAccessory(m_speechDelete);
    m_translationRow->addAccessory(m_translationDownload);
    m_group->addRow(m_switchRow);
    m_group->addRow(m_speechRow);
    m_group->addRow(m_translationRow);
    m_speechRow->setGraphicsEffect(m_speechFade);
    m_translationRow->setGraphicsEffect(m_translationFade);

    // The switch and its rows move on the shared spring of state changes (mass 1, stiffness 320, damping 44).
    m_fade->setSpring(Spring::interpolating(1, 320, 44));
    // One animated value drives both rows, so they cannot drift apart in a fade.
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        setRowOpacity(value.toReal());
    });
    // Visibility follows m_rowsShown, not the opacity reached: after a fade-out it is false and
    // the rows leave the layout, after a fade-in it is true and nothing changes.
    connect(m_fade, &QVariantAnimation::finished, this, [this] {
        m_speechRow->setVisible(m_rowsShown);
        m_translationRow->setVisible(m_rowsShown);
    });

    // The section never writes the key itself: the pack stores it, and the section follows the key.
    connect(m_switch, &QAbstractButton::clicked, this, [this](bool on) {
        if (m_pack)
            m_pack->setEnabled(on);
    });
    connect(m_speechDownload, &QAbstractButton::clicked, this, [this] {
        if (m_pack)
            m_pack->download(OfflinePack::speechLanguageSetting());
    });
    connect(m_speechDelete, &QAbstractButton::clicked, this, &OfflinePackSection::deleteSpeechPack);
    // The system's translation preparation would follow the trigger; this system offers none, and the button
    // only shows for a pair the system can download.
    connect(m_translationDownload, &QAbstractButton::clicked, this, [this] { ++m_prepareTrigger; });

    connect(&pack, &OfflinePack::speechChanged, this, &OfflinePackSection::syncSpeech);
    connect(&pack, &OfflinePack::translationChanged, this, &OfflinePackSection::syncTranslation);
    // Only three keys matter here. The switch key animates the rows and asks the pack for a fresh
    // state; either language key changes the row titles, which name the languages, so the texts
    // are rebuilt.
    connect(&Settings::standard(), &Settings::valueChanged, this, [this](const QString &key) {
        if (key == QLatin1StringView(kOfflineEnabledKey)) {
            syncEnabled(true);
            refreshPack();
        } else if (key == SpeechLanguage::kDefaultsKey || key == TranslationLanguage::kDefaultsKey) {
            retranslate();
        }
    });
    connect(&NotificationHub::shared(), &NotificationHub::posted, this, [this](const QString &name) {
        if (name == QLatin1StringView(kLanguageChangedNotification))
            retranslate();
    });
    // Texts and states come first, then the switch and the rows' visibility without animation, so
    // a new section appears in its stored state and does not fade into it.
    retranslate();
    syncEnabled(false);
}

OfflinePackSection::~OfflinePackSection() = default;

// Works from the state alone, so it needs no section. What flag() means depends on the kind: for
// systemManaged it tells built in from needing a system update, for waiting it tells waiting for
// Wi‑Fi from waiting for the recording to end.
QString OfflinePackSection::speechStatusText(const OfflinePack::SpeechState &state)
{
    using Case = OfflinePack::SpeechState::Case;
    switch (state.kind()) {
    case Case::downloading:
        // Until there is progress the text has no number. After that the percentage is cut, not
        // rounded: 0.999 shows 99%, and 100% appears only at 1.
        if (state.progress() > 0) {
            const QString percent = QString::number(qint64(std::trunc(state.progress() * 100))) + u'%';
            return bilingualText(u"正在下载 "_s + percent, LocalizedText(u"Downloading %@"_s, {percent}));
        }
        return bilingualText(u"正在下载…"_s, u"Downloading…"_s);
    case Case::systemManaged:
        return state.flag() ? bilingualText(u"系统自带，可离线识别"_s, u"Built in, works offline"_s)
                            : bilingualText(u"更新系统后可用"_s, u"Available after a system update"_s);
    case Case::failed:
        return bilingualText(u"下载没完成："_s + state.message(),
                             LocalizedText(u"Download didn’t finish: %@"_s, {state.message()}));
    case Case::waiting:
        return state.flag() ? bilingualText(u"等 Wi‑Fi 时下载"_s, u"Downloads on Wi‑Fi"_s)
                            : bilingualText(u"录音结束后自动下载"_s, u"Downloads automatically after recording"_s);
    case Case::checking: return bilingualText(u"正在检查…"_s, u"Checking…"_s);
    case Case::installed: return bilingualText(u"已下载"_s, u"Downloaded"_s);
    case Case::notDownloaded: return bilingualText(u"未下载"_s, u"Not downloaded"_s);
    case Case::unsupported: return bilingualText(u"这台设备不支持"_s, u"Not supported on this device"_s);
    case Case::released: return bilingualText(u"已删除"_s, u"Removed"_s);
    }
    // Each kind returns above, and Q_UNREACHABLE promises the compiler that control never arrives
    // here. A new kind must therefore get its own case; falling through would be undefined
    // behavior.
    Q_UNREACHABLE();
    return QString();
}

// Picks the one control that fits the state. A failed or released pack gets the same download
// button as one never downloaded, so a retry needs no separate control. States the user cannot act
// on get none.
OfflinePackSection::SpeechAccessory OfflinePackSection::speechAccessory(const OfflinePack::SpeechState &state)
{
    using Case = OfflinePack::SpeechState::Case;
    switch (state.kind()) {
    case Case::downloading: return SpeechAccessory::loader;
    case Case::failed:
    case Case::waiting:
    case Case::notDownloaded:
    case Case::released: return SpeechAccessory::download;
    case Case::installed: return SpeechAccessory::remove;
    case Case::systemManaged:
    case Case::checking:
    case Case::unsupported: return SpeechAccessory::none;
    }
    Q_UNREACHABLE();
    return SpeechAccessory::none;
}

QString OfflinePackSection::translationStatusText(OfflinePack::TranslationState state)
{
    using State = OfflinePack::TranslationState;
    switch (state) {
    case State::checking: return bilingualText(u"正在检查…"_s, u"Checking…"_s);
    case State::installed: {
        // The settings path is put into words first and then inserted into both sentences, so the
        // path and the sentence around it come out in the same language.
        const QString place = bilingualText(u"「系统设置 → 通用 → 语言与地区 → 翻译语言」"_s,
                                            u"System Settings → General → Language & Region → Translation Languages"_s);
        return bilingualText(u"已下载，在"_s + place + u"里删除"_s,
                             LocalizedText(u"Downloaded. Remove it in %@"_s, {place}));
    }
    case State::notDownloaded:
        return bilingualText(u"未下载，没网的部分联网后再翻译"_s,
                             u"Not downloaded. Offline parts are translated when you’re back online"_s);
    case State::unsupported:
        return bilingualText(u"不支持离线翻译这对语言"_s, u"This language pair can’t be translated offline"_s);
    case State::notNeeded: return bilingualText(u"同一种语言，不用下载"_s, u"Same language, nothing to download"_s);
    // The system has no on-device translation at all (Linux): no version of it would.
    case State::noOnDeviceTranslation:
        return bilingualText(u"Linux 上没有离线翻译"_s, u"Offline translation isn’t available on Linux"_s);
    }
    Q_UNREACHABLE();
    return QString();
}

void OfflinePackSection::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Show events also arrive when the window system restores a minimized window, so this can run
    // many times in the section's life, not just once.
    refreshPack();
}

void OfflinePackSection::refreshPack()
{
    // The refresh runs detached and nothing waits for it; the rows keep their present texts until
    // the pack signals a change.
    if (m_pack)
        runDetached(m_pack->refresh());
}

// Can be called again at any time, because it only sets texts on existing widgets. The languages
// come from the settings at each call, so the titles are right even if the pack is gone; the two
// syncs at the end then leave the statuses as they were.
void OfflinePackSection::retranslate()
{
    m_group->setHeader(bilingualText(u"离线"_s, u"Offline"_s));
    m_switchRow->setTitle(bilingualText(u"离线也能用"_s, u"Offline Mode"_s));
    m_switchRow->setStatus(bilingualText(u"没网时自动改用本机识别和翻译，录音不中断"_s,
                                         u"Switches to on-device recognition and translation when you’re offline"_s));
    const SpeechLanguage source = OfflinePack::speechLanguageSetting();
    const TranslationLanguage target = OfflinePack::translationTargetSetting();
    m_speechRow->setTitle(bilingualText(u"语音识别："_s + source.title(),
                                        LocalizedText(u"Speech recognition: %@"_s, {source.title()})));
    // The two placeholders are filled in list order, recording language first and target second,
    // matching the arrow.
    m_translationRow->setTitle(
        bilingualText(u"翻译："_s + source.title() + u" → "_s + target.nativeName(),
                      LocalizedText(u"Translation: %@ → %@"_s, {source.title(), target.nativeName()})));
    m_speechDownload->setText(bilingualText(u"下载"_s, u"Download"_s));
    m_speechDelete->setText(bilingualText(u"删除"_s, u"Delete"_s));
    m_translationDownload->setText(bilingualText(u"下载"_s, u"Download"_s));
    syncSpeech();
    syncTranslation();
}

void OfflinePackSection::syncSpeech()
{
    if (!m_pack)
        return;
    const OfflinePack::SpeechState state = m_pack->speech();
    m_speechRow->setStatus(speechStatusText(state));
    // All three controls are set from this one value, so at most one is visible. Downloading at
    // 0.5, for example, reads 50% and shows the loader while both buttons hide.
    const SpeechAccessory accessory = speechAccessory(state);
    m_loader->setVisible(accessory == SpeechAccessory::loader);
    m_speechDownload->setVisible(accessory == SpeechAccessory::download);
    m_speechDelete->setVisible(accessory == SpeechAccessory::remove);
}

void OfflinePackSection::syncTranslation()
{
    if (!m_pack)
        return;
    const OfflinePack::TranslationState state = m_pack->translation();
    m_translationRow->setStatus(translationStatusText(state));
    m_translationDownload->setVisible(state == OfflinePack::TranslationState::notDownloaded);
}

void OfflinePackSection::syncEnabled(bool animated)
{
    const bool on = OfflinePack::isEnabledSetting();
    // setChecked does not emit clicked, so following the stored value here cannot call the pack
    // again through the switch's handler. It also puts the switch back if the stored value differs
    // from what was pressed.
    m_switch->setChecked(on);
    // A repeated value must not restart the fade. Unanimated calls always go on: m_rowsShown
    // starts as false, so with Offline Mode off the first call would otherwise return here and
    // leave the rows unhidden.
    if (on == m_rowsShown && animated)
        return;
    // Set before the fade starts, since the finished handler reads it.
    m_rowsShown = on;
    if (!animated) {
        // A fade still running would overwrite the opacity set on the next line.
        m_fade->stop();
        setRowOpacity(on ? 1 : 0);
        m_speechRow->setVisible(on);
        m_translationRow->setVisible(on);
        return;
    }
    // Shown at once so they can fade in; hidden once they have faded out.
    if (on) {
        m_speechRow->setVisible(true);
        m_translationRow->setVisible(true);
    }
    // Starts from the present opacity, so a switch flipped back halfway continues smoothly: turned
    // on again at 0.4, the rows go from 0.4 to 1. The speech row's value stands for both, as
    // setRowOpacity gives them the same one.
    m_fade->animate(m_speechFade->opacity(), on ? 1.0 : 0.0);
}

void OfflinePackSection::setRowOpacity(qreal opacity)
{
    // At rest the effect is off: the buttons inside bring effects of their own, and Qt paints nested effects only
    // with trouble.
    for (QGraphicsOpacityEffect *fade : {m_speechFade, m_translationFade}) {
        fade->setOpacity(opacity);
        fade->setEnabled(opacity < 1);
    }
}

void OfflinePackSection::deleteSpeechPack()
{
    if (!m_pack)
        return;
    // Not tied to the section: the removal runs to its end and announces itself even if the section has gone.
    const auto remove = [](QPointer<OfflinePack> pack) -> QCoro::Task<> {
        // Read before the wait, so the release, the toast and its Undo all concern the same
        // language even if the setting changes meanwhile.
        const SpeechLanguage language = OfflinePack::speechLanguageSetting();
        co_await pack->release(language);
        // Reached only once the release has finished, so the toast does not announce a removal
        // still under way.
        const QString title = language.title();
        SnackbarCenter::shared().show(
            bilingualText(u"已删除"_s + title + u"的离线语音识别"_s,
                          LocalizedText(u"Removed offline speech recognition for %@"_s, {title})),
            [pack, language] {
                // The language that was removed, whatever the setting says by now.
                if (pack)
                    pack->download(language);
            },
            kDeleteToastSeconds);
    };
    // The lambda captures nothing on purpose: it is destroyed when this method returns, while the
    // coroutine may still be suspended, and captures would then dangle. The pack goes in as a
    // by-value parameter, which the coroutine keeps in its own frame.
    runDetached(remove(m_pack));
}

} // namespace pelko
