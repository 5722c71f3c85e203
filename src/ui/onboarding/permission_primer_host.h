#pragma once
// Where the permission primers appear: an overlay over the root content that dims it while a card is on screen and
// takes every click outside the card without answering it. Only the card's buttons (and their keys) answer.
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

    PermissionPrimer &m_primer;
    QPointer<PermissionPrimerCard> m_card;
    qreal m_dim = 0; // 0...1 of the full dimming
    SpringAnimation *m_dimAnimation;
};

} // namespace pelko
