// Storing and listing mail: StoreMessage per message, and filling the mail list as start-up does
// (the whole "Mail" section read in order into the list's rows; files are read only for rows in
// sight, and none is here) at 1,000 and 10,000 entries. The fill should grow linearly: the
// report's BigO line fits the time per entry.
#include "mailstore/mail_list.h"
#include "mailstore/message_store.h"
#include "platform/paths.h"
#include "platform/sqlite_settings_store.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::string Message(int n)
{
    return "From: Sender " + std::to_string(n) + " <s" + std::to_string(n) + "@example.org>\r\nSubject: Note " +
           std::to_string(n) + "\r\n\r\nSome text of message " + std::to_string(n) + ".\r\n";
}

// A settings file whose "Mail" section holds count entries.
struct Index {
    explicit Index(int count)
    {
        store = std::make_unique<tess::SqliteSettingsStore>(dir.path().toStdString() + "/settings.sqlite3");
        for (int n = 0; n < count; ++n)
            store->Write("Mail", " Sender " + std::to_string(n) + ".... Note " + std::to_string(n),
                         "+" + std::to_string(n) + ".txt");
    }
    QTemporaryDir dir;
    std::unique_ptr<tess::SqliteSettingsStore> store;
};

void RefreshMailList(benchmark::State& state)
{
    Index index(static_cast<int>(state.range(0)));
    const std::string mail = index.dir.path().toStdString() + "/mail";
    for (auto _ : state) {
        tess::MailList list;
        list.SetSource(index.store.get(), mail);
        list.Refresh();
        benchmark::DoNotOptimize(list.count());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(RefreshMailList)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

void StoreMessage(benchmark::State& state)
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    const std::string mail = tess::AppendName(folder, "mail");
    tess::MakeFolder(mail);
    tess::SqliteSettingsStore store(folder + "/settings.sqlite3");
    tess::LocalTime now;
    int n = 0;
    for (auto _ : state) {
        now.second = n % 60;
        now.minute = (n / 60) % 60;
        benchmark::DoNotOptimize(tess::StoreMessage(store, mail, Message(n++), now));
    }
}
BENCHMARK(StoreMessage)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
