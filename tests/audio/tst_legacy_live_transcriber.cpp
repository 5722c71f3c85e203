#include "audio/legacy_live_transcriber.h"
#include "audio/on_device_live_engine.h"
#include "core/app_language.h"
#include "core/clock.h"
#include "support/hang_limit.h"
#include "support/speech_fixtures.h"
#include "support/test_registry.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QTemporaryDir>
#include <QTest>

#include <random>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::Literals::StringLiterals;

namespace tst_legacy_live_transcriber_detail {

// What an engine reported, in order, from whichever thread it reported on.
class Events
{
public:
    struct Event {
        bool final = false;
        QString text;
        std::optional<double> start;
        std::optional<double> end;
    };

    void bind(LiveTranscriber &engine)
    {
        engine.onFinal = [this](const QString &text, std::optional<double> start, std::optional<double> end,
                                std::optional<QString>) { add({true, text, start, end}); };
        engine.onVolatile = [this](const QString &text) { add({false, text, {}, {}}); };
        engine.onFailure = [this](const LiveEngineError &) { m_failures.fetch_add(1); };
    }
    std::vector<Event> all() const
    {
        const QMutexLocker locker(&m_lock);
        return m_events;
    }
    std::vector<Event> finals() const
    {
        std::vector<Event> finals;
        for (const Event &event : all()) {
            if (event.final)
                finals.push_back(event);
        }
        return finals;
    }
    int failures() const { return m_failures.load(); }

private:
    void add(Event event)
    {
        const QMutexLocker locker(&m_lock);
        m_events.push_back(std::move(event));
    }
    mutable QMutex m_lock;
    std::vector<Event> m_events;
    std::atomic<int> m_failures{0};
};

std::shared_ptr<LegacyLiveTranscriber> makeEngine(SpeechLanguage language)
{
    LegacyLiveTranscriber::MakeResult made = QCoro::waitFor(LegacyLiveTranscriber::make(language));
    return made.value ? *made.value : nullptr;
}

// An American English engine that reports to `events`, started; none when it cannot be made or started.
std::shared_ptr<LegacyLiveTranscriber> startedEngine(Events &events)
{
    std::shared_ptr<LegacyLiveTranscriber> engine = makeEngine(SpeechLanguage::enUS);
    if (!engine)
        return nullptr;
    events.bind(*engine);
    return QCoro::waitFor(engine->start()).has_value() ? engine : nullptr;
}

SpeechModel model(const QString &identifier)
{
    return SpeechModel{identifier, {}, {}, {}};
}

const std::vector<qint16> &sentence()
{
    static const std::vector<qint16> samples =
        spokenSentence(u"The quick brown fox jumps over the lazy dog near the river bank."_s).value_or(std::vector<qint16>());
    return samples;
}

// Seconds into `samples` where the last audible sound ends.
double soundEnd(const std::vector<qint16> &samples)
{
    const auto last =
        std::find_if(samples.rbegin(), samples.rend(), [](qint16 sample) { return std::abs(sample) > 300; });
    return double(samples.rend() - last) / 16000.0;
}

std::vector<qint16> silence(double seconds)
{
    return soxSamples({u"trim"_s, u"0"_s, QString::number(seconds)}).value_or(std::vector<qint16>());
}

// The hiss of a quiet room, about 60 dB below full scale; the same every run.
std::vector<qint16> hiss(double seconds)
{
    std::mt19937 generator(160);
    std::normal_distribution<double> level(0.0, 30.0);
    std::vector<qint16> samples(size_t(seconds * 16000));
    for (qint16 &sample : samples)
        sample = qint16(std::lround(level(generator)));
    return samples;
}

} // namespace tst_legacy_live_transcriber_detail

class LegacyLiveTranscriberTest : public QObject
{
    Q_OBJECT
    std::shared_ptr<ManualClock> m_clock;

