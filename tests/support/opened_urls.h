#pragma once
// Plays the desktop's handler for web addresses while it lives: every https or http address the program asks the
// desktop to open is recorded instead of reaching a browser.
#include "support/desktop_links.h"

#include <QList>
#include <QObject>
#include <QUrl>

namespace pelko::test {

class OpenedURLs : public QObject
{
    Q_OBJECT
public:
    OpenedURLs()
    {
        for (const char *scheme : {"https", "http"})
            pelko::test::DesktopLinks::setHandler(QString::fromLatin1(scheme), this, "open");
    }
    ~OpenedURLs() override
    {
        for (const char *scheme : {"https", "http"})
            pelko::test::DesktopLinks::unsetHandler(QString::fromLatin1(scheme));
    }
    Q_DISABLE_COPY_MOVE(OpenedURLs)

    QList<QUrl> urls;

public Q_SLOTS:
    void open(const QUrl &url) { urls << url; }
};

} // namespace pelko::test
