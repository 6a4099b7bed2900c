#pragma once

#include "channelprog/sound_player.h"

#include <QObject>

#include <map>

class QSoundEffect;

namespace tess {

// Sounds through Qt Multimedia's QSoundEffect, which plays asynchronously.
class QtSoundPlayer : public QObject, public SoundPlayer {
    Q_OBJECT
public:
    using QObject::QObject;
    void Play(const std::string& path) override;

private:
    // One effect per file, kept so that a playing sound is not cut off.
    std::map<std::string, QSoundEffect*> effects_;
};

}  // namespace tess
