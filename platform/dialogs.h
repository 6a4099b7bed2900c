#pragma once

#include <string>

namespace tess {

// Modal questions and messages. A cancelled input or file dialog answers an empty string.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // Message box with an OK button; no title unless one is given.
    virtual void Message(const std::string& text, const std::string& title = "") = 0;
    virtual std::string Input(const std::string& prompt, const std::string& title = "",
                              const std::string& defaultText = "") = 0;
    // As Input, but the typed text is shown masked.
    virtual std::string MaskedInput(const std::string& prompt, const std::string& title = "") = 0;
    // filter in Qt's form, e.g. "Pages (*.htm *.html);;All files (*)".
    virtual std::string OpenFile(const std::string& title, const std::string& startFolder,
                                 const std::string& filter = "") = 0;
    virtual std::string SaveFile(const std::string& title, const std::string& startFolder,
                                 const std::string& filter = "") = 0;
    // A question with Yes and No buttons (No is the default); true for Yes.
    virtual bool YesNo(const std::string& text, const std::string& title = "") = 0;
};

}  // namespace tess
