#pragma once
// What a failed answer shows in its place: a card with the failure's description word for word and the remedies,
// "重试" always and "去设置" when the description names the API key.
#include <QWidget>
#include <functional>

namespace pelko {

class ChatTextView;
class ErrorCapsuleButton;

class ReplyErrorCard : public QWidget
{
    Q_OBJECT
public:
    ReplyErrorCard(const QString &message, std::function<void()> onRetry, std::function<void()> onOpenSettings,
                   QWidget *parent = nullptr);

    // The descriptions of a missing or refused key name it either way.
    static bool offersSettings(const QString &message);

    ChatTextView *messageView() const { return m_message; }
    ErrorCapsuleButton *retryButton() const { return m_retry; }
    // None unless the message names the API key.
    ErrorCapsuleButton *settingsButton() const { return m_settings; }

private:
    ChatTextView *m_message;
    ErrorCapsuleButton *m_retry;
    ErrorCapsuleButton *m_settings = nullptr;
};

} // namespace pelko
