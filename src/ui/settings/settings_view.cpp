#include "ui/settings/settings_view.h"

#include "account/account_store.h"
#include "core/bilingual_text.h"
#include "core/build_version.h"
#include "core/detached_task.h"
#include "core/notification_hub.h"
#include "core/settings.h"
#include "core/stored_settings.h"
#include "model/translation_engine.h"
#include "notices/web_updater.h"
#include "transcription/live_transcription_engine.h"
#include "ui/account/account_sheet.h"
#include "ui/account/marketing_email_section.h"
#include "ui/kit/app_font.h"
#include "ui/kit/sheet_dialog.h"
#include "ui/kit/status_badge.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/text_label.h"
#include "ui/kit/theme_colors.h"
#include "ui/settings/course_settings_section.h"
#include "ui/settings/mac_microphone_row.h"
#include "ui/settings/mac_settings_subpage.h"
#include "ui/settings/settings_form.h"
#include "ui/settings/sheet_parts.h"
#include "ui/settings/summary_purpose_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace settings_view_detail {

SettingsText *valueText()
{
    auto *value = new SettingsText(SettingsRow::kTitleStyle, secondaryTextColor());
    value->setWordWrap(false);
    return value;
}

// A footer line in the secondary colour, or in another.
SettingsText *footerText(const AdaptiveColor &color = secondaryTextColor())
{
    return new SettingsText(SettingsRow::kStatusStyle, color);
}

} // namespace settings_view_detail

SettingsTitleBar::SettingsTitleBar(const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_title(new TextLabel(title, this))
{
    setObjectName(u"SettingsTitleBar"_s);
    new AppFontModifier(m_title, 26, FontWeight::semibold);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(26, 22, 26, 6);
    layout->addWidget(m_title, 1);
}

void SettingsTitleBar::setTitle(const QString &title)
{
    m_title->setText(title);
}

SettingsView::SettingsView(SettingsEnvironment environment, qreal topInset, QWidget *parent)
    : QWidget(parent)
    , m_env(std::move(environment))
    , m_titleBar(new SettingsTitleBar(appLocalized(u"设置"), this))
    , m_scroll(new SheetScrollArea(this))
    , m_form(new QWidget)
    , m_sections(new QVBoxLayout(m_form))
{
    setObjectName(u"SettingsView"_s);
    if (!m_env.checkForUpdates)
        m_env.checkForUpdates = [] { runDetached(checkForUpdatesNow()); };
    if (!m_env.versionText)
        m_env.versionText = [] { return builtVersionText(); };

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, int(std::lround(topInset)), 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_titleBar);
    layout->addWidget(m_scroll, 1);

    // The form keeps to its widest and sits in the middle of a wider page.
    auto *page = new QWidget;
    auto *centre = new QHBoxLayout(page);
    centre->setContentsMargins(20, 8, 20, kBottomMargin);
    centre->addStretch(0);
    m_form->setMaximumWidth(kMaxFormWidth);
    centre->addWidget(m_form, 1);
    centre->addStretch(0);
    m_sections->setContentsMargins(0, 0, 0, 0);
    m_sections->setSpacing(22);
    m_scroll->setContent(page);

    m_sections->addWidget(buildRecordingSection());
    m_course = new CourseSettingsSection;
    m_sections->addWidget(m_course);
    m_sections->addWidget(buildNotificationsSection());
    m_marketingHolder = new QWidget;
    auto *marketing = new QVBoxLayout(m_marketingHolder);
    marketing->setContentsMargins(0, 0, 0, 0);
    m_sections->addWidget(m_marketingHolder);
    m_sections->addWidget(buildAccountSection());
    m_sections->addWidget(buildMoreSection());
    m_sections->addStretch(1);

    if (m_env.account) {
        connect(m_env.account, &AccountStore::userChanged, this, [this] {
            syncAccount();
            // The store saves or removes the session after announcing the user; the engine follows the saved one.
            QMetaObject::invokeMethod(this, &SettingsView::syncAccount, Qt::QueuedConnection);
        });
    }
    connect(&NotificationHub::shared(), &NotificationHub::posted, this, [this](const QString &name) {
        if (name == QLatin1StringView(kLanguageChangedNotification))
            retranslate();
    });
    retranslate();
}

SettingsView::~SettingsView()
{
    setShowAccount(false);
    setSubpage(std::nullopt);
}

