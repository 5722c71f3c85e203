#pragma once
// The try-out's last screen: a check mark, what the user will mostly use Pelko for, and the button that stores
// that choice (not in a preview launch) and ends the step. The choice starts on work only when exactly "work" is
// stored.
#include "model/summary_purpose.h"

#include <QWidget>
#include <functional>

class QLabel;

namespace pelko {

class Clock;
class OnboardingEntrance;
class PurposePicker;
class StyledButton;

class TryDoneScreen : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kBlockMaxWidth = 360;
    static constexpr qreal kCheckSize = 64;

    TryDoneScreen(bool compact, bool signedIn, std::function<void()> onNext, Clock *clock = nullptr,
                  QWidget *parent = nullptr);

    SummaryPurpose purpose() const { return m_purpose; }
    // The button's action: stores the purpose unless this is a preview launch, then runs onNext.
    void next();

    OnboardingEntrance &entrance() const { return *m_entrance; }
    // The check mark grows from half size, whatever the motion setting.
    qreal checkScale() const;
    qreal checkOpacity() const;

    PurposePicker *picker() const { return m_picker; }
    StyledButton *nextButton() const { return m_next; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_compact;
    std::function<void()> m_onNext;
    SummaryPurpose m_purpose;
    OnboardingEntrance *m_entrance;
    QWidget *m_check;
    PurposePicker *m_picker;
    StyledButton *m_next;
};

} // namespace pelko
