#pragma once
// The today page's rotating line: a base line of the page's own, then each promotion active now, one at a time,
// each for the server's period, with a soft rise-and-blur change between them. A promotion with a valid link is a
// button that opens it.
#include "core/clock.h"
#include "notices/app_promo.h"
#include "ui/kit/adaptive_color.h"
#include "ui/kit/app_font.h"
#include "ui/kit/styled_button.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

namespace pelko {

class SpringAnimation;

// The accent of a promotion: six hexadecimal digits after trimming and one optional "#", the same colour in both
// looks; nothing for anything else (the theme's brand colour is used then).
std::optional<QColor> promoAccentColor(const std::optional<QString> &accent);

class AppPromoLine : public StyledButton
{
    Q_OBJECT
public:
    AppPromoLine(AppPromo promo, qreal fontSize, FontWeight weight, QWidget *parent = nullptr);

    const AppPromo &promo() const { return m_promo; }
    // The link the line opens; none shows no chevron and takes no click.
    const std::optional<QUrl> &link() const { return m_link; }
    QColor accent() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppPromo m_promo;
    std::optional<QUrl> m_link;
    qreal m_fontSize;
    FontWeight m_weight;
};

class AppPromoRotator : public QWidget
{
    Q_OBJECT
public:
    AppPromoRotator(qreal fontSize, FontWeight weight, QWidget *parent = nullptr);
    // `store`, `clock`: tests hand in their own; none uses the shared ones.
    AppPromoRotator(qreal fontSize, FontWeight weight, AppPromoStore *store, Clock *clock, QWidget *parent = nullptr);
    ~AppPromoRotator() override;

    // Slot 0's content; the rotator takes it.
    void setBase(QWidget *base);
    bool paused() const { return m_paused; }
    void setPaused(bool paused);
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduceMotion) { m_reduceMotion = reduceMotion; }

    // 0 is the base, k the k-th active promotion.
    int index() const { return m_index; }
    // "base" or "promo-" + the promotion's id.
    QString slotID() const;
    QWidget *content() const { return m_content; }
    // Whether a step is waiting on the clock.
    bool isWaiting() const { return m_step != nullptr; }
    // How far the last change has come, 0 to 1 (1 at rest).
    qreal transitionProgress() const { return m_progress; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    AppPromoStore &store() const;
    Clock &clock() const;
    QString taskKey() const;
    // Starts the rotation anew for the active list and the pause as they are now.
    void restart();
    void scheduleStep();
    void advance();
    void setIndex(int index, bool animated);
    void showSlot(bool animated);
    QWidget *makeContent();

    qreal m_fontSize;
    FontWeight m_weight;
    AppPromoStore *m_store;
    Clock *m_clock;
    QPointer<QWidget> m_base;
    QPointer<QWidget> m_content;
    QString m_shownID;
    int m_index = 0;
    bool m_paused = false;
    bool m_reduceMotion = false;
    QString m_key;
    std::unique_ptr<ScheduledCall> m_step;
    SpringAnimation *m_motion;
    qreal m_progress = 1;
    QPixmap m_leaving;
    QPixmap m_arriving;
};

} // namespace pelko
