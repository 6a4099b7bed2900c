/*
 * Relays TCP connections on loopback to a local server and closes them once the server has sent a
 * set number of bytes, so that a client can be tested against an answer that breaks off. The
 * constructor opens the listener and starts a thread, which accepts one client at a time and
 * passes bytes both ways until a side closes, the limit is reached or stop_ is set.
 */
#include "tests/servers/cutting_proxy.h"

#include <algorithm>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tess {

CuttingProxy::CuttingProxy(int serverPort, std::size_t cutAfter)
    : serverPort_(serverPort)
    , cutAfter_(cutAfter)
{
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Port 0 lets the system choose a free port, which getsockname then reads back. On failure no
    // thread is started.
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 4) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
}

CuttingProxy::~CuttingProxy()
{
    // The flag must be set before the join, and the listener closed after it, because the thread
    // still polls that descriptor.
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    ::close(listener_);
}

void CuttingProxy::Serve()
{
    while (!stop_) {
        pollfd ready{listener_, POLLIN, 0};
        // The 50 ms timeout bounds how long a stop request goes unnoticed.
        if (::poll(&ready, 1, 50) <= 0)
            continue;
        const int client = ::accept(listener_, nullptr, nullptr);
        if (client >= 0)
            Relay(client);  // one connection at a time is all the tests need
    }
}

void CuttingProxy::Relay(int client)
{
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(serverPort_));
    if (::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(server);
        ::close(client);
        return;
    }
    std::size_t fromServer = 0;
    char buffer[16384];
    bool open = true;
    while (open && !stop_) {
        pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        if (::poll(fds, 2, 50) <= 0)
            continue;
        for (int i = 0; i < 2 && open; ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const int from = fds[i].fd;
            const int to = from == client ? server : client;
            // Server reads are clipped to what remains before the cut: with a limit of 20000, a
            // full read of 16384 leaves at most 3616.
            std::size_t want = sizeof buffer;
            if (from == server)
                want = std::min(want, cutAfter_ - fromServer);
            const ssize_t n = ::read(from, buffer, want);
            if (n <= 0) {
                open = false;
                break;
            }
            if (::write(to, buffer, static_cast<std::size_t>(n)) != n)
                open = false;
            if (from == server) {
                fromServer += static_cast<std::size_t>(n);
                if (fromServer >= cutAfter_) {
                    // Counts only cuts made at the limit, not connections that ended by
                    // themselves.
                    ++cuts_;
                    open = false;
                }
            }
        }
    }
    ::close(server);
    ::close(client);
}

}  // namespace tess
