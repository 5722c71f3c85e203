#pragma once
// The small views that give the tutorial's mock screens their motion. Each runs its own short timeline on the
// Clock from the moment it is made (the stage makes it when a beat inserts it and deletes it when a beat removes
// it), independently of the tutorial's clock, and each honours reduced motion where it moves.
#include "core/clock.h"
#include "ui/onboarding/tutorial_node.h"

#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

namespace pelko {

class AIReplyView;
class PelkoLoader;

// A hint that the viewer would tap here: a faint circle that shows itself after `delay` (fading in while it
// shrinks from 1.5 to 1.0 over 0.3 s) and presses itself 0.5 s later (to 0.78 over 0.16 s). With reduced motion
// it stands at full size at once and never presses. It never takes a click: the target beneath does.
class TutorialTapDot : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kSize = 38;
    static constexpr double kShowSeconds = 0.3;
    static constexpr double kPressAfter = 0.5;
    static constexpr double kPressSeconds = 0.16;
    static constexpr double kPressedScale = 0.78;
    static constexpr double kHiddenScale = 1.5;

    struct Look {
        qreal scale = kHiddenScale;
        qreal opacity = 0;
        bool operator==(const Look &) const = default;
    };

    explicit TutorialTapDot(double delay, QWidget *parent = nullptr);
    ~TutorialTapDot() override;

    bool shown() const { return m_shown; }
    bool pressed() const { return m_pressed; }
    // The look at `elapsed` seconds after insertion.
    static Look lookAt(double elapsed, double delay, bool reduceMotion);
    Look look() const;

    QSize sizeHint() const override { return QSize(int(kSize), int(kSize)); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double elapsed() const;

    double m_delay;
    bool m_reduceMotion;
    bool m_shown = false;
    bool m_pressed = false;
    Milliseconds m_start;
    std::unique_ptr<ScheduledCall> m_next;
    std::unique_ptr<RepeatingTimer> m_frames;
};

// The standard hint of a scene's target: a dot with a 0.25 s delay, fading in and out as steps insert and remove
// it, centred on `over` in a frame with room for the dot's larger size. Nothing when `show` is false.
inline constexpr double kTutorialTapHintDelay = 0.25;
std::optional<TutorialNode> tutorialTapHint(bool show, const QString &id, const QRectF &over, qreal z = 50);
// Makes `element` the current target and adds the standard hint over it at depth `z`, keyed by its id.
void tutorialMarkTarget(TutorialNodes &nodes, TutorialNode &element, qreal z = 50);

// A one-line field that types `text` one character (grapheme) at a time while `active`: the first at once, then
// one every min(1 / n, 0.06) s, all at once with reduced motion. Not active, it shows `placeholder`.
class TutorialTyping : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kFontSize = 16.5;
    static constexpr qreal kMinimumScale = 0.7;

    TutorialTyping(const QString &text, const QString &placeholder, bool active, QWidget *parent = nullptr);
    ~TutorialTyping() override;

    bool isActive() const { return m_active; }
    // A change restarts the typing from its first character; turning it off goes back to the placeholder.
    void setActive(bool active);
    // Takes effect without restarting the typing.
    void setText(const QString &text);
    int typed() const { return m_typed; }
    bool showsPlaceholder() const { return !m_active; }
    // What the field shows now.
    QString displayedText() const;
    // The pause between two characters of a text of `count` graphemes.
    static Milliseconds interval(qsizetype count);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void restart();
    void typeNext();

    QString m_text;
    QString m_placeholder;
    bool m_active;
    bool m_reduceMotion;
    int m_typed = 0;
    std::unique_ptr<ScheduledCall> m_next;
};

// An AI reply bubble: the waiting dots until `answering`, then the answer revealed as any finished reply is.
class TutorialReply : public QWidget
{
    Q_OBJECT
public:
    TutorialReply(const QString &text, bool answering, QWidget *parent = nullptr);
    bool isAnswering() const { return m_answering; }
    void setAnswering(bool answering);
    AIReplyView *replyView() const { return m_view; }

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_text;
    bool m_answering;
    AIReplyView *m_view;
};

// The application's loader, finishing in its success form 2.2 s after it was made. Deleted earlier, it never does.
class TutorialLoader : public QWidget
{
    Q_OBJECT
public:
    static constexpr Milliseconds kRunTime{2200};

    explicit TutorialLoader(qreal size, QWidget *parent = nullptr);
    ~TutorialLoader() override;
    bool finished() const;
    PelkoLoader *loader() const { return m_loader; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    PelkoLoader *m_loader;
    std::unique_ptr<ScheduledCall> m_finish;
};

// The rainbow outline that marks AI: a capsule stroked 2.5 pt inside its frame with an angular gradient through
// aiSweepColors. Takes no clicks and has no motion of its own.
class TutorialAIRing : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kLineWidth = 2.5;
    explicit TutorialAIRing(QWidget *parent = nullptr) : TutorialAIRing(std::nullopt, kLineWidth, parent) {}
    // A rounded rectangle of `cornerRadius` (a capsule when unset) stroked `lineWidth` wide, for cards.
    TutorialAIRing(std::optional<qreal> cornerRadius, qreal lineWidth, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<qreal> m_cornerRadius;
    qreal m_lineWidth;
};

} // namespace pelko
