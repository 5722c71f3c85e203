#include "app/profile_claim.h"

#include "core/bilingual_text.h"
#include "platform/termination_signals.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <utility>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcProfileClaim, "pelko.app.profile")

namespace pelko {

namespace profile_claim_detail {

// Between tries when nobody took the request at once (no Pelko listens, or one that cannot be reached from here).
constexpr unsigned long kRetryGapMs = 100;

// Who holds the profile, and what to do about it.
QString heldText(const std::optional<ProfileLock::Holder> &holder);

int handedOver(const QString &answer)
{
    // The running instance's answer (to a start-recording request) goes to whoever started this launch.
    if (!answer.isEmpty()) {
        std::printf("%s\n", answer.toLocal8Bit().constData());
        std::fflush(stdout);
    }
    return 0;
}

// Of the items named in a notice: how many, and how much of each (a link may be any length).
constexpr qsizetype kNamedItems = 5;
constexpr qsizetype kNameLength = 60;

QString shortened(const QString &name)
{
    if (name.size() <= kNameLength)
        return name;
    qsizetype end = kNameLength - 1;
    if (name.at(end - 1).isHighSurrogate())
        --end;
    return name.left(end) + u'…';
}

// The items as a notice names them, in Chinese and in English: the first few, each shortened, and how many more.
std::pair<QString, QString> namesOf(const QStringList &items)
{
    QStringList named;
    for (const QString &item : items.first(std::min(items.size(), kNamedItems)))
        named.append(shortened(item));
    const qsizetype more = items.size() - named.size();
    return {u"“"_s + named.join(u"”、“"_s) + u"”"_s + (more > 0 ? u"等 %1 项"_s.arg(items.size()) : QString()),
            u"“"_s + named.join(u"”, “"_s) + u"”"_s + (more > 0 ? u" and %1 more"_s.arg(more) : QString())};
}

} // namespace profile_claim_detail

std::optional<int> ProfileClaim::settle(ProfileLock &lock, const SingleInstance::Request &request,
                                        const QString &serverName)
{
    QString answer;
    // One try at handing the request over. Too long a request is not sent: the running Pelko is only brought
    // forward, and this launch says what it did not open rather than end as if it had been.
    const auto handOff = [&]() -> std::optional<int> {
        if (SingleInstance::fitsHandOff(request)) {
            if (SingleInstance::handOff(request, serverName, &answer))
                return profile_claim_detail::handedOver(answer);
            return std::nullopt;
        }
        if (!SingleInstance::handOff(SingleInstance::Request{{}, request.workingDirectory}, serverName))
            return std::nullopt;
        qCInfo(lcProfileClaim) << "the request was too long to hand over";
        tell(tooLongTitle(), tooLongText(openedItems(request)));
        return 1;
    };
    if (const std::optional<int> status = handOff())
        return status;
    // Nobody took the request. Either this launch is the first, or the Pelko that holds the profile is busy (its
    // main thread stalled, stopped), just starting, or listening where this launch does not look (another runtime
    // folder, another computer sharing the home folder): this launch waits a little for it, then says so.
    QElapsedTimer waited;
    waited.start();
    std::optional<ProfileLock::Holder> holder;
    for (;;) {
        switch (lock.tryTake()) {
        case ProfileLock::Outcome::taken: return std::nullopt;
        case ProfileLock::Outcome::unavailable:
            // A profile where no lock can be had (a read-only disk, a file system without locks) is still opened,
            // unguarded: refusing would shut the user out of their library.
            qCWarning(lcProfileClaim) << "the profile could not be locked, opening it without a lock:"
                                      << lock.filePath();
            return std::nullopt;
        case ProfileLock::Outcome::held: break;
        }
        holder = lock.holder();
        // A Pelko on another computer takes no request from this one.
        if ((holder && !holder->onThisComputer) || waited.elapsed() >= kPatience.count())
            break;
        QElapsedTimer tried;
        tried.start();
        if (const std::optional<int> status = handOff())
            return status;
        if (tried.elapsed() < qint64(profile_claim_detail::kRetryGapMs))
            QThread::msleep(profile_claim_detail::kRetryGapMs);
    }
    qCInfo(lcProfileClaim) << "the profile is open in another process" << (holder ? holder->pid : 0)
                           << (holder ? holder->hostName : QString());
    tellAlreadyRunning(holder, openedItems(request));
    return 1;
}

QStringList ProfileClaim::openedItems(const SingleInstance::Request &request)
{
    QStringList items;
    bool onlyNames = false;
    for (const QString &argument : request.arguments) {
        if (!onlyNames && argument == u"--"_s) {
            onlyNames = true;
            continue;
        }
        if (argument.isEmpty() || (!onlyNames && argument.startsWith(u'-')))
            continue;
        const QUrl url(argument, QUrl::StrictMode);
        if (url.isValid() && url.isLocalFile())
            items.append(QFileInfo(url.toLocalFile()).fileName());
        else if (argument.contains(u"://"_s) || (url.isValid() && url.scheme().startsWith(u"pelko"_s)))
            items.append(argument);
        else
            items.append(QFileInfo(argument).fileName());
    }
    return items;
}

QString ProfileClaim::alreadyRunningTitle()
{
    return bilingualText(u"Pelko 已在运行"_s, u"Pelko is already running"_s);
}

QString ProfileClaim::alreadyRunningText(const std::optional<ProfileLock::Holder> &holder, const QStringList &unopened)
{
    QString text = profile_claim_detail::heldText(holder);
    if (unopened.isEmpty())
        return text;
    // The request that could not be handed over is named, so that nobody waits for a file that will not come.
    const auto [zhNames, enNames] = profile_claim_detail::namesOf(unopened);
    return text + u"\n\n"_s
           + bilingualText(zhNames + u"没有打开。等 Pelko 有响应后，请再打开一次。"_s,
                           LocalizedText(u"%@ wasn’t opened. Open it again once Pelko responds."_s, {enNames}));
}

QString ProfileClaim::tooLongTitle()
{
    return bilingualText(u"没有打开"_s, u"Not Opened"_s);
}

QString ProfileClaim::tooLongText(const QStringList &unopened)
{
    const auto [zhNames, enNames] = profile_claim_detail::namesOf(unopened);
    if (unopened.isEmpty()) {
        return bilingualText(u"这次要交给正在运行的 Pelko 的内容太长，没有交过去。Pelko 已切换到前面。"_s,
                             u"This was too long to hand to the Pelko that is open, so it wasn’t handed over. Pelko "
                             u"has come to the front."_s);
    }
    if (unopened.size() == 1) {
        return bilingualText(zhNames + u"没有打开：它太长，交不给正在运行的 Pelko。Pelko 已切换到前面。"_s,
                             LocalizedText(u"%@ wasn’t opened: it is too long to hand to the Pelko that is open. "
                                           u"Pelko has come to the front."_s,
                                           {enNames}));
    }
    return bilingualText(zhNames + u"没有打开：它们合起来太长，交不给正在运行的 Pelko。Pelko 已切换到前面，请分几次打开。"_s,
                         LocalizedText(u"%@ weren’t opened: together they are too long to hand to the Pelko that is "
                                       u"open. Pelko has come to the front; open them a few at a time."_s,
                                       {enNames}));
}

QString profile_claim_detail::heldText(const std::optional<ProfileLock::Holder> &holder)
{
    if (holder && !holder->onThisComputer) {
        return bilingualText(u"“"_s + holder->hostName + u"”上的 Pelko 已经打开了这份资料。请先在那里退出 Pelko，再在这台电脑上打开。"_s,
                             LocalizedText(u"Pelko has this data open on “%@”. Quit Pelko there, then open it on "
                                           u"this computer."_s,
                                           {holder->hostName}));
    }
    return bilingualText(u"Pelko 已经打开了这份资料，所以没有再打开一个。请切换到已打开的 Pelko；如果它没有响应，请稍等片刻，或者退出它后再打开。"_s,
                         u"Pelko already has this data open, so it wasn’t opened a second time. Switch to the Pelko "
                         u"that is open. If it doesn’t respond, wait a moment, or quit it and open Pelko again."_s);
}

void ProfileClaim::tellAlreadyRunning(const std::optional<ProfileLock::Holder> &holder, const QStringList &unopened)
{
    tell(alreadyRunningTitle(), alreadyRunningText(holder, unopened));
}

void ProfileClaim::tell(const QString &title, const QString &text)
{
    // The session ending, or `kill`, closes the notice like its button, from the moment anyone may know it is there.
    TerminationSignals termination;
    QMessageBox notice;
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &notice, &QMessageBox::reject);
    notice.setObjectName(u"alreadyRunningNotice"_s);
    notice.setWindowTitle(u"Pelko"_s);
    notice.setIcon(QMessageBox::Information);
    notice.setText(title);
    notice.setInformativeText(text);
    QPushButton *done = notice.addButton(bilingualText(u"好"_s, u"OK"_s), QMessageBox::AcceptRole);
    notice.setDefaultButton(done);
    notice.setEscapeButton(done);
    // Whoever started the launch from a terminal or a script reads it there too.
    std::fprintf(stderr, "%s\n%s\n", title.toLocal8Bit().constData(), text.toLocal8Bit().constData());
    std::fflush(stderr);
    notice.exec();
}

} // namespace pelko
