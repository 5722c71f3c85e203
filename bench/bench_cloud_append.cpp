// A cloud engine's append() runs on the capture thread once per block: it copies the samples under the engine's
// lock and, once 50 ms of audio are held, queues one send to the socket thread. Measured here for a 4,096-frame
// block in the capture format, with the engine holding the audio (no chunk leaves) and streaming (every block
// leaves as one chunk).
#include "audio/cloud/cloud_websocket_transcriber_base.h"

#include <QCoreApplication>
#include <QWebSocket>
#include <QWebSocketServer>
#include <benchmark/benchmark.h>

using namespace pelko;

namespace bench_cloud_append_detail {

class LocalEngine final : public CloudWebSocketTranscriberBase
{
public:
    using CloudWebSocketTranscriberBase::CloudWebSocketTranscriberBase;

protected:
    QString providerName() const override { return QStringLiteral("Bench"); }
    QNetworkRequest makeRequest() const override { return QNetworkRequest(QUrl(QStringLiteral("ws://bench.invalid/"))); }
};

std::shared_ptr<LocalEngine> makeEngine()
{
    return std::make_shared<LocalEngine>(QStringLiteral("key"), SpeechLanguage(SpeechLanguage::enUS));
}

AudioBuffer block()
{
    return AudioBuffer(std::vector<qint16>(4096, qint16(300)));
}

QCoro::Task<> connectEngine(std::shared_ptr<LocalEngine> engine, bool *done)
{
    co_await engine->connect();
    *done = true;
}

// Holding (not yet connected): append() only copies. A fresh engine every 64 blocks keeps the held audio small.
void appendHeld(benchmark::State &state)
{
    const AudioBuffer buffer = block();
    auto engine = makeEngine();
    int count = 0;
    for (auto _ : state) {
        engine->append(buffer);
        if (++count % 64 == 0) {
            state.PauseTiming();
            engine = makeEngine();
            state.ResumeTiming();
        }
    }
}

// Streaming to a local websocket server: every block leaves as one chunk queued to the socket thread (this thread
// here), whose sends run between the measured batches.
void appendStreaming(benchmark::State &state)
{
    QWebSocketServer server(QStringLiteral("bench"), QWebSocketServer::NonSecureMode);
    server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server, &QWebSocketServer::newConnection, &server, [&server] {
        while (QWebSocket *socket = server.nextPendingConnection())
            socket->setParent(&server);
    });
    auto engine = makeEngine();
    engine->redirectForTesting(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(server.serverPort())));
    bool connected = false;
    connectEngine(engine, &connected);
    while (!connected)
        QCoreApplication::processEvents();
    const AudioBuffer buffer = block();
    int count = 0;
    for (auto _ : state) {
        engine->append(buffer);
        if (++count % 64 == 0) {
            state.PauseTiming();
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
    }
}

} // namespace bench_cloud_append_detail

// The benchmark macros paste the function's name into identifiers, so it must be unqualified.
using bench_cloud_append_detail::appendHeld;
using bench_cloud_append_detail::appendStreaming;

BENCHMARK(appendHeld);
BENCHMARK(appendStreaming);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
