/*
 * Puts up Qt's modal dialogs and returns their answers, turning UTF-8 strings into QString on the
 * way in and back on the way out. Each call blocks in a nested event loop until the user answers,
 * and like all Qt widgets needs the GUI thread and a QApplication.
 */
#include "platform/dialogs_qt.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QString>

namespace tess {
namespace {

QString Q(const std::string& s)
{
    // The explicit size keeps text after an embedded NUL.
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

std::string S(const QString& s)
{
    const QByteArray bytes = s.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

std::string AskText(QWidget* parent, const std::string& prompt, const std::string& title,
                    const std::string& defaultText, QLineEdit::EchoMode mode)
{
    bool ok = false;
    const QString answer = QInputDialog::getText(parent, Q(title), Q(prompt), mode, Q(defaultText), &ok);
    // Cancelling and confirming an empty field both give an empty string, so callers cannot tell
    // them apart.
    return ok ? S(answer) : std::string();
}

}  // namespace

void QtDialogs::Message(const std::string& text, const std::string& title)
{
    QMessageBox box(parent_);
    box.setText(Q(text));
    if (!title.empty())
        box.setWindowTitle(Q(title));
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

std::string QtDialogs::Input(const std::string& prompt, const std::string& title, const std::string& defaultText)
{
    return AskText(parent_, prompt, title, defaultText, QLineEdit::Normal);
}

std::string QtDialogs::MaskedInput(const std::string& prompt, const std::string& title)
{
    return AskText(parent_, prompt, title, std::string(), QLineEdit::Password);
}

std::string QtDialogs::OpenFile(const std::string& title, const std::string& startFolder, const std::string& filter)
{
    return S(QFileDialog::getOpenFileName(parent_, Q(title), Q(startFolder), Q(filter)));
}

std::string QtDialogs::SaveFile(const std::string& title, const std::string& startFolder, const std::string& filter)
{
    // The file need not exist; Qt itself asks before an existing one is chosen.
    return S(QFileDialog::getSaveFileName(parent_, Q(title), Q(startFolder), Q(filter)));
}

bool QtDialogs::YesNo(const std::string& text, const std::string& title)
{
    QMessageBox box(parent_);
    box.setText(Q(text));
    if (!title.empty())
        box.setWindowTitle(Q(title));
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::No);
    // exec returns the button's value. Escape or closing the box counts as No, the only button
    // with a reject or no role.
    return box.exec() == QMessageBox::Yes;
}

}  // namespace tess