    // Runs finish() to its end: the clock is moved past the grace the engine gives the last request.
    void finish(LiveTranscriber &engine)
    {
        QCoro::Task<> finishing = engine.finish();
        m_clock->advance(LegacyLiveTranscriber::finishGrace);
        QCoro::waitFor(std::move(finishing));
    }

    void feedAndDrain(LegacyLiveTranscriber &engine, const std::vector<qint16> &samples)
    {
        for (const AudioBuffer &buffer : inBuffers(samples, 4096))
            engine.append(buffer);
        QTRY_COMPARE_WITH_TIMEOUT(engine.waitingBuffers(), 0, pelko::test::kHangLimitMs);
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (tst_legacy_live_transcriber_detail::sentence().empty())
            QFAIL("espeak-ng and sox are needed to make the speech fixtures");
    }
    void init()
    {
        m_clock = std::make_shared<ManualClock>();
        Clock::setShared(m_clock);
    }
    void cleanup()
    {
        Clock::setShared(nullptr);
        AppLanguage::setSystemLanguagesForTesting(std::nullopt);
    }

    void modelChoice_data()
    {
        QTest::addColumn<QString>("requested");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("exact") << u"en-IN"_s << u"en-IN"_s;
        QTest::newRow("letter case aside") << u"EN-in"_s << u"en-IN"_s;
        QTest::newRow("first of the language") << u"en-GB"_s << u"en-US"_s;
        QTest::newRow("language alone") << u"fr"_s << u"fr-FR"_s;
        QTest::newRow("no model") << u"ja-JP"_s << QString();
    }
    void modelChoice()
    {
        using tst_legacy_live_transcriber_detail::model;
        QFETCH(QString, requested);
        QFETCH(QString, chosen);
        const QList<SpeechModel> installed{model(u"fr-FR"_s), model(u"en-US"_s), model(u"en-IN"_s)};
        const std::optional<SpeechModel> choice = SpeechModel::choose(installed, requested);
        QCOMPARE(choice ? choice->identifier : QString(), chosen);
    }

    // A folder counts as a model only when it holds all three parts; the folder name gives the identifier.
    void installedModels()
    {
        QTemporaryDir root;
        const auto makeModel = [&](const QString &name, bool withDictionary) {
            QDir(root.path()).mkpath(name + u'/' + name);
            QFile(root.filePath(name + u'/' + name + u".lm.bin"_s)).open(QIODevice::WriteOnly);
            if (withDictionary)
                QFile(root.filePath(name + u"/words.dict"_s)).open(QIODevice::WriteOnly);
        };
        makeModel(u"fr-fr"_s, true);
        makeModel(u"de-de"_s, false);
        makeModel(u"en-us"_s, true);
        const QList<SpeechModel> models = SpeechModel::installed(root.path());
        QCOMPARE(models.size(), 2);
        QCOMPARE(models.at(0).identifier, u"en-US"_s);
        QCOMPARE(models.at(0).dictionaryPath, root.filePath(u"en-us/words.dict"_s));
        QCOMPARE(models.at(1).identifier, u"fr-FR"_s);
        QVERIFY(SpeechModel::installed(root.filePath(u"missing"_s)).isEmpty());
    }

    // English variants share the installed English model; a language without a model is not supported (trying
    // again later cannot help), and the factory passes that on with its text.
    void makeByLanguage()
    {
        QVERIFY(tst_legacy_live_transcriber_detail::makeEngine(SpeechLanguage::enGB));
        const LegacyLiveTranscriber::MakeResult japanese =
            QCoro::waitFor(LegacyLiveTranscriber::make(SpeechLanguage::jaJP));
        QVERIFY(!japanese.value);
        QCOMPARE(japanese.value.error(), TranscriptionError::localeNotSupported(u"ja-JP"_s));

        AppLanguage::applyLive(AppLanguage::en);
        const LiveEngineResult factory = QCoro::waitFor(makeOnDeviceLiveEngine(SpeechLanguage::jaJP, true));
        QVERIFY(!factory.value);
        QCOMPARE(factory.value.error().kind, LiveEngineError::Kind::other);
        QCOMPARE(factory.value.error().description,
                 u"On-device speech recognition doesn't support this language (ja-JP)."_s);
    }

