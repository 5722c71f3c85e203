#pragma once
// The Offline section of the settings: the Offline Mode switch, and while it is on, the speech pack of the
// recording language and the translation pack of the pair recording language -> translation target, each with its
// status and the button that applies. It only shows the shared pack's states and forwards to its operations;
// Delete is announced with a toast whose Undo downloads the removed language again.
#include "audio/offline_pack.h"

#include <QMetaType>
#include <QPointer>
#include <QWidget>

class QGraphicsOpacityEffect;

namespace pelko {

class ElasticSwitch;
class PelkoLoader;
class SettingsFormGroup;
class SettingsRow;
class SpringAnimation;
class StyledButton;

class OfflinePackSection : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kDeleteToastSeconds = 6;
    static constexpr qreal kLoaderSize = 20;

    enum class SpeechAccessory : quint8 { none, loader, download, remove };

    // Over the process's pack.
    explicit OfflinePackSection(QWidget *parent = nullptr);
    OfflinePackSection(OfflinePack &pack, QWidget *parent = nullptr);
    ~OfflinePackSection() override;

    static QString speechStatusText(const OfflinePack::SpeechState &state);
    static SpeechAccessory speechAccessory(const OfflinePack::SpeechState &state);
    static QString translationStatusText(OfflinePack::TranslationState state);

    SettingsFormGroup *group() const { return m_group; }
    ElasticSwitch *enabledSwitch() const { return m_switch; }
    SettingsRow *speechRow() const { return m_speechRow; }
    SettingsRow *translationRow() const { return m_translationRow; }
    StyledButton *speechDownloadButton() const { return m_speechDownload; }
    StyledButton *speechDeleteButton() const { return m_speechDelete; }
    StyledButton *translationDownloadButton() const { return m_translationDownload; }
    PelkoLoader *speechLoader() const { return m_loader; }
    // Whether the two pack rows are shown (they may still be fading).
    bool packRowsShown() const { return m_rowsShown; }
    // Raised by each press of the translation Download button.
    int prepareTrigger() const { return m_prepareTrigger; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void retranslate();
    void syncSpeech();
    void syncTranslation();
    void syncEnabled(bool animated);
    void setRowOpacity(qreal opacity);
    void deleteSpeechPack();
    void refreshPack();

    QPointer<OfflinePack> m_pack;
    SettingsFormGroup *m_group;
    SettingsRow *m_switchRow;
    ElasticSwitch *m_switch;
    SettingsRow *m_speechRow;
    SettingsRow *m_translationRow;
    PelkoLoader *m_loader;
    StyledButton *m_speechDownload;
    StyledButton *m_speechDelete;
    StyledButton *m_translationDownload;
    QGraphicsOpacityEffect *m_speechFade;
    QGraphicsOpacityEffect *m_translationFade;
    SpringAnimation *m_fade;
    bool m_rowsShown = false;
    int m_prepareTrigger = 0;
};

} // namespace pelko

Q_DECLARE_METATYPE(pelko::OfflinePackSection::SpeechAccessory)
