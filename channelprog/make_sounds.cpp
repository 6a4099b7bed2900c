// Writes the channel program's sounds into a folder: two short wave files for the intro and a
// small MIDI tune for the background music. They are made here, at build time, so that the
// suite ships only its own sounds.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Samples per second. Times in seconds are multiplied by it to get sample positions.
constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

// Low byte first, as wave files need: 0x1234 becomes 34 12.
void Put16(std::string& out, unsigned value)
{
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void Put32(std::string& out, std::uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// MIDI lengths have the high byte first, so 6 becomes 00 00 00 06. shift must be signed, or the
// loop would never end.
void PutBig32(std::string& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
}

bool WriteFile(const std::string& path, const std::string& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "make_sounds: cannot write %s\n", path.c_str());
        return false;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first so that the file is closed even after a short write. Its result counts
    // too, since buffered bytes may only reach the disk then.
    return std::fclose(file) == 0 && ok;
}

std::string Wave(const std::vector<double>& samples)
{
    std::string out = "RIFF";
    // The size leaves out the first 8 bytes of the 44-byte header, hence 36 plus two bytes for
    // each sample.
    Put32(out, static_cast<std::uint32_t>(36 + samples.size() * 2));
    out += "WAVEfmt ";
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, 1);  // mono
    Put32(out, kRate);
    Put32(out, kRate * 2);
    Put16(out, 2);
    Put16(out, 16);
    out += "data";
    Put32(out, static_cast<std::uint32_t>(samples.size() * 2));
    for (double s : samples) {
        // Mixed notes can add up beyond 1, and converting such a value unclipped could overflow 16
        // bits. Full scale becomes 30000, below the limit of 32767.
        const double clipped = std::fmax(-1.0, std::fmin(1.0, s));
        Put16(out, static_cast<unsigned>(static_cast<std::int16_t>(clipped * 30000)) & 0xFFFF);
    }
    return out;
}

// A struck bell-like note mixed into samples from a start time.
void AddBell(std::vector<double>& samples, double start, double frequency, double length, double loudness)
{
    const auto first = static_cast<std::size_t>(start * kRate);
    const auto count = static_cast<std::size_t>(length * kRate);
    // Only grows the buffer; new samples are zero, and notes already there stay and are added to.
    if (samples.size() < first + count) {
        samples.resize(first + count);
    }
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // The level falls to e^-4, about 2 percent, by the end of the note. The second factor
        // rises from 0 to 1 in 2.5 ms, which avoids a click at the start.
        const double envelope = std::exp(-4.0 * t / length) * std::fmin(1.0, t * 400);
        const double tone = std::sin(2 * kPi * frequency * t) + 0.4 * std::sin(2 * kPi * frequency * 2.01 * t)
                            + 0.15 * std::sin(2 * kPi * frequency * 3.02 * t);
        samples[first + i] += loudness * envelope * tone;
    }
}

// A drum hit: a low tone falling in pitch, quickly damped.
void AddDrum(std::vector<double>& samples, double start, double frequency, double loudness)
{
    const double length = 0.35;
    const auto first = static_cast<std::size_t>(start * kRate);
    const auto count = static_cast<std::size_t>(length * kRate);
    if (samples.size() < first + count) {
        samples.resize(first + count);
    }
    double phase = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // The pitch changes all the time, so the phase is summed step by step to keep the wave
        // smooth. A 90 Hz drum starts at 1.6 times that, 144 Hz, and sinks towards 90.
        phase += 2 * kPi * frequency * (1.0 + 0.6 * std::exp(-t * 30)) / kRate;
        samples[first + i] += loudness * std::exp(-t * 12) * std::sin(phase);
    }
}

std::string TitleChime()
{
    std::vector<double> samples;
    const double notes[] = {523.25, 659.25, 783.99, 1046.5};
    for (int i = 0; i < 4; ++i) {
        // Notes start 0.16 seconds apart but last 0.5, so they ring into each other. The last
        // starts at 0.48 and lasts 1.0, which makes 1.48 seconds in all.
        AddBell(samples, i * 0.16, notes[i], i == 3 ? 1.0 : 0.5, 0.3);
    }
    return Wave(samples);
}