    // A model that cannot be loaded makes no engine.
    void brokenModelIsUnavailable()
    {
        QTemporaryDir root;
        QDir(root.path()).mkpath(u"en-us/en-us"_s);
        QFile(root.filePath(u"en-us/en-us.lm.bin"_s)).open(QIODevice::WriteOnly);
        QFile(root.filePath(u"en-us/cmudict-en-us.dict"_s)).open(QIODevice::WriteOnly);
        const LegacyLiveTranscriber::MakeResult made =
            QCoro::waitFor(LegacyLiveTranscriber::make(SpeechLanguage::enUS, root.path()));
        QVERIFY(!made.value);
        QCOMPARE(made.value.error(), TranscriptionError::recognizerUnavailable());
    }

    // A spoken sentence comes back as final text with its times inside the audio, and the provisional text is
    // cleared after it. Synthetic speech is partly misheard, so the words are not compared.
    void sentenceGivesFinalThenClearsVolatile()
    {
        using namespace tst_legacy_live_transcriber_detail;
        Events events;
        const std::shared_ptr<LegacyLiveTranscriber> engine = startedEngine(events);
        QVERIFY(engine);
        std::vector<qint16> track = silence(1.0 + double(sentence().size()) / 16000.0 + 1.0);
        mixIn(track, sentence(), 1.0);
        feedAndDrain(*engine, track);
        finish(*engine);

        const std::vector<Events::Event> all = events.all();
        const std::vector<Events::Event> finals = events.finals();
        QVERIFY(!finals.empty());
        const double length = double(track.size()) / 16000.0;
        for (const Events::Event &final : finals) {
            QVERIFY(!final.text.isEmpty());
            QVERIFY(final.start && final.end);
            QVERIFY2(*final.start < *final.end, qPrintable(u"%1 .. %2"_s.arg(*final.start).arg(*final.end)));
            QVERIFY(*final.start >= 0.5 && *final.end <= length);
        }
        // Right after the last final the provisional text is cleared.
        const auto lastFinal = std::find_if(all.rbegin(), all.rend(), [](const auto &e) { return e.final; });
        const auto next = lastFinal.base();
        QVERIFY(next != all.end());
        QVERIFY(!next->final && next->text.isEmpty());
        // Provisional text came before the final.
        QVERIFY(std::any_of(all.begin(), all.end(), [](const auto &e) { return !e.final && !e.text.isEmpty(); }));
        QCOMPARE(events.failures(), 0);
    }

    // Requests take at most 50 s: exactly 50 s changes nothing, the next buffer starts a new request at the
    // seconds fed so far. A flush starts one too. Buffers without usable audio count for nothing. (The engine is
    // not started, so the first 50 s are counted without being decoded.)
    void requestsEndAfterFiftySecondsAndOnFlush()
    {
        const std::shared_ptr<LegacyLiveTranscriber> engine =
            tst_legacy_live_transcriber_detail::makeEngine(SpeechLanguage::enUS);
        QVERIFY(engine);
        const AudioBuffer second(std::vector<qint16>(16000, 0));
        for (int i = 0; i < 50; ++i)
            engine->append(second);
        QCOMPARE(engine->fedSeconds(), 50.0);
        QCOMPARE(engine->requestOffset(), 0.0);

        engine->append(AudioBuffer());
        engine->append(AudioBuffer(std::vector<qint16>(48000, 0), 48000));
        engine->append(AudioBuffer(std::vector<qint16>(3200, 0), 16000, 2));
        QCOMPARE(engine->fedSeconds(), 50.0);

        engine->append(AudioBuffer(std::vector<qint16>(1600, 0)));
        QCOMPARE(engine->fedSeconds(), 50.1);
        QCOMPARE(engine->requestOffset(), 50.1);

        engine->append(AudioBuffer(std::vector<qint16>(8000, 0)));
        QCoro::waitFor(engine->flush());
        QCOMPARE(engine->requestOffset(), 50.6);
        finish(*engine);
    }

