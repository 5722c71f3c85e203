/*
 * Decides for each transcript line whether it needs translating and which engine does it, and
 * returns one record per non-blank line. translate() sets aside acknowledgement words and lines
 * already in the target language, calling itself for the rest, then goes to AI or to the system
 * bridge. A refused or offline AI request is repeated with the system engine. Refusals and failed
 * system pairs are remembered in m_aiUnavailable and m_blockedSystemPairs, which steer later calls
 * until resetErrors() clears them.
 */
#include "processing/translation_center.h"

#include "account/account_session.h"
#include "ai/llm_failure.h"
#include "core/bilingual_text.h"
#include "core/clock.h"
#include "core/language_subtag.h"
#include "core/settings.h"
#include "core/stored_settings.h"
#include "model/stable_hash.h"
#include "platform/network_watch.h"
#include "platform/translation_pack_provider.h"
#include "platform/translation_session.h"
#include "processing/ai_translator.h"
#include "processing/system_translation_bridge.h"

#include <QNetworkReply>
#include <QPointer>
#include <utility>

using namespace Qt::StringLiterals;

namespace pelko {

namespace translation_center_detail {

using Texts = QList<std::optional<QString>>;

// Only spaces and tabs: a line break alone still counts as text.
bool isBlank(const QString &text)
{
    // An empty text is blank too, since the loop finds nothing to object to.
    for (const QChar c : text) {
        if (c != u' ' && c != u'\t')
            return false;
    }
    return true;
}

TranslationSegment record(const TranscriptSegment &line, TranslationLanguage target, const QString &text,
                          TranslationSegment::State state, const QString &engine)
{
    // The hash is taken from the source text, so a record can later be compared with the line's
    // current wording.
    return TranslationSegment{line.id, target.code(), text, state, fnv1aHash(line.text), engine,
                              Clock::shared().now()};
}

QList<TranslationSegment> records(const QList<TranscriptSegment> &lines, TranslationLanguage target,
                                  TranslationSegment::State state, const QString &engine)
{
    QList<TranslationSegment> result;
    result.reserve(lines.size());
    for (const TranscriptSegment &line : lines)
        result.append(record(line, target, QString(), state, engine));
    return result;
}

// The engine's texts by position; a position without text is a failed line.
QList<TranslationSegment> engineRecords(const QList<TranscriptSegment> &lines, TranslationLanguage target,
                                        const Texts &texts, const QString &engine)
{
    QList<TranslationSegment> result;
    result.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // The engine may return fewer texts than lines: with three lines and two texts the third
        // is recorded as failed. An empty text counts as failed too, so a done record from an
        // engine always has text.
        const std::optional<QString> text = i < texts.size() ? texts.at(i) : std::nullopt;
        const TranslationSegment::State state = text && !text->isEmpty() ? TranslationSegment::State::done
                                                                         : TranslationSegment::State::failed;
        result.append(record(lines.at(i), target, text.value_or(QString()), state, engine));
    }
    return result;
}

bool sameLanguage(SpeechLanguage source, TranslationLanguage target)
{
    return languageSubtag(source.languageCode()) == languageSubtag(target.code());
}

QString pairKey(SpeechLanguage source, TranslationLanguage target)
{
    return source.languageCode() + u'>' + target.code();
}

template<typename Predicate>
std::pair<QList<TranscriptSegment>, QList<TranscriptSegment>> partition(const QList<TranscriptSegment> &lines,
                                                                        Predicate picks)
{
    // Both halves keep the order of the input.
    std::pair<QList<TranscriptSegment>, QList<TranscriptSegment>> parts;
    for (const TranscriptSegment &line : lines)
        (picks(line) ? parts.first : parts.second).append(line);
    return parts;
}

bool isSignedIn()
{
    return AccountSession::storedToken().has_value();
}

// The gateway turned the request down: no credit, no permission, or too many requests.
bool isRefusal(const AITranslator::Failure &failure)
{
    const LLMFailure *llm = failure.llmFailure();
    if (!llm || !llm->llmError() || llm->llmError()->kind() != LLMError::Kind::http)
        return false;
    // Other statuses, such as 500, do not count as a refusal: the lines fail, but AI remains
    // available for the next call.
    const int status = llm->llmError()->status();
    return status == 401 || status == 402 || status == 403 || status == 429;
}

} // namespace translation_center_detail

TranslationCenter::Services TranslationCenter::systemServices()
{
    return Services{TranslationSession::isSupported(), std::make_shared<UnavailableTranslationPacks>()};
}

TranslationCenter::TranslationCenter()
    : TranslationCenter(systemServices())
{
}