std::string DrumFanfare()
{
    std::vector<double> samples;
    const double beat = 0.2;
    // One entry for each beat: 1 is the low drum, 2 the higher one, 0 a rest. Sixteen beats of 0.2
    // seconds make 3.2 seconds, the same as eight bells two beats apart, and the closing bell
    // follows there.
    const int pattern[] = {1, 0, 2, 2, 1, 0, 2, 0, 1, 2, 1, 2, 1, 0, 0, 0};
    for (int i = 0; i < 16; ++i) {
        if (pattern[i] == 1) {
            AddDrum(samples, i * beat, 90, 0.6);
        } else if (pattern[i] == 2) {
            AddDrum(samples, i * beat, 180, 0.4);
        }
    }
    const double marimba[] = {392.0, 440.0, 523.25, 440.0, 392.0, 523.25, 587.33, 523.25};
    for (int i = 0; i < 8; ++i) {
        AddBell(samples, i * 2 * beat, marimba[i], 0.3, 0.2);
    }
    AddBell(samples, 16 * beat, 523.25, 0.8, 0.3);
    return Wave(samples);
}

// Writes a MIDI variable-length number: seven bits a byte, highest group first, with the top bit
// set on all but the last byte. 384 is 3 * 128 + 0 and becomes 83 00; zero still gives one byte.
void PutVariable(std::string& out, std::uint32_t value)
{
    std::string bytes(1, static_cast<char>(value & 0x7F));
    while ((value >>= 7) != 0) {
        bytes.insert(bytes.begin(), static_cast<char>((value & 0x7F) | 0x80));
    }
    out += bytes;
}

std::string Tune()
{
    constexpr int kTicks = 96;  // a quarter note
    std::string track;
    PutVariable(track, 0);
    // The last three bytes are 0x0927C0, or 600000 microseconds for a quarter note.
    track += std::string("\xFF\x51\x03\x09\x27\xC0", 6);  // 100 beats a minute
    PutVariable(track, 0);
    track += std::string("\xC0\x0B", 2);  // a vibraphone
    // Each pair is a MIDI note number and a length in quarter notes.
    const int melody[][2] = {{67, 1}, {72, 1}, {76, 1}, {74, 1}, {72, 2}, {67, 2}, {69, 1}, {71, 1}, {72, 1},
                             {74, 1}, {76, 4}, {77, 1}, {76, 1}, {74, 1}, {72, 1}, {71, 2}, {67, 2}, {69, 1},
                             {71, 1}, {74, 1}, {71, 1}, {72, 4}};
    for (const auto& note : melody) {
        PutVariable(track, 0);
        track += static_cast<char>(0x90);
        track += static_cast<char>(note[0]);
        track += static_cast<char>(80);
        // Each event is preceded by its wait since the previous one. The note-off waits for the
        // note's length, 96 ticks a quarter, and the next note-on waits 0, so the notes join
        // without gaps.
        PutVariable(track, static_cast<std::uint32_t>(note[1] * kTicks));
        track += static_cast<char>(0x80);
        track += static_cast<char>(note[0]);
        track += static_cast<char>(0);
    }
    PutVariable(track, 0);
    track += std::string("\xFF\x2F\x00", 3);

    std::string out = "MThd";
    PutBig32(out, 6);
    // The explicit length keeps the zero bytes, at which a plain literal would end. These are
    // format 0, one track and the high byte of the tick count; kTicks must fit in the single byte
    // that follows.
    out += std::string("\x00\x00\x00\x01\x00", 5);
    out += static_cast<char>(kTicks);
    out += "MTrk";
    PutBig32(out, static_cast<std::uint32_t>(track.size()));
    return out + track;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sounds FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    // The first failure skips the remaining files. The folder must already exist, since fopen does
    // not create it.
    const bool ok = WriteFile(folder + "/vantiro.wav", TitleChime()) && WriteFile(folder + "/african2.wav", DrumFanfare())
                    && WriteFile(folder + "/theme.mid", Tune());
    return ok ? 0 : 1;
}
