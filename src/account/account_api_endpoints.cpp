// The endpoint operations of AccountAPI: each chooses method, path, body and flags, hands them to send() and reads
// the reply. They touch `this` only before their first wait, so a copy of the client may go away meanwhile.
#include "account/account_api.h"

#include "account/account_reply.h"
#include "core/detached_task.h"
#include "core/internet_date.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace pelko {

namespace account_api_endpoints_detail {

// The decoder sendSignIn() gives to decodeReply(). The date rule comes from readReplyObject() and
// is passed through, unlike in the readers below that name AccountDateRule::reply themselves.
AccountDecoding<AccountSession> readSession(const QJsonValue &json)
{
    return readReplyObject<AccountSession>(
        json, [](const QJsonObject &object, AccountDateRule rule) { return AccountSession::fromJson(object, rule); });
}

// Shared by every operation that answers with a user, so a change in how strictly a user is read
// reaches me(), updateProfile(), setAvatarAnimal() and the link and e-mail calls at once.
AccountDecoding<AccountUser> readUser(const QJsonValue &json)
{
    return readReplyObject<AccountUser>(
        json, [](const QJsonObject &object, AccountDateRule rule) { return AccountUser::fromJson(object, rule); });
}

// The text of `key` in a top-level object, or nothing when the body or the value does not fit.
std::optional<QString> topLevelText(const QByteArray &body, const QString &key)
{
    // No step here can fail loudly: a body that is not JSON becomes a null value, and a top-level
    // array becomes an empty object whose lookup is undefined. Neither is a string, so both end as
    // nothing.
    const std::optional<QJsonValue> json = replyJson(body);
    const QJsonValue value = json ? json->toObject().value(key) : QJsonValue();
    // Numbers are not converted: {"session_token": 5} gives nothing. An empty string does count as
    // text, so callers that need content test for it themselves.
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

// "client=app&ticket=…": the items in the order given, values percent-encoded by us, since QUrlQuery may reorder
// and re-encode them.
QUrl withQuery(QUrl url, const QList<std::pair<QString, QString>> &items)
{
    // Built as bytes because toPercentEncoding() returns them; the separator goes in front of each
    // item but the first, so there is no trailing "&".
    QByteArray query;
    for (const auto &[name, value] : items) {
        if (!query.isEmpty())
            query += '&';
        // Encoding leaves only letters, digits and "-", ".", "_", "~" as they are, so a value
        // cannot split the query: "a+b&c" goes out as "a%2Bb%26c".
        query += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    // The encoded bytes are plain ASCII, so Latin-1 loses nothing. Strict mode does not repair a
    // malformed query but makes the URL invalid, which is why both callers test isValid()
    // afterwards.
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

// Signs out the session of an unreadable sign-in reply, when the reply names its token; nobody waits for it.
void revokeUnreadableSession(const AccountAPI &client, const QByteArray &body)
{
    const std::optional<QString> token = topLevelText(body, u"session_token"_s);
    // An empty token names no session, so a logout call with it would have nothing to end.
    if (!token || token->isEmpty())
        return;
    // The client and the token are parameters of the lambda, not captures: parameters are kept in
    // the coroutine's own frame, while captures would die with the temporary lambda as soon as the
    // logout starts waiting. The result of the logout is dropped, so a failed one is not tried
    // again.
    runDetached([](AccountAPI api, QString revoked) -> QCoro::Task<> { co_await api.logout(revoked); }(client, *token));
}

} // namespace account_api_endpoints_detail

// Every operation that hands back an AccountSession ends here instead of calling decodeReply()
// itself; a new sign-in call has to do the same, or an unreadable reply leaves its session open.
QCoro::Task<AccountResult<AccountSession>> AccountAPI::sendSignIn(AccountRequest request) const
{
    namespace detail = account_api_endpoints_detail;
    // A copy: the reply may still need the client after this one is gone.
    const AccountAPI client = *this;
    const AccountResult<QByteArray> reply = co_await client.send(std::move(request));
    AccountResult<AccountSession> session = decodeReply<AccountSession>(reply, &detail::readSession);
    // Both conditions matter. Without a 2xx body there is no token to look for; with a body that
    // decoded, the session is in use and must not be signed out.
    if (!session.value && reply.value)
        detail::revokeUnreadableSession(client, *reply.value);
    // The logout, if one was started, is not waited for, so the caller gets the decoding error
    // without a second round trip.
    co_return session;
}


// As in the other operations, the arguments are taken by value: a coroutine keeps its parameters
// in its frame, whereas a reference could outlive the caller's string during the wait. Success
// means a 2xx answer and no more, as the body is not looked at.
QCoro::Task<AccountDone> AccountAPI::startEmailSignIn(QString email) const
{
    const AccountRequest request{.method = "POST", .path = u"/v1/auth/email/start"_s,
                                 .body = QJsonObject{{u"email"_s, email}}};
    const AccountResult<QByteArray> reply = co_await send(request);
    co_return accountDone(reply);
}

// The second half of the e-mail sign-in. The address goes out again next to the code, so the
// caller has to keep it from startEmailSignIn(). This call creates the session, hence the terms
// version.
QCoro::Task<AccountResult<AccountSession>> AccountAPI::verifyEmailCode(QString email, QString code) const
{
    const AccountRequest request{.method = "POST", .path = u"/v1/auth/email/verify"_s,
                                 .body = QJsonObject{{u"email"_s, email}, {u"code"_s, code}},
                                 .sendTermsVersion = true};
    co_return co_await sendSignIn(request);
}

// Needs no token, so it can run before anybody is signed in.
QCoro::Task<AccountResult<AccountAPI::AuthConfig>> AccountAPI::authConfig() const
{
    const AccountRequest request{.method = "GET", .path = u"/v1/auth/config"_s};
    const AccountResult<QByteArray> reply = co_await send(request);
    co_return decodeReply<AuthConfig>(reply, [](const QJsonValue &json) {
        AccountJsonReader reader(json, AccountDateRule::reply);
        // The reader hands back a plain bool even when the field is missing or of another type;
        // whether the reading worked is settled by finish(), which therefore has to come last.
        const bool google = reader.requiredBool(u"google"_s);
        return reader.finish(AuthConfig{google});
    });
}

QCoro::Task<AccountResult<AccountUser>> AccountAPI::unlinkProvider(QString provider, QString token) const
{
    // The name becomes a path segment, so it is compared with the two known spellings first. The
    // comparison is case-sensitive: "Apple" is refused.
    if (provider != u"apple"_s && provider != u"google"_s)
        co_return AccountResult<AccountUser>{std::unexpected(AccountError(AccountError::unexpected))};
    const AccountRequest request{.method = "DELETE", .path = u"/v1/me/link/"_s + provider, .token = token};
    const AccountResult<QByteArray> reply = co_await send(request);
    co_return decodeReply<AccountUser>(reply, &account_api_endpoints_detail::readUser);
}

QCoro::Task<AccountResult<QString>> AccountAPI::linkTicket(QString token) const
{
    // A POST without a body: send() then gives it no JSON content type either.
    const AccountRequest request{.method = "POST", .path = u"/v1/me/link/ticket"_s, .token = token};
    const AccountResult<QByteArray> reply = co_await send(request);
    co_return decodeReply<QString>(reply, [](const QJsonValue &json) {
        AccountJsonReader reader(json, AccountDateRule::reply);
        const QString ticket = reader.requiredText(u"ticket"_s);
        return reader.finish(ticket);
    });
}

// The verifier is the secret behind the code_challenge given to appleWebStartURL(): the challenge
// is its SHA-256 hash in base64url form. The caller has to keep the same verifier until the code
// arrives, as another one does not match.
QCoro::Task<AccountResult<AccountSession>> AccountAPI::redeemApple(QString code, QString verifier) const
{
    const AccountRequest request{.method = "POST", .path = u"/v1/auth/apple/redeem"_s,
                                 .body = QJsonObject{{u"code"_s, code}, {u"code_verifier"_s, verifier}},
                                 .sendTermsVersion = true};
    co_return co_await sendSignIn(request);
}

// The counterpart of redeemApple() for a start address from googleStartURL() that carried a code
// challenge.
QCoro::Task<AccountResult<AccountSession>> AccountAPI::redeemGoogle(QString code, QString verifier) const
{
    const AccountRequest request{.method = "POST", .path = u"/v1/auth/google/redeem"_s,
                                 .body = QJsonObject{{u"code"_s, code}, {u"code_verifier"_s, verifier}},
                                 .sendTermsVersion = true};
    co_return co_await sendSignIn(request);
}

// Uses the same path as redeemGoogle(), but sends neither verifier nor terms version and reads no
// session from the reply: the caller learns whether it worked, and fetches the changed user
// separately if it needs it.
QCoro::Task<AccountDone> AccountAPI::redeemGoogleLink(QString code) const
{
    const AccountRequest request{.method = "POST", .path = u"/v1/auth/google/redeem"_s,
                                 .body = QJsonObject{{u"code"_s, code}}};
    const AccountResult<QByteArray> reply = co_await send(request);
    co_return accountDone(reply);
}

QCoro::Task<AccountResult<AccountAPI::Me>> AccountAPI::me(QString token) const
{
    const AccountRequest request{.method = "GET", .path = u"/v1/me"_s, .token = token};
    const AccountResult<QByteArray> reply = co_await send(request);
    // A failed request and an unreadable user both leave through the next check. The later use of
    // *reply.value relies on that: a decoded user implies that there was a body.
    const AccountResult<AccountUser> user = decodeReply<AccountUser>(reply, &account_api_endpoints_detail::readUser);
    if (!user.value)
        co_return AccountResult<Me>{std::unexpected(user.value.error())};
    // The expiry is a second, forgiving reading of the same body: without a readable one the user still counts.
    const std::optional<QString> expiry = account_api_endpoints_detail::topLevelText(*reply.value, u"session_expires_at"_s);
    co_return AccountResult<Me>{Me{*user.value, expiry ? parseInternetDateTime(*expiry) : std::nullopt}};
}

QCoro::Task<AccountResult<AccountUser>> AccountAPI::setAvatarAnimal(std::optional<AvatarAnimal> animal,
                                                                     QString token) const
{
    // The null has to be explicit. An undefined QJsonValue would drop the key from the object, and
    // the body would be {} instead of {"animal":null}.
    const QJsonValue value = animal ? QJsonValue(toRaw(*animal)) : QJsonValue(QJsonValue::Null);
    const AccountRequest request{.method = "PUT", .path = u"/v1/me/avatar-animal"_s,
                                 .body = QJsonObject{{u"animal"_s, value}}, .token = token};
    const AccountResult<QByteArray> reply = co_await send(request);
    co_return decodeReply<AccountUser>(reply, &account_api_endpoints_detail::readUser);
}

QCoro::Task<AccountResult<AccountAPI::ProfileUpdate>> AccountAPI::updateProfile(QJsonObject fields,
                                                                                  QString token) const
{
    // The fields go out exactly as given; names and sizes are not checked here.
    const AccountRequest request{.method = "PATCH", .path = u"/v1/me"_s, .body = fields, .token = token};
    const AccountResult<QByteArray> reply = co_await send(request);
    co_return decodeReply<ProfileUpdate>(reply, [](const QJsonValue &json) -> AccountDecoding<ProfileUpdate> {
        // The same JSON value is read twice, first as the user and then for its "profile_review"
        // key. The user is the part that must be readable: its error fails the whole update.
        AccountDecoding<AccountUser> user = account_api_endpoints_detail::readUser(json);
        if (!user)
            return std::unexpected(user.error());
        // A missing or unreadable review leaves the change without one; the user was still saved.
        const QJsonValue review = json.toObject().value(u"profile_review"_s);
        // The empty error text is never shown. It only gives both branches the same type, and the
        // return below asks no more than whether a review is there.
        AccountDecoding<ProfileReview> decoded = review.isObject()
                                                     ? ProfileReview::fromJson(review.toObject(), AccountDateRule::reply)
                                                     : std::unexpected(QString());
        return ProfileUpdate{*user, decoded ? std::optional(*decoded) : std::nullopt};
    });
}

// Stricter than updateProfile(): here the review is the answer itself, so one that cannot be read
// is an error.
QCoro::Task<AccountResult<ProfileReview>> AccountAPI::profileReview(QString token) const
{
    const AccountRequest request{.method = "GET", .path = u"/v1/me/profile-review"_s, .token = token};
    const AccountResult<QByteArray> reply = co_await send(request);
    co_return decodeReply<ProfileReview>(reply, [](const QJsonValue &json) {
        return readReplyObject<ProfileReview>(json, &ProfileReview::fromJson);
    });
}

QCoro::Task<AccountResult<std::optional<QByteArray>>> AccountAPI::avatar(QString token) const
{
    // notFoundError stays unset, so a 404 becomes whatever AccountError::fromStatus() makes of it;
    // the test for `unexpected` below depends on that mapping.
    const AccountRequest request{.method = "GET", .path = u"/v1/me/avatar"_s, .token = token};
    const AccountResult<QByteArray> reply = co_await send(request);
    if (!reply.value) {
        // No photo, or a route the server does not have: nothing to show, not a failure.
        if (reply.value.error() == AccountError::unexpected)
            co_return AccountResult<std::optional<QByteArray>>{std::optional<QByteArray>()};
        co_return AccountResult<std::optional<QByteArray>>{std::unexpected(reply.value.error())};
    }
    // The bytes are passed on as received, with no check that they form an image. An empty 2xx
    // body gives a present but empty array, which is not the same as none.
    co_return AccountResult<std::optional<QByteArray>>{std::optional(*reply.value)};
}

// Starts the change; confirmEmailChange() completes it with the same address and the code.
QCoro::Task<AccountDone> AccountAPI::startEmailChange(QString email, QString token) const
{
    const AccountRequest request{.method = "POST", .path = u"/v1/me/email/start"_s,
                                 .body = QJsonObject{{u"email"_s, email}}, .token = token};
    const AccountResult<QByteArray> reply = co_await send(request);
    co_return accountDone(reply);
}

QCoro::Task<AccountResult<AccountAPI::RealtimeGrant>> AccountAPI::realtimeToken(QString engine, QString token) const
{
    const AccountRequest request{.method = "POST", .path = u"/v1/realtime/token"_s,
                                 .body = QJsonObject{{u"engine"_s, engine}}, .token = token};
    const AccountResult<QByteArray> reply = co_await send(request);
    co_return decodeReply<RealtimeGrant>(reply, [](const QJsonValue &json) {
        AccountJsonReader reader(json, AccountDateRule::reply);
        RealtimeGrant grant;
        // The engine is read from the reply rather than copied from the argument, so the grant
        // states what the server answered. All three texts are required, and a grant lacking one
        // fails as a whole.
        grant.engine = reader.requiredText(u"engine"_s);
        grant.token = reader.requiredText(u"token"_s);
        grant.grantId = reader.requiredText(u"grant_id"_s);
        return reader.finish(grant);
    });
}

QCoro::Task<AccountResult<std::optional<AccountUser::TermsRecord>>> AccountAPI::acceptTerms(QString termsVersion,
                                                                                            QString token) const
{
    // The version travels as an extra header, not through sendTermsVersion: that flag would send
    // the version RecordingConsentGate holds, while this call accepts the one in its argument.
    // send() checks the value and fails as unexpected, with nothing sent, when it cannot stand in
    // a header.
    const AccountRequest request{.method = "POST", .path = u"/v1/me/terms"_s, .token = token,
                                 .headers = {{"X-Pelko-Terms-Version", termsVersion.toUtf8()}}};
    using Terms = std::optional<AccountUser::TermsRecord>;
    const AccountResult<QByteArray> reply = co_await send(request);
    co_return decodeReply<Terms>(reply, [](const QJsonValue &json) {
        AccountJsonReader reader(json, AccountDateRule::reply);
        // Two levels of absence meet here: an error means that the call or the reading failed,
        // while a value holding none means the terms were accepted but no record came back.
        const Terms terms = reader.optionalRecord<AccountUser::TermsRecord>(u"terms"_s,
                                                                            &AccountUser::TermsRecord::fromJson);
        return reader.finish(terms);
    });
}

QCoro::Task<AccountResult<std::optional<AccountUser::MarketingRecord>>>
AccountAPI::setMarketingPreference(bool optedIn, bool declined, QString token) const
{
    QJsonObject body{{u"opted_in"_s, optedIn}, {u"source"_s, u"app"_s}};
    // Opting in wins over declining. (true, true) sends opted_in true alone, (false, true) sends
    // opted_in false with declined true, and (false, false) sends opted_in false alone.
    if (declined && !optedIn)
        body.insert(u"declined"_s, true);
    const AccountRequest request{.method = "POST", .path = u"/v1/marketing/preferences"_s, .body = body,
                                 .token = token};
    const AccountResult<QByteArray> reply = co_await send(request);
    using Marketing = std::optional<AccountUser::MarketingRecord>;
    // From here on, only a failed request is an error. The body is read by hand because
    // decodeReply() would also turn an unreadable record into one, and the caller would take a
    // saved choice for a failed one.
    if (!reply.value)
        co_return AccountResult<Marketing>{std::unexpected(reply.value.error())};
    // The choice was saved; a record we cannot read only means there is nothing to show of it.
    const std::optional<QJsonValue> json = replyJson(*reply.value);
    if (!json || !json->isObject())
        co_return AccountResult<Marketing>{Marketing()};
    // A record that does not decode ends like a missing one, as a success without a record; its
    // error text is dropped.
    const auto record = AccountUser::MarketingRecord::fromJson(json->toObject(), AccountDateRule::reply);
    co_return AccountResult<Marketing>{record ? Marketing(*record) : Marketing()};
}

QCoro::Task<AccountDone> AccountAPI::deleteAccount(std::optional<QString> code, QString token) const
{
    // Not const, unlike the requests around it, because the body is added below only when there is
    // a code. A refusal with the code reauth_required arrives as the reauth error that send()
    // builds from the answer's body, and accountDone() hands it on unchanged.
    AccountRequest request{.method = "DELETE", .path = u"/v1/me"_s, .token = token};
    if (code)
        request.body = QJsonObject{{u"code"_s, *code}};
    const AccountResult<QByteArray> reply = co_await send(request);
    co_return accountDone(reply);
}

QCoro::Task<AccountDone> AccountAPI::startDeletion(QString token) const
{
    // An empty object is not the same as no body: send() writes {} with a JSON content type for
    // it, whereas leaving the body unset would send neither.
    const AccountRequest request{.method = "POST", .path = u"/v1/me/delete/start"_s, .body = QJsonObject(),
                                 .token = token};
    const AccountResult<QByteArray> reply = co_await send(request);
    co_return accountDone(reply);
}

QCoro::Task<AccountResult<QList<AccountDevice>>> AccountAPI::devices(QString token) const
{
    const AccountRequest request{.method = "GET", .path = u"/v1/account/devices"_s, .token = token};
    const AccountResult<QByteArray> reply = co_await send(request);
    co_return decodeReply<QList<AccountDevice>>(reply, [](const QJsonValue &json)
                                                    -> AccountDecoding<QList<AccountDevice>> {
        // Anything but an object at the top turns into an empty object, so a bare array also ends
        // as a missing "devices". An empty list is a success and gives no devices.
        const QJsonValue list = json.toObject().value(u"devices"_s);
        if (!list.isArray())
            return std::unexpected(u"missing \"devices\""_s);
        QList<AccountDevice> devices;
        // The devices keep the order of the reply.
        for (const QJsonValue element : list.toArray()) {
            // One device that does not read fails the list.
            if (!element.isObject())
                return std::unexpected(u"a device is not an object"_s);
            AccountDecoding<AccountDevice> device = AccountDevice::fromJson(element.toObject(), AccountDateRule::reply);
            if (!device)
                return std::unexpected(device.error());
            devices.append(*device);
        }
        return devices;
    });
}

bool AccountAPI::isValidDeviceID(const QString &id)
{
    // The test for empty has to be there: all_of() is true for no characters at all, and an empty
    // id would produce the path "/v1/account/devices//sign-out".
    return !id.isEmpty() && std::all_of(id.cbegin(), id.cend(), [](QChar c) {
        // Spelled-out ranges instead of QChar::isLetterOrNumber(), which also accepts letters and
        // digits outside ASCII. "a1-B_2" passes; "a/b", "a.b" and "é" do not, so an id always
        // stays one path segment.
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-'
               || c == u'_';
    });
}

QCoro::Task<AccountDone> AccountAPI::signOutDevice(QString id, QString token) const
{
    // Comes before the request is built, because the id is joined into the path unencoded.
    if (!isValidDeviceID(id))
        co_return AccountDone(std::unexpected(AccountError(AccountError::unexpected)));
    // With notFoundError set, send() reports a 404 or 405 as endpointMissing whatever the body
    // says, unless the answer is recognised as a replaced session, which is checked earlier. An
    // unknown id answered with 404 therefore also counts as done.
    const AccountRequest request{.method = "POST", .path = u"/v1/account/devices/"_s + id + u"/sign-out"_s,
                                 .token = token, .notFoundError = AccountError(AccountError::endpointMissing)};
    const AccountResult<QByteArray> reply = co_await send(request);
    const AccountDone result = accountDone(reply);
    // A server without the route has no such session to end.
    if (!result && result.error() == AccountError::endpointMissing)
        co_return AccountDone();
    co_return result;
}

QCoro::Task<AccountResult<std::optional<AccountDeletionStatus>>> AccountAPI::deletionStatus(QString token) const
{
    const AccountRequest request{.method = "GET", .path = u"/v1/me/deletion"_s, .token = token,
                                 .notFoundError = AccountError(AccountError::endpointMissing)};
    using Status = std::optional<AccountDeletionStatus>;
    const AccountResult<QByteArray> reply = co_await send(request);
    // Has to come before the decoding, which would pass endpointMissing on as an ordinary error.
    if (!reply.value && reply.value.error() == AccountError::endpointMissing)
        co_return AccountResult<Status>{Status()};
    co_return decodeReply<Status>(reply, [](const QJsonValue &json) -> AccountDecoding<Status> {
        // Tested before isObject(), since null is no object and would otherwise be rejected. The
        // returned empty Status is a success without a status, not an error.
        if (json.isNull())
            return Status();
        if (!json.isObject())
            return std::unexpected(u"not an object"_s);
        // This fromJson() gives an optional without a reason, so the error text is supplied here.
        const std::optional<AccountDeletionStatus> status = AccountDeletionStatus::fromJson(json.toObject());
        if (!status)
            return std::unexpected(u"no readable can_delete"_s);
        return Status(*status);
    });
}

QCoro::Task<AccountResult<AccountSession>> AccountAPI::signInWithApple(QString identityToken, QString nonce,
                                                                       std::optional<QString> authorizationCode,
                                                                       std::optional<QString> fullName) const
{
    QJsonObject body{{u"identity_token"_s, identityToken}, {u"nonce"_s, nonce}};
    // Optional values are left out of the body rather than sent as null. A code that is present
    // goes out even when it is empty, while an empty name is treated like no name.
    if (authorizationCode)
        body.insert(u"authorization_code"_s, *authorizationCode);
    // Apple hands over the name only at the first authorization, so later sign-ins usually come
    // without one.
    if (fullName && !fullName->isEmpty())
        body.insert(u"full_name"_s, *fullName);
    const AccountRequest request{.method = "POST", .path = u"/v1/auth/apple"_s, .body = body,
                                 .sendTermsVersion = true};
    co_return co_await sendSignIn(request);
}

// Sends what signInWithApple() sends, apart from the name, but for the account the token belongs
// to. It creates no session, so it needs no terms version and goes straight to send(): an
// unreadable reply leaves nothing to sign out.
QCoro::Task<AccountResult<AccountUser>> AccountAPI::linkApple(QString identityToken, QString nonce,
                                                              std::optional<QString> authorizationCode,
                                                              QString token) const
{
    QJsonObject body{{u"identity_token"_s, identityToken}, {u"nonce"_s, nonce}};
    if (authorizationCode)
        body.insert(u"authorization_code"_s, *authorizationCode);
    const AccountRequest request{.method = "POST", .path = u"/v1/me/link/apple"_s, .body = body, .token = token};
    const AccountResult<QByteArray> reply = co_await send(request);
    co_return decodeReply<AccountUser>(reply, &account_api_endpoints_detail::readUser);
}

// The address has to be the one given to startEmailChange(). The reply is the user record, so no
// separate me() call is needed to read it.
QCoro::Task<AccountResult<AccountUser>> AccountAPI::confirmEmailChange(QString email, QString code,
                                                                       QString token) const
{
    const AccountRequest request{.method = "POST", .path = u"/v1/me/email/verify"_s,
                                 .body = QJsonObject{{u"email"_s, email}, {u"code"_s, code}}, .token = token};
    const AccountResult<QByteArray> reply = co_await send(request);
    co_return decodeReply<AccountUser>(reply, &account_api_endpoints_detail::readUser);
}

// The object is sent as the caller built it, with no check of its keys.
QCoro::Task<AccountDone> AccountAPI::sendFeedback(QJsonObject feedback, QString token) const
{
    const AccountRequest request{.method = "POST", .path = u"/v1/feedback"_s, .body = feedback, .token = token};
    const AccountResult<QByteArray> reply = co_await send(request);
    co_return accountDone(reply);
}

// Sets no notFoundError, so on a server without this route it fails, where signOutDevice() would
// report success.
QCoro::Task<AccountDone> AccountAPI::signOutOtherDevices(QString token) const
{
    const AccountRequest request{.method = "POST", .path = u"/v1/account/devices/sign-out-others"_s,
                                 .token = token};
    const AccountResult<QByteArray> reply = co_await send(request);
    co_return accountDone(reply);
}

// Also run detached by sendSignIn() for a session nobody received, with a token that was never
// stored; it must therefore keep working from its argument alone.
QCoro::Task<AccountDone> AccountAPI::logout(QString token) const
{
    const AccountRequest request{.method = "POST", .path = u"/v1/auth/logout"_s, .token = token};
    const AccountResult<QByteArray> reply = co_await send(request);
    co_return accountDone(reply);
}

// Sends nothing: it builds the address that the caller opens in a browser. The challenge has to be
// derived with SHA-256 from the verifier later given to redeemApple(), because the method is fixed
// to S256.
std::expected<QUrl, AccountError> AccountAPI::appleWebStartURL(quint16 port, const QString &state,
                                                               const QString &codeChallenge) const
{
    const std::optional<QUrl> address = addressOf(u"/v1/auth/apple/web/start"_s);
    if (!address)
        return std::unexpected(AccountError::serverUnavailable);
    // With port 8080 the query begins "client=desktop&port=8080&state=", followed by the encoded
    // state and the challenge.
    const QUrl url = account_api_endpoints_detail::withQuery(*address, {{u"client"_s, u"desktop"_s},
                          {u"port"_s, QString::number(port)},
                          {u"state"_s, state},
                          {u"code_challenge"_s, codeChallenge},
                          {u"code_challenge_method"_s, u"S256"_s}});
    if (!url.isValid())
        return std::unexpected(AccountError::serverUnavailable);
    return url;
}

std::expected<QUrl, AccountError> AccountAPI::googleStartURL(const std::optional<QString> &ticket,
                                                             const std::optional<QString> &codeChallenge) const
{
    const std::optional<QUrl> address = addressOf(u"/v1/auth/google/start"_s);
    if (!address)
        return std::unexpected(AccountError::serverUnavailable);
    // Grows with what is given: "client=app" alone, or "client=app&ticket=t1" for the ticket "t1"
    // without a challenge.
    QList<std::pair<QString, QString>> items{{u"client"_s, u"app"_s}};
    if (ticket)
        items.append({u"ticket"_s, *ticket});
    // The method is sent only together with a challenge, as it means nothing alone. A sign-in
    // finished by redeemGoogle() needs the challenge here, since that call sends a verifier;
    // redeemGoogleLink() sends none.
    if (codeChallenge) {
        items.append({u"code_challenge"_s, *codeChallenge});
        items.append({u"code_challenge_method"_s, u"S256"_s});
    }
    const QUrl url = account_api_endpoints_detail::withQuery(*address, items);
    if (!url.isValid())
        return std::unexpected(AccountError::serverUnavailable);
    return url;
}

} // namespace pelko
