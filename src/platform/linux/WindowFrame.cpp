#include "platform/qt/WindowFrame.h"

#include <QWidget>

namespace murivo {

// Qt places the frame itself here: its position is the one asked for, also while the frame's
// size is still being learnt from the window manager.
QRect VisibleFrame(QWidget& window) {
    return QRect(window.pos(), window.frameGeometry().size());
}

} // namespace murivo
