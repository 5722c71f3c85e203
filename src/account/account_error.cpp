/*
 * Sorts a failed reply into an error case and words each case for the user in Chinese and English.
 * `fromStatus` tries the code table first and falls back to the status. The `m_answered` flag that
 * `serverBusy` sets travels with the error and is read in `description`, where it picks between
 * two texts for the same case.
 */
#include "account/account_error.h"

#include "core/bilingual_text.h"
#include "core/maker_contact.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace pelko {

// For example, "google_expired" with status 500 gives `googleFailed`, an unlisted code with 401
// gives `unauthorized`, no code with 503 gives `serverBusy()`, and 404 gives `unexpected`.
AccountError AccountError::fromStatus(int status, const std::optional<QString> &code)
{
    // Built once, on the first call. Several codes may share a case, as four do for
    // `googleFailed`. No entry yields `reauthRequired`, `endpointMissing`, `sessionReplaced` or
    // `offline`, so errors of those kinds have to be constructed elsewhere.
    static const QHash<QString, Case> byCode{
        {u"profile_review_pending"_s, profileReviewPending},
        {u"profile_check_unavailable"_s, profileCheckUnavailable},
        {u"realtime_paused"_s, serverUnavailable},
        {u"provider_unavailable"_s, serverUnavailable},
        {u"email_taken"_s, emailTaken},
        {u"same_email"_s, sameEmail},
        {u"invalid_name"_s, invalidName},
        {u"account_banned"_s, accountBanned},
        {u"signups_closed"_s, signupsClosed},
        {u"email_unavailable"_s, emailUnavailable},
        {u"invalid_email"_s, invalidEmail},
        {u"invalid_code"_s, invalidCode},
        {u"code_expired"_s, codeExpired},
        {u"too_many_attempts"_s, tooManyAttempts},
        {u"rate_limited"_s, rateLimited},
        {u"invalid_apple_token"_s, appleFailed},
        {u"google_failed"_s, googleFailed},
        {u"google_expired"_s, googleFailed},
        {u"link_expired"_s, googleFailed},
        {u"google_not_configured"_s, googleFailed},
        {u"provider_in_use"_s, providerInUse},
        {u"last_sign_in_method"_s, lastSignInMethod},
        {u"no_email"_s, noEmail},
        {u"unauthorized"_s, unauthorized},
    };
    if (code) {
        const auto found = byCode.constFind(*code);
        // A plain `AccountError(serverUnavailable)` would leave `m_answered` false, and the user
        // would read that the server can't be reached although it replied.
        if (found != byCode.cend())
            return *found == serverUnavailable ? serverBusy() : AccountError(*found);
    }
    // Also reached with a code the table doesn't list, so an unfamiliar code still gets a meaning
    // from its status.
    if (status == 401)
        return unauthorized;
    if (status == 429)
        return rateLimited;
    return status >= 500 ? serverBusy() : AccountError(unexpected);
}

