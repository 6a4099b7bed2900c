// One search of the mail search index as a process, as the benchmark's reference searches
// (bench/mail_search_bench.sh): the reading side of the index alone, as the search box uses it.
//   mail_search_query DATABASE WORDS [REPEAT]
// Prints the matching file names, one a line; with REPEAT, the median time of that many more
// searches in this process goes to stderr.
#include "mailstore/search_reader.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: mail_search_query DATABASE WORDS [REPEAT]\n");
        return 2;
    }
    tess::MailSearchReader reader(argv[1]);
    std::optional<std::vector<std::string>> found = reader.Search(argv[2]);
    if (!found) {
        std::fprintf(stderr, "search unavailable\n");
        return 1;
    }
    std::string out;
    for (const std::string& name : *found)
        out += name + "\n";
    std::fwrite(out.data(), 1, out.size(), stdout);

    const int repeat = argc == 4 ? std::atoi(argv[3]) : 0;
    if (repeat > 0) {
        using Clock = std::chrono::steady_clock;
        std::vector<double> times;
        for (int i = 0; i < repeat; ++i) {
            const auto start = Clock::now();
            found = reader.Search(argv[2]);
            times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        std::sort(times.begin(), times.end());
        std::fprintf(stderr, "in-process search: %.3f ms (median of %d), %zu files\n", times[times.size() / 2], repeat,
                     found ? found->size() : 0);
    }
    return 0;
}
