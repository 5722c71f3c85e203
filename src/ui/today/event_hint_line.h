#pragma once
// The today page's one line about the most urgent events: a calendar symbol (red when the first event is due today
// or overdue, else in the theme's brand colour) and the hint's text, cut off at the end; without events, a quiet
// subtitle that takes no clicks. A click on an event line opens the events page. The line asks the hint for the
// day's model line when it is shown and whenever the list of event ids changes, once it has painted.
#include "events/event_hint.h"

#include <QList>
#include <QWidget>
#include <functional>

namespace pelko {

class SpringAnimation;

class EventHintLine : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kDefaultFontSize = 12.5;

    explicit EventHintLine(EventHint &hint = EventHint::shared(), QWidget *parent = nullptr);
    ~EventHintLine() override;

    void setItems(const QList<EventHint::Item> &items);
    // Whether a user is signed in; a change alone asks for nothing.
    void setSignedIn(bool signedIn) { m_signedIn = signedIn; }
    // Fades the line out (or in) over 0.2 s; a hidden line takes no clicks.
    void setLineHidden(bool hidden);
    bool isLineHidden() const { return m_hidden; }
    void setFontSize(qreal points);
    void setOnOpenEvents(std::function<void()> action) { m_onOpenEvents = std::move(action); }

    EventHint::Display currentDisplay() const { return m_hint.display(m_items); }
    // The line's opacity as painted now.
    qreal lineOpacity() const { return m_opacity; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void displayChanged();
    QStringList itemIDs() const;

    EventHint &m_hint;
    QList<EventHint::Item> m_items;
    bool m_signedIn = false;
    bool m_hidden = false;
    qreal m_fontSize = kDefaultFontSize;
    qreal m_opacity = 1;
    // The text's own fade-in after it changed.
    qreal m_textOpacity = 1;
    QString m_shownText;
    std::function<void()> m_onOpenEvents;
    SpringAnimation *m_fade;
    SpringAnimation *m_textFade;
};

} // namespace pelko
