/*
 * Lets a test hold a start open, record the audio an engine is given and choose which engine or
 * error a request gets. The factory logs each request first, then takes the front prepared result
 * or falls back to a fresh scripted engine. Recorded audio and the detector's times sit behind
 * mutexes, so they can be read while another thread writes.
 */
#include "support/scripted_engine.h"

#include "audio/on_device_live_engine.h"

#include <QCoroSignal>
#include <QMutexLocker>

namespace pelko::test {

QCoro::Task<> TestGate::wait()
{
    // The signal is not remembered, so a wait that begins after open() must return here or it
    // would never resume.
    if (m_open)
        co_return;
    co_await qCoro(this, &TestGate::opened);
}

std::vector<AudioBuffer> EngineScript::appended() const
{
    // The copy is made while the lock is held, so later record() calls do not change what the
    // caller got.
    const QMutexLocker locker(&m_lock);
    return m_appended;
}

qint64 EngineScript::appendedFrames() const
{
    const QMutexLocker locker(&m_lock);
    qint64 frames = 0;
    for (const AudioBuffer &buffer : m_appended)
        frames += buffer.frameLength();
    return frames;
}

int EngineScript::appendCalls() const
{
    const QMutexLocker locker(&m_lock);
    return int(m_appended.size());
}

void EngineScript::record(const AudioBuffer &buffer)
{
    const QMutexLocker locker(&m_lock);
    m_appended.push_back(buffer);
}

QCoro::Task<LiveEngineResult> ScriptedEngineFactory::makeCloud(LiveTranscriptionEngine engine, SpeechLanguage language,
                                                               std::optional<RealtimeGrants::Grant> grant)
{
    cloudCalls.push_back({engine, language, grant});
    // The request is already logged, so cloudCalls shows no grant even when one is fetched here. A
    // failed fetch returns before handOut() and leaves cloudResults untouched.
    if (fetchesGrants && !grant) {
        RealtimeGrants::Result fetched = co_await RealtimeGrants::fetch(engine);
        if (!fetched.value)
            co_return LiveEngineResult{std::unexpected(fetched.value.error().toLiveEngineError())};
        grant = std::move(*fetched.value);
    }
    co_return handOut(cloudResults, std::make_shared<ScriptedCloudEngine>(grant ? grant->grantId : QString()));
}

QCoro::Task<LiveEngineResult> ScriptedEngineFactory::makeOnDevice(SpeechLanguage language, bool allowAssetDownload)
{
    deviceCalls.push_back({language, allowAssetDownload});
    if (deviceEnginesFromSystem) {
        LiveEngineResult result = co_await makeOnDeviceLiveEngine(language, allowAssetDownload);
        if (result.value)
            made.push_back(*result.value);
        co_return result;
    }
    co_return handOut(deviceResults, std::make_shared<ScriptedEngine>());
}

LiveEngineResult ScriptedEngineFactory::handOut(std::deque<Result> &prepared, std::shared_ptr<LiveTranscriber> fresh)
{
    LiveEngineResult result{std::move(fresh)};
    // A prepared error uses up its turn but never enters made: with an error and then engine A
    // queued, three calls give the error, A and the fresh engine, and made holds two.
    if (!prepared.empty()) {
        result.value = prepared.front();
        prepared.pop_front();
    }
    if (result.value)
        made.push_back(*result.value);
    return result;
}

void ScriptedSpeechDetector::feed(const AudioBuffer &)
{
    ++m_fed;
}

void ScriptedSpeechDetector::setActive(bool active)
{
    const QMutexLocker locker(&m_lock);
    // Only a real change goes further, so repeating setActive(true) keeps times set by setTimes().
    // Switching off keeps them too.
    if (m_active == active)
        return;
    m_active = active;
    if (active)
        m_lastSpeech = m_loudOnset = m_lastLoud = Date::distantPast();
}

Date ScriptedSpeechDetector::lastSpeech() const
{
    const QMutexLocker locker(&m_lock);
    return m_lastSpeech;
}

Date ScriptedSpeechDetector::loudOnset() const
{
    const QMutexLocker locker(&m_lock);
    return m_loudOnset;
}

Date ScriptedSpeechDetector::lastLoud() const
{
    const QMutexLocker locker(&m_lock);
    return m_lastLoud;
}

void ScriptedSpeechDetector::setTimes(Date lastSpeech, Date loudOnset, Date lastLoud)
{
    const QMutexLocker locker(&m_lock);
    m_lastSpeech = lastSpeech;
    m_loudOnset = loudOnset;
    m_lastLoud = lastLoud;
}

bool ScriptedSpeechDetector::isActive() const
{
    const QMutexLocker locker(&m_lock);
    return m_active;
}

} // namespace pelko::test
