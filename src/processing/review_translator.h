#pragma once
// Shows review sets in another language: which language each set is shown in and was last shown in (both kept
// in the settings across restarts), the translation runs that fill in what a set still lacks in that language,
// one per set, and a failed run's message. What a run finished stays in the set whatever happens to the run.
// The views read every text through it. The app makes one and keeps it; main thread only.
#include "ai/translation_payload.h"
#include "core/cancel_token.h"
#include "model/translation_language.h"
#include "review/review_set.h"
#include "review/review_translation.h"
#include "review/review_translation_batches.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

namespace pelko {

class ReviewStore;

class ReviewTranslator : public QObject
{
    Q_OBJECT
public:
    static constexpr auto kShownKey = "review.translation.shown";
    static constexpr auto kLastKey = "review.translation.last";

    // Reads the shown and last languages from the standard settings; runs write their batches into `store`.
    explicit ReviewTranslator(ReviewStore &store, QObject *parent = nullptr);
    // Runs still under way are cancelled; a batch already sent is still written into the store.
    ~ReviewTranslator() override;

    // --- Observed ---
    // Set id → the language code the set is shown in; a set without one is shown as written.
    const QHash<QUuid, QString> &shown() const { return m_shown; }
    const QSet<QUuid> &running() const { return m_running; }
    // Set id → the message of its last failed run.
    const QHash<QUuid, QString> &errors() const { return m_errors; }
    // Set id → the language code last chosen for the set, kept after it is shown as written again.
    const QHash<QUuid, QString> &last() const { return m_last; }

    // The flashcard view's card round from the current card to its end (empty when the round is over); a run
    // translates these cards, in this order, instead of all of the set's.
    void setUpcoming(const QUuid &setID, const QStringList &cardIDs) { m_upcoming.insert(setID, cardIDs); }
    // Whether a run of the set is recorded (and can still be cancelled).
    bool hasTask(const QUuid &setID) const { return m_tasks.contains(setID); }

    // Shows the set in `language` and starts a run for what it lacks there, replacing the set's earlier run:
    // only the practice items with `practiceOnly`, else the cards, quiz questions and cram sections.
    void translate(const ReviewSet &set, TranslationLanguage language, bool practiceOnly);
    // Stops the set's run, forgets its message and shows it as written.
    void showOriginal(const QUuid &setID);
    std::optional<TranslationLanguage> shownLanguage(const QUuid &setID) const;
    // The shown language, else the one last chosen.
    std::optional<TranslationLanguage> preferredLanguage(const QUuid &setID) const;

    // The texts as the set is shown: translated where a current translation exists, else as written.
    QString front(const ReviewCard &card, const ReviewSet &set) const;
    QString back(const ReviewCard &card, const ReviewSet &set) const;
    ReviewQuestion question(const ReviewQuestion &question, const ReviewSet &set) const;
    ReviewPracticeItem practiceItem(const ReviewPracticeItem &item, const ReviewSet &set) const;
    QList<ReviewCramSection> cramSections(const ReviewSet &set) const;

    // The message a failed run leaves, in the interface language.
    static QString failureMessage(const TranslationFailure &failure);

Q_SIGNALS:
    void shownChanged();
    void runningChanged();
    void errorsChanged();
    void lastChanged();

private:
    std::optional<QString> shownCode(const QUuid &setID) const;
    std::optional<ReviewTranslatedCard> shownCard(const ReviewCard &card, const ReviewSet &set) const;
    void rememberLast(const QUuid &setID, const QString &code);
    void saveShown() const;
    void setRunning(const QUuid &setID, bool running);
    void setError(const QUuid &setID, const std::optional<QString> &message);
    // Plans the set's run and starts it, or records that there is nothing to run.
    void run(const ReviewSet &set, TranslationLanguage language, bool practiceOnly);
    static QCoro::Task<> perform(QPointer<ReviewTranslator> translator, QPointer<ReviewStore> store,
                                 ReviewTranslationItems items, TranslationLanguage language, QUuid setID,
                                 CancelToken cancel);

    QPointer<ReviewStore> m_store;
    QHash<QUuid, QString> m_shown;
    QSet<QUuid> m_running;
    QHash<QUuid, QString> m_errors;
    QHash<QUuid, QStringList> m_upcoming;
    QHash<QUuid, CancelToken> m_tasks;
    QHash<QUuid, QString> m_last;
};

} // namespace pelko
