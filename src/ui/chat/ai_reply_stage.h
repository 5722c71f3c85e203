#pragma once
// Where one AI reply stands as a chat list sees it: nothing yet, a partial text that may still grow, the whole
// text, or a failure with its description.
#include <QString>
#include <optional>

namespace pelko {

class AIReplyStage
{
public:
    enum class Kind : quint8 { waiting, streaming, done, failed };

    static AIReplyStage waiting() { return AIReplyStage(Kind::waiting, {}); }
    static AIReplyStage streaming(const QString &text) { return AIReplyStage(Kind::streaming, text); }
    static AIReplyStage done(const QString &text) { return AIReplyStage(Kind::done, text); }
    static AIReplyStage failed(const QString &description) { return AIReplyStage(Kind::failed, description); }

    // The stage of a partial reply: cut to a prefix that renders steadily (no half-open bold marker or link at the
    // end of its last line, no trailing asterisks); waiting while nothing readable is left.
    static AIReplyStage partial(const std::optional<QString> &text);

    Kind kind() const { return m_kind; }
    // The reply text of streaming and done, the description of failed; empty while waiting.
    const QString &text() const { return m_text; }
    bool isWaiting() const { return m_kind == Kind::waiting; }
    bool isStreaming() const { return m_kind == Kind::streaming; }
    bool isDone() const { return m_kind == Kind::done; }
    bool isFailed() const { return m_kind == Kind::failed; }
    // Streaming or done: a text the reveal can take in.
    bool hasReplyText() const { return m_kind == Kind::streaming || m_kind == Kind::done; }

    bool operator==(const AIReplyStage &) const = default;

private:
    AIReplyStage(Kind kind, const QString &text) : m_kind(kind), m_text(text) {}
    Kind m_kind;
    QString m_text;
};

} // namespace pelko
