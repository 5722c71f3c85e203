#pragma once
// What the deletion tests share on top of the account store fixture: the process-wide table of code requests
// emptied, a signed-in user, and the server's deletion routes.
#include "account/account_store_fixture.h"
#include "account/deletion/account_deletion_flow.h"

#include <QJsonObject>

namespace pelko::test {

struct DeletionFixture : AccountStoreFixture {
    static inline const QString kStatusPath = QStringLiteral("/v1/me/deletion");
    static inline const QString kStartPath = QStringLiteral("/v1/me/delete/start");
    static inline const QString kDeletePath = QStringLiteral("/v1/me");

    void setUp()
    {
        AccountStoreFixture::setUp();
        AccountDeletionFlow::lastCodeSentByUser().clear();
    }

    static QJsonObject status(const QString &verify, const QJsonValue &email = QJsonValue::Undefined,
                              bool canDelete = true)
    {
        QJsonObject body{{QStringLiteral("can_delete"), canDelete}, {QStringLiteral("verify"), verify}};
        if (!email.isUndefined())
            body.insert(QStringLiteral("verify_email"), email);
        return body;
    }
    static QJsonObject refusal(const QString &code, const QJsonValue &verify = QJsonValue::Undefined)
    {
        QJsonObject body{{QStringLiteral("error"), QJsonObject{{QStringLiteral("code"), code}}}};
        if (!verify.isUndefined())
            body.insert(QStringLiteral("verify"), verify);
        return body;
    }
    int codeRequests() const { return count("POST", kStartPath); }
    int deletions() const { return count("DELETE", kDeletePath); }
};

} // namespace pelko::test
