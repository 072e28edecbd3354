#pragma once

#include <QRect>

class QWidget;

namespace murivo {

// The outer edge of a shown top-level window, in Qt's coordinates: on Windows as the system
// draws it (Qt's own frame geometry can leave out the border), elsewhere where Qt puts it.
// One per system (platform/<os>/WindowFrame.cpp).
QRect VisibleFrame(QWidget& window);

} // namespace murivo
