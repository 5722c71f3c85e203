#pragma once
// The two answers to a check for updates that the user asked for from the menu: up to date, or the check failed;
// and an "Update" that found no browser to open the download with. The updater only reports them; these dialogs
// are how the window tells the user.
#include <QString>

class QUrl;

class QObject;

namespace pelko {

class WebUpdater;

void presentUpToDateDialog(const QString &version);
void presentUpdateCheckFailedDialog();
// No browser opened `address`: the address to open by hand, and a button that copies it.
void presentUpdateNotOpenedDialog(const QUrl &address);
// Shows the updater's reports while `context` lives.
void connectUpdateCheckDialogs(WebUpdater &updater, QObject *context);

} // namespace pelko
