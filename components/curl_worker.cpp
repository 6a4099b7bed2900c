/*
 * Runs blocking libcurl jobs on a detached thread. Submit queues a job under the channel's mutex;
 * Run takes it out, executes it unlocked with the thread's easy handle, and the job hands its
 * result back through Post, which queues it to the owner's event loop. The worker and its thread
 * share the Channel by shared_ptr, so either may end first. The free functions build URL hosts,
 * pinned addresses and TLS options.
 */
#include "components/curl_worker.h"

#include <QMetaObject>
#include <QObject>

#include <chrono>
#include <thread>

namespace tess {

namespace {

// How long destroying a worker waits for its thread before leaving it to finish alone.
constexpr std::chrono::seconds kShutdownWait{5};
// The system's authorities stay trusted when an extra certificate file is given.
const char* const kSystemCaFolder = "/etc/ssl/certs";

}  // namespace

void EnsureCurlReady()
{
    libcurl::Ready();
}

std::string UrlHost(const std::string& host)
{
    return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

curl_slist* PinnedAddress(const std::string& host, int port, const std::string& address)
{
    if (address.empty() || address == host)
        return nullptr;
    // Host "mail.example.org", port 587 and address "::1" give "mail.example.org:587:[::1]".
    const std::string entry = host + ":" + std::to_string(port) + ":" + UrlHost(address);
    return libcurl::slist_append(nullptr, entry.c_str());
}

void SetMailTls(CURL* curl, bool tlsRequired, const std::string& caFile)
{
    libcurl::easy_setopt(curl, CURLOPT_USE_SSL, tlsRequired ? CURLUSESSL_ALL : CURLUSESSL_TRY);
    libcurl::easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    libcurl::easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.empty()) {
        libcurl::easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
        libcurl::easy_setopt(curl, CURLOPT_CAPATH, kSystemCaFolder);
    }
}

CurlWorker::Channel::Channel(QObject* owner, AtQuit atQuit)
    : atQuit_(atQuit)
    , owner_(owner)
{
}

void CurlWorker::Channel::Post(std::function<void()> fn)
{
    // The destructor clears owner_ under the same mutex, so the owner cannot be withdrawn between
    // the test and the queueing.
    std::lock_guard lock(mutex_);
    if (owner_) {
        QMetaObject::invokeMethod(
            owner_,
            // Holds the channel: the event may outlive the worker thread.
            [channel = shared_from_this(), fn = std::move(fn)] {
                if (channel->owner_)
                    fn();
            },
            Qt::QueuedConnection);
    }
}

bool CurlWorker::Channel::Quitting()
{
    std::lock_guard lock(mutex_);
    return quit_;
}

void CurlWorker::Channel::Run(std::shared_ptr<Channel> channel)
{
    Channel& c = *channel;
    CURL* curl = libcurl::easy_init();
    for (;;) {
        Job job;
        {
            std::unique_lock lock(c.mutex_);
            c.wake_.wait(lock, [&c] { return c.quit_ || !c.jobs_.empty(); });
            // With RunQueued, quitting drains the queue first; with DropQueued it ends the loop
            // even when jobs remain. An empty queue here means quit_ is set.
            if (c.jobs_.empty() || (c.quit_ && c.atQuit_ == AtQuit::DropQueued))
                break;
            job = std::move(c.jobs_.front());
            c.jobs_.pop_front();
        }
        // Runs without the mutex: the job may call Post or Quitting, which lock it, and Submit
        // must not block meanwhile.
        job(curl, c);
    }
    // Ends a connection still open: POP3 says QUIT here, which makes deletions final.
    if (curl)
        libcurl::easy_cleanup(curl);
    // done_ is set only after the handle's cleanup, so the destructor's wait also covers closing
    // the connection.
    std::lock_guard lock(c.mutex_);
    c.done_ = true;
    c.wake_.notify_all();
}

CurlWorker::CurlWorker(QObject* owner, AtQuit atQuit)
    : channel_(new Channel(owner, atQuit))
{
    EnsureCurlReady();
    std::thread([channel = channel_] { Channel::Run(channel); }).detach();
}

CurlWorker::~CurlWorker()
{
    std::unique_lock lock(channel_->mutex_);
    channel_->owner_ = nullptr;
    channel_->quit_ = true;
    channel_->wake_.notify_all();
    // The wait releases the mutex, which the thread needs to see quit_ and later to set done_.
    channel_->wake_.wait_for(lock, kShutdownWait, [this] { return channel_->done_; });
}

void CurlWorker::Submit(Job job)
{
    std::lock_guard lock(channel_->mutex_);
    channel_->jobs_.push_back(std::move(job));
    channel_->wake_.notify_all();
}

}  // namespace tess
