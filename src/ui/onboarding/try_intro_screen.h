#pragma once
// The try-out's intro: the logo, what the try-out does, and "Try It", which checks that the desktop has a
// microphone. A desktop program needs no permission for it here; with at least one audio input the try-out goes
// on, with none it goes back without a word, as for refused access elsewhere. The check runs once per press and
// keeps the button disabled while it runs; the list of inputs is read once, when the check runs.
#include "audio/audio_input_device.h"

#include <QWidget>
#include <functional>

class QLabel;

namespace pelko {

class Clock;
class OnboardingEntrance;
class StyledButton;

struct TryIntroServices {
    // Default: the system's audio inputs.
    std::function<QList<AudioInputDevice>()> inputDevices;
    Clock *clock = nullptr;
};

class TryIntroScreen : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kButtonMaxWidth = 360;

    TryIntroScreen(bool compact, std::function<void()> onTry, std::function<void()> onDenied,
                   TryIntroServices services = {}, QWidget *parent = nullptr);

    // The microphone check, the button's action.
    void check();
    bool isAsking() const { return m_asking; }

    OnboardingEntrance &entrance() const { return *m_entrance; }
    void setReduceMotion(bool reduceMotion);
    qreal logoSize() const { return m_compact ? 88 : 104; }
    qreal logoCornerRadius() const { return m_compact ? 22 : 26; }
    // The entrance now: the logo grows from 0.6 unless motion is reduced; the text rises 12 points unless so.
    qreal logoScale() const;
    qreal logoOpacity() const;
    qreal textOffset() const;
    qreal textOpacity() const;

    StyledButton *tryButton() const { return m_try; }
    QLabel *titleLabel() const { return m_title; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void applyEntrance();

    bool m_compact;
    std::function<void()> m_onTry;
    std::function<void()> m_onDenied;
    TryIntroServices m_services;
    bool m_asking = false;
    bool m_reduceMotion = false;
    OnboardingEntrance *m_entrance;
    QWidget *m_logo;
    QWidget *m_textHolder;
    QWidget *m_text;
    QLabel *m_title;
    StyledButton *m_try;
};

} // namespace pelko
