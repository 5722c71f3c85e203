#include "onboarding/listen_model.h"

#include "audio/audio_buffer.h"
#include "audio/audio_capture_sink.h"
#include "audio/live_transcriber.h"
#include "core/detached_task.h"
#include "core/space_trim.h"
#include "core/stored_settings.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <coroutine>
#include <utility>

namespace pelko {

namespace listen_model_detail {

// Resumes the caller after every call already posted to the main thread has run: the engine's last results,
// delivered before finish() returned, are applied before the stop goes on.
struct AfterPostedCalls {
    bool await_ready() const { return false; }
    void await_suspend(std::coroutine_handle<> handle) const
    {
        QMetaObject::invokeMethod(QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
    }
    void await_resume() const {}
};

// Runs `apply` on the main thread with the model, if it is still there.
void postToModel(const QPointer<ListenModel> &model, std::function<void(ListenModel &)> apply)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [model, apply = std::move(apply)] {
            if (model)
                apply(*model);
        },
        Qt::QueuedConnection);
}

QString appended(const QString &finals, const QString &piece)
{
    return trimmedOfSpaces(finals + u' ' + piece);
}

// Finishes an engine nobody waits for; it is kept alive until it has finished.
QCoro::Task<> finishDetached(std::shared_ptr<LiveTranscriber> engine)
{
    co_await engine->finish();
}

} // namespace listen_model_detail

// The engine and the time limit race; the first to end decides. The limit's sleep is cancelled when the engine
// wins. An engine that arrives after the limit is dropped unused: making it cannot be interrupted, and nobody should
// wait for it.
struct ListenModel::EngineRace {
    std::optional<LiveEngineResult> result;
    bool decided = false;
    CancelToken timer;
    std::coroutine_handle<> waiter;

    // Cancelling the limit's sleep may resume it at once, so the race is decided before that.
    void decide(std::optional<LiveEngineResult> value)
    {
        decided = true;
        result = std::move(value);
        timer.cancel();
        if (waiter)
            std::exchange(waiter, {}).resume();
    }

    struct Decided {
        std::shared_ptr<EngineRace> race;
        bool await_ready() const { return race->decided; }
        void await_suspend(std::coroutine_handle<> handle) const { race->waiter = handle; }
        void await_resume() const {}
    };

    static QCoro::Task<> runEngine(std::shared_ptr<EngineRace> race, QCoro::Task<LiveEngineResult> making)
    {
        LiveEngineResult made = co_await std::move(making);
        if (!race->decided)
            race->decide(std::move(made));
    }

    static QCoro::Task<> runLimit(std::shared_ptr<EngineRace> race, Clock *clock)
    {
        auto sleeping = clock->sleepContinuous(kEngineLimit, race->timer);
        co_await std::move(sleeping);
        if (!race->decided)
            race->decide(std::nullopt);
    }
};