QWidget *SettingsView::buildRecordingSection()
{
    namespace d = settings_view_detail;
    m_recordingGroup = new SettingsFormGroup;
    m_purpose = new SummaryPurposeRow;
    m_liveRow = new SettingsRow;
    m_liveValue = d::valueText();
    m_liveRow->addAccessory(m_liveValue);
    m_translationRow = new SettingsRow;
    m_translationValue = d::valueText();
    m_translationRow->addAccessory(m_translationValue);
    m_voiceBoost = new SettingsSwitchRow(QString::fromLatin1(kVoiceBoostKey), true);
    m_keyterms = new SettingsSwitchRow(QString::fromLatin1(kDeepgramKeytermsKey), true);
    m_microphone = new MacMicrophoneRow(m_env.devices);
    m_quickRecord = new SettingsSwitchRow(QString::fromLatin1(kQuickRecordEnabledKey), true);
    for (QWidget *row : std::initializer_list<QWidget *>{m_purpose, m_liveRow, m_translationRow, m_voiceBoost,
                                                         m_keyterms, m_microphone, m_quickRecord})
        m_recordingGroup->addRow(row);
    m_engineFooter = d::footerText();
    m_signInNotice = d::footerText(systemOrangeColor());
    m_recordingGroup->addFooter(m_engineFooter);
    m_recordingGroup->addFooter(m_signInNotice);
    return m_recordingGroup;
}

QWidget *SettingsView::buildNotificationsSection()
{
    m_notificationsGroup = new SettingsFormGroup;
    m_autoRemind = new SettingsSwitchRow(QString::fromLatin1(kEventsAutoRemindKey), true);
    m_notificationsGroup->addRow(m_autoRemind);
    return m_notificationsGroup;
}

QWidget *SettingsView::buildAccountSection()
{
    namespace d = settings_view_detail;
    m_accountGroup = new SettingsFormGroup;
    m_accountRow = new SettingsRow;
    m_accountValue = d::valueText();
    m_accountRow->addAccessory(m_accountValue);

    m_accountButton = new SheetRowButton(false);
    m_accountButton->setObjectName(u"accountButton"_s);
    auto *buttonRow = new QHBoxLayout(m_accountButton);
    buttonRow->setContentsMargins(SettingsFormGroup::kSidePadding, SettingsFormGroup::kRowPadding,
                                  SettingsFormGroup::kSidePadding, SettingsFormGroup::kRowPadding);
    m_accountButtonText = new SheetText(SettingsRow::kTitleStyle, [] { return themeBrandColor(); });
    m_accountButtonText->setAlignment(Qt::AlignCenter);
    buttonRow->addWidget(m_accountButtonText, 1);
    connect(m_accountButton, &QAbstractButton::clicked, this, [this] { setShowAccount(true); });

    m_versionRow = new SettingsRow;
    m_versionValue = d::valueText();
    m_update = new StyledButton(std::make_unique<BorderedButtonStyle>());
    m_update->setObjectName(u"checkForUpdates"_s);
    m_versionRow->addAccessory(m_versionValue);
    m_versionRow->addAccessory(m_update);
    connect(m_update, &QAbstractButton::clicked, this, [this] { m_env.checkForUpdates(); });

    m_accountGroup->addRow(m_accountRow);
    m_accountGroup->addRow(m_accountButton);
    m_accountGroup->addRow(m_versionRow);
    m_accountFooter = d::footerText();
    m_accountGroup->addFooter(m_accountFooter);
    return m_accountGroup;
}

QWidget *SettingsView::buildMoreSection()
{
    m_moreGroup = new SettingsFormGroup;
    for (const MacSettingsPageInfo &info : macSettingsPages()) {
        const bool destructive = info.page == MacSettingsPage::deleteAccount;
        auto *button = new SheetRowButton(false);
        button->setObjectName(u"more-"_s + info.raw);
        auto *row = new QHBoxLayout(button);
        row->setContentsMargins(SettingsFormGroup::kSidePadding, SettingsFormGroup::kRowPadding,
                                SettingsFormGroup::kSidePadding, SettingsFormGroup::kRowPadding);
        row->setSpacing(10);
        auto *symbol = new SheetSymbol(info.symbol, 15, [destructive] {
            return destructive ? systemRedColor() : themeBrandColor();
        });
        symbol->setFixedWidth(22);
        row->addWidget(symbol, 0, Qt::AlignVCenter);
        auto *title = new SheetText(SettingsRow::kTitleStyle, [destructive] {
            return destructive ? systemRedColor() : primaryTextColor();
        });
        row->addWidget(title, 1, Qt::AlignVCenter);
        row->addWidget(new SheetSymbol(u"chevron.forward"_s, 12, [] { return tertiaryTextColor(); }), 0,
                       Qt::AlignVCenter);
        connect(button, &QAbstractButton::clicked, this, [this, page = info.page] { setSubpage(page); });
        m_moreGroup->addRow(button);
        m_more.append(button);
        m_moreTitles.append(title);
    }
    return m_moreGroup;
}

