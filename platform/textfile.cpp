#include "platform/textfile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <set>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tess {
namespace {

// Folder part of a path ("." for a bare name) and the name itself.
void SplitPath(const std::string& path, std::string& folder, std::string& name)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        folder = ".";
        name = path;
    } else {
        folder = slash == 0 ? "/" : path.substr(0, slash);
        name = path.substr(slash + 1);
    }
}

bool EntryExists(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

bool WriteAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::vector<std::string> SplitLines(const std::string& bytes)
{
    std::vector<std::string> lines;
    ForEachLine(bytes, [&lines](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

std::string JoinLinesCrLf(const std::vector<std::string>& lines)
{
    std::size_t total = 0;
    for (const auto& line : lines)
        total += line.size() + 2;
    std::string out;
    out.reserve(total);
    for (const auto& line : lines) {
        out += line;
        out += "\r\n";
    }
    return out;
}

std::optional<std::string> ReadFileBytes(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

bool WriteFileAtomic(const std::string& path, const std::string& bytes, FileFlush flush)
{
    std::string folder;
    std::string name;
    SplitPath(path, folder, name);
    if (name.empty())
        return false;

    // A hidden name of our own beside the target; O_EXCL makes sure it is ours.
    static std::atomic<unsigned> counter{0};
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = (folder == "/" ? std::string() : folder) + "/." + name + ".tmp-" + std::to_string(::getpid()) + "-" +
               std::to_string(counter.fetch_add(1));
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;

    // Keep the permissions of a file that is replaced.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        (void)::fchmod(fd, st.st_mode & 07777);

    bool ok = WriteAll(fd, bytes) && (flush == FileFlush::Later || ::fsync(fd) == 0);
    if (::close(fd) != 0)
        ok = false;
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0)
        ok = false;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    if (flush == FileFlush::Later)
        return true;
    // Make the rename itself durable.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool SyncFileSystemOf(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::syncfs(fd) == 0;
    ::close(fd);
    return ok;
}

struct BackgroundFlusher::State {
    std::string path;
    std::mutex mutex;
    std::condition_variable wake;
    bool nudged = false;
    bool quit = false;
    std::thread thread;
};

BackgroundFlusher::BackgroundFlusher(std::string path)
    : state_(std::make_unique<State>())
{
    state_->path = std::move(path);
    state_->thread = std::thread([state = state_.get()] {
        std::unique_lock lock(state->mutex);
        for (;;) {
            state->wake.wait(lock, [state] { return state->nudged || state->quit; });
            if (state->quit)
                return;
            state->nudged = false;
            lock.unlock();
            SyncFileSystemOf(state->path);
            lock.lock();
        }
    });
}

BackgroundFlusher::~BackgroundFlusher()
{
    {
        std::lock_guard lock(state_->mutex);
        state_->quit = true;
    }
    state_->wake.notify_all();
    state_->thread.join();
}

void BackgroundFlusher::Nudge()
{
    {
        std::lock_guard lock(state_->mutex);
        state_->nudged = true;
    }
    state_->wake.notify_all();
}

std::string FreeFileName(const std::string& path)
{
    if (!EntryExists(path))
        return path;
    const auto slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    // The extension starts at the last dot of the name itself; a leading dot (".profile") is not one.
    auto dot = path.rfind('.');
    if (dot == std::string::npos || dot <= nameStart)
        dot = path.size();
    const std::string stem = path.substr(0, dot);
    const std::string ext = path.substr(dot);

    // A check stores hundreds of messages a second under one time-based name: the number after
    // the one handed out last for this name is tried first, so that the folder is not read again
    // for each of them.
    static std::mutex lastMutex;
    static std::map<std::string, unsigned long> lastGiven;
    const auto remember = [&](unsigned long n) {
        std::lock_guard lock(lastMutex);
        if (lastGiven.size() > 64)
            lastGiven.clear();
        lastGiven[path] = n;
        return stem + "-" + std::to_string(n) + ext;
    };
    unsigned long last = 0;
    {
        std::lock_guard lock(lastMutex);
        if (const auto found = lastGiven.find(path); found != lastGiven.end())
            last = found->second;
    }
    if (last > 0 && EntryExists(stem + "-" + std::to_string(last) + ext) &&
        !EntryExists(stem + "-" + std::to_string(last + 1) + ext))
        return remember(last + 1);

    // A name taken by an older file or two (time-based names come round again in a folder kept
    // for years): a few look-ups find the free number without reading a long folder.
    constexpr unsigned long kLookUps = 16;
    for (unsigned long n = 1; n <= kLookUps; ++n) {
        if (!EntryExists(stem + "-" + std::to_string(n) + ext))
            return remember(n);
    }

    // Many of the same name: the numbers taken, from one reading of the folder (one look-up per
    // number tried would cost as much again for every file of the same name).
    std::set<unsigned long> taken;
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const std::string prefix = stem.substr(nameStart) + "-";
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.size() <= prefix.size() + ext.size() || name.compare(0, prefix.size(), prefix) != 0 ||
                name.compare(name.size() - ext.size(), ext.size(), ext) != 0)
                continue;
            const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - ext.size());
            if (digits.find_first_not_of("0123456789") == std::string::npos && digits[0] != '0' && digits.size() < 19)
                taken.insert(std::stoul(digits));
        }
        ::closedir(dir);
    }
    for (unsigned long n = 1;; ++n) {
        if (taken.count(n))
            continue;
        // Checked on its own as well: the folder may have changed since it was read.
        if (!EntryExists(stem + "-" + std::to_string(n) + ext))
            return remember(n);
    }
}

}  // namespace tess
