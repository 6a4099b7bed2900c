#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tess {

// Calls fn with each line of bytes, in place. Lines end at CR; a LF right after the CR is
// dropped. A last line without CR still counts.
template <typename Fn>
void ForEachLine(std::string_view bytes, Fn&& fn)
{
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\r', start);
        if (end == std::string_view::npos)
            end = bytes.size();
        fn(bytes.substr(start, end - start));
        start = end + 1;
        if (start < bytes.size() && bytes[start] == '\n')
            ++start;
    }
}

// The lines of bytes, as ForEachLine finds them.
std::vector<std::string> SplitLines(const std::string& bytes);
// Each line followed by CR LF.
std::string JoinLinesCrLf(const std::vector<std::string>& lines);

std::optional<std::string> ReadFileBytes(const std::string& path);

// When a written file reaches the disk: at once (the file and its folder are synced before the
// call returns), or later, when the caller makes a batch of files durable at once
// (SyncFileSystemOf). The rename stays atomic against a crash or kill of the program either way.
enum class FileFlush { Now, Later };

// Writes the whole file under a temporary name in the same folder, syncs it (FileFlush::Now) and
// renames it into place, so a crash never leaves a half-written file under the real name.
bool WriteFileAtomic(const std::string& path, const std::string& bytes, FileFlush flush = FileFlush::Now);

// Writes everything cached for the file system that holds path to its disk (one flush for many
// files written with FileFlush::Later). False when path cannot be opened or the writing failed.
bool SyncFileSystemOf(const std::string& path);

// Flushes the file system of a path in the background each time it is nudged (one flush at a
// time, nudges during a flush make one more), so that a final SyncFileSystemOf after a batch of
// FileFlush::Later writes finds little left to write. It never stands for that final flush.
class BackgroundFlusher {
public:
    explicit BackgroundFlusher(std::string path);
    ~BackgroundFlusher();  // waits for a flush under way
    BackgroundFlusher(const BackgroundFlusher&) = delete;
    BackgroundFlusher& operator=(const BackgroundFlusher&) = delete;

    void Nudge();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// path itself when no file of that name exists, else a free "name-N.ext": the number after the
// one this process handed out last for path when that one is taken and the next is free (many
// files a second under one name), else the first free N from 1.
std::string FreeFileName(const std::string& path);

}  // namespace tess
