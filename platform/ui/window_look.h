#pragma once

#include <QFont>
#include <QObject>
#include <QString>

namespace korvanex {

// The font of both programs' windows: "MS Sans Serif" at `pixelSize` pixels, with
// "DejaVu Sans" as the stand-in where that font is missing.
QFont windowFont(int pixelSize = 11, bool bold = false);

// `object` with its objectName() set to `name`; for building controls in one expression.
template <typename T>
T* named(T* object, const char* name) {
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

}  // namespace korvanex
