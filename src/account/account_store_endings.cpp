// How a session ends when the server replaces or refuses it, or disables the account, and the user's own sign-out
// that also revokes the token. Each ending compares tokens and signs out without waiting, so nothing can slip in
// between the check and the sign-out.
#include "account/account_store.h"

#include "account/sign_in_prompt.h"
#include "core/bilingual_text.h"
#include "core/clock.h"
#include "core/detached_task.h"
#include "core/dialog_center.h"
#include "core/dialog_model.h"
#include "core/private_files.h"
#include "library/library_container.h"

#include <QLoggingCategory>
#include <QUuid>

using namespace Qt::StringLiterals;

Q_DECLARE_LOGGING_CATEGORY(lcAccountStore)

namespace pelko {

namespace account_store_endings_detail {

constexpr double kEndingDialogWidth = 400.0;
constexpr double kDisabledDialogWidth = 520.0;

QString signInForCloudNotice()
{
    return bilingualText(u"登录 Pelko 账户后才能用云端转录，这次先用本机识别"_s,
                         u"Sign in to use cloud transcription. This recording uses on-device recognition for now"_s);
}

QString recordingContinuesText()
{
    return bilingualText(u"正在录的音和转录照常保存在这台设备上，云端转录等功能已停，录音会用本机识别继续。"_s,
                         u"Your recording and transcript are still saved on this device. Cloud features have stopped, "
                         u"and the recording continues with on-device transcription."_s);
}

DialogAction action(const QString &title, DialogAction::Kind kind, std::function<void()> run)
{
    return DialogAction{QUuid::createUuid(), title, kind, std::move(run)};
}

DialogAction closeAction()
{
    return action(bilingualText(u"关闭"_s, u"Close"_s), DialogAction::Kind::cancel, [] {});
}

} // namespace account_store_endings_detail

void AccountStore::handleSessionReplaced(const std::optional<QString> &token)
{
    if (!m_session || (token && *token != m_session->sessionToken))
        return;
    qCInfo(lcAccountStore) << "the session was replaced by a sign-in on another device; signing out";
    endSession(bilingualText(u"你的账号已在另一台设备登录"_s, u"Your account was signed in on another device"_s),
               bilingualText(u"同一个账号的 iPhone、iPad、电脑每一类同时只能登录一台，这台设备已退出登录。"_s,
                             u"Only one iPhone, one iPad and one computer can be signed in to an account at a time, "
                             u"so this device was signed out."_s),
               std::nullopt);
}

void AccountStore::handleUnauthorized(const QString &token)
{
    if (!isCurrentToken(token))
        return;
    qCInfo(lcAccountStore) << "the server refused the session token; signing out";
    // A refused token is all the server says: the sign-in may have expired, or the account may have been deleted on
    // another device. Signed out, the window shows the guest library, so the account's recordings are not on
    // screen (they stay in its library on this device for its next sign-in), unless a recording runs: then its
    // library stays open signed out.
    const bool recording = m_ending.isRecording && m_ending.isRecording();
    const QString message =
        recording
            ? bilingualText(u"服务器不再接受这台设备的登录（登录已过期，或者账户已在另一台设备上删除），这台设备已退出登录。"
                            u"这个账户的录音和笔记仍保存在这台设备上，重新登录同一个账户后同步会接着进行。"_s,
                            u"The server no longer accepts this device’s sign-in (it expired, or the account was "
                            u"deleted on another device), so this device was signed out. The account’s recordings and "
                            u"notes stay on this device; sign in to the same account again to resume syncing."_s)
            : bilingualText(u"服务器不再接受这台设备的登录（登录已过期，或者账户已在另一台设备上删除），这台设备已退出登录。"
                            u"这个账户的录音和笔记仍保存在这台设备上，但退出登录时不显示；重新登录同一个账户后会再出现，同步也会接着进行。"_s,
                            u"The server no longer accepts this device’s sign-in (it expired, or the account was "
                            u"deleted on another device), so this device was signed out. The account’s recordings and "
                            u"notes stay on this device but aren’t shown while signed out; sign in to the same account "
                            u"again to see them and resume syncing."_s);
    endSession(bilingualText(u"请重新登录"_s, u"Please sign in again"_s), message,
               account_store_endings_detail::signInForCloudNotice());
}

void AccountStore::endSession(const QString &title, const QString &message, const std::optional<QString> &notice)
{
    const bool recording = m_ending.isRecording && m_ending.isRecording();
    // The user is told that the recording stays saved on this device, and the server may have ended the session
    // for good (the account deleted on another device): the library it records into stays open signed out.
    if (recording && m_user)
        keepLibrarySignedOut(m_user->id);
    signOut();
    // The relay would otherwise go on sending the ended token for up to half a minute.
    if (m_ending.clearRelayToken)
        m_ending.clearRelayToken();
    if (recording && m_ending.turnOffCloudTranscription)
        m_ending.turnOffCloudTranscription(notice);

    QString text = message;
    if (recording)
        text += u"\n\n"_s + account_store_endings_detail::recordingContinuesText();
    DialogCenter::shared().present(DialogModel{
        QUuid::createUuid(), title, text,
        {account_store_endings_detail::action(bilingualText(u"重新登录"_s, u"Sign In Again"_s),
                                              DialogAction::Kind::normal,
                                              [] { SignInPrompt::shared().setShown(true); }),
         account_store_endings_detail::closeAction()},
        account_store_endings_detail::kEndingDialogWidth});
}

void AccountStore::accountDisabled(const QString &requestToken)
{
    if (!isCurrentToken(requestToken))
        return;
    qCInfo(lcAccountStore) << "the server reports the account disabled; signing out";
    // The relay's token cache and a running recording stay as they are: the recording keeps its own session.
    signOut();
    QUrl appeal;
    appeal.setScheme(u"https"_s);
    appeal.setHost(m_baseURL.host());
    appeal.setPath(u"/appeal"_s);
    const QString message = bilingualText(
        u"你可以在 Pelko 网站提交封号申诉。如需人工协助，请在申诉理由中注明，我们会通过你填写的邮箱回复；如有疑问，也可联系 "_s
            + kSupportEmail + u"。"_s,
        LocalizedText(u"You can submit an account appeal on the Pelko website. If you need help from our support "
                      u"team, mention it in your appeal and we’ll reply to the email you provide. You can also "
                      u"contact %@ with questions."_s,
                      {kSupportEmail}));
    DialogCenter::shared().present(DialogModel{
        QUuid::createUuid(), bilingualText(u"账户已停用"_s, u"Account disabled"_s), message,
        {account_store_endings_detail::action(bilingualText(u"在线提交申诉"_s, u"Submit an appeal"_s),
                                              DialogAction::Kind::normal,
                                              [appeal] {
                                                  if (appeal.isValid() && !appeal.host().isEmpty())
                                                      private_files::openWithDesktop(appeal);
                                              }),
         account_store_endings_detail::closeAction()},
        account_store_endings_detail::kDisabledDialogWidth});
}

void AccountStore::handleRefreshError(const AccountError &error, const QString &requestToken)
{
    switch (error.kind()) {
    case AccountError::accountBanned:
        accountDisabled(requestToken);
        break;
    case AccountError::sessionReplaced:
        handleSessionReplaced(requestToken);
        break;
    case AccountError::unauthorized:
        handleUnauthorized(requestToken);
        break;
    default:
        break;
    }
}

void AccountStore::signOutAndRevoke()
{
    const std::optional<QString> token = m_session ? std::optional(m_session->sessionToken) : std::nullopt;
    signOut();
    if (m_ending.turnOffCloudTranscription)
        m_ending.turnOffCloudTranscription(account_store_endings_detail::signInForCloudNotice());
    if (token)
        revokeDetached(*token);
}

QStringList AccountStore::workBeingSent() const
{
    return m_ending.workBeingSent ? m_ending.workBeingSent() : QStringList();
}

void AccountStore::signOutAndRevokeWhenSent(std::function<void()> signedOut)
{
    m_sendWait.reset();
    if (!m_session || workBeingSent().isEmpty()) {
        signOutAndRevoke();
        if (signedOut)
            signedOut();
        return;
    }
    const Date giveUpAt = Clock::shared().now().addingTimeInterval(kSendWaitLimitSeconds);
    checkSendWait(m_session->sessionToken, giveUpAt, std::move(signedOut));
}

void AccountStore::checkSendWait(QString token, Date giveUpAt, std::function<void()> signedOut)
{
    m_sendWait.reset();
    // Signed out or in again meanwhile: that sign-out or that session is not this wait's to end.
    if (!m_session || m_session->sessionToken != token)
        return;
    if (workBeingSent().isEmpty() || !(Clock::shared().now() < giveUpAt)) {
        signOutAndRevoke();
        if (signedOut)
            signedOut();
        return;
    }
    m_sendWait = Clock::shared().callAfter(std::chrono::seconds(1), this, [this, token, giveUpAt, signedOut = std::move(signedOut)] {
        checkSendWait(token, giveUpAt, signedOut);
    });
}

void AccountStore::revokeDetached(const QString &token)
{
    // Sent once and never retried: what happened here stands whatever the server answers.
    runDetached([](AccountAPI api, QString revoked) -> QCoro::Task<> { co_await api.logout(revoked); }(m_api, token));
}

} // namespace pelko
