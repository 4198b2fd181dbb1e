#pragma once

#include <QFont>
#include <QString>

namespace korvanex {

// `font` drawn narrower (a smaller stretch, never below `minimumStretch` percent) until `text`
// fits into `room` pixels; unchanged when it fits already. The stand-in fonts of this system run
// wider than those the layouts were drawn for. At the minimum stretch the text may still be
// wider than the room: the caller decides what then.
QFont fontFitting(QFont font, const QString& text, int room, int minimumStretch);

}  // namespace korvanex