void SettingsView::retranslate()
{
    m_titleBar->setTitle(appLocalized(u"设置"));
    m_recordingGroup->setHeader(bilingualText(u"录音与转录"_s, u"Recording & Transcription"_s));
    m_liveRow->setTitle(bilingualText(u"实时转录"_s, u"Live transcription"_s));
    m_translationRow->setTitle(bilingualText(u"翻译方式"_s, u"Translation"_s));
    m_translationRow->setStatus(bilingualText(
        u"录音时的实时翻译不用设置。用云端转录时，转录服务会边转录边翻译。登录后，导入的文件用 AI 翻译。"_s,
        u"Live translation while recording needs no setup. With cloud transcription, the transcription service "
        u"translates as it transcribes. When you’re signed in, imported files are translated by AI."_s));
    m_voiceBoost->setTitle(appLocalized(u"远距离增强"));
    m_voiceBoost->setStatus(
        appLocalized(u"讲话的人离得远或声音小时，自动放大发给识别的声音，识别更准。只影响识别，保存的录音不变。"));
    m_keyterms->setTitle(bilingualText(u"课程关键词提示"_s, u"Course keyword hints"_s));
    m_keyterms->setStatus(bilingualText(
        u"开始录音时，把同一门课以前 AI 总结里整理出的术语告诉极速云端转录，专有名词识别得更准。术语直接从本机已有的总结里取，不会再调用 AI。"_s,
        u"When recording starts, terms from this course’s earlier summaries are sent to fast cloud transcription so "
        u"names and jargon are recognized better. Terms come from summaries already on this computer; no extra AI "
        u"call."_s));
    m_quickRecord->setTitle(bilingualText(u"用快捷操作开始录音"_s, u"Start Recording from Quick Actions"_s));
    m_quickRecord->setStatus(bilingualText(u"在应用启动器里右键 Pelko，选「开始录音」"_s,
                                           u"Right-click Pelko in your app launcher and choose Start Recording"_s));
    // Shown whether or not anything records: it speaks of recordings to come, not of "this recording".
    m_signInNotice->setText(bilingualText(u"登录 Pelko 账户后才能用云端转录，在此之前录音都用本机识别"_s,
                                          u"Sign in to use cloud transcription. Until then, recordings use "
                                          u"on-device recognition"_s));
    m_notificationsGroup->setHeader(bilingualText(u"通知与提醒"_s, u"Notifications & Reminders"_s));
    m_autoRemind->setTitle(bilingualText(u"AI 生成的 Event 自动打开提醒"_s, u"Auto-remind AI-generated events"_s));
    m_autoRemind->setStatus(bilingualText(u"AI 找到的作业、考试等，前一天早上 9 点提醒"_s,
                                          u"Assignments, exams and more found by AI remind you at 9 AM the day "
                                          u"before"_s));
    m_accountGroup->setHeader(bilingualText(u"账户"_s, u"Account"_s));
    m_accountRow->setTitle(bilingualText(u"账户"_s, u"Account"_s));
    // The button's own words first: a row names only a button that shows none with its title.
    m_update->setText(bilingualText(u"检查更新…"_s, u"Check for Updates…"_s));
    m_versionRow->setTitle(bilingualText(u"版本"_s, u"Version"_s));
    m_versionValue->setText(shownVersion(m_env.versionText()));
    m_accountFooter->setText(bilingualText(
        u"录音音频只保存在这台电脑上；登录后，录音的文字会加密同步到你的账户，并可以使用 AI 和云端转录。"_s,
        u"Audio stays on this computer. When you’re signed in, recording text is encrypted and synced to your "
        u"account, and AI and cloud transcription are available."_s));
    m_moreGroup->setHeader(bilingualText(u"更多"_s, u"More"_s));
    for (int index = 0; index < m_moreTitles.size(); ++index) {
        const MacSettingsPage page = macSettingsPages()[index].page;
        m_moreTitles[index]->setText(macSettingsPageTitle(page));
        m_more[index]->setAccessibleName(macSettingsPageTitle(page));
    }
    syncAccount();
}

