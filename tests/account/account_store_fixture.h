#pragma once
// What the account store tests share on top of the account fixture: sessions and users as the server sends them,
// a fresh store, and the shared prompts, photos and dialogs put back between tests.
#include "account/account_store.h"
#include "account/avatars/avatar_store.h"
#include "account/improve_consent.h"
#include "account/sign_in_prompt.h"
#include "account/terms_update_prompt.h"
#include "account_fixture.h"
#include "core/app_paths.h"
#include "core/dialog_center.h"
#include "live/wire/live_api.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <memory>

namespace pelko::test {

// A user record as the server writes it: an id, no providers, and `extra` keys on top.
inline QJsonObject userJson(const QString &id, const QJsonObject &extra = {})
{
    QJsonObject user{{QStringLiteral("id"), id}, {QStringLiteral("providers"), QJsonArray()}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        user.insert(it.key(), it.value());
    return user;
}

inline QJsonObject sessionJson(const QString &token, const QJsonObject &user, const QJsonObject &extra = {})
{
    QJsonObject session{{QStringLiteral("session_token"), token}, {QStringLiteral("user"), user}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        session.insert(it.key(), it.value());
    return session;
}

inline AccountSession makeSession(const QString &token, const QJsonObject &user, const QJsonObject &extra = {})
{
    return *AccountSession::fromJson(sessionJson(token, user, extra), AccountDateRule::reply);
}

// A one-colour photo as PNG bytes, as the server sends an account photo.
inline QByteArray pngPhoto(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

inline AccountUser makeUser(const QJsonObject &user)
{
    return *AccountUser::fromJson(user, AccountDateRule::reply);
}

struct AccountStoreFixture : AccountFixture {
    std::unique_ptr<AccountStore> store;

    void setUp()
    {
        AccountFixture::setUp();
        resetAppSupportFolderForTesting();
        AvatarStore::shared().resetForTesting();
        QDir(QFileInfo(AvatarStore::fileURL(QString())).path()).removeRecursively();
        LiveAPI::resetForTesting();
        store = std::make_unique<AccountStore>(server->baseUrl());
    }
    void tearDown()
    {
        // Work a test left running finishes against the server before either goes.
        QTest::qWait(50);
        store.reset();
        DialogCenter::shared().dismiss();
        SignInPrompt::shared().setShown(false);
        TermsUpdatePrompt::shared().dismiss();
        ImproveConsent::shared().reset();
        KeychainStore::remove(KeychainStore::Key::accountSession);
        AccountSession::forgetProcessCopy();
        AccountFixture::tearDown();
    }

    // Signed in as `id` with `token`, without a request.
    void signIn(const QString &token = QStringLiteral("tok-1"), const QString &id = QStringLiteral("U1"),
                const QJsonObject &extra = {})
    {
        store->adoptSession(makeSession(token, userJson(id, extra)));
        QCoreApplication::processEvents();
    }

    void reply(const QByteArray &method, const QString &path, int status, const QJsonValue &body,
               std::chrono::milliseconds delay = std::chrono::milliseconds(0))
    {
        server->route(method, path, FakeResponse::json(status, body).withDelay(delay));
    }
    int count(const QByteArray &method, const QString &path) const { return server->requests(method, path).size(); }

    // The user defaults' string or Boolean under `key`, as a variant (invalid when absent).
    static QVariant setting(const QString &key)
    {
        if (const auto text = Settings::standard().stringValue(key))
            return *text;
        if (const auto flag = Settings::standard().boolValue(key))
            return *flag;
        return {};
    }
};

} // namespace pelko::test
