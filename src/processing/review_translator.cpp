/*
 * Keeps a language code per review set and lays the stored translations over the original texts
 * when a view asks for them. A translate call records the code, then plans the items that still
 * lack a translation and hands them to a detached coroutine, which writes each batch into the
 * store. The lookups never wait for a run: they read the set they are given and fall back to the
 * original item by item. Each run has a cancel token in a table shared by the methods, and whoever
 * cancels a run also takes over its running state and message.
 */
#include "processing/review_translator.h"

#include "ai/review_translation_run.h"
#include "core/bilingual_text.h"
#include "core/detached_task.h"
#include "core/settings.h"
#include "core/stored_json.h"
#include "processing/translation_center.h"
#include "review/review_store.h"

#include <QMetaType>
#include <algorithm>
#include <QVariant>
#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace pelko {

namespace review_translator_detail {

// Set id → code from a settings dictionary. Anything but a dictionary of texts reads as empty, and keys that
// are no UUID are passed over; of two keys naming one set the first met is kept.
QHash<QUuid, QString> readCodes(const char *key)
{
    const std::optional<QVariantMap> stored = Settings::standard().dictValue(QString::fromLatin1(key));
    QHash<QUuid, QString> codes;
    if (!stored)
        return codes;
    // This pass looks at every value before any key is read, so one value that is no text empties
    // the result even when its key would have been passed over: a valid entry beside "x" → 7 gives
    // no codes at all.
    for (auto it = stored->begin(); it != stored->end(); ++it) {
        if (it.value().typeId() != QMetaType::QString)
            return {};
    }
    // A QVariantMap iterates in key order, so of two spellings of one id the one whose text sorts
    // first wins.
    for (auto it = stored->begin(); it != stored->end(); ++it) {
        const std::optional<QUuid> id = parseUuid(it.key());
        if (id && !codes.contains(*id))
            codes.insert(*id, it.value().toString());
    }
    return codes;
}

void writeCodes(const char *key, const QHash<QUuid, QString> &codes)
{
    // Built from the whole table each time, so a set taken out of the hash is also absent from the
    // dictionary that is stored.
    QVariantMap stored;
    for (auto it = codes.begin(); it != codes.end(); ++it)
        stored.insert(uuidText(it.key()), it.value());
    Settings::standard().setDict(QString::fromLatin1(key), stored);
}

// Leaves out whatever already has a translation for the code, so a repeated run asks only for the
// rest. A practice run returns early and never looks at cards, questions or cram sections.
ReviewTranslationItems plannedItems(const ReviewSet &set, const QString &code, bool practiceOnly,
                                    const std::optional<QStringList> &upcoming)
{
    ReviewTranslationItems items;
    if (practiceOnly) {
        for (const ReviewPracticeItem &item : set.practice.value_or(QList<ReviewPracticeItem>())) {
            if (!set.translatedPracticeItem(item, code))
                items.practice.append(item);
        }
        return items;
    }
    QList<ReviewCard> cards;
    // No list and an empty list differ: without one all cards are candidates, with an empty one
    // none are. For cards a, b, c and the list c, x, a, the result is c, then a; x is not in the
    // set and is skipped.
    if (upcoming) {
        for (const QString &id : *upcoming) {
            const auto card = std::find_if(set.cards.cbegin(), set.cards.cend(),
                                           [&id](const ReviewCard &held) { return held.id == id; });
            if (card != set.cards.cend())
                cards.append(*card);
        }
    } else {
        cards = set.cards;
    }
    for (const ReviewCard &card : std::as_const(cards)) {
        if (!set.translatedCard(card, code))
            items.cards.append(card);
    }
    for (const ReviewQuestion &question : set.questions) {
        if (!set.translatedQuestion(question, code))
            items.questions.append(question);
    }
    const QList<ReviewCramSection> cram = set.cram.value_or(QList<ReviewCramSection>());
    // Cram sections are looked up by position, so each planned section carries its index in the
    // full list. With the first of three already translated, the planned ones keep positions 1 and
    // 2.
    for (qsizetype position = 0; position < cram.size(); ++position) {
        if (!set.translatedCramSection(position, code))
            items.cram.append({position, cram.at(position)});
    }
    return items;
}

} // namespace review_translator_detail

ReviewTranslator::ReviewTranslator(ReviewStore &store, QObject *parent)
    : QObject(parent), m_store(&store), m_shown(review_translator_detail::readCodes(kShownKey)),
      m_last(review_translator_detail::readCodes(kLastKey))
{
}

