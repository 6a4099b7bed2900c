/*
 * Launches detached programs; a command line is first split into words, then goes through the same
 * start call as a ready argument list, so the result tells only whether the program started.
 */
#include "platform/launcher_qt.h"

#include <QProcess>
#include <QString>
#include <QStringList>

namespace tess {

bool QtLauncher::Start(const std::string& program, const std::vector<std::string>& arguments)
{
    if (program.empty())
        return false;
    QStringList args;
    args.reserve(static_cast<qsizetype>(arguments.size()));
    for (const auto& a : arguments)
        args.append(QString::fromStdString(a));
    return QProcess::startDetached(QString::fromStdString(program), args);
}

bool QtLauncher::StartCommandLine(const std::string& commandLine)
{
    std::vector<std::string> words = SplitCommandLine(commandLine);
    if (words.empty())
        return false;
    // Copied, not referenced, because the erase below shifts the later words forward.
    const std::string program = words.front();
    words.erase(words.begin());
    return Start(program, words);
}

}  // namespace tess