    // A sentence followed by two seconds of silence becomes final text before the next sentence is heard, while
    // a shorter pause leaves it provisional. The request that goes on after the pause reports its times from
    // where it began, and the 50 s it may take count from there.
    void pauseEndsTheRequest_data()
    {
        QTest::addColumn<bool>("hissing");
        QTest::newRow("silent room") << false;
        QTest::newRow("quiet hiss") << true;
    }
    void pauseEndsTheRequest()
    {
        using namespace tst_legacy_live_transcriber_detail;
        QFETCH(bool, hissing);
        const auto quiet = [&](double seconds) { return hissing ? hiss(seconds) : silence(seconds); };
        Events events;
        const std::shared_ptr<LegacyLiveTranscriber> engine = startedEngine(events);
        QVERIFY(engine);
        const double spoken = double(sentence().size()) / 16000.0;

        // Half a second after the clip (whose own tail is quiet for a few tenths): still one request.
        std::vector<qint16> first = quiet(1.0 + spoken + 0.5);
        mixIn(first, sentence(), 1.0);
        feedAndDrain(*engine, first);
        QVERIFY(events.finals().empty());
        QCOMPARE(engine->requestOffset(), 0.0);
        QVERIFY(!events.all().empty() && !events.all().back().text.isEmpty());

        // Two seconds in all: the sentence is final and the provisional text cleared, with no flush.
        feedAndDrain(*engine, quiet(1.5));
        std::vector<Events::Event> finals = events.finals();
        QCOMPARE(finals.size(), size_t(1));
        QVERIFY(finals[0].start && std::abs(*finals[0].start - 1.0) < 0.5);
        QVERIFY(finals[0].end && *finals[0].end <= 1.0 + spoken);
        QVERIFY(!events.all().back().final && events.all().back().text.isEmpty());
        // The request ended about a pause's length after the speech did.
        const double pause = engine->requestOffset();
        const double quietFor = pause - (1.0 + soundEnd(sentence()));
        QVERIFY2(std::abs(quietFor - LegacyLiveTranscriber::pauseSeconds) < 0.3, qPrintable(QString::number(quietFor)));

        // The next sentence is reported at its place in the recording.
        const double next = engine->fedSeconds();
        std::vector<qint16> second = quiet(spoken + 2.0);
        mixIn(second, sentence(), 0.0);
        feedAndDrain(*engine, second);
        finals = events.finals();
        QCOMPARE(finals.size(), size_t(2));
        QVERIFY2(finals[1].start && std::abs(*finals[1].start - next) < 0.5,
                 qPrintable(u"%1 for %2"_s.arg(finals[1].start.value_or(-1)).arg(next)));
        QVERIFY(engine->requestOffset() > pause);
        finish(*engine);
        QCOMPARE(events.finals().size(), size_t(2));
        QCOMPARE(events.failures(), 0);
    }

