/*
 * Passes each address to the method registered for its scheme, or records it as refused. Handlers
 * and refusals are held for the whole process, so they carry over from test to test until
 * install() clears them. StandInXdgOpen takes this opener out while it lives, and its destructor
 * puts it back without clearing either table.
 */
#include "support/desktop_links.h"

#include "core/private_files.h"
#include "support/test_environment.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace pelko::test {

namespace desktop_links_detail {

struct Handler {
    // Turns null when the receiver is destroyed, so its scheme then counts as having no handler.
    QPointer<QObject> receiver;
    QByteArray method;
};

QHash<QString, Handler> &handlers()
{
    static QHash<QString, Handler> table;
    return table;
}

QList<QUrl> &refusedAddresses()
{
    static QList<QUrl> addresses;
    return addresses;
}

bool open(const QUrl &url)
{
    const auto found = handlers().constFind(url.scheme().toLower());
    // The direct call finishes before open() returns. The result is false when the method cannot
    // be invoked, and such an address is not added to the refused ones.
    if (found != handlers().constEnd() && found->receiver)
        return QMetaObject::invokeMethod(found->receiver, found->method.constData(), Qt::DirectConnection,
                                         Q_ARG(QUrl, url));
    refusedAddresses().append(url);
    // The query is left out of the printed line only; the list keeps the full address.
    std::fprintf(stderr, "test desktop: no handler for %s; refused as by a desktop without an opener\n",
                 url.toString(QUrl::RemoveQuery).toLocal8Bit().constData());
    return false;
}

} // namespace desktop_links_detail

void DesktopLinks::install()
{
    desktop_links_detail::handlers().clear();
    desktop_links_detail::refusedAddresses().clear();
    private_files::setDesktopOpenerForTesting(&desktop_links_detail::open);
}

// `method` is the bare name that invokeMethod expects, not a SLOT() string.
void DesktopLinks::setHandler(const QString &scheme, QObject *receiver, const char *method)
{
    desktop_links_detail::handlers().insert(scheme.toLower(), {receiver, QByteArray(method)});
}

void DesktopLinks::unsetHandler(const QString &scheme)
{
    desktop_links_detail::handlers().remove(scheme.toLower());
}

QList<QUrl> DesktopLinks::refused()
{
    return desktop_links_detail::refusedAddresses();
}

StandInXdgOpen::StandInXdgOpen()
    : m_path(qgetenv("PATH"))
{
    static int count = 0;
    // A new folder for each instance keeps one's calls file apart from another's.
    m_folder = TestEnvironment::instance().current() + u"/stand-in-opener-"_s + QString::number(++count);
    if (!QDir().mkpath(m_folder))
        return;
    QFile opener(m_folder + u"/xdg-open"_s);
    if (!opener.open(QIODevice::WriteOnly))
        return;
    opener.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >>\"$(dirname \"$0\")/calls\"\n"
                 "echo \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n");
    opener.close();
    if (!opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return;
    // Reached only once the script can be run: an earlier return leaves PATH and the opener as
    // they were, and isValid() false.
    qputenv("PATH", QFile::encodeName(m_folder) + ':' + m_path);
    private_files::setDesktopOpenerForTesting({});
    m_valid = true;
}

StandInXdgOpen::~StandInXdgOpen()
{
    qputenv("PATH", m_path);
    private_files::setDesktopOpenerForTesting(&desktop_links_detail::open);
}

QStringList StandInXdgOpen::calls() const
{
    // The script creates this file at its first call, so no file means no calls yet.
    QFile file(m_folder + u"/calls"_s);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace pelko::test
