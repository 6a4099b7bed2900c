/*
 * Implements the Dialogs interface with Qt Widgets, so that callers handle only std::string and
 * bool. The parent can be set after construction, which lets the object exist before its window
 * does.
 */
#pragma once

#include "platform/dialogs.h"

class QWidget;

namespace tess {

// Qt's standard message, input and file dialogs, modal to an optional parent window.
class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(QWidget* parent = nullptr) : parent_(parent) {}

    // Takes effect from the next dialog on; set another parent or null before the current one is
    // destroyed.
    void SetParent(QWidget* parent) { parent_ = parent; }

    void Message(const std::string& text, const std::string& title = "") override;
    std::string Input(const std::string& prompt, const std::string& title = "",
                      const std::string& defaultText = "") override;
    std::string MaskedInput(const std::string& prompt, const std::string& title = "") override;
    std::string OpenFile(const std::string& title, const std::string& startFolder,
                         const std::string& filter = "") override;
    std::string SaveFile(const std::string& title, const std::string& startFolder,
                         const std::string& filter = "") override;
    bool YesNo(const std::string& text, const std::string& title = "") override;

private:
    // Not owned; null shows the dialogs without a parent.
    QWidget* parent_;
};

}  // namespace tess