// A missing provider is replaced here, so m_packs is never null and translateWithSystem() can call
// it unchecked.
TranslationCenter::TranslationCenter(Services services)
    : m_packs(services.packs ? std::move(services.packs) : std::make_shared<UnavailableTranslationPacks>())
{
    // The bridge exists only where the system can translate; a null m_systemBridge is what
    // translateWithSystem() takes as "not supported".
    if (services.systemTranslation)
        m_systemBridge = std::make_unique<SystemTranslationBridge>();
}

TranslationCenter::~TranslationCenter() = default;

TranslationEngine TranslationCenter::currentEngine()
{
    // Any stored value other than "system", including an unknown one, selects AI.
    return StoredSettings::translationEngine() == u"system"_s ? TranslationEngine::system : TranslationEngine::ai;
}

void TranslationCenter::applyDefaultEngineOnce()
{
    Settings &settings = Settings::standard();
    if (settings.boolValue(kMistralDefaultAppliedKey).value_or(false))
        return;
    // Replaces whatever engine was stored, once; the flag then protects the user's later choices.
    // The flag is written last, so a run that stops in between repeats the step instead of
    // skipping it.
    settings.setString(TranslationEngine::kDefaultsKey, TranslationEngine(TranslationEngine::ai).toRaw());
    settings.setBool(kMistralDefaultAppliedKey, true);
}

void TranslationCenter::resetErrors()
{
    // Without this, a retry would return failed records for these pairs without asking the bridge
    // again.
    m_blockedSystemPairs.clear();
    // Where the system has no on-device engine, a refusal kept for the life of the process would leave every later
    // line untranslatable until a restart: the user's retry and the next project translation try AI again.
    m_aiUnavailable = false;
    setLastError(std::nullopt);
}

void TranslationCenter::setLastError(std::optional<QString> message)
{
    if (m_lastError == message)
        return;
    m_lastError = std::move(message);
    Q_EMIT lastErrorChanged();
}

void TranslationCenter::setLastEngineUsed(TranslationEngine engine)
{
    if (m_lastEngineUsed == engine)
        return;
    m_lastEngineUsed = engine;
    Q_EMIT lastEngineUsedChanged();
}

// The records are not in line order: acknowledgement words come first, then lines already in the
// target language, then the translated ones, so callers must match them by line id. The method
// re-enters itself with the lines left after each split; as the group just removed cannot turn up
// again, the recursion ends after a few levels.
QCoro::Task<QList<TranslationSegment>> TranslationCenter::translate(QList<TranscriptSegment> segments,
                                                                    SpeechLanguage source, TranslationLanguage target,
                                                                    TranslationEngine engine, QStringList context)
{
    namespace detail = translation_center_detail;
    QList<TranscriptSegment> lines;
    // Blank lines get no record, not even a failed one.
    for (const TranscriptSegment &segment : std::as_const(segments)) {
        if (!detail::isBlank(segment.text))
            lines.append(segment);
    }
    if (lines.isEmpty())
        co_return {};

    // Acknowledgement words never reach an engine, nor do lines already in the target language.
    const auto [fillers, spoken] = detail::partition(
        lines, [](const TranscriptSegment &line) { return TranscriptSegment::isBackchannel(line.text); });
    // The rest goes back through translate() from the start, where this split finds nothing and
    // the next one gets its turn.
    if (!fillers.isEmpty()) {
        const QList<TranslationSegment> result = co_await setApart(fillers, kFillerMarker, spoken, source, target,
                                                                   engine, context);
        co_return result;
    }
    const auto [already, foreign] = detail::partition(lines, [&](const TranscriptSegment &line) {
        return lineInTargetLanguage(target, line.text, source);
    });
    if (!already.isEmpty()) {
        const QList<TranslationSegment> result = co_await setApart(already, kSameLanguageMarker, foreign, source,
                                                                   target, engine, context);
        co_return result;
    }

    // Catches what the check by script cannot settle. A line such as "123" has no letters and is
    // not recognised as being in the target language, but when the recording is in that language
    // there is nothing to translate.
    if (detail::sameLanguage(source, target))
        co_return detail::records(lines, target, TranslationSegment::State::done, kSameLanguageMarker);

    if (engine == TranslationEngine::ai && !m_aiUnavailable) {
        if (!detail::isSignedIn()) {
            // An existing message is kept, so this notice does not cover an earlier error. Control
            // then falls through to the system engine below.
            if (!m_lastError)
                setLastError(bilingualText(
                    u"登录 Pelko 账户后才能用 AI 翻译，现在改用系统翻译（免费）。"_s,
                    u"Sign in to use AI translation. Using system translation (free) for now."_s));
        } else if (NetworkWatch::shared().isOnline()) {
            const QList<TranslationSegment> translated = co_await translateWithAI(lines, source, target, context);
            co_return translated;
        } else {
            // Offline, AI is not even tried. The context is dropped because translateWithSystem()
            // takes none, and m_aiUnavailable stays as it is, so AI is used again once the network
            // returns.
            const QList<TranslationSegment> translated =
                co_await translate(lines, source, target, TranslationEngine::system, {});
            co_return translated;
        }
    }
    const QList<TranslationSegment> translated = co_await translateWithSystem(lines, source, target);
    co_return translated;
}

