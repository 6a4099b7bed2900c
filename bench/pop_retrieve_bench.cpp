// Retrieving one 20 MB message through the POP3 control from dovecot on loopback, against curl's
// own command-line client fetching the same message from the same server in the same run.
// Prints the best time of each, their ratio (goal: at most 1.2) and the control's extra peak
// memory as a multiple of the message size (goal: at most 3).
#include "components/curl_pop_control.h"
#include "tests/servers/dovecot_server.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

long StatusKb(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(std::string(field).size()));
    }
    return 0;
}

void ResetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

double OurRetrieval(const tess::DovecotServer& server, std::size_t expected, bool* ok)
{
    tess::CurlPopControl pop;
    pop.AccountUser = server.User();
    pop.AccountPassword = server.Password();
    pop.ServerAddress = "127.0.0.1";
    pop.ServerName = "localhost";
    pop.ServerPort = server.Pop3Port();
    pop.TrustedCaFile = server.CaFile();
    QEventLoop loop;
    std::size_t received = 0;
    QObject::connect(&pop, &tess::PopControl::LogonDone, [&] { pop.RetrieveMessage(1); });
    QObject::connect(&pop, &tess::PopControl::MessageReceived, [&](const std::string& text, int) {
        received = text.size();
        loop.quit();
    });
    const auto start = Clock::now();
    pop.SetPopCommand(tess::PopControl::Logon);
    loop.exec();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    *ok = received == expected;
    return seconds;
}

// The same work by curl's command-line client on one connection: the listing (the control's
// log-on asks for it) and the message, over STARTTLS as the control does. With `peakFile`, run
// under /usr/bin/time, which writes curl's own peak memory (kB) there (a spawned child's own
// figure would include ours).
double CurlClient(const tess::DovecotServer& server, const std::string& peakFile = {})
{
    std::vector<std::string> args = {"curl", "-s", "--ssl-reqd", "-o", "/dev/null", "--cacert", server.CaFile(),
                                     "-u", server.User() + ":" + server.Password(),
                                     "--resolve", "localhost:" + std::to_string(server.Pop3Port()) + ":127.0.0.1",
                                     "pop3://localhost:" + std::to_string(server.Pop3Port()) + "/",
                                     "-o", "/dev/null",
                                     "pop3://localhost:" + std::to_string(server.Pop3Port()) + "/1"};
    if (!peakFile.empty())
        args.insert(args.begin(), {"/usr/bin/time", "-f", "%M", "-o", peakFile});
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    tess::DovecotServer server;
    if (!server.Running()) {
        std::fprintf(stderr, "dovecot did not start\n");
        return 1;
    }
    std::size_t size = 0;
    {
        std::string message = "From: bench@example.org\r\nSubject: Large\r\n\r\n";
        while (message.size() < 20u * 1024 * 1024)
            message += "A long line of a large message, there to be fetched as fast as curl can.\r\n";
        size = message.size();
        server.AddMessage(message);
    }

    const int runs = 5;
    std::vector<double> ours;
    std::vector<double> reference;
    double peakMultiple = 0;
    long ourPeakKb = 0;
    for (int run = 0; run < runs; ++run) {
        ResetPeakMemory();
        const long before = StatusKb("VmRSS:");
        bool ok = false;
        ours.push_back(OurRetrieval(server, size, &ok));
        const long peak = StatusKb("VmHWM:");
        ourPeakKb = std::max(ourPeakKb, peak);
        peakMultiple = std::max(peakMultiple, (peak - before) * 1024.0 / static_cast<double>(size));
        if (!ok) {
            std::fprintf(stderr, "the control did not deliver the whole message\n");
            return 1;
        }
        reference.push_back(CurlClient(server));
    }
    const double bestOurs = *std::min_element(ours.begin(), ours.end());
    const double bestCurl = *std::min_element(reference.begin(), reference.end());
    std::printf("message: %zu bytes, best of %d runs\n", size, runs);
    std::printf("POP control: %.3f s   curl client: %.3f s   ratio: %.2f (goal <= 1.20)\n", bestOurs, bestCurl,
                bestOurs / bestCurl);
    std::printf("extra peak memory of the control: %.2f x the message (goal <= 3)\n", peakMultiple);
    long curlPeakKb = 0;
    {
        std::string name = std::filesystem::temp_directory_path().string() + "/tess-pop-peak.XXXXXX";
        const int fd = mkstemp(name.data());
        if (fd >= 0) {
            ::close(fd);
            CurlClient(server, name);
            std::ifstream in(name);
            in >> curlPeakKb;
            std::remove(name.c_str());
        }
    }
    std::printf("peak memory: bench process with the control %ld MB, curl client %ld MB\n", ourPeakKb / 1024,
                curlPeakKb / 1024);
    return 0;
}
