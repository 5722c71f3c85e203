#pragma once
// The actions under a finished answer: copy it, rate it up or down, ask its question again.
#include "model/chat_turn.h"

#include <QWidget>
#include <functional>
#include <optional>

namespace pelko {

class CopyButton;
class RateButton;
class RetryButton;

class ReplyActionRow : public QWidget
{
    Q_OBJECT
public:
    // `turn` is the stored answer (none: nothing to copy, not rated); `onRate` gets "up" or "down".
    ReplyActionRow(const std::optional<ChatTurn> &turn, bool busy, std::function<void()> onRetry,
                   std::function<void(const QString &)> onRate, QWidget *parent = nullptr);

    void setBusy(bool busy);
    // The stored answer changed (its rating, most often).
    void setTurn(const std::optional<ChatTurn> &turn);

    CopyButton *copyButton() const { return m_copy; }
    RateButton *upButton() const { return m_up; }
    RateButton *downButton() const { return m_down; }
    RetryButton *retryButton() const { return m_retry; }

private:
    CopyButton *m_copy;
    RateButton *m_up;
    RateButton *m_down;
    RetryButton *m_retry;
};

} // namespace pelko
