#pragma once
// Where the permission primers appear: an overlay over the root content that dims it while a card is on screen and
// takes every click outside the card without answering it. Only the card's buttons (and their keys) answer. The card
// holds the keyboard as a window of its own would: it takes the focus when it comes (unless a dialog in front holds
// it), a control behind it that takes the focus hands it back, and once answered the focus goes back to the control
// that had it before.
#include "ui/onboarding/permission_primer_card.h"

#include <QPointer>
#include <QWidget>

namespace pelko {

class PermissionPrimer;
class Spring;
class SpringAnimation;

class PermissionPrimerHost : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kDimOpacity = 0.28;
    static constexpr qreal kEnterScale = 0.9;
    static constexpr int kCardMargin = 24;
    // The card comes in on this spring and leaves on the primer's answer spring.
    static const Spring &enterSpring();
    static const Spring &leaveSpring();

    // Covers `parent` and follows its size; shown only while `primer` has a card.
    PermissionPrimerHost(PermissionPrimer &primer, QWidget *parent);
    ~PermissionPrimerHost() override;

    PermissionPrimerCard *card() const { return m_card; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void sync();
    void placeCard();
    void holdFocus(QWidget *old, QWidget *now);
    void giveFocusBack();

    PermissionPrimer &m_primer;
    QPointer<PermissionPrimerCard> m_card;
    QPointer<QWidget> m_opener; // what had the focus in this window when the card came
    qreal m_dim = 0; // 0...1 of the full dimming
    SpringAnimation *m_dimAnimation;
};

} // namespace pelko
