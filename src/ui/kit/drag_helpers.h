#pragma once
// Helpers for dragging text onto views. SpringLoadedOpen opens a target that a drag hovers over for a moment;
// AcceptsTextDrop takes dropped text and outlines its view while a text drag is over it. Both watch their view's
// drag events, so any widget can carry them without being subclassed.
#include "core/clock.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class QMimeData;
class QWidget;

namespace pelko {

class SpringLoadedOpen : public QObject
{
    Q_OBJECT
public:
    // Owned by `target`, which is made a drop target. `open` runs on the main thread.
    SpringLoadedOpen(QWidget *target, std::function<void()> open);

    bool targeted() const { return m_targeted; }
    // How long a drag has to stay over the view.
    static constexpr Milliseconds kHoverDelay{600};

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setTargeted(bool targeted);

    std::function<void()> m_open;
    bool m_targeted = false;
    std::unique_ptr<ScheduledCall> m_task;
};

class TextDropHighlight;

class AcceptsTextDrop : public QObject
{
    Q_OBJECT
public:
    // Owned by `target`, which is made a drop target. `onText` gets the dropped text, trimmed, on the main thread.
    AcceptsTextDrop(QWidget *target, std::function<void(const QString &)> onText);

    bool targeted() const { return m_targeted; }
    // The highlight frame's opacity as now drawn (0 while nothing text-like is dragged over the view, 0.45 while
    // it is; it springs between the two).
    qreal highlightOpacity() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setTargeted(bool targeted);

    QPointer<QWidget> m_target;
    std::function<void(const QString &)> m_onText;
    bool m_targeted = false;
    TextDropHighlight *m_highlight;
};

// Whether a drag carries one of the text types the helpers react to.
bool carriesDraggedText(const QMimeData *mime);

} // namespace pelko
