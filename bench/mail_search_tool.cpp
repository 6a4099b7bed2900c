// The mail search benchmark's stores and index builds (bench/mail_search_bench.sh):
//   mail_search_tool generate ROOT COUNT    COUNT messages of 2-20 KB as a mail folder (ROOT/mail)
//                                           and, hard-linked, a maildir (ROOT/maildir/cur); prints
//                                           pairs of words to search for, one pair a line
//   mail_search_tool index DATABASE FOLDER  a full sync of every file in FOLDER into DATABASE, as
//                                           one process, as the reference's is
#include "mailstore/search_index.h"

#include <QEventLoop>
#include <QGuiApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const char* const kFirst[] = {"Ann", "Bert", "Carla", "Dieter", "Eva", "Frank", "Greta", "Hugo", "Ines", "Jonas",
                              "Klara", "Lars", "Mia", "Nils", "Olga", "Paul", "Rita", "Sven", "Tina", "Uwe"};
const char* const kLast[] = {"Adler", "Becker", "Conrad", "Dorn", "Engel", "Fuchs", "Graf", "Hahn", "Iser", "Jung",
                             "Kern", "Lang", "Mohr", "Noll", "Ott", "Pohl", "Roth", "Stein", "Thiel", "Vogt"};
const char* const kHosts[] = {"example.org", "example.net", "example.com", "mail.example", "post.example"};

// Invented words of three syllables: none is the beginning of another, so a search for one finds
// it alone in both programs.
std::vector<std::string> Vocabulary(std::size_t count, std::mt19937& rng)
{
    const std::string consonants = "bdfgklmnprstvwz";
    const std::string vowels = "aeiou";
    std::vector<int> codes(75 * 75 * 75);
    for (std::size_t i = 0; i < codes.size(); ++i)
        codes[i] = static_cast<int>(i);
    std::shuffle(codes.begin(), codes.end(), rng);
    std::vector<std::string> words;
    for (std::size_t i = 0; i < count; ++i) {
        std::string word;
        int code = codes[i];
        for (int s = 0; s < 3; ++s, code /= 75) {
            word += consonants[code % 75 / 5];
            word += vowels[code % 5];
        }
        words.push_back(word);
    }
    return words;
}

int Generate(const std::string& root, int count)
{
    std::mt19937 rng(2026);
    // Half of the words of a text come from a few common ones, half from a large vocabulary:
    // two of the vocabulary's words meet in a few hundred of 50,000 messages.
    const std::vector<std::string> common = Vocabulary(12200, rng);
    const std::vector<std::string> rare(common.begin() + 200, common.end());
    std::uniform_int_distribution<std::size_t> size(2 * 1024, 20 * 1024);
    std::uniform_int_distribution<std::size_t> pickCommon(0, 199);
    std::uniform_int_distribution<std::size_t> pickRare(0, rare.size() - 1);
    std::uniform_int_distribution<int> coin(0, 1);
    std::uniform_int_distribution<int> subjectWords(3, 6);
    const std::string mail = root + "/mail";
    const std::string maildir = root + "/maildir";
    for (const char* sub : {"cur", "new", "tmp"})
        fs::create_directories(maildir + "/" + sub);
    fs::create_directories(mail);
    for (int n = 0; n < count; ++n) {
        const char* first = kFirst[rng() % std::size(kFirst)];
        const char* last = kLast[rng() % std::size(kLast)];
        std::string subject;
        for (int w = subjectWords(rng); w > 0; --w)
            subject += (subject.empty() ? "" : " ") + rare[pickRare(rng)];
        char date[64];
        std::snprintf(date, sizeof date, "Date: Mon, %d Nov 2026 %02d:%02d:%02d +0000\r\n", 1 + n % 28, n / 3600 % 24,
                      n / 60 % 60, n % 60);
        std::string text = std::string("From: ") + first + " " + last + " <" + first + "." + last + "@" +
                           kHosts[rng() % std::size(kHosts)] + ">\r\nTo: Reader <reader@example.org>\r\n" +
                           "Subject: " + subject + "\r\n" + date + "Message-ID: <" + std::to_string(n) +
                           "@bench.example>\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n";
        const std::size_t target = size(rng);
        std::string line;
        while (text.size() < target) {
            const std::string& word = coin(rng) ? common[pickCommon(rng)] : rare[pickRare(rng)];
            if (line.size() + word.size() > 72) {
                text += line + "\r\n";
                line.clear();
            }
            line += (line.empty() ? "" : " ") + word;
        }
        text += line + "\r\n";
        char name[32];
        std::snprintf(name, sizeof name, "m%06d.txt", n);
        // A stored plain message is its text and CR LF, which a maildir reader takes as it is.
        std::ofstream(mail + "/" + name, std::ios::binary) << text << "\r\n";
        fs::create_hard_link(mail + "/" + name, maildir + "/cur/" + name);
    }
    for (int q = 0; q < 5; ++q)
        std::printf("%s %s\n", rare[pickRare(rng)].c_str(), rare[pickRare(rng)].c_str());
    return 0;
}

int Index(int argc, char** argv, const std::string& database, const std::string& folder)
{
    // The HTML conversion of the reading view needs a GUI application, but no screen.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    const auto start = Clock::now();
    tess::MailSearchIndex index(database, folder);
    QEventLoop loop;
    int failed = 0;
    QObject::connect(&index, &tess::MailSearchIndex::Progress, [&](int done, int total) {
        if (done == total)
            loop.quit();
    });
    QObject::connect(&index, &tess::MailSearchIndex::Unavailable, [&](const QString& reason) {
        std::fprintf(stderr, "%s\n", reason.toUtf8().constData());
        failed = 1;
        loop.quit();
    });
    index.Sync(std::move(names));
    loop.exec();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::fprintf(stderr, "indexed %s in %.2f s\n", folder.c_str(), seconds);
    return failed;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "generate" && argc == 4)
        return Generate(argv[2], std::atoi(argv[3]));
    if (command == "index" && argc == 4)
        return Index(argc, argv, argv[2], argv[3]);
    std::fprintf(stderr,
                 "usage: mail_search_tool generate ROOT COUNT | index DATABASE FOLDER\n");
    return 2;
}
