// A whole mail check through the mail check window and the POP3 control, from dovecot on loopback
// over STARTTLS, against mpop (a small POP3 fetcher) delivering the same mailbox into a maildir
// from the same server in the same run; and the same with the IMAP control against mbsync pulling
// INBOX into a maildir. Two mailboxes: 1,000 messages of 2-20 KB, and 50 of 1 MB. The check is
// timed from its start (the window's one-second pause before it is left out) to the end of mail;
// the reference from its start to its exit. POP3 fetches and deletes; IMAP fetches and leaves the
// messages on the server (as mbsync pulls), each round into a fresh folder. Prints the best time
// of each and their ratio (goal: at most 1.3).
//   bench_mail_check [ROUNDS]
#include "bench/check_cycle.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

std::vector<std::string> Mailbox(int count, std::size_t smallest, std::size_t largest)
{
    std::mt19937 rng(15);
    std::uniform_int_distribution<std::size_t> size(smallest, largest);
    std::uniform_int_distribution<int> letter('a', 'z');
    std::vector<std::string> messages;
    for (int n = 0; n < count; ++n) {
        std::string text = "From: Sender " + std::to_string(n) + " <s" + std::to_string(n) +
                           "@example.org>\r\nSubject: Message " + std::to_string(n) + "\r\n\r\n";
        const std::size_t target = size(rng);
        while (text.size() < target) {
            std::string line(72, ' ');
            for (char& c : line)
                c = static_cast<char>(letter(rng));
            text += line + "\r\n";
        }
        messages.push_back(std::move(text));
    }
    return messages;
}

std::size_t FilesIn(const std::string& folder)
{
    std::size_t files = 0;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        files += entry.is_regular_file();
    return files;
}

// One check cycle into a fresh application folder; -1 when it did not store every message.
double OurCheck(const tess::DovecotServer& server, std::size_t expected, bool imap)
{
    bench::CurlPopFactory factory;
    tess::MailSuite suite(&factory);
    bench::UseDovecot(suite, server, imap);
    const double seconds = bench::TimedCheck(suite, factory);
    const bool whole = FilesIn(suite.mailFolder) == expected && suite.dialogs.Messages().size() == 1;
    return whole ? seconds : -1;
}