ReviewTranslator::~ReviewTranslator()
{
    for (const CancelToken &task : std::as_const(m_tasks))
        task.cancel();
}

std::optional<TranslationLanguage> ReviewTranslator::shownLanguage(const QUuid &setID) const
{
    const std::optional<QString> code = shownCode(setID);
    return code ? TranslationLanguage::fromRaw(*code) : std::nullopt;
}

std::optional<TranslationLanguage> ReviewTranslator::preferredLanguage(const QUuid &setID) const
{
    // A shown code decides alone, even when fromRaw does not know it: the result is then empty and
    // the last chosen language is not consulted.
    if (m_shown.contains(setID))
        return shownLanguage(setID);
    const auto code = m_last.constFind(setID);
    return code == m_last.constEnd() ? std::nullopt : TranslationLanguage::fromRaw(*code);
}

void ReviewTranslator::rememberLast(const QUuid &setID, const QString &code)
{
    // An unchanged code causes neither a settings write nor a signal.
    const auto held = m_last.constFind(setID);
    if (held != m_last.constEnd() && *held == code)
        return;
    m_last.insert(setID, code);
    review_translator_detail::writeCodes(kLastKey, m_last);
    Q_EMIT lastChanged();
}

void ReviewTranslator::saveShown() const
{
    review_translator_detail::writeCodes(kShownKey, m_shown);
}

void ReviewTranslator::setRunning(const QUuid &setID, bool running)
{
    // Returns when nothing changes. For false, the remove in this condition already does the work:
    // a running set is taken out, remove gives true, and the signal below follows; a set that was
    // not running ends here.
    if (running ? m_running.contains(setID) : !m_running.remove(setID))
        return;
    if (running)
        m_running.insert(setID);
    Q_EMIT runningChanged();
}

void ReviewTranslator::setError(const QUuid &setID, const std::optional<QString> &message)
{
    // A new message is signalled even if it equals the old one; clearing is signalled only when
    // there was a message to clear.
    if (message)
        m_errors.insert(setID, *message);
    else if (!m_errors.remove(setID))
        return;
    Q_EMIT errorsChanged();
}

// The language is recorded and announced before the run starts, so translations the set already
// has show at once and new batches appear as they are stored. A failed run does not take the
// choice back.
void ReviewTranslator::translate(const ReviewSet &set, TranslationLanguage language, bool practiceOnly)
{
    const QString code = language.code();
    m_shown.insert(set.id, code);
    rememberLast(set.id, code);
    saveShown();
    Q_EMIT shownChanged();
    setError(set.id, std::nullopt);
    run(set, language, practiceOnly);
}

void ReviewTranslator::showOriginal(const QUuid &setID)
{
    if (const auto task = m_tasks.constFind(setID); task != m_tasks.constEnd()) {
        task->cancel();
        m_tasks.erase(task);
    }
    // Has to be done here: a cancelled run returns from perform without touching the running
    // state.
    setRunning(setID, false);
    setError(setID, std::nullopt);
    // Must come before the removal below, which drops the code; preferredLanguage can then still
    // offer it.
    if (const auto code = m_shown.constFind(setID); code != m_shown.constEnd())
        rememberLast(setID, *code);
    const bool wasShown = m_shown.remove(setID);
    saveShown();
    if (wasShown)
        Q_EMIT shownChanged();
}

void ReviewTranslator::run(const ReviewSet &set, TranslationLanguage language, bool practiceOnly)
{
    // The old token stays in the table for the moment: it is removed below when nothing is left to
    // translate, or overwritten by the new run's token.
    if (const auto task = m_tasks.constFind(set.id); task != m_tasks.constEnd())
        task->cancel();
    const auto upcoming = m_upcoming.constFind(set.id);
    const ReviewTranslationItems items = review_translator_detail::plannedItems(
        set, language.code(), practiceOnly,
        upcoming == m_upcoming.constEnd() ? std::nullopt : std::optional<QStringList>(*upcoming));
    if (items.isEmpty()) {
        m_tasks.remove(set.id);
        setRunning(set.id, false);
        return;
    }
    // The state and token are recorded before the coroutine is started, because it runs at once up
    // to its first real wait. Were it to finish that early, recording them afterwards would leave
    // the set marked as running for good.
    setRunning(set.id, true);
    const CancelToken cancel;
    m_tasks.insert(set.id, cancel);
    runDetached(perform(this, m_store, items, language, set.id, cancel));
}

