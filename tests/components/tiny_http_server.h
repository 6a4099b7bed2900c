#pragma once

#include <QObject>
#include <QTcpServer>

#include <map>
#include <string>

class QTcpSocket;

namespace tess {

// An HTTP/1.1 server on 127.0.0.1 for tests: each path answers with a fixed reply, any other
// path with 404. One request per connection.
class TinyHttpServer : public QObject {
public:
    struct Reply {
        int status = 200;
        std::string body;
        std::string location;
        // Take the request and never answer.
        bool hang = false;
    };

    TinyHttpServer();
    ~TinyHttpServer() override;

    void Route(const std::string& path, Reply reply);
    // "http://127.0.0.1:PORT" + path.
    std::string Address(const std::string& path) const;

private:
    void OnReadyRead(QTcpSocket* socket);

    QTcpServer server_;
    std::map<std::string, Reply> routes_;
    std::map<QTcpSocket*, QByteArray> pending_;
};

}  // namespace tess
