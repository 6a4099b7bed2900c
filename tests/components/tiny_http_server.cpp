/*
 * Answers HTTP requests on a loopback port from a table of fixed replies. The constructor hooks up
 * each new connection; its bytes gather in a buffer per socket until the blank line that ends the
 * headers, then the path picks the reply and the connection is closed. It all runs from Qt
 * signals, so a client in the same thread must keep the event loop turning.
 */
#include "tests/components/tiny_http_server.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace tess {

TinyHttpServer::TinyHttpServer()
{
    // Port 0 lets the system pick a free port, which Address() reads back.
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            pending_[socket];
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                pending_.erase(socket);
                socket->deleteLater();
            });
        }
    });
}

// pending_ is declared after server_ and so is destroyed before it; a "disconnected" handler
// running then would erase from a dead map.
TinyHttpServer::~TinyHttpServer()
{
    // Sockets still open go with the server and say "disconnected" on the way: not to us.
    for (QTcpSocket* socket : server_.findChildren<QTcpSocket*>())
        socket->disconnect(this);
}

void TinyHttpServer::Route(const std::string& path, Reply reply)
{
    routes_[path] = std::move(reply);
}

std::string TinyHttpServer::Address(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + path;
}

void TinyHttpServer::OnReadyRead(QTcpSocket* socket)
{
    QByteArray& request = pending_[socket];
    request += socket->readAll();
    // Headers may come in pieces: what has arrived stays in the buffer for the next readyRead.
    if (!request.contains("\r\n\r\n"))
        return;
    // "GET /a.htm HTTP/1.1" splits into three parts and part 1 is the path; a line without a blank
    // counts as "/".
    const QList<QByteArray> requestLine = request.left(request.indexOf("\r\n")).split(' ');
    const std::string path = requestLine.size() > 1 ? requestLine[1].toStdString() : std::string("/");
    request.clear();

    Reply reply{404, "<html><title>Not Found</title>not here</html>", {}, false};
    if (auto route = routes_.find(path); route != routes_.end())
        reply = route->second;
    // Nothing is written and the socket stays open, so the client waits until its own timeout.
    if (reply.hang)
        return;
    std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " Status\r\n";
    head += "Content-Type: text/html\r\n";
    head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    if (!reply.location.empty())
        head += "Location: " + reply.location + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head.data(), static_cast<qint64>(head.size()));
    socket->write(reply.body.data(), static_cast<qint64>(reply.body.size()));
    // Closes only after the bytes queued by the two writes have gone out.
    socket->disconnectFromHost();
}

}  // namespace tess
