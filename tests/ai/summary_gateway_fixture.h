#pragma once
// Shared by the summary job and summary service tests: a gateway client on the fake server, chat-completions
// replies, a script of poll answers keyed by the manual clock, and a driver that runs a call to its end while
// moving the manual clock whenever the call waits.
#include "ai/openai_compatible_client.h"
#include "core/clock.h"
#include "core/detached_task.h"
#include "support/fake_server.h"
#include "support/hang_limit.h"

#include <QCoroTask>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <chrono>
#include <memory>
#include <optional>

namespace pelko::test {

// Answers of the fake server as a test-data column (FakeResponse itself is left to other tests to declare).
struct Replies {
    QList<FakeResponse> list;
};

inline QJsonObject chatCompletion(const QString &content, const QString &finishReason = QStringLiteral("stop"))
{
    const QJsonObject message{{QStringLiteral("role"), QStringLiteral("assistant")},
                              {QStringLiteral("content"), content}};
    return QJsonObject{{QStringLiteral("choices"),
                        QJsonArray{QJsonObject{{QStringLiteral("message"), message},
                                               {QStringLiteral("finish_reason"), finishReason}}}}};
}

inline FakeResponse completionReply(const QString &content, const QString &finishReason = QStringLiteral("stop"))
{
    return FakeResponse::json(200, chatCompletion(content, finishReason));
}

inline FakeResponse jobAccepted(const QJsonValue &id)
{
    return FakeResponse::json(202, QJsonObject{{QStringLiteral("id"), id}});
}

// A model reply kept as a file of tests/ai/fixtures.
inline QString fixture(const QString &name)
{
    QFile file(QStringLiteral(PELKO_SOURCE_DIR "/tests/ai/fixtures/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return QString::fromUtf8(file.readAll());
}

inline std::shared_ptr<OpenAICompatibleClient> fakeGatewayClient(const FakeServer &server)
{
    return std::make_shared<OpenAICompatibleClient>(server.baseUrl().toString() + QStringLiteral("/v1"),
                                                    QStringLiteral("token-7"),
                                                    QString::fromLatin1(OpenAICompatibleClient::kSummaryRoute));
}

// Answers one route from a list, one entry per moment of the manual clock: requests that arrive at the same clock
// time (the network layer resends a request whose connection closed) get the same answer. The last entry repeats.
class ClockScript
{
public:
    ClockScript(const ManualClock &clock, QList<FakeResponse> answers) : m_clock(clock), m_answers(std::move(answers))
    {
    }

    FakeResponse next()
    {
        const auto now = m_clock.monotonicNow();
        if (!m_last || *m_last != now) {
            m_last = now;
            m_times.append(now);
        }
        return m_answers.value(qMin(m_times.size(), m_answers.size()) - 1);
    }
    // The clock times at which requests arrived, each once.
    const QList<Milliseconds> &times() const { return m_times; }

private:
    const ManualClock &m_clock;
    QList<FakeResponse> m_answers;
    std::optional<Milliseconds> m_last;
    QList<Milliseconds> m_times;
};

// Installs `script` on `method path` of `server`.
inline void routeScript(FakeServer &server, const QByteArray &method, const QString &path,
                        const std::shared_ptr<ClockScript> &script)
{
    server.route(method, path, [script](const RecordedRequest &) { return script->next(); });
}

// The gaps between consecutive times, in whole seconds.
inline QList<int> gapsInSeconds(const QList<Milliseconds> &times, Milliseconds from)
{
    QList<int> gaps;
    for (Milliseconds time : times) {
        gaps.append(int(std::chrono::duration_cast<std::chrono::seconds>(time - from).count()));
        from = time;
    }
    return gaps;
}

template<typename T>
QCoro::Task<> storeResult(QCoro::Task<T> task, std::optional<T> *out)
{
    *out = co_await std::move(task);
}

// Runs `task` to its end: the network runs on the event loop, and whenever the call sleeps on the manual clock the
// clock moves on by a second. Gives up at the hang limit.
template<typename T>
std::optional<T> drive(QCoro::Task<T> task, ManualClock &clock)
{
    std::optional<T> out;
    runDetached(storeResult(std::move(task), &out));
    QDeadlineTimer deadline(kHangLimit);
    while (!out && !deadline.hasExpired()) {
        if (clock.pendingCalls() > 0)
            clock.advance(std::chrono::seconds(1));
        else
            QTest::qWait(1);
    }
    return out;
}

} // namespace pelko::test

Q_DECLARE_METATYPE(pelko::test::Replies)