void SettingsView::syncAccount()
{
    const bool signedIn = m_env.account && m_env.account->isSignedIn();
    // The engine a new recording uses: on this computer without a session, in the cloud with one.
    const LiveTranscriptionEngine engine = LiveTranscriptionEngine::defaultChoice();
    const bool cloud = engine != LiveTranscriptionEngine::onDevice;
    m_liveValue->setText(cloud ? bilingualText(u"极速云端"_s, u"Fast cloud"_s)
                               : bilingualText(u"本机识别（登录后可用云端）"_s, u"On-device (sign in for cloud)"_s));
    m_keyterms->setVisible(cloud);
    m_engineFooter->setText(engine.settingsDescription());
    // This system has no translation of its own: signed out, translation waits for the sign-in.
    m_translationValue->setText(signedIn ? bilingualText(u"随云端转录一起翻译"_s, u"Built into cloud transcription"_s)
                                         : bilingualText(u"登录后可用"_s, u"Available after signing in"_s));
    m_signInNotice->setVisible(!signedIn);

    const std::optional<AccountUser> user = signedIn ? m_env.account->user() : std::nullopt;
    if (user) {
        if (m_marketing && m_marketing->user().id == user->id) {
            m_marketing->setUser(*user);
        } else {
            delete m_marketing;
            m_marketing = new MarketingEmailSection(*m_env.account, *user);
            m_marketingHolder->layout()->addWidget(m_marketing);
        }
        m_marketingHolder->setVisible(!m_marketing->isEmpty());
    } else {
        delete m_marketing;
        m_marketing = nullptr;
        m_marketingHolder->setVisible(false);
    }

    m_accountValue->setText(user ? user->shownName() : bilingualText(u"未登录"_s, u"Not signed in"_s));
    m_accountButtonText->setText(user ? bilingualText(u"管理账户…"_s, u"Manage Account…"_s)
                                      : bilingualText(u"登录 / 注册"_s, u"Sign In / Sign Up"_s));
    m_accountButton->setAccessibleName(m_accountButtonText->text());
}

QString SettingsView::liveValue() const
{
    return m_liveValue->text();
}

QString SettingsView::translationValue() const
{
    return m_translationValue->text();
}

QString SettingsView::accountValue() const
{
    return m_accountValue->text();
}

QString SettingsView::accountButtonText() const
{
    return m_accountButtonText->text();
}

QString SettingsView::versionValue() const
{
    return m_versionValue->text();
}

SheetRowButton *SettingsView::moreButton(MacSettingsPage page) const
{
    const QList<MacSettingsPageInfo> &pages = macSettingsPages();
    for (int index = 0; index < pages.size(); ++index) {
        if (pages[index].page == page)
            return m_more.value(index);
    }
    return nullptr;
}

QString SettingsView::shownVersion(const QString &version)
{
    return version.trimmed().isEmpty() ? u"-"_s : version;
}

void SettingsView::setShowAccount(bool shown)
{
    if (!shown) {
        m_showAccount = false;
        if (m_accountSheet) {
            m_accountSheet->disconnect(this);
            m_accountSheet->hide();
            m_accountSheet->deleteLater();
        }
        m_accountSheet.clear();
        return;
    }
    if (m_showAccount || !m_env.account)
        return;
    m_showAccount = true;
    auto *sheet = new AccountSheet(*m_env.account, AccountSheetPage::account, [this] { setShowAccount(false); },
                                   window());
    // However the sheet goes away, the flag follows.
    connect(sheet, &QDialog::finished, this, [this] { setShowAccount(false); });
    m_accountSheet = sheet;
    sheet->show();
}

void SettingsView::setSubpage(const std::optional<MacSettingsPage> &page)
{
    if (m_subpageSheet) {
        if (page && m_subpage == page)
            return;
        m_subpageSheet->disconnect(this);
        static_cast<SheetDialog *>(m_subpageSheet.data())->dismiss();
        m_subpageSheet.clear();
    }
    m_subpage = page;
    if (!page)
        return;
    const auto close = [this] { setSubpage(std::nullopt); };
    auto *content = new MacSettingsSubpage(*page, m_env, close);
    auto *sheet = new SheetDialog(content, [] { return themeWindowBackground(); }, close, window());
    sheet->setObjectName(u"MacSettingsSubpageSheet"_s);
    connect(sheet, &QDialog::finished, this, close);
    m_subpageSheet = sheet;
    sheet->show();
}

void SettingsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous()) {
        Settings::standard().setString(QString::fromLatin1(kTranslationEngineKey), u"ai"_s);
        syncAccount();
    }
}

} // namespace pelko
