#pragma once
// Plays the desktop's opener for the whole test process. The runner puts it in before each class, so every link or
// file the program hands the desktop (private_files::openWithDesktop and its watched form, which the browser
// sign-ins and the updater use) comes here and never reaches xdg-open or a browser. An address goes to the handler a
// test installed for its scheme; with none, it is refused, as on a machine with no opener at all.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

class QObject;

namespace pelko::test {

class DesktopLinks
{
public:
    // Makes this the program's opener (the runner calls it; a test need not).
    static void install();
    // As QDesktopServices::setUrlHandler: `method` of `receiver`, a slot or invokable taking a QUrl, is called
    // directly with each address of `scheme` (the one installed last wins), and the open counts as done.
    static void setHandler(const QString &scheme, QObject *receiver, const char *method);
    static void unsetHandler(const QString &scheme);
    // The addresses no handler took since install(), in order.
    static QList<QUrl> refused();
};

// For a test of the program's own road to the desktop's opener: while it lives, the program opens through the
// desktop as it does outside the tests, and the xdg-open it finds is this stand-in, first on PATH, which records
// each call and answers as xdg-open does on a machine without a browser or a desktop to ask ("no method
// available", status 3). Nothing reaches the real one.
class StandInXdgOpen
{
public:
    StandInXdgOpen();
    ~StandInXdgOpen();
    StandInXdgOpen(const StandInXdgOpen &) = delete;
    StandInXdgOpen &operator=(const StandInXdgOpen &) = delete;

    bool isValid() const { return m_valid; }
    // The address of each call so far, in order.
    QStringList calls() const;

private:
    QString m_folder;
    QByteArray m_path;
    bool m_valid = false;
};

} // namespace pelko::test
