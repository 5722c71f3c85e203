#pragma once
// Where one-time coach marks attach. A host control carries a FirstVisitTipModifier: while the host is on screen
// and the tip active it registers with the coordinator and asks for its bubble; while the coordinator shows its
// tip, the TipBubble stands 8 points beside the host, drawn over the window's other panels (it lives on the
// window, not inside the host's container), and follows the host as it moves.
#include "onboarding/first_visit_tips.h"
#include "ui/kit/styled_button.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QEvent;
class QWidget;

namespace pelko {

class SpringAnimation;

// The bubble: the lightbulb, the text and the close mark in white on the brand colour, its arrow pointing at the
// host. A click closes it.
class TipBubble : public StyledButton
{
    Q_OBJECT
public:
    static constexpr qreal kWidth = 250;
    static constexpr qreal kArrowWidth = 16;
    static constexpr qreal kArrowHeight = 8;
    static constexpr qreal kArrowOutside = 7;
    static constexpr qreal kArrowInset = 14;

    // `below`: the bubble stands below its host, its arrow on its top edge.
    TipBubble(const QString &text, bool below, Qt::Alignment align, QWidget *parent = nullptr);

    QString tipText() const { return m_text; }
    bool below() const { return m_below; }
    // Stands beside its host instead, on the host's trailing side, its arrow on its leading edge at mid-height.
    void setBeside(bool beside);
    bool beside() const { return m_beside; }
    // The arrow's tip, in the bubble's coordinates.
    QPointF arrowTip() const;
    // The rounded body, without the arrow's margin.
    QRectF bodyRect() const;
    // Fades in and grows from 0.8 of its size, anchored at the edge nearest the host, on the tip's spring; with
    // reduce motion on it stands there at once.
    void appear();
    // The way back: fades out and shrinks to 0.8, then deletes itself (at once with reduce motion on or unseen).
    void disappear();
    // Goes at once, as its host does: hidden, then deleted.
    void leave();
    qreal appearProgress() const { return m_appear; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Springs the appearance from where it is to `to`, replacing a motion under way.
    SpringAnimation *springAppearance(qreal to);
    void setAppearance(qreal appear);

    QString m_text;
    bool m_below;
    Qt::Alignment m_align;
    bool m_beside = false;
    qreal m_appear = 1;
    QPointer<SpringAnimation> m_motion;
};

class FirstVisitTipModifier : public QObject
{
    Q_OBJECT
public:
    static constexpr qreal kGap = 8;

    // Owned by `host`. `below` false puts the bubble above the host.
    FirstVisitTipModifier(QWidget *host, FirstVisitTipID id, const QString &text, bool below, Qt::Alignment align,
                          FirstVisitTips *tips = nullptr);

    FirstVisitTipID id() const { return m_id; }
    QString text() const { return m_text; }
    bool below() const { return m_below; }
    Qt::Alignment align() const { return m_align; }
    bool isActive() const { return m_active; }
    // Turning active registers and requests while the host is on screen; turning inactive leaves.
    void setActive(bool active);
    // Puts the bubble beside `container` (which holds the host) on its trailing side, level with the host and
    // pointing at it, instead of above or below the host: for a host among rows that the bubble must not cover.
    void setBeside(QWidget *container);

    // The tip attached to `host`, if any.
    static FirstVisitTipModifier *of(const QWidget *host);
    // The bubble while the coordinator shows this tip.
    TipBubble *bubble() const { return m_bubble; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FirstVisitTips &tips() const;
    void showingChanged();
    void place();
    // Whether a modal sheet or dialog stands over the bubble's window; the bubble waits under none of them.
    bool coveredBySheet() const;
    void followCover(bool covered);

    QWidget *m_host;
    // The window the bubble lives on, watched for the modal sheets that block it.
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_beside;
    FirstVisitTips *m_tips;
    QPointer<TipBubble> m_bubble;
    FirstVisitTipID m_id;
    QString m_text;
    bool m_below;
    Qt::Alignment m_align;
    bool m_active = true;
};

// The tips whose bubbles a container hosts. Bubbles live on the window, above every panel, so this only records
// which container holds which tips.
class FirstVisitTipLayer : public QObject
{
    Q_OBJECT
public:
    // Owned by `host`.
    FirstVisitTipLayer(QWidget *host, const QList<FirstVisitTipID> &ids);
    QList<FirstVisitTipID> ids() const { return m_ids; }

private:
    QList<FirstVisitTipID> m_ids;
};

} // namespace pelko