QString AccountError::description() const
{
    // There is no `default`, which lets the compiler warn about a case added to the enum without a
    // text here.
    switch (m_case) {
    case reauthRequired:
        return bilingualText(u"删除账户前要先确认是你本人。"_s, u"Confirm it’s you before deleting your account."_s);
    case profileReviewPending:
        return bilingualText(u"上一次修改还在审核中，审核完成后才能再改。"_s,
                             u"Your last change is still being reviewed. You can change it again once that’s done."_s);
    case profileCheckUnavailable:
        return bilingualText(u"资料检查服务暂时不可用，修改没有保存，请稍后再试。"_s,
                             u"We can’t check profile changes right now, so nothing was saved. Please try again later."_s);
    case emailTaken:
        return bilingualText(u"这个邮箱已经被另一个账户使用。"_s, u"That email is already used by another account."_s);
    case sameEmail:
        return bilingualText(u"这已经是你现在的邮箱。"_s, u"That’s already your email."_s);
    case invalidName:
        // The limit of 40 is written into both texts and not checked here, so a changed limit has
        // to be changed in both.
        return bilingualText(u"昵称最多 40 个字。"_s, u"Names can be up to 40 characters."_s);
    case accountBanned: {
        const QString appeal = QString::fromLatin1(kAppealPage);
        const QString support = QString::fromLatin1(kSupportEmail);
        // The Chinese text is joined from pieces, while the English one has two %@ places for the
        // list's values: the appeal page first, then the support address. Keep the list in that
        // order.
        return bilingualText(u"这个账户已停用。请访问 "_s + appeal + u" 提交申诉；如有疑问，请联系 "_s + support + u"。"_s,
                             LocalizedText(u"This account has been disabled. Visit %@ to submit an appeal, or contact "
                                           u"%@ with questions."_s,
                                           {appeal, support}));
    }
    case signupsClosed:
        return bilingualText(u"暂时不开放新用户注册，请稍后再试。"_s, u"New sign-ups are closed for now. Try again later."_s);
    case emailUnavailable:
        return bilingualText(u"验证码邮件暂时发不出去，请稍后再试。"_s,
                             u"We can’t send the code email right now. Try again later."_s);
    case invalidEmail:
        return bilingualText(u"邮箱地址格式不对，请检查一下。"_s, u"That email address doesn’t look right."_s);
    case invalidCode:
        return bilingualText(u"验证码不对，请再输一次。"_s, u"That code isn’t right. Try again."_s);
    case codeExpired:
        return bilingualText(u"验证码已过期，请重新获取。"_s, u"This code has expired. Get a new one."_s);
    case tooManyAttempts:
        return bilingualText(u"输错次数太多，请重新获取验证码。"_s, u"Too many tries. Get a new code."_s);
    case rateLimited:
        return bilingualText(u"操作太频繁，请稍等一会儿再试。"_s, u"Too many requests. Wait a moment and try again."_s);
    case appleFailed:
        return bilingualText(u"通过 Apple 登录没有成功，请再试一次。"_s, u"Sign in with Apple didn’t work. Try again."_s);
    case googleFailed:
        return bilingualText(u"用 Google 登录没有成功，请再试一次。"_s, u"Sign in with Google didn’t work. Try again."_s);
    case providerInUse:
        return bilingualText(
            u"这个账号已经绑定在另一个 Pelko 账户上。先用它登录那个账户，把它解绑（或删除那个账户）后再来绑定。"_s,
            u"That account is already linked to another Pelko account. Sign in with it, unlink it there (or delete "
            u"that account), then link it here."_s);
    case lastSignInMethod:
        return bilingualText(u"至少要保留一种登录方式。"_s, u"Keep at least one way to sign in."_s);
    case noEmail:
        // The ten minutes named here are slightly longer than `kRecentSignInSeconds`, which is 540
        // / 60 = 9 minutes, so a sign-in the flow accepts as recent is still within the time the
        // user was told.
        return bilingualText(u"为了确认是你本人，请退出登录，再用这个账户重新登录，然后在 10 分钟内删除账户。"_s,
                             u"To confirm it’s you, sign out, sign in to this account again, then delete it within 10 "
                             u"minutes."_s);
    case unauthorized:
        return bilingualText(u"登录已过期，请重新登录。"_s, u"Your session expired. Sign in again."_s);
    case sessionReplaced:
        return bilingualText(u"你的账号已在另一台设备登录"_s, u"Your account was signed in on another device"_s);
    case offline:
        return bilingualText(u"没有网络连接。"_s, u"You’re offline."_s);
    case serverUnavailable:
        // Both texts belong to one case, and `operator==` ignores the flag, so callers can't tell
        // them apart by comparing.
        if (m_answered)
            return bilingualText(u"Pelko 服务器暂时不可用或繁忙，请稍后再试。"_s,
                                 u"The Pelko server is unavailable or busy right now. Try again later."_s);
        return bilingualText(u"暂时连不上 Pelko 服务器，请稍后再试。"_s,
                             u"Can’t reach the Pelko server right now. Try again later."_s);
    // These two share the general text below, which also keeps the result from being empty should
    // no case match.
    case endpointMissing:
    case unexpected:
        break;
    }
    return bilingualText(u"出了点问题，请稍后再试。"_s, u"Something went wrong. Try again later."_s);
}

} // namespace pelko
