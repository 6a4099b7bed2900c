#include "channelprog/qt_sound_player.h"

#include "platform/paths.h"

#include <QSoundEffect>
#include <QUrl>

namespace tess {

void QtSoundPlayer::Play(const std::string& path)
{
    if (!FileExists(path)) {
        return;
    }
    QSoundEffect*& effect = effects_[path];
    if (effect == nullptr) {
        effect = new QSoundEffect(this);
        effect->setSource(QUrl::fromLocalFile(QString::fromUtf8(path)));
    }
    // Plays once loaded when the file is still loading.
    effect->play();
}

}  // namespace tess
