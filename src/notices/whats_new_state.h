#pragma once
// The what's-new flow after an update: when to look for the new version's change list, its items and pictures,
// the page the user reached, the version recorded as seen, and stepping aside when a link, a notification or a
// quick-record request takes the screen. Also the preview of the built-in feature texts. Main thread only.
#include "core/clock.h"
#include "core/observable_flag.h"
#include "notices/tutorial_clip.h"

#include <QCoroTask>
#include <QHash>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace pelko {

class OnboardingState;
class Settings;

class WhatsNewState : public QObject
{
    Q_OBJECT
public:
    static constexpr Milliseconds kCheckDelay{1500};
    static constexpr Milliseconds kFirstPictureWait{3000};
    static constexpr Milliseconds kPicturePoll{100};
    static constexpr Milliseconds kPictureTimeout{20'000};
    static constexpr int kMaxItems = 8;
    static constexpr qint64 kPictureByteLimit = 15 * 1024 * 1024;
    static constexpr qint64 kPictureCacheBytes = 50 * 1024 * 1024;
    static constexpr auto kSeenVersionKey = "whatsNew.seenVersion";
    static constexpr auto kPageKey = "whatsNew.page";
    static constexpr auto kPreviewKey = "whatsNew.preview";
    // This build's changes, not the Mac program's.
    static constexpr auto kPlatform = "linux";

    struct Guide {
        std::optional<QString> shot;
        std::optional<QString> link;
        std::optional<QString> image;
        bool operator==(const Guide &) const = default;
    };
    struct Item {
        int id = 0;
        QString text;
        QString shot;
        std::optional<QString> guideShot;
        std::optional<QUrl> link;
        std::optional<QUrl> imageURL;
        std::optional<TutorialClip> clip;
        bool operator==(const Item &) const = default;
    };
    // The notes of one version in the in-app language, each with its guide (or none), of equal length.
    struct Changelog {
        QStringList texts;
        QList<std::optional<Guide>> guides;
        bool operator==(const Changelog &) const = default;
    };

    // What the state reads of the process; shared() uses the real ones.
    struct Environment {
        Clock *clock = nullptr;                  // none: Clock::shared()
        Settings *settings = nullptr;            // none: Settings::standard()
        OnboardingState *onboarding = nullptr;   // none: OnboardingState::shared()
        std::optional<QString> version;          // none: appVersion()
        QNetworkAccessManager *pictures = nullptr; // none: imageSession()
        // Whether a recording is active or a recording is being processed; none: the current recorder and
        // coordinator.
        std::function<bool()> busy;
    };

    static WhatsNewState &shared();
    WhatsNewState();
    explicit WhatsNewState(Environment environment, QObject *parent = nullptr);

    // Observed, change-only.
    ObservableFlag isShowing;
    ObservableFlag checking;

    const QHash<QUrl, QImage> &remoteImages() const { return m_remoteImages; }
    const QSet<QUrl> &failedImages() const { return m_failedImages; }
    const QList<Item> &items() const { return m_items; }
    const QString &version() const { return m_version; }
    int page() const { return m_page; }
    // Every assignment is remembered while a server change list shows.
    void setPage(int page);
    bool previewing() const { return m_previewing; }
    bool previewed() const { return m_previewed; }
    bool hasYielded() const { return m_yielded; }
    // The change list and its version as a check sets them.
    void setItems(QList<Item> items);
    void setVersion(const QString &version);
    // A finished picture load: the image under its address, or the address among the failed ones.
    void storePicture(const QUrl &url, const std::optional<QImage> &image);

    // Returns at once: the version check (or the preview) when the host first shows and when onboarding ends.
    void checkForNewVersion();
    void showPreview();
    // The user completed or closed the flow.
    void close();
    // A link, a notification or a quick-record request takes the screen: the sheet stays away for this process.
    void yield();

    Item makeItem(int position, const QString &text, const QList<std::optional<Guide>> &guides) const;
    // A link of a page: Pelko's own scheme naming a known place, or https with a host.
    static std::optional<QUrl> linkURL(const QString &text);
    // A picture address: https with a host (plain http only to this machine).
    static std::optional<QUrl> pictureURL(const QString &text);
    static bool isAllowedPicture(const QUrl &url);

    // The change list of `version` for the in-app language; nothing when the request failed (the version stays
    // unseen), an empty list when the answer holds nothing usable.
    static QCoro::Task<std::optional<Changelog>> fetchChangelog(QString version);
    static std::optional<Changelog> readChangelog(const QJsonObject &reply, const QString &version,
                                                  const QString &languageCode);
    // One picture through the pictures' own cached manager: nothing without a request for an address that is not
    // allowed, and nothing for a failure, a status other than 200, an empty or too large body, or no image.
    static QCoro::Task<std::optional<QImage>> loadImage(QUrl url, QNetworkAccessManager *session = nullptr,
                                                        Clock *clock = nullptr);
    // The pictures' manager of the process: a disk cache of 50 MiB in the cache folder's "WhatsNewImages".
    static QNetworkAccessManager &imageSession();
    static std::unique_ptr<QNetworkAccessManager> makeImageSession();

    static QString defaultShot(const QString &text);
    // "guide-" + shot + "-mac" when the shot is a plain name and such a picture ships with the program.
    static std::optional<QString> guideShotName(const QString &shot);
    static int restoredPage(const std::optional<QString> &stored, const QString &version, int pageCount);

Q_SIGNALS:
    void remoteImagesChanged();
    void failedImagesChanged();
    void itemsChanged();
    void versionChanged();
    void pageChanged();
    void previewingChanged();
    // A version check's end, shown or not (tests wait on it).
    void checkFinished();

private:
    Clock &clock() const;
    Settings &settings() const;
    OnboardingState &onboarding() const;
    QString runningVersion() const;
    bool busy() const;
    bool skipRequested() const;
    void setPreviewing(bool previewing);
    void persistPage();
    QCoro::Task<> runCheck(QString version);
    QCoro::Task<> prefetchImage(QUrl url);

    Environment m_environment;
    QHash<QUrl, QImage> m_remoteImages;
    QSet<QUrl> m_failedImages;
    QList<Item> m_items;
    QString m_version;
    int m_page = 0;
    bool m_previewing = false;
    bool m_previewed = false;
    bool m_yielded = false;
};

} // namespace pelko
