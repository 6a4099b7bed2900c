// Like() against std::string::find on the same 10 MB texts.
//
// Google Benchmark runs the cases first; then the program times each pair again itself (best of
// several runs, std::chrono) and prints "like/find" ratios. Goal: "*needle*" within 3x of find,
// and the pathological star patterns without any blow-up (linear in the text).

#include "platform/like.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace {

constexpr std::size_t kTextSize = 10 * 1024 * 1024;

// Lower-case letters and spaces from a fixed generator, "needle" once, 1000 bytes before the end.
const std::string& NeedleText()
{
    static const std::string text = [] {
        std::string t(kTextSize, ' ');
        std::uint32_t x = 12345;
        for (auto& c : t) {
            x = x * 1664525u + 1013904223u;
            const unsigned v = (x >> 24) % 27;
            c = v == 26 ? ' ' : static_cast<char>('a' + v);
        }
        for (std::size_t p = t.find("needle"); p != std::string::npos; p = t.find("needle", p))
            t[p] = 'N';  // no accidental earlier needle
        t.replace(t.size() - 1000, 6, "needle");
        return t;
    }();
    return text;
}

const std::string& AText()
{
    static const std::string text(kTextSize, 'a');
    return text;
}

struct Pair {
    const char* name;
    const std::string* text;
    std::string pattern;
    std::string reference;  // what std::string::find looks for in the same text
    bool expected;
};

std::vector<Pair> Pairs()
{
    return {
        {"needle", &NeedleText(), "*needle*", "needle", true},
        {"pathological", &AText(), "*a*a*a*a*a*a*a*a*a*b", "b", false},
        {"pathological-open", &AText(), "*a*a*a*a*a*a*a*a*a*b*", "b", false},
        {"pathological-anchor", &AText(), "*a?a?a?a?a*b?*", "b", false},
        {"pathological-wild", &AText(), "*?a?a?a?a*[b-d]*", "b", false},
        {"worst-literal", &AText(), "*aaaaaaaaaaaaaaaaaaab*", "aaaaaaaaaaaaaaaaaaab", false},
    };
}

void BM_Like(benchmark::State& state, Pair p)
{
    for (auto _ : state) {
        const bool r = tess::Like(*p.text, p.pattern);
        benchmark::DoNotOptimize(r);
        if (r != p.expected)
            state.SkipWithError("wrong result");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * p.text->size()));
}

void BM_Find(benchmark::State& state, Pair p)
{
    for (auto _ : state) {
        const bool r = p.text->find(p.reference) != std::string::npos;
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * p.text->size()));
}

// Best of `runs` timings of f, in seconds.
double Best(const std::function<bool()>& f, int runs)
{
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(f());
        const auto end = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double>(end - start).count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv)
{
    const auto pairs = Pairs();
    for (const auto& p : pairs) {
        benchmark::RegisterBenchmark((std::string("Like/") + p.name).c_str(), BM_Like, p)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("Find/") + p.name).c_str(), BM_Find, p)->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nlike/find ratios (best of 15 runs each, %zu-byte texts):\n", kTextSize);
    std::printf("%-20s %-28s %12s %12s %10s %12s\n", "case", "pattern", "like ns/B", "find ns/B", "like/find",
                "result ok");
    for (const auto& p : pairs) {
        const bool result = tess::Like(*p.text, p.pattern);
        const double like = Best([&] { return tess::Like(*p.text, p.pattern); }, 15);
        const double find = Best([&] { return p.text->find(p.reference) != std::string::npos; }, 15);
        const double bytes = static_cast<double>(p.text->size());
        std::printf("%-20s %-28s %12.4f %12.4f %9.2fx %12s\n", p.name, p.pattern.c_str(), like * 1e9 / bytes,
                    find * 1e9 / bytes, like / find, result == p.expected ? "yes" : "NO");
    }
    return 0;
}
