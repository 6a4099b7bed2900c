#include "compose/queue_file.h"

#include "platform/textfile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cctype>
#include <filesystem>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace tess {

namespace {

std::string Upper(const std::string& text)
{
    std::string out = text;
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::toupper(c); });
    return out;
}

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// The line from its character number `first` (counted from 1), whole: a field cut short could
// split a character or turn one address into another.
std::string FieldFrom(const std::string& line, std::size_t first)
{
    return first - 1 < line.size() ? line.substr(first - 1) : std::string();
}

// The five header lines of the layout, each ended by CR LF, and where the body begins; nothing
// when the file does not have them at their places.
std::optional<std::pair<std::vector<std::string>, std::size_t>> HeaderLines(const std::string& bytes)
{
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (lines.size() < 5) {
        const std::size_t end = bytes.find("\r\n", at);
        if (end == std::string::npos)
            return std::nullopt;
        lines.push_back(bytes.substr(at, end - at));
        at = end + 2;
    }
    const auto fits = [&](std::size_t i, const char* label, bool mayBeEmpty) {
        return (mayBeEmpty && lines[i].empty()) || StartsWith(Upper(lines[i]), label);
    };
    if (!fits(0, "FROM:", false) || !fits(1, "SUBJECT:", false) || !fits(2, "CC:", true) ||
        !fits(3, "BCC:", true) || !fits(4, "ATTACHMENT:", true))
        return std::nullopt;
    return std::make_pair(std::move(lines), at);
}

// The older reading, kept for files that do not have the five header lines at their places.
QueuedMessage ReadByLabels(const std::string& bytes)
{
    QueuedMessage message;
    for (const std::string& line : SplitLines(bytes)) {
        const std::string upper = Upper(line);
        if (StartsWith(upper, "FROM:")) {
            message.to = FieldFrom(line, 7);
        } else if (StartsWith(upper, "SUBJECT:")) {
            message.subject = FieldFrom(line, 10);
        } else if (StartsWith(upper, "CC:")) {
            message.cc = FieldFrom(line, 4);
        } else if (StartsWith(upper, "BCC:")) {
            message.bcc = FieldFrom(line, 5);
        } else if (StartsWith(upper, "ATTACHMENT:")) {
            message.attachment = FieldFrom(line, 13);
        } else {
            bool labelled = false;
            for (const char* label : {"FROM:", "SUBJECT:", "ATTACHMENT:", "BCC:", "CC:"})
                labelled = labelled || upper.find(label) != std::string::npos;
            if (!labelled)
                message.body += line;
        }
    }
    return message;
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

std::string Candidate(const std::string& name, unsigned n)
{
    if (n == 0)
        return name;
    auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0)
        dot = name.size();
    return name.substr(0, dot) + "-" + std::to_string(n) + name.substr(dot);
}

}  // namespace

std::string QueueFileText(const QueuedMessage& message)
{
    return JoinLinesCrLf({
        "FROM: " + message.to,
        "SUBJECT: " + message.subject,
        message.cc.empty() ? std::string() : "CC:" + message.cc,
        message.bcc.empty() ? std::string() : "BCC:" + message.bcc,
        message.attachment.empty() ? std::string() : "ATTACHMENT: " + message.attachment,
        message.body,
    });
}

std::string QueueFileName(const LocalTime& now)
{
    return "q" + std::to_string(now.month) + std::to_string(now.day) + std::to_string(now.minute) +
           std::to_string(now.second) + ".txt";
}

QueuedMessage ReadQueueFile(const std::string& bytes)
{
    const auto header = HeaderLines(bytes);
    if (!header)
        return ReadByLabels(bytes);
    const std::vector<std::string>& lines = header->first;
    QueuedMessage message;
    message.to = FieldFrom(lines[0], 7);
    message.subject = FieldFrom(lines[1], 10);
    message.cc = FieldFrom(lines[2], 4);
    message.bcc = FieldFrom(lines[3], 5);
    message.attachment = FieldFrom(lines[4], 13);
    // The body is everything after the fifth line, as it was written, less the file's last CR LF.
    message.body = bytes.substr(header->second);
    if (message.body.size() >= 2 && message.body.compare(message.body.size() - 2, 2, "\r\n") == 0)
        message.body.resize(message.body.size() - 2);
    return message;
}

std::string WriteQueueFile(const std::string& folder, const std::string& name, const std::string& bytes)
{
    // The whole file goes under a hidden name first; link() then gives it its real name only
    // when that name is free, which rename() would not check.
    static std::atomic<unsigned> counter{0};
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = folder + "/." + name + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return {};
    }
    if (fd < 0)
        return {};
    bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    if (::close(fd) != 0)
        ok = false;
    std::string used;
    for (unsigned n = 0; ok && used.empty() && n < 100000; ++n) {
        const std::string candidate = Candidate(name, n);
        if (::link(temp.c_str(), (folder + "/" + candidate).c_str()) == 0)
            used = candidate;
        else if (errno != EEXIST)
            ok = false;
    }
    ::unlink(temp.c_str());
    return used;
}

std::string OldestQueueFile(const std::string& folder)
{
    std::string oldest;
    std::filesystem::file_time_type oldestTime;
    for (const std::string& name : QueueFileNames(folder)) {
        std::error_code error;
        const auto time = std::filesystem::last_write_time(std::filesystem::path(folder) / name, error);
        if (error)
            continue;
        // Names come in name order, so of two files written in one tick the first name wins.
        if (oldest.empty() || time < oldestTime) {
            oldest = name;
            oldestTime = time;
        }
    }
    return oldest;
}

std::vector<std::string> QueueFileNames(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::error_code typeError;
        std::string name = entry.path().filename().string();
        if (!name.empty() && name.front() != '.' && entry.is_regular_file(typeError))
            names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const std::string ua = Upper(a);
        const std::string ub = Upper(b);
        return ua != ub ? ua < ub : a < b;
    });
    return names;
}

}  // namespace tess