// Everything is taken by value, since the coroutine outlives the call that started it; the set
// itself is not passed, only its id and the planned items.
QCoro::Task<> ReviewTranslator::perform(QPointer<ReviewTranslator> translator, QPointer<ReviewStore> store,
                                        ReviewTranslationItems items, TranslationLanguage language, QUuid setID,
                                        CancelToken cancel)
{
    const QString code = language.code();
    // Every finished batch goes into the set as the store holds it then, also after the run was cancelled.
    ReviewTranslationRun::Write write = [store, setID, code](const ReviewTranslationBatch &batch) {
        if (store)
            store->applyTranslations(setID, code, batch);
    };
    // The task is made before it is awaited: GCC 12 destroys a capturing lambda built inside the awaited
    // expression twice.
    QCoro::Task<ReviewTranslationRun::Result> running =
        ReviewTranslationRun::runBatches(std::move(items), language, cancel, std::move(write));
    const ReviewTranslationRun::Result result = co_await std::move(running);
    // Whoever cancelled the run has already set the state; its end changes nothing.
    if (cancel.isCancelled() || !translator)
        co_return;
    // Only a run that was not cancelled gets here, so the token removed below is its own and not
    // that of a run that replaced it.
    translator->setRunning(setID, false);
    // Batches written before the failure stay in the store, so the next translate plans only what
    // is still missing.
    if (!result.value)
        translator->setError(setID, failureMessage(result.value.error()));
    translator->m_tasks.remove(setID);
}

QString ReviewTranslator::failureMessage(const TranslationFailure &failure)
{
    // Null when the failure did not come from the language model; such failures take the general
    // message with their own description.
    const LLMFailure *llm = failure.llmFailure();
    if (llm && TranslationCenter::isOfflineError(*llm))
        return bilingualText(u"没连上网络，剩下的没翻译。联网后再点一次「翻译」。"_s,
                             u"No connection, so the rest wasn’t translated. Tap Translate again once you’re online."_s);
    return bilingualText(u"翻译没完成："_s + failure.description(),
                         LocalizedText(u"Translation didn’t finish: %@"_s, {failure.description()}));
}

std::optional<QString> ReviewTranslator::shownCode(const QUuid &setID) const
{
    const auto code = m_shown.constFind(setID);
    return code == m_shown.constEnd() ? std::nullopt : std::optional(*code);
}

std::optional<ReviewTranslatedCard> ReviewTranslator::shownCard(const ReviewCard &card, const ReviewSet &set) const
{
    // Empty both for a set shown as written and for a card not translated yet; front and back
    // treat the two alike, so a half-finished run shows a mix of languages.
    const std::optional<QString> code = shownCode(set.id);
    return code ? set.translatedCard(card, *code) : std::nullopt;
}

QString ReviewTranslator::front(const ReviewCard &card, const ReviewSet &set) const
{
    const std::optional<ReviewTranslatedCard> translated = shownCard(card, set);
    return translated ? translated->front : card.front;
}

QString ReviewTranslator::back(const ReviewCard &card, const ReviewSet &set) const
{
    const std::optional<ReviewTranslatedCard> translated = shownCard(card, set);
    return translated ? translated->back : card.back;
}

ReviewQuestion ReviewTranslator::question(const ReviewQuestion &question, const ReviewSet &set) const
{
    const std::optional<QString> code = shownCode(set.id);
    if (!code)
        return question;
    const std::optional<ReviewTranslatedQuestion> translated = set.translatedQuestion(question, *code);
    if (!translated)
        return question;
    // Starts from a copy of the original, so every field apart from the three replaced below keeps
    // its value.
    ReviewQuestion shownQuestion = question;
    shownQuestion.question = translated->question;
    shownQuestion.choices = translated->choices;
    shownQuestion.explanation = translated->explanation;
    return shownQuestion;
}

ReviewPracticeItem ReviewTranslator::practiceItem(const ReviewPracticeItem &item, const ReviewSet &set) const
{
    const std::optional<QString> code = shownCode(set.id);
    if (!code)
        return item;
    return set.translatedPracticeItem(item, *code).value_or(item);
}

QList<ReviewCramSection> ReviewTranslator::cramSections(const ReviewSet &set) const
{
    QList<ReviewCramSection> sections = set.cram.value_or(QList<ReviewCramSection>());
    const std::optional<QString> code = shownCode(set.id);
    if (!code)
        return sections;
    // Sections are replaced in place, so the list keeps its length and order, and each position
    // means the same section here as in plannedItems.
    for (qsizetype position = 0; position < sections.size(); ++position) {
        if (std::optional<ReviewCramSection> translated = set.translatedCramSection(position, *code))
            sections[position] = std::move(*translated);
    }
    return sections;
}

} // namespace pelko
