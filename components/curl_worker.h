#pragma once

#include "components/curl_library.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class QObject;

namespace tess {

// Loads libcurl and does its global set-up, once for every control that uses it.
void EnsureCurlReady();

// A host as it stands in a URL: an IPv6 address goes in brackets.
std::string UrlHost(const std::string& host);
// A CURLOPT_RESOLVE list that connects host:port to the address looked up already, so that TLS
// still checks the certificate against the name; null when there is nothing to pin. The caller
// frees it with curl_slist_free_all once the transfer is done.
curl_slist* PinnedAddress(const std::string& host, int port, const std::string& address);
// TLS for a mail connection: required, or used when offered; the peer always verified, against
// caFile (if given) as well as the system's authorities.
void SetMailTls(CURL* curl, bool tlsRequired, const std::string& caFile);

// One thread that runs a control's blocking libcurl jobs in order, on one easy handle kept across
// jobs (so a connection can stay open between them), and hands results back to the control's
// thread. Destroying it clears the owner, asks the thread to end and waits a bounded time: a job
// that overruns the wait finishes on its own, and nothing it hands back reaches the gone control.
class CurlWorker {
public:
    // What the thread does with jobs still queued when the worker is destroyed.
    enum class AtQuit { RunQueued, DropQueued };

    // What a job reaches from the worker thread; it lives as long as the thread, which may outlive
    // the worker.
    class Channel;
    // Runs on the worker thread; curl is null if libcurl could not make a handle.
    using Job = std::function<void(CURL* curl, Channel& channel)>;

    CurlWorker(QObject* owner, AtQuit atQuit);
    ~CurlWorker();
    CurlWorker(const CurlWorker&) = delete;
    CurlWorker& operator=(const CurlWorker&) = delete;

    void Submit(Job job);

private:
    std::shared_ptr<Channel> channel_;
};

class CurlWorker::Channel : public std::enable_shared_from_this<Channel> {
public:
    // Runs fn on the owner's thread if the owner still exists.
    void Post(std::function<void()> fn);
    // True once the worker is being destroyed, for a job that can stop early.
    bool Quitting();

private:
    friend class CurlWorker;
    Channel(QObject* owner, AtQuit atQuit);
    static void Run(std::shared_ptr<Channel> channel);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    const AtQuit atQuit_;
    bool quit_ = false;
    bool done_ = false;
    QObject* owner_ = nullptr;  // null once the owner is gone
};

}  // namespace tess
