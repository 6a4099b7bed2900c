#pragma once

#include <atomic>
#include <cstddef>
#include <thread>

namespace tess {

// A TCP relay on loopback in front of a server that drops each connection once the server has
// sent cutAfter bytes through it, the way a server that dies in the middle of a message would.
class CuttingProxy {
public:
    CuttingProxy(int serverPort, std::size_t cutAfter);
    ~CuttingProxy();
    CuttingProxy(const CuttingProxy&) = delete;
    CuttingProxy& operator=(const CuttingProxy&) = delete;

    int Port() const { return port_; }
    // Connections cut so far.
    int Cuts() const { return cuts_; }

private:
    void Serve();
    void Relay(int client);

    int serverPort_;
    std::size_t cutAfter_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> cuts_{0};
    std::thread thread_;
};

}  // namespace tess
