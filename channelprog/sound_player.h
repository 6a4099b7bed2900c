#pragma once

#include <string>

namespace tess {

// Plays a wave file without waiting for it. A missing file or sound device means silence.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void Play(const std::string& path) = 0;
};

}  // namespace tess