QCoro::Task<QList<TranslationSegment>> TranslationCenter::setApart(QList<TranscriptSegment> apart, QString marker,
                                                                   QList<TranscriptSegment> rest,
                                                                   SpeechLanguage source, TranslationLanguage target,
                                                                   TranslationEngine engine, QStringList context)
{
    // These records are done but have an empty text, with the marker in the engine field giving
    // the reason. Whoever shows them must not take an empty text for a failure.
    QList<TranslationSegment> result =
        translation_center_detail::records(apart, target, TranslationSegment::State::done, marker);
    if (!rest.isEmpty()) {
        const QList<TranslationSegment> translated = co_await translate(rest, source, target, engine, context);
        // Lines set apart go before the translated ones, whatever their places in the transcript.
        result.append(translated);
    }
    co_return result;
}

QCoro::Task<QList<TranslationSegment>> TranslationCenter::translateWithAI(QList<TranscriptSegment> lines,
                                                                          SpeechLanguage source,
                                                                          TranslationLanguage target,
                                                                          QStringList context)
{
    namespace detail = translation_center_detail;
    // The centre may be destroyed while the request runs. After the wait, members are touched only
    // if it still exists; otherwise the records are built from the coroutine's own copies.
    const QPointer<TranslationCenter> self(this);
    const AITranslator::Result result = co_await AITranslator::translate(lines, target, context);
    if (!self)
        co_return detail::records(lines, target, TranslationSegment::State::failed, u"ai"_s);
    if (result.value) {
        setLastEngineUsed(TranslationEngine::ai);
        co_return detail::engineRecords(lines, target, *result.value, u"ai"_s);
    }
    const AITranslator::Failure &failure = result.value.error();
    const QString description = failure.description();
    bool redo = false;
    if (detail::isRefusal(failure)) {
        // Stays set until resetErrors(), so later calls skip the request that would be refused
        // again and go directly to the system engine.
        m_aiUnavailable = true;
        setLastError(bilingualText(
            u"AI 翻译暂时用不了（"_s + description + u"），已改用系统翻译（免费）。"_s,
            LocalizedText(u"AI translation isn’t available right now (%@). Using free system translation instead."_s,
                          {description})));
        redo = true;
    } else if (failure.llmFailure() && isOfflineError(*failure.llmFailure())) {
        // A lost connection is passing: the lines are redone by the system engine, but no message
        // is set and AI is tried again next time.
        redo = true;
    }
    if (redo) {
        // These lines have already been through both splits, so this call leads on to
        // translateWithSystem(). Asking for the system engine also keeps it from coming back here.
        const QList<TranslationSegment> translated =
            co_await translate(lines, source, target, TranslationEngine::system, {});
        co_return translated;
    }
    // Other failures do not switch engines: the lines are recorded as failed under "ai" and the
    // message says why.
    setLastError(appLocalized(CatalogueKey(u"AI 翻译失败：%@"_s, {description})));
    co_return detail::records(lines, target, TranslationSegment::State::failed, u"ai"_s);
}

