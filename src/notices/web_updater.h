#pragma once
// Keeps the program current from the maker's web site: a background check of the release feed once a day and the
// check the user asks for. A newer build goes to the offer holder; "Update" opens the release's package with the
// desktop, whose package installer installs it. The program never downloads or runs an update itself: a package
// manager that checked nothing would otherwise be bypassed. Shows no dialog: the outcome of a check the user asked
// for is a signal the app shell presents. One process-wide instance; main thread only.
#include "core/async_result.h"
#include "core/cancel_token.h"
#include "core/clock.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>
#include <utility>

namespace pelko {

class Settings;
class WebUpdateOffer;

class WebUpdater : public QObject
{
    Q_OBJECT
public:
    // Nothing here changes it: it stays idle, since this build installs nothing itself.
    enum class Phase { idle, downloading, installing };
    enum class UpdateError {
        transport, // no answer (no connection, time-out)
        feed,      // an answer other than 200, a redirect included
        decoding,  // the feed is not a release
        badURL,    // the release's address is not a package of the web site
    };

    struct Release {
        QString version;
        qint64 build = 0;
        QString url;
        QString sha256;
        std::optional<qint64> size;
        std::optional<QString> minimumSystemVersion;
        // Note texts by language code, in the feed's key order; one note per line.
        std::optional<QList<std::pair<QString, QString>>> notes;

        bool operator==(const Release &) const = default;
        // The feed's object read strictly: "version", "build", "url" and "sha256" are required; "build" is a
        // whole JSON number or a text of an optional sign and digits; a "size" that reads as neither is absent;
        // "notes", when present, maps texts to texts. Other keys are ignored.
        static std::optional<Release> fromJson(const QJsonValue &json);
    };
    using FetchResult = AsyncResult<Release, UpdateError>;

    static constexpr Milliseconds kFirstCheckDelay{20'000};
    static constexpr Milliseconds kCheckInterval{86'400'000};
    static constexpr Milliseconds kFeedTimeout{20'000};
    static constexpr int kMaxNoteLines = 4;
    static constexpr auto kSkippedBuildKey = "webUpdater.skippedBuild";

    // What the updater reads of the program and the system; shared() uses the real ones.
    struct Environment {
        Clock *clock = nullptr;       // none: Clock::shared()
        Settings *settings = nullptr; // none: Settings::standard()
        WebUpdateOffer *offer = nullptr; // none: WebUpdateOffer::shared()
        // The running version and build as built; a build that is no decimal integer counts as 0.
        std::optional<QString> versionText;
        std::optional<QString> buildText;
        // The distribution's version ("12" on Debian 12).
        QString systemVersion;
        // The user's preferred languages, most preferred first.
        std::function<QStringList()> preferredLanguages;

        static Environment system();
    };

    static WebUpdater &shared();
    explicit WebUpdater(Environment environment, QObject *parent = nullptr);
    ~WebUpdater() override;

    Phase phase() const { return m_phase; }

    // Starts the background loop: the first check 20 s after, then one a day after each check has ended, both
    // counted in continuous time so a suspended night counts. A second call does nothing.
    void start();
    bool isStarted() const { return m_started; }

    // One check against the feed. A background check is silent unless it offers; it offers nothing while the
    // program is busy or when the release is the build the user put off. A user-initiated check offers any newer
    // release and otherwise says upToDate or checkFailed.
    QCoro::Task<> checkForUpdates(bool userInitiated);
    QCoro::Task<FetchResult> fetchRelease();

    // The feed: the web site's origin + "/linux/latest.json" (the Mac feed describes another program's builds).
    static std::optional<QUrl> feedURL();

    qint64 currentBuild() const;
    QString currentVersion() const;
    bool systemSupports(const Release &release) const;
    QString localizedNotes(const Release &release) const;
    // The note lines an offer shows: every line of the notes, stripped of list markers, empty ones dropped, the
    // first four.
    static QStringList noteLines(const QString &notes);
    // Sets the holder's actions, then its offer.
    void offerRelease(const Release &release);
    static void skip(const Release &release, Settings &settings);

    // Opens the release's package in the browser when its address is a package of the web site (under
    // "/linux/", https, the site's host, no ".."); otherwise the web site's download page. Where no browser opens
    // it, couldNotOpen follows with the address.
    void install(const Release &release);
    static std::optional<QUrl> checkedPackageURL(const QString &address);
    static void openDownloadPage();
    // The web site's download page; nothing when the site's address is refused.
    static std::optional<QUrl> downloadPageURL();

    // Whether the program is busy (recording or processing), which a background offer waits out; the window hands
    // the answer in. Not busy while nothing was handed in.
    void setIsBusy(std::function<bool()> isBusy) { m_isBusy = std::move(isBusy); }
    bool isBusy() const { return m_isBusy && m_isBusy(); }

Q_SIGNALS:
    // The outcomes of a user-initiated check that the user is told about.
    void upToDate(const QString &version);
    void checkFailed();
    // "Update" found no browser to open `address` with (at once, or once the desktop's opener gave up).
    void couldNotOpen(const QUrl &address);

private:
    Clock &clock() const;
    Settings &settings() const;
    WebUpdateOffer &offerHolder() const;
    void openInBrowser(const QUrl &address);
    static QCoro::Task<> runLoop(QPointer<WebUpdater> updater, Clock &clock, CancelToken stop);

    Environment m_environment;
    Phase m_phase = Phase::idle;
    bool m_started = false;
    CancelToken m_stop;
    std::function<bool()> m_isBusy;
};

// The check the "Check for Updates…" command runs.
QCoro::Task<> checkForUpdatesNow();

} // namespace pelko
