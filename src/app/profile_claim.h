#pragma once
// How a launch comes to open the profile, or leaves it to the Pelko that has it open. Nothing of the profile (the
// libraries, the settings' writes, the key storage, the recovery of an interrupted recording, the sync) may be
// touched by a process that does not hold its lock: two processes on one library take each other's recordings for
// interrupted ones and sync the same account side by side.
#include "platform/profile_lock.h"
#include "platform/single_instance.h"

#include <QStringList>

#include <chrono>
#include <optional>

namespace pelko {

class ProfileClaim
{
public:
    // How long a launch keeps trying, once the running Pelko has not taken its request, before it says that Pelko
    // is already running. A Pelko just started may hold the profile a moment before it listens.
    static constexpr std::chrono::milliseconds kPatience = SingleInstance::kHandOffTimeout;

    // Hands `request` to the Pelko running on `serverName`, or takes `lock` for this process. None: this process
    // holds the profile now (or no lock can be made in its folder) and goes on to open it. Otherwise the status this
    // launch ends with, having opened nothing of the profile: 0 once the running Pelko took the request (its answer,
    // if any, printed for whoever started the launch), 1 after telling the user that Pelko is already running. A
    // request too long to hand over (SingleInstance::fitsHandOff) only brings the running Pelko forward; the launch
    // then names what it did not open, and ends with 1.
    static std::optional<int> settle(ProfileLock &lock, const SingleInstance::Request &request,
                                     const QString &serverName = SingleInstance::defaultServerName());

    // What the user is told then: a title and the text below it, which names the files and links of the request,
    // none of which was opened.
    static QString alreadyRunningTitle();
    static QString alreadyRunningText(const std::optional<ProfileLock::Holder> &holder,
                                      const QStringList &unopened = {});
    // The files (by name) and links a request asked to open; its options and commands are not named.
    static QStringList openedItems(const SingleInstance::Request &request);
    // What the user is told when the request was too long to hand over: a title and the text below it, naming
    // (shortened, the first few) the files and links it held.
    static QString tooLongTitle();
    static QString tooLongText(const QStringList &unopened);

private:
    // Shows the notice until the user closes it (or the process is asked to end).
    static void tellAlreadyRunning(const std::optional<ProfileLock::Holder> &holder, const QStringList &unopened);
    static void tell(const QString &title, const QString &text);
};

} // namespace pelko
