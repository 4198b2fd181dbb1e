/*
 * Converts between Qt strings and the byte strings used elsewhere, with separate pairs for text
 * content and for file names.
 */
#include "platform/ui/text_codec.h"

#include <QFile>

#include "platform/text/display_text.h"

namespace korvanex {

QString displayText(const std::string& bytes) {
    const std::string utf8 = displayUtf8(bytes);
    // The size is passed explicitly so that text after a zero byte is kept.
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string userBytes(const QString& text) {
    return text.toUtf8().toStdString();
}

std::string fileNameBytes(const QString& name) {
    return QFile::encodeName(name).toStdString();
}

QString fileNameText(const std::string& bytes) {
    return QFile::decodeName(QByteArray::fromStdString(bytes));
}

}  // namespace korvanex
