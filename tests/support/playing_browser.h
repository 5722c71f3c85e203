#pragma once
// A browser for the browser sign-in tests: it records the addresses it was asked to open and can refuse them, and it
// speaks real HTTP to the loopback receiver.
#include "platform/browser_opener.h"
#include "support/hang_limit.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QTcpSocket>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>
#include <tuple>

namespace pelko::test {

class PlayingBrowser final : public BrowserOpener
{
public:
    bool open(const QUrl &url) override
    {
        opened << url;
        return !refuse;
    }
    QString item(const QString &name) const { return QUrlQuery(opened.last()).queryItemValue(name); }
    // The "pelko-auth:" address the maker's server sends the browser to at the end of the Google sign-in last
    // opened: `query`, and the "state" the start address carried.
    QUrl googleCallback(const QString &query) const
    {
        QUrl callback(QStringLiteral("pelko-auth://cb"));
        QUrlQuery items(query);
        items.addQueryItem(QStringLiteral("state"), item(QStringLiteral("state")));
        callback.setQuery(items);
        return callback;
    }

    QList<QUrl> opened;
    bool refuse = false;
};

// Sends `request` to `port` on `host` and returns all the receiver answered before it closed; empty when nobody
// accepted the connection.
inline QByteArray exchange(quint16 port, const QByteArray &request, const QHostAddress &host = QHostAddress::LocalHost)
{
    QTcpSocket socket;
    QByteArray answer;
    QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [&] { answer += socket.readAll(); });
    bool failed = false;
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &socket, [&](QAbstractSocket::SocketError error) {
        failed = error != QAbstractSocket::RemoteHostClosedError;
    });
    socket.connectToHost(host, port);
    if (!QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState || failed; }, kHangLimitMs)
        || failed)
        return {};
    socket.write(request);
    std::ignore = QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, kHangLimitMs);
    return answer;
}

} // namespace pelko::test
