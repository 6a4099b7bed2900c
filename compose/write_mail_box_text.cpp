/*
 * Converts message text both ways between the box's QString and UTF-8 bytes; a lone CR or LF comes
 * back as CR LF after a round trip.
 */
#include "compose/write_mail_box_text.h"

#include <QByteArray>
#include <QChar>
#include <QLatin1Char>
#include <QString>

#include <cstddef>
#include <string>

namespace tess {

// The body box holds "\n" line breaks; the message's bytes hold CR LF.
QString ToBoxText(const std::string& bytes)
{
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r') {
            text += '\n';
            // CR LF counts as one break, so "a\r\nb\rc" becomes three lines.
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n') {
                ++i;
            }
        } else {
            text += bytes[i];
        }
    }
    return QString::fromUtf8(text);
}

std::string FromBoxText(QString text)
{
    // QTextCursor::selectedText() marks paragraph ends with U+2029, not "\n"; unless turned first,
    // those breaks would miss the CR LF step below.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    const QByteArray utf8 = text.toUtf8();
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(utf8.size()));
    for (const char c : utf8) {
        if (c == '\n') {
            bytes += "\r\n";
        } else {
            bytes += c;
        }
    }
    return bytes;
}

}  // namespace tess
