#pragma once
// What the recording page shows while nothing is being recorded: a microphone glyph that hears the chosen input,
// the four recording settings, the start button (or, signed out, a way to sign in) and the recorder's last error.
// The pane owns no store: it writes the user's choices into the settings the page starts the recording with, and
// runs the page's level preview while it is on screen and the application is active.
#include <QPointer>
#include <QWidget>
#include <functional>

#include "audio/audio_input_device.h"

class QLabel;
class QScrollArea;

namespace pelko {

class AccountStore;
class AudioInputMicrophoneGlyph;
class AudioInputPreview;
class BrandTextMenuPicker;
class ElasticSwitch;
class RecordingController;
class Settings;
class SignInRequiredView;
class StyledButton;

class RecordingSetupPane : public QWidget
{
    Q_OBJECT
public:
    RecordingSetupPane(RecordingController *recorder, AccountStore *account, AudioInputPreview *preview,
                       Settings &settings, QWidget *parent = nullptr);
    ~RecordingSetupPane() override;

    // Whether the page's start flow runs; the preview is not restarted meanwhile.
    void setStartingRecording(std::function<bool()> starting) { m_starting = std::move(starting); }
    // Where the connected inputs come from; AudioInputDevice::available when unset.
    void setDeviceSource(std::function<QList<AudioInputDevice>()> devices) { m_deviceSource = std::move(devices); }
    // Starts the preview on the stored input when it is connected (as of the pane's last showing), else on the
    // default one.
    void startPreview();

    double contentWidth() const { return m_contentWidth; }
    double controlAreaWidth() const { return m_controlWidth; }
    AudioInputMicrophoneGlyph *glyph() const { return m_glyph; }
    BrandTextMenuPicker *languagePicker() const { return m_language; }
    ElasticSwitch *translateSwitch() const { return m_translate; }
    BrandTextMenuPicker *targetPicker() const { return m_target; }
    BrandTextMenuPicker *summaryPicker() const { return m_summary; }
    // The translate-to and summary rows, dimmed together while live translation is off.
    QWidget *targetRow() const { return m_targetRow; }
    QWidget *summaryRow() const { return m_summaryRow; }
    StyledButton *startButton() const { return m_start; }
    SignInRequiredView *signIn() const { return m_signIn; }
    QLabel *errorLabel() const { return m_error; }

    // The application turned active or inactive.
    void applicationStateChanged(Qt::ApplicationState state);

Q_SIGNALS:
    // The start button was pressed; the page checks the consent and starts.
    void startRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildRows(QWidget *card);
    void refreshFromSettings();
    void refreshStartArea();
    void refreshError();
    void refreshGlyph();
    void relayout();
    std::optional<QString> projectLanguage() const;

    QPointer<RecordingController> m_recorder;
    QPointer<AccountStore> m_account;
    QPointer<AudioInputPreview> m_preview;
    Settings &m_settings;
    std::function<bool()> m_starting;
    std::function<QList<AudioInputDevice>()> m_deviceSource;
    QList<AudioInputDevice> m_devices;
    double m_contentWidth = 0;
    double m_controlWidth = 0;
    // The column scrolls where the page is lower than it (the smallest window): its rows keep their height.
    QScrollArea *m_scroll;
    QWidget *m_content;

    QWidget *m_glyphCircle;
    AudioInputMicrophoneGlyph *m_glyph;
    QLabel *m_title;
    QLabel *m_subtitle;
    QWidget *m_card;
    QList<QWidget *> m_controls;
    BrandTextMenuPicker *m_language;
    ElasticSwitch *m_translate;
    BrandTextMenuPicker *m_target;
    BrandTextMenuPicker *m_summary;
    QWidget *m_targetRow = nullptr;
    QWidget *m_summaryRow = nullptr;
    StyledButton *m_start;
    SignInRequiredView *m_signIn;
    QLabel *m_error;
};

} // namespace pelko