    // In a longer recording a request that hears no pause ends after 50 s; a sentence spoken 10 s into the next
    // is reported at about that time in the recording, and the sentence of an earlier request keeps its own.
    void timesRunOnAcrossRequests()
    {
        using namespace tst_legacy_live_transcriber_detail;
        Events events;
        const std::shared_ptr<LegacyLiveTranscriber> engine = startedEngine(events);
        QVERIFY(engine);
        // The first request ends in the pause after a sentence at 5 s.
        std::vector<qint16> start = silence(80 * 4096 / 16000.0);
        mixIn(start, sentence(), 5.0);
        feedAndDrain(*engine, start);
        const double pause = engine->requestOffset();
        QVERIFY(pause > 5.0);

        // Silence until the next request has taken 50 s: the buffer that takes it past them begins a new one.
        const AudioBuffer quiet(std::vector<qint16>(4096, 0));
        double cut = 0.0;
        for (int i = 0; i < 300 && cut == 0.0; ++i) {
            const double before = engine->fedSeconds();
            engine->append(quiet);
            if (engine->requestOffset() != pause) {
                cut = engine->fedSeconds();
                QCOMPARE(engine->requestOffset(), cut);
                QVERIFY(before - pause <= LegacyLiveTranscriber::maxRequestSeconds);
                QVERIFY(cut - pause > LegacyLiveTranscriber::maxRequestSeconds);
            }
        }
        QVERIFY(cut > 0.0);

        std::vector<qint16> rest = silence(15.0);
        mixIn(rest, sentence(), 10.0);
        feedAndDrain(*engine, rest);
        finish(*engine);

        const std::vector<Events::Event> finals = events.finals();
        QVERIFY(finals.size() >= 2);
        const auto near = [&](double seconds) {
            return std::any_of(finals.begin(), finals.end(), [&](const Events::Event &final) {
                return final.start && std::abs(*final.start - seconds) < 0.5;
            });
        };
        QVERIFY(near(5.0));
        QVERIFY(near(cut + 10.0));
        for (size_t i = 1; i < finals.size(); ++i)
            QVERIFY(*finals[i - 1].start < *finals[i].start);
    }

    // Speech that runs on without a pause long enough to end the request still becomes final text every few
    // seconds, before the recording ends: provisional text is what a killed program loses.
    void continuousSpeechBecomesFinalEveryFewSeconds()
    {
        using namespace tst_legacy_live_transcriber_detail;
        Events events;
        const std::shared_ptr<LegacyLiveTranscriber> engine = startedEngine(events);
        QVERIFY(engine);
        std::vector<qint16> track;
        for (int round = 0; round < 4; ++round)
            track.insert(track.end(), sentence().begin(), sentence().end());
        feedAndDrain(*engine, track);

        const std::vector<Events::Event> finals = events.finals();
        QVERIFY2(finals.size() >= 2, qPrintable(QString::number(finals.size())));
        // No stretch of the speech waits longer than a request may run (with a second for the words' own length).
        double previous = 0.0;
        const double length = double(track.size()) / 16000.0;
        for (const Events::Event &final : finals) {
            QVERIFY(final.end);
            QVERIFY2(*final.end - previous <= LegacyLiveTranscriber::longestSpeechSeconds + 1.0,
                     qPrintable(u"%1 after %2"_s.arg(*final.end).arg(previous)));
            previous = *final.end;
        }
        QVERIFY2(length - previous <= LegacyLiveTranscriber::longestSpeechSeconds + 1.0,
                 qPrintable(u"%1 of %2"_s.arg(previous).arg(length)));
        finish(*engine);
        QCOMPARE(events.failures(), 0);
    }

    // finish() does not wait for decoding that lags behind: after the grace it cuts the last request short and
    // still clears the provisional text.
    void finishCutsTheLastRequestShort()
    {
        using namespace tst_legacy_live_transcriber_detail;
        Events events;
        const std::shared_ptr<LegacyLiveTranscriber> engine = startedEngine(events);
        QVERIFY(engine);
        std::vector<qint16> track;
        for (int round = 0; round < 5; ++round)
            track.insert(track.end(), sentence().begin(), sentence().end());
        for (const AudioBuffer &buffer : inBuffers(track, 4096))
            engine->append(buffer);
        finish(*engine);
        QCOMPARE(engine->waitingBuffers(), 0);
        const std::vector<Events::Event> all = events.all();
        QVERIFY(!all.empty());
        QVERIFY(!all.back().final && all.back().text.isEmpty());
        // Decoding takes a good share of real time, so most of the audio was never decoded.
        const double length = double(track.size()) / 16000.0;
        for (const Events::Event &final : events.finals())
            QVERIFY(final.end && *final.end < length / 2);
    }
};

PELKO_TEST(LegacyLiveTranscriberTest)
#include "tst_legacy_live_transcriber.moc"
