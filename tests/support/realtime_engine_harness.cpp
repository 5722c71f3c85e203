/*
 * Records what an engine reports, swaps the process-wide clock and language for fixed ones, and
 * drives the event loop by hand. A test attaches listenTo() before the engine has anything to
 * report, then spins until the record holds what it expects.
 */
#include "support/realtime_engine_harness.h"

#include "core/app_language.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace pelko::test {

std::shared_ptr<Heard> Heard::listenTo(LiveTranscriber &engine)
{
    auto heard = std::make_shared<Heard>();
    // Each callback owns a share of the record, so it outlives the test's own pointer; handlers
    // set earlier are replaced.
    engine.onFinal = [heard](const QString &text, std::optional<double> start, std::optional<double> end,
                             std::optional<QString> speaker) { heard->finals << HeardFinal{text, start, end, speaker}; };
    engine.onVolatile = [heard](const QString &text) { heard->volatiles << text; };
    engine.onFailure = [heard](const LiveEngineError &error) { heard->failures << error; };
    return heard;
}

bool RealtimeTestBed::setUp()
{
    AppLanguage::resetForTesting();
    AppLanguage::setSystemLanguagesForTesting(QStringList{QStringLiteral("en")});
    clock = std::make_shared<ManualClock>();
    Clock::setShared(clock);
    server = std::make_unique<FakeWebSocketServer>();
    return server->start();
}

void RealtimeTestBed::tearDown()
{
    server.reset();
    Clock::setShared(nullptr);
    AppLanguage::setSystemLanguagesForTesting(std::nullopt);
    AppLanguage::resetForTesting();
}

QList<QJsonObject> realtimeReplies(const QString &provider, const QString &scenario)
{
    QFile file(QStringLiteral(PELKO_SOURCE_DIR "/tests/audio/fixtures/realtime/") + provider + u'/' + scenario
               + QStringLiteral(".json"));
    // A fixture that cannot be opened aborts the whole test program, while one that is no JSON
    // array gives an empty list.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing realtime fixture %s/%s", qPrintable(provider), qPrintable(scenario));
    QList<QJsonObject> replies;
    for (const QJsonValue &reply : QJsonDocument::fromJson(file.readAll()).array())
        replies << reply.toObject();
    return replies;
}

QString compactJson(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

bool spinUntil(const std::function<bool()> &ready, std::chrono::milliseconds limit)
{
    QDeadlineTimer deadline(limit);
    // The condition is asked before any event is processed and once more after the loop, so it
    // must bear repeated calls.
    while (!ready() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return ready();
}

void spinFor(std::chrono::milliseconds span)
{
    spinUntil([] { return false; }, span);
}

AudioBuffer constantAudio(qsizetype bytes)
{
    // Two bytes make one sample: 3200 bytes give 1600 samples, and an odd last byte is dropped.
    return AudioBuffer(std::vector<qint16>(size_t(bytes / 2), qint16(7)));
}

} // namespace pelko::test
