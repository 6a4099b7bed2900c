#include "mailstore/html_text.h"

#include <QString>
#include <QTextDocumentFragment>

namespace tess {

std::string HtmlToText(const std::string& html)
{
    // Pictures leave an object mark in the text; a quote has no use for it.
    return QTextDocumentFragment::fromHtml(QString::fromUtf8(html))
        .toPlainText()
        .remove(QChar::ObjectReplacementCharacter)
        .trimmed()
        .toUtf8()
        .toStdString();
}

}  // namespace tess
