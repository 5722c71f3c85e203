#pragma once
// The settings page of the main window: its title pinned over a scrolling, centred form of six sections
// (recording and transcription, courses, notifications, the tips e-mail while signed in, the account with the
// version, and the pages that open in a sheet). Every control writes its key the moment it changes, and every
// signed-in test reads the account store, so a sign-in redraws the page where it stands.
#include "ui/settings/mac_settings_page.h"

#include <QPointer>
#include <QWidget>
#include <optional>

#include <QDialog>
class QLabel;
class QVBoxLayout;

namespace pelko {

class CourseSettingsSection;
class MacMicrophoneRow;
class MarketingEmailSection;
class SettingsFormGroup;
class SettingsRow;
class SettingsSwitchRow;
class SettingsText;
class SheetRowButton;
class SheetScrollArea;
class SheetText;
class StyledButton;
class SummaryPurposeRow;

// The page title over the form: 26 points semibold, at the leading edge.
class SettingsTitleBar : public QWidget
{
    Q_OBJECT
public:
    explicit SettingsTitleBar(const QString &title, QWidget *parent = nullptr);
    QLabel *titleLabel() const { return m_title; }
    void setTitle(const QString &title);

private:
    QLabel *m_title;
};

class SettingsView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMaxFormWidth = 1100;
    static constexpr int kBottomMargin = 28;

    explicit SettingsView(SettingsEnvironment environment, qreal topInset = 0, QWidget *parent = nullptr);
    ~SettingsView() override;

    bool showAccount() const { return m_showAccount; }
    void setShowAccount(bool shown);
    const std::optional<MacSettingsPage> &subpage() const { return m_subpage; }
    void setSubpage(const std::optional<MacSettingsPage> &page);
    QDialog *accountSheet() const { return m_accountSheet; }
    QDialog *subpageSheet() const { return m_subpageSheet; }

    // What the page shows, for the tests.
    SettingsTitleBar *titleBar() const { return m_titleBar; }
    SheetScrollArea *scrollArea() const { return m_scroll; }
    QWidget *form() const { return m_form; }
    SummaryPurposeRow *purposeRow() const { return m_purpose; }
    SettingsRow *liveRow() const { return m_liveRow; }
    QString liveValue() const;
    SettingsRow *translationRow() const { return m_translationRow; }
    QString translationValue() const;
    SettingsSwitchRow *voiceBoostRow() const { return m_voiceBoost; }
    SettingsSwitchRow *keytermsRow() const { return m_keyterms; }
    MacMicrophoneRow *microphoneRow() const { return m_microphone; }
    SettingsSwitchRow *quickRecordRow() const { return m_quickRecord; }
    SettingsText *engineFooter() const { return m_engineFooter; }
    SettingsText *signInNotice() const { return m_signInNotice; }
    CourseSettingsSection *courseSection() const { return m_course; }
    SettingsSwitchRow *autoRemindRow() const { return m_autoRemind; }
    MarketingEmailSection *marketingSection() const { return m_marketing; }
    SettingsRow *accountRow() const { return m_accountRow; }
    QString accountValue() const;
    SheetRowButton *accountButton() const { return m_accountButton; }
    QString accountButtonText() const;
    QString versionValue() const;
    StyledButton *updateButton() const { return m_update; }
    SheetRowButton *moreButton(MacSettingsPage page) const;

    // The short version text, or "-" when there is none.
    static QString shownVersion(const QString &version);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildRecordingSection();
    QWidget *buildNotificationsSection();
    QWidget *buildAccountSection();
    QWidget *buildMoreSection();
    void retranslate();
    void syncAccount();

    SettingsEnvironment m_env;
    bool m_showAccount = false;
    std::optional<MacSettingsPage> m_subpage;
    QPointer<QDialog> m_accountSheet;
    QPointer<QDialog> m_subpageSheet;

    SettingsTitleBar *m_titleBar;
    SheetScrollArea *m_scroll;
    QWidget *m_form;
    QVBoxLayout *m_sections;
    SettingsFormGroup *m_recordingGroup = nullptr;
    SummaryPurposeRow *m_purpose = nullptr;
    SettingsRow *m_liveRow = nullptr;
    SettingsText *m_liveValue = nullptr;
    SettingsRow *m_translationRow = nullptr;
    SettingsText *m_translationValue = nullptr;
    SettingsSwitchRow *m_voiceBoost = nullptr;
    SettingsSwitchRow *m_keyterms = nullptr;
    MacMicrophoneRow *m_microphone = nullptr;
    SettingsSwitchRow *m_quickRecord = nullptr;
    SettingsText *m_engineFooter = nullptr;
    SettingsText *m_signInNotice = nullptr;
    CourseSettingsSection *m_course = nullptr;
    SettingsFormGroup *m_notificationsGroup = nullptr;
    SettingsSwitchRow *m_autoRemind = nullptr;
    QWidget *m_marketingHolder = nullptr;
    MarketingEmailSection *m_marketing = nullptr;
    SettingsFormGroup *m_accountGroup = nullptr;
    SettingsRow *m_accountRow = nullptr;
    SettingsText *m_accountValue = nullptr;
    SheetRowButton *m_accountButton = nullptr;
    SheetText *m_accountButtonText = nullptr;
    SettingsRow *m_versionRow = nullptr;
    SettingsText *m_versionValue = nullptr;
    StyledButton *m_update = nullptr;
    SettingsText *m_accountFooter = nullptr;
    SettingsFormGroup *m_moreGroup = nullptr;
    QList<SheetRowButton *> m_more;
    QList<SheetText *> m_moreTitles;
};

} // namespace pelko
