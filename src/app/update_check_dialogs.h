#pragma once
// The two answers to a check for updates that the user asked for from the menu: up to date, or the check failed.
// The updater only reports them; these dialogs are how the window tells the user.
#include <QString>

class QObject;

namespace pelko {

class WebUpdater;

void presentUpToDateDialog(const QString &version);
void presentUpdateCheckFailedDialog();
// Shows the updater's reports while `context` lives.
void connectUpdateCheckDialogs(WebUpdater &updater, QObject *context);

} // namespace pelko
