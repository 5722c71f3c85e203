#pragma once
// An AI reply that looks written: thinking dots while nothing has come, then the text revealed a few characters
// per 33 ms tick with a soft edge, in a bubble that grows smoothly as lines are added, and finally the caller's
// finished answer with its footer. A reply already finished when the view is made shows finished at once.
//
// The view's reveal belongs to the row it stands for: a list that keeps the row keeps the view, so a pending
// reply and its stored answer share one view and the change from waiting to done starts the reveal.
#include "core/clock.h"
#include "core/styled_text.h"
#include "ui/chat/ai_reply_stage.h"
#include "ui/chat/ai_reply_style.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

namespace pelko {

class AIThinkingDots;
class SpringAnimation;

namespace ai_reply_view_detail {
class RevealedText;
}

class AIReplyView : public QWidget
{
    Q_OBJECT
public:
    enum class Phase : quint8 { dots, typing, full, failure };

    static constexpr Milliseconds kTick{33};
    // From the end of a reveal to the settled bubble.
    static constexpr Milliseconds kSettleDelay{700};
    static constexpr qreal kCornerRadius = 18;
    static constexpr qreal kFooterSpacing = 10;

    // How the partly revealed text is set; it matches the finished view so nothing jumps at the hand-over.
    struct TypingLook {
        qreal size = 15;
        qreal lineSpacing = 5;
    };

    // What the caller supplies. The view makes its finished, failure and footer views when it first needs them.
    struct Content {
        // Reply text (Markdown with links) to the text that is revealed.
        std::function<StyledText(const QString &)> render;
        TypingLook typing;
        // After every change of the bubble's size while the reveal is not settled (a list keeps following).
        std::function<void()> onGrow;
        std::function<QWidget *()> full;
        std::function<QWidget *()> failure;
        std::function<QWidget *()> footer;
    };

    AIReplyView(const AIReplyStage &stage, const AIReplyStyle &style, Content content, QWidget *parent = nullptr);
    ~AIReplyView() override;

    const AIReplyStage &stage() const { return m_stage; }
    void setStage(const AIReplyStage &stage);
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduceMotion) { m_reduceMotion = reduceMotion; }

    Phase phase() const;
    bool isLive() const { return m_live; }
    bool isSettled() const { return m_settled; }
    qsizetype shown() const { return m_shown; }
    qsizetype total() const { return m_total; }
    qreal nudge() const { return m_nudge; }
    QSizeF box() const { return m_box; }
    // The styled text up to the last character shown (empty outside the typing and full phases).
    QString visibleText() const;
    // The views of the phases, null until first needed.
    QWidget *fullView() const { return m_full; }
    QWidget *failureView() const { return m_failure; }
    QWidget *footerView() const { return m_footer; }
    AIThinkingDots *dotsView() const { return m_dots; }

    // Characters added by one tick, and the hidden look-ahead that settles line breaks before characters show.
    static qsizetype stepSize(qsizetype total, qsizetype shown, int ticks, bool done);
    static qsizetype lookAhead(qsizetype total, qsizetype shown, int ticks, bool done);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct Layout {
        QSizeF measured; // the content with its insets
        QRectF content;  // where the content sits, relative to the bubble
        qreal bubbleHeight = 0;
        qreal footerHeight = 0;
    };

    void beginReveal();
    void ingestText();
    void revealStep();
    // The loop bound to `live`: ticks while live, else the settle wait while not settled.
    void restartLoop();
    void stopLoop();
    void tick();
    void setLive(bool live);
    void setNudge(qreal nudge, bool animated);
    // Brings the child views, the revealed text and the geometry up to date with the state.
    void refresh();
    QWidget *viewOf(Phase phase);
    // The caller's view in `view`, made by `make` the first time.
    QWidget *callerView(QPointer<QWidget> &view, const std::function<QWidget *()> &make);
    Layout layoutFor(qreal width, Phase phase) const;
    void measureChanged(const QSizeF &size);
    void applyGeometry();

    AIReplyStage m_stage;
    AIReplyStage m_target;
    AIReplyStyle m_style;
    Content m_content;
    bool m_reduceMotion = false;

    bool m_live = false;
    bool m_settled = true;
    qsizetype m_shown = 0;
    int m_ticks = 0;
    // The reply text taken in last.
    QString m_source;
    StyledText m_styled;
    QString m_plain;
    // UTF-16 offset of every character of m_styled, then its end.
    QList<qsizetype> m_marks;
    qsizetype m_total = 0;
    qreal m_nudge = 1;
    QSizeF m_box;
    qreal m_fillMix = 0;
    Phase m_shownPhase = Phase::full;

    AIThinkingDots *m_dots = nullptr;
    ai_reply_view_detail::RevealedText *m_revealed = nullptr;
    QPointer<QWidget> m_full;
    QPointer<QWidget> m_failure;
    QPointer<QWidget> m_footer;
    SpringAnimation *m_boxAnimation;
    SpringAnimation *m_nudgeAnimation;
    SpringAnimation *m_fillAnimation;
    std::unique_ptr<ScheduledCall> m_loop;
    bool m_onScreen = false;
    bool m_refreshing = false;
};

} // namespace pelko
