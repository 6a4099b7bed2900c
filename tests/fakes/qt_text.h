#pragma once

#include <QListWidget>
#include <QString>

#include <string>
#include <vector>

namespace tess {

// What a window test compares: a control's text as UTF-8 bytes.
inline std::string Utf8(const QString& s)
{
    return s.toUtf8().toStdString();
}

// The texts of a list's rows, in order.
inline std::vector<std::string> Items(QListWidget* list)
{
    std::vector<std::string> items;
    for (int i = 0; i < list->count(); ++i)
        items.push_back(Utf8(list->item(i)->text()));
    return items;
}

}  // namespace tess