double Run(std::vector<std::string> args, const std::string& home, const std::string& counted, std::size_t expected)
{
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // A home of its own: no configuration file of the user's is read.
    std::vector<std::string> env = {"HOME=" + home,
                                    "PATH=" + std::string(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin")};
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && FilesIn(counted) == expected;
    return ok ? seconds : -1;
}

// mbsync pulling INBOX into a fresh maildir; -1 when it failed. It checks the certificate by the
// host name only (not an address), hence "localhost".
double Mbsync(const tess::DovecotServer& server, std::size_t expected)
{
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    fs::create_directories(base + "/Maildir");
    const std::string config = base + "/mbsyncrc";
    std::FILE* out = std::fopen(config.c_str(), "w");
    if (!out)
        return -1;
    std::fprintf(out,
                 "IMAPAccount bench\nHost localhost\nPort %d\nUser %s\nPass %s\nSSLType STARTTLS\n"
                 "CertificateFile %s\nAuthMechs PLAIN\n\nIMAPStore far\nAccount bench\n\n"
                 "MaildirStore near\nPath %s/Maildir/\nInbox %s/Maildir/INBOX\n\n"
                 "Channel inbox\nFar :far:INBOX\nNear :near:INBOX\nSync Pull\nCreate Near\nSyncState *\n",
                 server.ImapPort(), server.User().c_str(), server.Password().c_str(), server.CaFile().c_str(),
                 base.c_str(), base.c_str());
    std::fclose(out);
    return Run({"mbsync", "-q", "-c", config, "inbox"}, base, base + "/Maildir/INBOX/new", expected);
}

// mpop fetching and deleting the whole mailbox into a fresh maildir; -1 when it failed.
double Mpop(const tess::DovecotServer& server, std::size_t expected)
{
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    for (const char* sub : {"/Maildir/cur", "/Maildir/new", "/Maildir/tmp"})
        fs::create_directories(base + sub);
    std::vector<std::string> args = {"mpop",
                                     "--host=127.0.0.1",
                                     "--port=" + std::to_string(server.Pop3Port()),
                                     "--tls=on",
                                     "--tls-starttls=on",
                                     "--tls-trust-file=" + server.CaFile(),
                                     "--auth=user",
                                     "--user=" + server.User(),
                                     "--passwordeval=echo " + server.Password(),
                                     "--delivery=maildir," + base + "/Maildir",
                                     "--uidls-file=" + base + "/uidls",
                                     "--half-quiet"};
    return Run(args, base, base + "/Maildir/new", expected);
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    tess::DovecotServer server;
    if (!server.Running()) {
        std::fprintf(stderr, "dovecot did not start\n");
        return 1;
    }
    struct Case {
        const char* name;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"1000 messages of 2-20 KB", Mailbox(1000, 2 * 1024, 20 * 1024)},
        {"50 messages of 1 MB", Mailbox(50, 1024 * 1024, 1024 * 1024)},
    };
    for (const Case& c : cases) {
        std::vector<double> ours;
        std::vector<double> reference;
        for (int round = 0; round < rounds; ++round) {
            for (const std::string& m : c.messages)
                server.AddMessage(m);
            ours.push_back(OurCheck(server, c.messages.size(), false));
            if (ours.back() < 0 || !server.Messages().empty()) {
                std::fprintf(stderr, "%s: the check did not store every message and empty the mailbox\n", c.name);
                return 1;
            }
            for (const std::string& m : c.messages)
                server.AddMessage(m);
            reference.push_back(Mpop(server, c.messages.size()));
            if (reference.back() < 0 || !server.Messages().empty()) {
                std::fprintf(stderr, "%s: mpop did not deliver every message and empty the mailbox\n", c.name);
                return 1;
            }
        }
        const double bestOurs = *std::min_element(ours.begin(), ours.end());
        const double bestMpop = *std::min_element(reference.begin(), reference.end());
        std::printf("check of %s: ours %.3f s   mpop %.3f s   ratio: %.2f (goal <= 1.30), best of %d\n", c.name,
                    bestOurs, bestMpop, bestOurs / bestMpop, rounds);
        std::fflush(stdout);
    }
    // IMAP: the mailbox stays on the server; each round fetches all of it into a fresh folder.
    for (const Case& c : cases) {
        for (const std::string& m : c.messages)
            server.AddMessage(m);
        std::vector<double> ours;
        std::vector<double> reference;
        for (int round = 0; round < rounds; ++round) {
            ours.push_back(OurCheck(server, c.messages.size(), true));
            reference.push_back(Mbsync(server, c.messages.size()));
            if (ours.back() < 0 || reference.back() < 0 || server.Messages().size() != c.messages.size()) {
                std::fprintf(stderr, "%s: an IMAP fetch did not store every message (ours %.3f, mbsync %.3f)\n",
                             c.name, ours.back(), reference.back());
                return 1;
            }
        }
        const double bestOurs = *std::min_element(ours.begin(), ours.end());
        const double bestMbsync = *std::min_element(reference.begin(), reference.end());
        std::printf("IMAP check of %s: ours %.3f s   mbsync %.3f s   ratio: %.2f (goal <= 1.30), best of %d\n",
                    c.name, bestOurs, bestMbsync, bestOurs / bestMbsync, rounds);
        std::fflush(stdout);
        // Emptied for the next mailbox through a POP3 check.
        if (OurCheck(server, c.messages.size(), false) < 0 || !server.Messages().empty()) {
            std::fprintf(stderr, "%s: the mailbox could not be emptied\n", c.name);
            return 1;
        }
    }
    return 0;
}
