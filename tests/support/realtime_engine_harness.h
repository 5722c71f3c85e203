#pragma once
// Shared pieces of the realtime engines' tests: what an engine told its caller, the scripted replies of a
// provider read from a fixture file, and spinning the event loop while the fake websocket server talks.
#include "audio/live_transcriber.h"
#include "core/clock.h"
#include "model/speech_language.h"
#include "support/fake_websocket_server.h"

#include <QMetaType>

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include "support/hang_limit.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace pelko::test {

struct HeardFinal {
    QString text;
    std::optional<double> start;
    std::optional<double> end;
    std::optional<QString> speaker;
    bool operator==(const HeardFinal &) const = default;
};

// Everything an engine reported, in order. The engine's callbacks hold it by shared pointer.
struct Heard {
    QList<HeardFinal> finals;
    QStringList volatiles;
    QList<LiveEngineError> failures;

    static std::shared_ptr<Heard> listenTo(LiveTranscriber &engine);
};

// The clock, interface language and provider server of a realtime engine test: English, a manual clock and a
// started server from setUp() to tearDown().
struct RealtimeTestBed {
    std::unique_ptr<FakeWebSocketServer> server;
    std::shared_ptr<ManualClock> clock;

    bool setUp();
    void tearDown();
};

// The replies of one scenario: tests/audio/fixtures/realtime/<provider>/<scenario>.json holds an array of reply
// objects, sent in order.
QList<QJsonObject> realtimeReplies(const QString &provider, const QString &scenario);
QString compactJson(const QJsonObject &object);

// Spins the event loop (real network events) until `ready` or the hang limit.
bool spinUntil(const std::function<bool()> &ready, std::chrono::milliseconds limit = kHangLimit);
void spinFor(std::chrono::milliseconds span);

// Capture-format samples of a constant value.
AudioBuffer constantAudio(qsizetype bytes);

} // namespace pelko::test

Q_DECLARE_METATYPE(pelko::test::HeardFinal)
Q_DECLARE_METATYPE(pelko::SpeechLanguage)
Q_DECLARE_METATYPE(std::optional<pelko::TranslationLanguage>)
