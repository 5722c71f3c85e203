#pragma once
// The try-out's listening screen: the user speaks for five seconds and sees the words as the device recognises
// them, then their translation, then "Continue". When live transcription cannot run it says so in one sentence and
// offers "Continue" at once. The spoken language and the translation's direction follow the in-app language.
//
// The run starts when the screen first shows; when the screen goes, the run ends and the microphone is released.
// Its window minimised or out of view, the screen has not gone: the run goes on.
// Nothing is kept.
#include "core/app_language.h"
#include "core/cancel_token.h"
#include "model/speech_language.h"
#include "onboarding/listen_model.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QLabel;

namespace pelko {

class Clock;
class RepeatingTimer;
class StyledButton;
class SystemTranslationBridge;
class TextLabel;
class TranslationPackProvider;

// What the demo listens to and translates between, for an in-app language.
struct TryListenLanguages {
    SpeechLanguage spoken;
    QString source; // "en-US"
    QString target; // "zh-Hans"
};
TryListenLanguages tryListenLanguages(AppLanguage language);

struct TryListenServices {
    // Default: the on-device engine, missing speech models may be downloaded.
    ListenModel::EngineMaker makeEngine;
    // Default: the microphone.
    ListenModel::SinkMaker makeSink;
    // Default: what this system has (Linux: no on-device translation).
    std::shared_ptr<TranslationPackProvider> packs;
    // Makes what serves a bridge's translation session (the system's hosting view); the screen keeps it while it
    // lives and lets it go before the bridge. None where the system has no on-device translation.
    std::function<std::unique_ptr<QObject>(SystemTranslationBridge &bridge)> hostBridge;
    Clock *clock = nullptr;
};

class TryListenScreen : public QWidget
{
    Q_OBJECT
public:
    static constexpr Milliseconds kListenTime{5000};
    static constexpr int kMeterHeight = 64;

    TryListenScreen(bool compact, AppLanguage lang, std::function<void(const QString &heard)> onDone,
                    TryListenServices services = {}, QWidget *parent = nullptr);
    ~TryListenScreen() override;

    // A level bar's height: the level times 3.2, at most 1, of the meter's height, and never under 5 points.
    static qreal barHeight(float level);

    ListenModel &model() const { return *m_model; }
    bool isFinished() const { return m_finished; }
    // The progress ring's fill, 0 to 1.
    qreal progress() const;
    // The status dot's opacity now.
    qreal dotOpacity() const;
    const std::optional<QString> &translated() const { return m_translated; }
    // The bridge of the translation, once one started.
    SystemTranslationBridge *bridge() const;
    StyledButton *continueButton() const { return m_continue; }
    // The box the button fades in with once listening is over.
    QWidget *continueBox() const { return m_continueBox; }
    // What the text area shows now.
    QString shownText() const;
    // The words heard so far; a change of them dissolves into the new words over kHeardFadeMilliseconds.
    TextLabel *heardLabel() const { return m_heard; }
    static constexpr int kHeardFadeMilliseconds = 200;
    void setReduceMotion(bool reduceMotion);

Q_SIGNALS:
    void finishedChanged();
    void translatedChanged();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QCoro::Task<> run(CancelToken cancel);
    QCoro::Task<> translate();
    void setFinished();
    void refreshTexts();
    void tick();

    bool m_compact;
    TryListenLanguages m_languages;
    std::function<void(const QString &)> m_onDone;
    TryListenServices m_services;
    Clock &m_clock;
    ListenModel *m_model = nullptr;
    bool m_started = false;
    bool m_finished = false;
    bool m_reduceMotion = false;
    std::optional<Milliseconds> m_listenStart;
    Milliseconds m_pulseStart{0};
    std::optional<QString> m_translated;
    QPointer<SystemTranslationBridge> m_bridge;
    std::unique_ptr<QObject> m_host;
    CancelToken m_cancel;
    std::unique_ptr<RepeatingTimer> m_ticker;

    QWidget *m_dot = nullptr;
    QLabel *m_status = nullptr;
    QWidget *m_ring = nullptr;
    QWidget *m_meter = nullptr;
    QLabel *m_message = nullptr;
    TextLabel *m_heard = nullptr;
    QLabel *m_translation = nullptr;
    QWidget *m_continueBox = nullptr;
    StyledButton *m_continue = nullptr;
};

} // namespace pelko
