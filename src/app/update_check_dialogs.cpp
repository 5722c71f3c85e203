/*
 * Turns the outcomes of an update check into dialogs and queues them with the shared DialogCenter.
 * The up-to-date and failed answers go through one helper that adds a lone OK button, while the
 * browser failure builds its own dialog because it needs a second action. Control normally arrives
 * from the updater's signals, which connectUpdateCheckDialogs ties to the presenting functions.
 */
#include "app/update_check_dialogs.h"

#include "core/bilingual_text.h"
#include "core/dialog_center.h"
#include "notices/web_updater.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace pelko {

namespace update_check_dialogs_detail {

void presentWithOK(const QString &title, const QString &message)
{
    DialogModel dialog;
    // A fresh id per call keeps two dialogs with the same text distinct.
    dialog.id = QUuid::createUuid();
    dialog.width = 400;
    dialog.title = title;
    dialog.message = message;
    dialog.actions.append(
        DialogAction{QUuid::createUuid(), bilingualText(u"好"_s, u"OK"_s), DialogAction::Kind::normal, [] {}});
    DialogCenter::shared().present(std::move(dialog));
}

} // namespace update_check_dialogs_detail

void presentUpToDateDialog(const QString &version)
{
    // The Chinese text has the version joined in, while the English keeps a %@ placeholder with
    // the version as its argument: "2.1" reads "Pelko 2.1 is the latest version."
    update_check_dialogs_detail::presentWithOK(
        bilingualText(u"已是最新版本"_s, u"You’re Up to Date"_s),
        bilingualText(u"Pelko "_s + version + u" 是目前的最新版本。"_s,
                      LocalizedText(u"Pelko %@ is the latest version."_s, {version})));
}

void presentUpdateCheckFailedDialog()
{
    // The download page's address is written out, so the user knows where "the website" is and can go there.
    const std::optional<QUrl> page = WebUpdater::downloadPageURL();
    // Without a page address, both languages drop the website half of the sentence, so no message
    // ends in an empty address.
    const QString message =
        page ? bilingualText(u"请检查网络后再试，或到官网下载最新版："_s + page->toString(),
                             LocalizedText(u"Check your connection and try again, or download the latest version "
                                           u"from our website: %@"_s,
                                           {page->toString()}))
             : bilingualText(u"请检查网络后再试。"_s, u"Check your connection and try again."_s);
    update_check_dialogs_detail::presentWithOK(bilingualText(u"没能检查更新"_s, u"Couldn’t Check for Updates"_s),
                                               message);
}

void presentUpdateNotOpenedDialog(const QUrl &address)
{
    // Fully encoded, so the address stays plain ASCII when pasted: a space, for instance, is
    // written %20. The same string is shown and copied.
    const QString text = address.toString(QUrl::FullyEncoded);
    DialogModel dialog;
    dialog.id = QUuid::createUuid();
    dialog.width = 400;
    dialog.title = bilingualText(u"没能打开下载页"_s, u"Couldn’t Open the Download"_s);
    dialog.message = bilingualText(u"没有找到能打开它的浏览器。请把这个地址复制到浏览器里打开，下载新版本：\n"_s + text,
                                   LocalizedText(u"No browser could open it. Copy this address into a browser to "
                                                 u"download the new version:\n%@"_s,
                                                 {text}));
    // The handler holds its own copy of the text, because it runs after this function has
    // returned.
    dialog.actions.append(DialogAction{QUuid::createUuid(), bilingualText(u"复制地址"_s, u"Copy Address"_s),
                                       DialogAction::Kind::normal,
                                       [text] { QGuiApplication::clipboard()->setText(text); }});
    dialog.actions.append(
        DialogAction{QUuid::createUuid(), bilingualText(u"好"_s, u"OK"_s), DialogAction::Kind::normal, [] {}});
    DialogCenter::shared().present(std::move(dialog));
}

void connectUpdateCheckDialogs(WebUpdater &updater, QObject *context)
{
    // The presenting functions are free functions, so `context` is what ends these connections
    // when it is destroyed. Each call adds another set: connecting the same updater twice would
    // run each function twice per signal.
    QObject::connect(&updater, &WebUpdater::couldNotOpen, context, &presentUpdateNotOpenedDialog);
    QObject::connect(&updater, &WebUpdater::upToDate, context, &presentUpToDateDialog);
    QObject::connect(&updater, &WebUpdater::checkFailed, context, &presentUpdateCheckFailedDialog);
}

} // namespace pelko
