#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace tess {

// Every setting lives under this application name.
inline constexpr const char* kSettingsApplication = "VANTIRO";

// Strings addressed by (section, key) under one application. Names compare without regard to case.
// A failing store answers reads with the default and ignores writes; ErrorText() says what went wrong.
class SettingsStore {
public:
    using Pairs = std::vector<std::pair<std::string, std::string>>;

    virtual ~SettingsStore() = default;

    virtual std::string Read(const std::string& section, const std::string& key,
                             const std::string& defaultValue) = 0;
    virtual bool Write(const std::string& section, const std::string& key, const std::string& value) = 0;
    virtual bool DeleteKey(const std::string& section, const std::string& key) = 0;
    virtual bool DeleteSection(const std::string& section) = 0;
    // Pairs in the order in which their keys were first written.
    virtual Pairs ReadSection(const std::string& section) = 0;

    // What a section gained since an earlier look, for a long section read again and again: the
    // pairs whose keys were first written after mark (0: every pair), in that order, and the mark
    // to give next time. When another program may have changed the store since this object last
    // looked, sized is set and size says how many pairs the section holds now (so that a caller
    // can tell that entries went). A store that cannot tell answers with the whole section and
    // whole set; ok is false when the store could not be read.
    struct SectionTail {
        Pairs added;
        long long mark = 0;
        bool sized = false;
        std::size_t size = 0;
        bool whole = true;
        bool ok = true;
    };
    virtual SectionTail ReadSectionAfter(const std::string& section, long long mark)
    {
        (void)mark;
        SectionTail tail;
        tail.added = ReadSection(section);
        tail.size = tail.added.size();
        tail.sized = true;
        tail.ok = ErrorText().empty();
        return tail;
    }

    // Empty while the store works; else a short description of the last failure.
    virtual std::string ErrorText() const = 0;

    // Calls that belong together (start-up, a Save): once one of them finds the store locked or
    // broken, the rest answer at once as a failing store does, instead of each waiting out the
    // busy timeout again. Bursts may nest; the next burst tries the store afresh.
    virtual void BeginBurst() {}
    virtual void EndBurst() {}
    // Makes every write so far durable on disk. A store may keep its last writes only in the
    // system's cache (safe against a crash of the program, not of the system) until then.
    virtual bool Sync() { return true; }
};

// One burst for the lifetime of the object.
class SettingsBurst {
public:
    explicit SettingsBurst(SettingsStore& store)
        : store_(store)
    {
        store_.BeginBurst();
    }
    ~SettingsBurst() { store_.EndBurst(); }
    SettingsBurst(const SettingsBurst&) = delete;
    SettingsBurst& operator=(const SettingsBurst&) = delete;

private:
    SettingsStore& store_;
};

}  // namespace tess
