#pragma once
// One-time coach marks: a bubble attached to a view that shows once and never again. Views mark where their tips
// go. Until a coordinator places the bubbles one at a time, a view may ask for a plain bubble of its own.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QEvent;
class QWidget;

namespace pelko {

enum class FirstVisitTipID : quint8 { record, recordHandoff, recordCaptions, selectAsk, reviewMake, timetablePhoto };

// The name a tip is recorded under ("timetablePhoto").
QString firstVisitTipName(FirstVisitTipID id);

class FirstVisitTipModifier : public QObject
{
    Q_OBJECT
public:
    // Owned by `target`. `below` false puts the bubble above the view.
    FirstVisitTipModifier(QWidget *target, FirstVisitTipID id, const QString &text, bool below,
                          Qt::Alignment align);

    FirstVisitTipID id() const { return m_id; }
    QString text() const { return m_text; }
    bool below() const { return m_below; }
    Qt::Alignment align() const { return m_align; }
    // The bubble may show only while active.
    bool isActive() const { return m_active; }
    void setActive(bool active) { m_active = active; }

    // The tip attached to `target`, if any.
    static FirstVisitTipModifier *of(const QWidget *target);

    // The first time the view is on screen while the tip is active and the tip was never shown, a plain bubble
    // with the text is drawn beside it (a click takes it away) and the tip is recorded as shown.
    void showBubbleOnce();
    QWidget *bubble() const;
    static bool wasShown(FirstVisitTipID id);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void openBubble();

    QWidget *m_target;
    QPointer<QWidget> m_bubble;
    bool m_wantsBubble = false;
    FirstVisitTipID m_id;
    QString m_text;
    bool m_below;
    Qt::Alignment m_align;
    bool m_active = true;
};

// The tips whose bubbles a screen hosts.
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
