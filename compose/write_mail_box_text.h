#pragma once

#include <QString>

#include <string>

namespace tess {

// The Write Mail window's body box holds "\n" line breaks; the message's bytes hold CR LF.
QString ToBoxText(const std::string& bytes);
std::string FromBoxText(QString text);

}  // namespace tess
