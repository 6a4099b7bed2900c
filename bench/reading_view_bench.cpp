// Opening a stored message in the reading view, to "page loaded": a message with a 10 MB
// attachment against a 10 KB message, alternately, in the real web engine (goal: at most 1.5x;
// the attachment is listed, not rendered). Also the extra peak memory of this process while the
// large one opens, against the size of the message (goal: at most 3x).
//   reading_view_bench [ROUNDS]   (QT_QPA_PLATFORM=offscreen works)
#include "components/webengine_webster.h"
#include "mailstore/mail_reader.h"
#include "mailstore/message_store.h"
#include "tests/mailstore/mail_suite.h"

#include "platform/paths.h"
#include "platform/textfile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

// kB of a field of /proc/self/status ("VmHWM", "VmRSS").
long StatusKb(const char* field)
{
    // Linux only: elsewhere the file does not open, the loop never runs and the result is 0.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // Matches only at the start of a line. stol skips the blanks after the colon and stops
        // before " kB".
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(line.find(':') + 1));
    }
    return 0;
}

// Writing 5 to clear_refs sets VmHWM back to the current resident size, so the next reading of
// VmHWM covers only what came after. The temporary stream writes out and closes at the end of the
// statement.
void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

std::string Base64Lines(const std::string& bytes)
{
    static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve(bytes.size() * 4 / 3 + bytes.size() / 38 + 8);
    std::size_t column = 0;
    // Takes three bytes at a time as one 24-bit number and cuts it into four 6-bit indexes: "Man"
    // becomes "TWFu". Bytes missing at the end count as 0 and their places are filled with '=', so
    // a lone "M" becomes "TQ==".
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const unsigned a = static_cast<unsigned char>(bytes[i]);
        const unsigned b = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
        const unsigned c = i + 2 < bytes.size() ? static_cast<unsigned char>(bytes[i + 2]) : 0;
        const unsigned n = (a << 16) | (b << 8) | c;
        out += table[(n >> 18) & 63];
        out += table[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? table[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? table[n & 63] : '=';
        // 76 characters are 19 groups, or 57 input bytes, so a line break never splits a group.
        if ((column += 4) == 76) {
            out += "\r\n";
            column = 0;
        }
    }
    return out + "\r\n";
}

// Builds a multipart message with one HTML part and, unless attachmentBytes is 0, one base64
// attachment. The text grows by whole lines, so it may run past textBytes by less than one line.
std::string Message(const std::string& subject, std::size_t textBytes, std::size_t attachmentBytes)
{
    std::string text;
    while (text.size() < textBytes)
        text += "A line of an ordinary message, with a few words and http://example.org/ in it.\r\n";
    std::string message = "From: =?UTF-8?B?SsO2cmcgTcO8bGxlcg==?= <jm@example.org>\r\nTo: ann@example.org\r\n"
                          "Subject: " + subject + "\r\nMIME-Version: 1.0\r\n"
                          "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
                          "--b\r\nContent-Type: text/html; charset=utf-8\r\n\r\n<p>" + text + "</p>\r\n";
    if (attachmentBytes > 0) {
        std::string data(attachmentBytes, '\0');
        // The fixed seed gives the same attachment bytes in each run, which keeps results
        // comparable.
        std::mt19937 random(7);
        for (char& c : data)
            c = static_cast<char>(random());
        message += "--b\r\nContent-Type: application/octet-stream; name=\"big.bin\"\r\n"
                   "Content-Disposition: attachment; filename=\"big.bin\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
                   Base64Lines(data);
    }
    return message + "--b--\r\n";
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // atoi gives 0 for text that is no number. At least one round is needed, since median reads an
    // element of its list.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    using namespace tess;

    MailSuite suite;
    QWidget host;
    WebEngineWebster view(&host, QString::fromUtf8(suite.appFolder + "/web"));
    MailViewControls controls;
    controls = suite.MailView(&host, &view);
    host.resize(1024, 768);
    view.Widget()->resize(1024, 768);
    host.show();
    MailReader reader(suite, controls);

    suite.clock.now.second = 1;
    const std::string small = StoreMessage(*suite.settings, suite.mailFolder, Message("small", 10 * 1024, 0), suite.clock.now);
    suite.clock.now.second = 2;
    const std::string large =
        StoreMessage(*suite.settings, suite.mailFolder, Message("large", 10 * 1024, 10 * 1024 * 1024), suite.clock.now);
    // The size of the stored file, not of the raw attachment: base64 alone makes about 14 MB out
    // of the 10 MB.
    const std::size_t largeBytes = ReadFileBytes(AppendName(suite.mailFolder, large)).value_or("").size();

    // Milliseconds from OpenMessage to PageLoaded; -1 when it never loaded.
    auto open = [&](const std::string& name) {
        QEventLoop loop;
        QTimer timeout;
        timeout.setSingleShot(true);
        // Tells the two ways out of the loop apart: a loaded page sets it, the timeout does not.
        bool loaded = false;
        const auto connection = QObject::connect(&view, &Webster::PageLoaded, &loop, [&] {
            loaded = true;
            loop.quit();
        });
        QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
        QElapsedTimer clock;
        clock.start();
        reader.OpenMessage(name);
        // The 60 seconds begin once OpenMessage has returned, while the clock above already counts
        // the call itself.
        timeout.start(60000);
        loop.exec();
        // The handler refers to locals of this call, so it is taken off the view before they go.
        QObject::disconnect(connection);
        return loaded ? clock.elapsed() : -1;
    };

    // Warm-up of both, unmeasured.
    if (open(small) < 0 || open(large) < 0) {
        std::fprintf(stderr, "reading_view_bench: a message did not load\n");
        return 1;
    }
    std::vector<long long> smallMs;
    std::vector<long long> largeMs;
    long extraKb = 0;
    for (int i = 0; i < rounds; ++i) {
        smallMs.push_back(open(small));
        // The order matters: the resident size is read first, then the peak is reset, then the
        // message opens. The peak less the earlier size is the growth caused by this one opening,
        // and the largest growth of all rounds is kept.
        const long before = StatusKb("VmRSS");
        ResetPeak();
        largeMs.push_back(open(large));
        extraKb = std::max(extraKb, StatusKb("VmHWM") - before);
    }
    // Takes a copy, because sorting reorders the list. With an even count it gives the upper of
    // the two middle values: the third smallest of four.
    auto median = [](std::vector<long long> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const long long s = median(smallMs);
    const long long l = median(largeMs);
    std::printf("reading view: 10 KB message %lld ms, 10 MB attachment %lld ms, ratio %.2f\n", s, l,
                s > 0 ? static_cast<double>(l) / static_cast<double>(s) : 0.0);
    std::printf("extra peak memory while the large one opens: %ld MB, %.2f x the message (%zu bytes)\n",
                extraKb / 1024, extraKb * 1024.0 / static_cast<double>(largeBytes), largeBytes);
    return 0;
}
