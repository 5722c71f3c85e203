#pragma once
// One notice above the live transcript: a coloured symbol, the text wrapping as far as it needs, and a close
// button when the notice can be dismissed, on a faint wash of the notice's colour. A screen reader is told the
// text as the row shows and whenever it changes, as an alert for what went wrong.
#include "ui/kit/accessible_notice.h"
#include "ui/kit/adaptive_color.h"

#include <QWidget>

class QLabel;

namespace pelko {

class StyledButton;

class NoticeRow : public QWidget
{
    Q_OBJECT
public:
    NoticeRow(const QString &icon, const AdaptiveColor &color, const QString &text, bool closable,
              QWidget *parent = nullptr);

    QString icon() const { return m_icon; }
    QString text() const;
    void setText(const QString &text);
    // The recorder's error is an alert; the other notices inform.
    void setUrgency(accessible_notice::Urgency urgency);
    // None when the notice cannot be closed.
    StyledButton *closeButton() const { return m_close; }

Q_SIGNALS:
    void closeRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_icon;
    AdaptiveColor m_color;
    QLabel *m_text;
    StyledButton *m_close = nullptr;
    accessible_notice::Urgency m_urgency = accessible_notice::Urgency::notification;
};

} // namespace pelko