// The checks run from cheapest to slowest: engine present, same language, pair not blocked,
// language pack there when offline, and only then the bridge, whose wait has no time-out.
QCoro::Task<QList<TranslationSegment>> TranslationCenter::translateWithSystem(QList<TranscriptSegment> lines,
                                                                              SpeechLanguage source,
                                                                              TranslationLanguage target)
{
    namespace detail = translation_center_detail;
    const auto failed = [&](const QString &engine) {
        return detail::records(lines, target, TranslationSegment::State::failed, engine);
    };
    if (!m_systemBridge) {
        setLastError(appLocalized(u"当前系统版本不支持系统翻译，可在设置中改用 AI 翻译。"_s));
        co_return failed(u"system"_s);
    }
    if (detail::sameLanguage(source, target))
        co_return detail::records(lines, target, TranslationSegment::State::done, kSameLanguageMarker);
    const QString pair = detail::pairKey(source, target);
    // A pair that failed once is not sent again until resetErrors(), so new lines do not bring the
    // same failure back one after another.
    if (m_blockedSystemPairs.contains(pair))
        co_return failed(u"system"_s);

    const QPointer<TranslationCenter> self(this);
    if (!NetworkWatch::shared().isOnline()) {
        // Offline, only an installed pack can do the work. Otherwise the lines carry the waiting
        // marker instead of "system", and the pair is not blocked, so a later call can translate
        // them.
        const TranslationPackProvider::Status status = co_await m_packs->status(source.languageCode(), target.code());
        if (!self)
            co_return failed(u"system"_s);
        if (status != TranslationPackProvider::Status::installed)
            co_return failed(kOfflineWaitMarker);
    }
    QStringList texts;
    // The texts are in the order of the lines, which is what lets engineRecords() match the answer
    // by position.
    for (const TranscriptSegment &line : std::as_const(lines))
        texts.append(line.text);
    const SystemTranslationBridge::Result result =
        co_await m_systemBridge->translate(texts, source.languageCode(), target.code());
    if (!self)
        co_return failed(u"system"_s);
    if (result.value) {
        setLastEngineUsed(TranslationEngine::system);
        co_return detail::engineRecords(lines, target, *result.value, u"system"_s);
    }
    // Blocks this direction of the pair only, whatever the session's error was; the key joins
    // source and target, as in "en>fr", so the reverse has a key of its own.
    m_blockedSystemPairs.insert(pair);
    setLastError(appLocalized(CatalogueKey(
        u"系统翻译没有完成（%@）。通常是因为还没有下载语言包：点「重试」会再次弹出下载窗口，也可以在设置中改用 AI 翻译"_s,
        {result.value.error().description})));
    co_return failed(u"system"_s);
}

// Judges by script: it notes which scripts occur in the line, then asks whether they fit the
// target. False only means "send it to an engine", so unclear lines are translated rather than
// left alone.
bool TranslationCenter::lineInTargetLanguage(TranslationLanguage target, const QString &line,
                                             SpeechLanguage recording)
{
    bool han = false;
    bool kana = false;
    bool hangul = false;
    bool latin = false;
    // Works on whole code points, so a surrogate pair is seen as one character. Digits,
    // punctuation and characters outside the ranges below set no flag, and a line made of them
    // alone is never counted as being in the target language.
    for (const char32_t c : QStringView(line).toUcs4()) {
        if ((c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF))
            han = true;
        else if (c >= 0x3040 && c <= 0x30FF)
            kana = true;
        else if (c >= 0xAC00 && c <= 0xD7AF)
            hangul = true;
        else if ((c >= 0xC0 && c <= 0x24F) || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'))
            latin = true;
    }
    switch (target.value()) {
    case TranslationLanguage::korean:
        // One Latin letter or Han character is enough to have the line translated: "회의" is left
        // alone, "API 회의" is not.
        return hangul && !latin && !han;
    case TranslationLanguage::japanese:
        // A line of Han characters alone may be Chinese: it is translated.
        return kana && !latin;
    case TranslationLanguage::zhHans:
        // Kana rules a line out because Japanese mixes it with Han characters: "会议" passes, "会議です"
        // does not.
        return han && !latin && !hangul && !kana;
    default:
        break;
    }
    // The remaining targets are accepted for purely Latin lines only.
    if (!latin || han || kana || hangul)
        return false;
    const QString spoken = recording.languageCode();
    // Latin text in a Chinese, Japanese or Korean recording is taken to be English. "Thanks" in a
    // "zh" recording is left alone for an English target but translated for a French one.
    if (spoken == u"zh"_s || spoken == u"ja"_s || spoken == u"ko"_s)
        return target == TranslationLanguage::english;
    // Script cannot tell Latin-written languages apart, so the line is assumed to be in the
    // recording's language: it counts only if that code equals the target's.
    return spoken == target.code();
}

bool TranslationCenter::isOfflineError(const LLMFailure &failure)
{
    if (failure.kind() != LLMFailure::Kind::network)
        return false;
    switch (failure.networkKind()) {
    case LLMFailure::NetworkKind::offline:
    case LLMFailure::NetworkKind::timedOut:
        return true;
    // A cancelled request says nothing about the connection, so it does not lead to a second
    // attempt with the system engine.
    case LLMFailure::NetworkKind::cancelled:
        return false;
    case LLMFailure::NetworkKind::other:
        break;
    }
    // For the kind "other" the Qt error code decides. Codes that mean no usable connection came
    // about, or that it broke off, are treated like being offline; the rest are reported as AI
    // failures.
    switch (QNetworkReply::NetworkError(failure.networkCode())) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return true;
    default:
        return false;
    }
}

} // namespace pelko