ListenModel::ListenModel(EngineMaker makeEngine, SinkMaker makeSink, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_makeEngine(std::move(makeEngine))
    , m_makeSink(std::move(makeSink))
    , m_clock(clock)
    , m_levels(kLevelCount, 0.0f)
{
}

ListenModel::~ListenModel()
{
    // The screen went while the demo ran: release the microphone now and let the engine finish on its own.
    if (m_sink)
        m_sink->stop();
    m_sink.reset();
    if (auto engine = std::exchange(m_transcriber, {}))
        runDetached(listen_model_detail::finishDetached(std::move(engine)));
}

QString ListenModel::text() const
{
    return trimmedOfSpaces(m_finals + u' ' + m_volatile);
}

void ListenModel::appendFinal(const QString &piece)
{
    const QString finals = listen_model_detail::appended(m_finals, piece);
    if (finals != m_finals) {
        m_finals = finals;
        Q_EMIT finalsChanged();
    }
    setVolatileText(QString());
}

void ListenModel::setVolatileText(const QString &text)
{
    if (text == m_volatile)
        return;
    m_volatile = text;
    Q_EMIT volatileChanged();
}

void ListenModel::addLevel(float level)
{
    QList<float> levels = m_levels;
    levels.append(level);
    levels.remove(0, levels.size() - kLevelCount);
    if (levels == m_levels)
        return;
    m_levels = std::move(levels);
    Q_EMIT levelsChanged();
}

void ListenModel::setFailed()
{
    if (m_failed)
        return;
    m_failed = true;
    Q_EMIT failedChanged();
}

QCoro::Task<std::optional<LiveEngineResult>> ListenModel::obtainEngine(SpeechLanguage language)
{
    auto race = std::make_shared<EngineRace>();
    runDetached(EngineRace::runLimit(race, &m_clock));
    runDetached(EngineRace::runEngine(race, m_makeEngine(language)));
    EngineRace::Decided decided{race};
    co_await decided;
    co_return std::move(race->result);
}

void ListenModel::connectEngine(LiveTranscriber &engine)
{
    const QPointer<ListenModel> self(this);
    engine.onFinal = [self](const QString &text, std::optional<double>, std::optional<double>,
                            std::optional<QString>) {
        listen_model_detail::postToModel(self, [text](ListenModel &model) { model.appendFinal(text); });
    };
    engine.onVolatile = [self](const QString &text) {
        listen_model_detail::postToModel(self, [text](ListenModel &model) { model.setVolatileText(text); });
    };
}

bool ListenModel::startCapture(const std::shared_ptr<LiveTranscriber> &engine)
{
    std::unique_ptr<AudioCaptureSink> sink = m_makeSink();
    // The try-out listens through the microphone chosen in Settings, as a recording does; none chosen is the
    // system's default.
    if (!sink->inputDeviceUID) {
        if (const QString chosen = StoredSettings::audioInputDeviceUID(); !chosen.isEmpty())
            sink->inputDeviceUID = chosen;
    }
    const std::weak_ptr<LiveTranscriber> weakEngine = engine;
    sink->onBuffer = [weakEngine](const AudioBuffer &buffer) {
        if (auto running = weakEngine.lock())
            running->append(buffer);
    };
    const QPointer<ListenModel> self(this);
    sink->onLevel = [self](float level) {
        listen_model_detail::postToModel(self, [level](ListenModel &model) { model.addLevel(level); });
    };
    if (!sink->isCapturing()) {
        if (!sink->startEngine())
            return false;
        sink->setCapturing(true);
        sink->observeConfigurationChanges();
    }
    m_sink = std::move(sink);
    return true;
}

QCoro::Task<> ListenModel::start(SpeechLanguage language)
{
    const QPointer<ListenModel> self(this);
    m_stopped = false;

    std::optional<LiveEngineResult> obtained = co_await obtainEngine(language);
    if (!self)
        co_return;
    if (!obtained || !obtained->value || !*obtained->value) {
        setFailed();
        co_return;
    }
    std::shared_ptr<LiveTranscriber> engine = std::move(*obtained->value);
    if (m_stopped)
        co_return; // dropped unused

    connectEngine(*engine);
    const std::expected<void, LiveEngineError> started = co_await engine->start();
    if (!self) {
        runDetached(listen_model_detail::finishDetached(std::move(engine)));
        co_return;
    }
    if (!started) {
        setFailed();
        co_return;
    }
    if (m_stopped) {
        co_await engine->finish();
        co_return;
    }
    if (!startCapture(engine)) {
        setFailed();
        // A started engine holds its recogniser and thread until it is finished.
        co_await engine->finish();
        co_return;
    }
    m_transcriber = std::move(engine);
}

QCoro::Task<> ListenModel::stop()
{
    const QPointer<ListenModel> self(this);
    m_stopped = true;
    if (m_sink) {
        m_sink->stop();
        m_sink.reset();
    }
    if (auto engine = std::exchange(m_transcriber, {})) {
        co_await engine->finish();
        co_await listen_model_detail::AfterPostedCalls{};
        if (!self)
            co_return;
    }
    if (!m_volatile.isEmpty())
        appendFinal(m_volatile);
}

} // namespace pelko
