#pragma once
// The background of a popup card, holding the card's content: with a background picture, the control colour, the
// picture filling the card and a fade of the control colour from 92 % at the bottom to nothing at the top, so the
// text below stays readable, under a faint inner edge; otherwise the window colour on the themed glass. Corner
// radius 28.
#include "notices/app_popup_notice.h"

#include <QPointer>
#include <QWidget>

namespace pelko {

class AppPopupImage;

// The control colour fading from 92 % at the bottom edge to nothing at the top, in a rounded rectangle of
// `cornerRadius` (0: the whole rectangle); it takes no clicks.
QWidget *makePopupReadableFade(qreal cornerRadius, QWidget *parent = nullptr);

class AppPopupSurface : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kCornerRadius = 28;

    // `showsBackground`: the notice's picture fills the card (only when it has one).
    AppPopupSurface(const AppPopupNotice &notice, bool showsBackground, QWidget *parent = nullptr);

    // The content, laid over the background and under the edge; the surface takes it.
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }
    bool showsBackground() const { return m_background != nullptr; }
    // None without a background picture.
    AppPopupImage *backgroundImage() const { return m_background; }

Q_SIGNALS:
    // The background picture could not be had.
    void failed();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<QWidget> m_content;
    QPointer<AppPopupImage> m_background;
    QWidget *m_fade = nullptr;
    QWidget *m_edge = nullptr;
};

} // namespace pelko
