/*
 * The dialog fakes log each box in shown, run the whileOpen hook, and then, for questions, take
 * the next scripted reply from one shared queue. The launcher logs program starts and reports the
 * outcome preset in succeed. The credential store keeps one secret in memory behind an
 * availability switch that is tested before anything else.
 */
#include "tests/fakes/fake_platform.h"

namespace tess {

void FakeDialogs::Message(const std::string& text, const std::string& title)
{
    // Logged before the hook runs, so code in whileOpen already finds this box in shown. A message
    // box takes nothing from answers.
    shown.push_back({"message", text, title});
    if (whileOpen) {
        whileOpen();
    }
}

std::string FakeDialogs::Answer(const char* kind, const std::string& text, const std::string& title)
{
    shown.push_back({kind, text, title});
    if (whileOpen) {
        whileOpen();
    }
    // Tested after the hook, so whileOpen may still queue the reply to the box that is open.
    // Replies go out in order whatever the kind of question: with "a" and "Yes" queued, Input
    // returns "a" and a following YesNo returns true.
    if (answers.empty()) {
        return {};
    }
    std::string answer = answers.front();
    answers.pop_front();
    return answer;
}

std::string FakeDialogs::Input(const std::string& prompt, const std::string& title, const std::string&)
{
    return Answer("input", prompt, title);
}

std::string FakeDialogs::MaskedInput(const std::string& prompt, const std::string& title)
{
    return Answer("masked", prompt, title);
}

std::string FakeDialogs::OpenFile(const std::string& title, const std::string&, const std::string&)
{
    // There is no prompt here, so the title fills both text fields of the record.
    return Answer("open", title, title);
}

std::string FakeDialogs::SaveFile(const std::string& title, const std::string&, const std::string&)
{
    return Answer("save", title, title);
}

std::vector<std::string> FakeDialogs::Messages() const
{
    std::vector<std::string> texts;
    for (const auto& s : shown) {
        if (s.kind == "message") {
            texts.push_back(s.text);
        }
    }
    return texts;
}

bool FakeLauncher::Start(const std::string& program, const std::vector<std::string>& arguments)
{
    started.push_back({program, arguments});
    return succeed;
}

bool FakeLauncher::StartCommandLine(const std::string& commandLine)
{
    std::vector<std::string> words = SplitCommandLine(commandLine);
    // A line without words fails even when succeed is true, and nothing is logged. Words prog, a,
    // b become program prog with arguments a and b.
    if (words.empty()) {
        return false;
    }
    std::string program = words.front();
    words.erase(words.begin());
    return Start(program, words);
}

CredentialStore::Result FakeCredentialStore::Read(std::string& out)
{
    if (!available) {
        return Result::Unavailable;
    }
    // Presence is kept apart from the text, so a stored empty secret still reads as Ok. Unless the
    // result is Ok, out stays untouched.
    if (!hasSecret) {
        return Result::NotFound;
    }
    out = secret;
    return Result::Ok;
}

CredentialStore::Result FakeCredentialStore::Write(const std::string& value)
{
    if (!available) {
        return Result::Unavailable;
    }
    secret = value;
    hasSecret = true;
    return Result::Ok;
}

CredentialStore::Result FakeCredentialStore::Remove()
{
    if (!available) {
        return Result::Unavailable;
    }
    if (!hasSecret) {
        return Result::NotFound;
    }
    secret.clear();
    hasSecret = false;
    return Result::Ok;
}

bool FakeDialogs::YesNo(const std::string& question, const std::string& title)
{
    const std::string answer = Answer("yesno", question, title);
    // The match is exact: "YES" counts as no, and so does the empty reply of a used-up queue.
    return answer == "Yes" || answer == "yes";
}

}  // namespace tess
