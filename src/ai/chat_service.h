#pragma once
// The chat panel's service. So far it holds only what the summary service needs from it: the user-facing error
// that a network failure becomes once nobody retries it any more.
#include <QString>

namespace pelko {

class LLMFailure;

class ChatService
{
public:
    class ChatError
    {
    public:
        enum class Kind { offline, timeout, network };

        static ChatError offline() { return ChatError(Kind::offline); }
        static ChatError timeout() { return ChatError(Kind::timeout); }
        static ChatError network() { return ChatError(Kind::network); }

        Kind kind() const { return m_kind; }
        // The user-facing text in the in-app language.
        QString errorDescription() const;
        QString description() const { return errorDescription(); }

        bool operator==(const ChatError &) const = default;

    private:
        explicit ChatError(Kind kind) : m_kind(kind) {}
        Kind m_kind;
    };

    // What the user is told for `failure`: no connection, a time-out, or a network failure for every other
    // network code.
    static ChatError chatError(const LLMFailure &failure);
};

} // namespace pelko
