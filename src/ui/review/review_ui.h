#pragma once
// The review area's shared presentation state: the pending request for the new-set sheet, the display titles of
// the library's recordings, the card the cards mode should bring forward, the set last opened with its quiz first,
// and the two ways out of a review view to another page (a set's page, the recording an item came from). One
// object for the application, owned by it; main thread only.
#include <QHash>
#include <QMap>
#include <QObject>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pelko {

class Clock;
class ScheduledCall;

class ReviewUI : public QObject
{
    Q_OBJECT
public:
    // What the review area asks of the window's router. The shell hands in a lookup that answers the router of
    // the moment, or none while there is no window.
    class Router
    {
    public:
        virtual ~Router() = default;
        virtual void showSet(const QUuid &setID) = 0;
        virtual void showRecording(const QUuid &recordingID) = 0;
        // The find-in-page text of the shown page.
        virtual void setPageQuery(const QString &query) = 0;
    };
    using RouterLookup = std::function<Router *()>;

    struct NewSetRequest {
        // Fresh for every request: the identity of the sheet shown for it.
        QUuid id;
        // The course to preselect, as UUID text.
        std::optional<QString> categoryID;
        bool operator==(const NewSetRequest &) const = default;
    };

    // How long after a source link the recording opens, and how long after that its page searches for the quote.
    static constexpr int kOpenSourceDelayMs = 350;
    static constexpr int kSourceSearchDelayMs = 500;

    ReviewUI(Clock &clock, RouterLookup router, QObject *parent = nullptr);
    ~ReviewUI() override;

    // Observed.
    const std::optional<NewSetRequest> &creating() const { return m_creating; }
    void setCreating(const std::optional<NewSetRequest> &request);
    // Recording UUID text (upper case) → display title.
    const QHash<QString, QString> &titles() const { return m_titles; }
    void setTitles(const QHash<QString, QString> &titles);

    // Plain storage that redraws nothing: set id → card id the cards mode shows first; the cards mode takes it.
    QHash<QUuid, QString> focusCard;
    // The set whose page was last presented with its quiz first.
    std::optional<QUuid> quizFor;

    // Opens the set's page, with its quiz first when `quiz`; nothing without a router.
    void present(const QUuid &setID, bool quiz);
    // Never clears quizFor: a page rebuilt for the same set (going back to it) starts with the quiz again.
    bool isQuizRequested(const QUuid &setID) const { return quizFor == setID; }
    // present() `delayMs` later on the clock; the call outlives whatever view asked for it.
    void presentLater(int delayMs, const QUuid &setID, bool quiz);
    // Asks for the new-set sheet, with the course of `categoryFilter` chosen (none for an empty filter).
    void requestNewSet(const QString &categoryFilter);
    // Opens the recording an item came from, and has its page search for the quote when the item gives no time.
    // An id that is no UUID does nothing.
    void openSource(const QString &recordingID, std::optional<double> atMs, const std::optional<QString> &quote);

Q_SIGNALS:
    void creatingChanged();
    void titlesChanged();

private:
    // Runs `step` after `delayMs` on the clock; the call is kept until it has run.
    void schedule(int delayMs, std::function<void()> step);

    Clock &m_clock;
    RouterLookup m_router;
    std::optional<NewSetRequest> m_creating;
    QHash<QString, QString> m_titles;
    std::vector<std::unique_ptr<ScheduledCall>> m_pending;
};

} // namespace pelko
