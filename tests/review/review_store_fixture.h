#pragma once
// A review store as the app has it, in the test's own app data folder: user defaults in a temporary folder, the
// signed-in account read back from in-memory key storage, the manual clock in a fixed time zone, and the change
// notices the store sends, recorded.
#include "account/account_session.h"
#include "core/app_paths.h"
#include "core/clock.h"
#include "core/settings.h"
#include "core/stored_json.h"
#include "platform/in_memory_key_storage.h"
#include "platform/keychain_store.h"
#include "review/review_file.h"
#include "review/review_store.h"
#include "support/time_zone_override.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QtGlobal>
#include <QUuid>
#include <memory>
#include <optional>

namespace pelko::test {

struct RecordedNotice {
    QStringList itemIDs;
    Date at;
    bool scheduleRun = false;
    bool urgent = false;
    bool operator==(const RecordedNotice &) const = default;
};

class ReviewStoreFixture
{
public:
    // 2026-03-10T10:00:00Z
    static constexpr double kNow = 1773136800.0;

    explicit ReviewStoreFixture(const QString &zone = QStringLiteral("Europe/Berlin"))
        : zoneOverride(zone), clock(std::make_shared<ManualClock>(Date::fromUnixSeconds(kNow))),
          previousDataHome(qgetenv("XDG_DATA_HOME"))
    {
        // Each test gets an app data folder of its own, so no file of an earlier test is found.
        qputenv("XDG_DATA_HOME", dataFolder.path().toUtf8());
        resetAppSupportFolderForTesting();
        Clock::setShared(clock);
        Settings::setStandard(std::make_shared<Settings>(settingsFolder.filePath(QStringLiteral("settings.json"))));
        KeychainStore::setStorage(std::make_shared<InMemoryKeyStorage>());
        store.setChangeNotice([this](const QStringList &itemIDs, Date at, bool scheduleRun, bool urgent) {
            notices.append(RecordedNotice{itemIDs, at, scheduleRun, urgent});
        });
    }
    ~ReviewStoreFixture()
    {
        KeychainStore::setStorage(nullptr);
        Settings::setStandard(nullptr);
        Clock::setShared(nullptr);
        qputenv("XDG_DATA_HOME", previousDataHome);
        resetAppSupportFolderForTesting();
    }

    // Signs the account in and gives its id as the session in key storage tells it.
    QString signIn(const QString &accountID = QStringLiteral("U1"))
    {
        const QString session = QStringLiteral(R"({"user":{"id":"%1"},"session_token":"tok-1"})").arg(accountID);
        if (!KeychainStore::save(session, KeychainStore::Key::accountSession))
            qFatal("the session did not save");
        return AccountSession::storedUserID().value_or(QString());
    }

    // Signs in, writes the account's review file when given, and loads the store for the account.
    QString loadAccount(const std::optional<QByteArray> &file = std::nullopt)
    {
        const QString account = signIn();
        if (file)
            writeReviewFile(account, *file);
        store.load(account);
        return account;
    }

    static QString reviewFile(const QString &accountID)
    {
        return reviewFolderPath() + QStringLiteral("/review-") + reviewFileUserPart(accountID)
               + QStringLiteral(".json");
    }
    // Saves reach the disk on the review files' own thread; this waits for them.
    static void settle() { ReviewFileWriter::shared().waitForWrites(); }
    static void writeReviewFile(const QString &accountID, const QByteArray &bytes)
    {
        settle();
        QDir().mkpath(reviewFolderPath());
        QFile file(reviewFile(accountID));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("the review file did not write");
    }
    static QByteArray readFile(const QString &path)
    {
        settle();
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The review and rounds files and every copy set aside, by name.
    static QStringList reviewFolderNames()
    {
        settle();
        return QDir(reviewFolderPath()).entryList(QDir::Files, QDir::Name);
    }

    static ReviewSet makeSet(const QString &title, int cards = 1, const QString &kind = QStringLiteral("custom"),
                             const QStringList &recordingIDs = {})
    {
        ReviewSet set;
        set.id = QUuid::createUuid();
        set.title = title;
        set.kind = kind;
        set.recordingIDs = recordingIDs;
        for (int i = 1; i <= cards; ++i)
            set.cards.append(ReviewCard{QStringLiteral("c%1").arg(i), title + QString::number(i), QStringLiteral("b"),
                                        std::nullopt, std::nullopt, std::nullopt, {}});
        return set;
    }

    void advanceDays(int days) { clock->setWallTime(clock->now().addingTimeInterval(days * 86400.0)); }

    TimeZoneOverride zoneOverride;
    std::shared_ptr<ManualClock> clock;
    QByteArray previousDataHome;
    QTemporaryDir dataFolder;
    QTemporaryDir settingsFolder;
    ReviewStore store;
    QList<RecordedNotice> notices;
};

} // namespace pelko::test
