// Sealing and opening a 1 MB body with the message cipher.
//
// The key derivation (Argon2id, 64 MiB) is meant to be slow and dominates; sealing an empty body
// measures it alone, so "1 MB - empty" is the cost of the cipher and the base64 armour.

#include "mailstore/cipher.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace {

const std::string kPassword = "a fairly long pass phrase";

const std::string& Megabyte()
{
    static const std::string body = [] {
        std::string b(1024 * 1024, '\0');
        std::uint32_t x = 7;
        for (auto& c : b) {
            x = x * 1664525u + 1013904223u;
            c = static_cast<char>(x >> 24);
        }
        return b;
    }();
    return body;
}

void KeyDerivationAlone(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(tess::EncipherBody(std::string(), kPassword));
}

void EncipherMegabyte(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(tess::EncipherBody(Megabyte(), kPassword));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Megabyte().size()));
}

void DecipherMegabyte(benchmark::State& state)
{
    const std::string armour = tess::EncipherBody(Megabyte(), kPassword);
    for (auto _ : state) {
        auto body = tess::OpenArmour(armour, kPassword);
        if (!body || body->size() != Megabyte().size())
            state.SkipWithError("did not open");
        benchmark::DoNotOptimize(body);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Megabyte().size()));
}

}  // namespace

BENCHMARK(KeyDerivationAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(EncipherMegabyte)->Unit(benchmark::kMillisecond);
BENCHMARK(DecipherMegabyte)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
