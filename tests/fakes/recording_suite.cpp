/*
 * Operations a window calls end up in Record, which adds them to log, adds their text form to
 * calls and then runs the hook a test may have set for that name. Operations that carry composer
 * texts store them in the public fields first, so hooks and later ReadComposer calls see the new
 * values. The platform and components are only pointed to and must outlive their use here.
 */
#include "tests/fakes/recording_suite.h"

#include <algorithm>

namespace tess {

RecordingSuite::RecordingSuite(Platform& platform, ComponentFactory& components)
{
    Attach(platform, components);
}

void RecordingSuite::Attach(Platform& platform, ComponentFactory& components)
{
    // platform() and components() dereference these pointers unchecked, so a suite made with the
    // default constructor must get here before a window asks for either.
    platform_ = &platform;
    components_ = &components;
}

void RecordingSuite::Record(const std::string& name, std::vector<std::string> args)
{
    // The arguments are moved into the log, so everything below works from the stored entry. Both
    // lists are complete before the hook runs; operations that the hook itself calls are therefore
    // recorded after this one.
    log.push_back({name, std::move(args)});
    std::string text = CallText(log.back());
    if (!text.empty())
        calls.push_back(std::move(text));
    // A copy: the hook may replace itself.
    auto hook = hooks.find(name);
    // Looking a name up with hooks[...] leaves an empty function behind, and calling that would
    // throw, so the entry is tested as well as its presence.
    if (hook != hooks.end() && hook->second) {
        std::function<void()> run = hook->second;
        run();
    }
}

std::string RecordingSuite::CallText(const SuiteCall& call) const
{
    std::string text = call.name;
    if (call.name == "FillComposer" || call.name == "ComposeQueue")
        return text;
    // OpenFtpAddress with "host" and "/pub" becomes "OpenFtpAddress host /pub". Blanks inside
    // arguments are not quoted and an empty argument leaves a trailing blank, so compare log where
    // the argument boundaries matter.
    for (const std::string& arg : call.args)
        text += " " + arg;
    return text;
}

int RecordingSuite::Count(const std::string& call) const
{
    // Whole entries are compared: "TuneChannel" does not count "TuneChannel 5".
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

std::vector<std::string> RecordingSuite::LastArgs(const std::string& name) const
{
    // Searched from the end, so the latest call wins. A call made without arguments gives the same
    // empty result as no call; use Count to tell them apart.
    for (auto call = log.rbegin(); call != log.rend(); ++call) {
        if (call->name == name)
            return call->args;
    }
    return {};
}

void RecordingSuite::OldmailBtn() { Record("OldmailBtn"); }
void RecordingSuite::GetmailBtn() { Record("GetmailBtn"); }
void RecordingSuite::DelBtn() { Record("DelBtn"); }
void RecordingSuite::Telephone() { Record("Telephone"); }
void RecordingSuite::LoadIntoBrowser(const std::string& address) { Record("LoadIntoBrowser", {address}); }
void RecordingSuite::ShowInBrowserView(const std::string& address) { Record("ShowInBrowserView", {address}); }
void RecordingSuite::SetAddressBox(const std::string& text) { Record("SetAddressBox", {text}); }
void RecordingSuite::ShowReturnButton() { Record("ShowReturnButton"); }
void RecordingSuite::RefreshMailList() { Record("RefreshMailList"); }
void RecordingSuite::ShowPreferences() { Record("ShowPreferences"); }
void RecordingSuite::ShowComposer() { Record("ShowComposer"); }

void RecordingSuite::FillComposer(const std::string& to, const std::string& subject, const std::string& body)
{
    composerTo = to;
    composerSubject = subject;
    composerBody = body;
    Record("FillComposer", {to, subject, body});
}

// A query, so it leaves no trace in log or calls and runs no hook.
void RecordingSuite::ReadComposer(std::string& to, std::string& subject, std::string& body)
{
    to = composerTo;
    subject = composerSubject;
    body = composerBody;
}

void RecordingSuite::ComposeQueue(const std::string& to, const std::string& subject, const std::string& body)
{
    // The composer fields take the queued texts too, replacing what FillComposer set; composerCc
    // stays as it was. All of this precedes Record so that a hook can read it.
    composerTo = to;
    composerSubject = subject;
    composerBody = body;
    queued.push_back({to, subject, body});
    Record("ComposeQueue", {to, subject, body});
}

void RecordingSuite::SetComposerCc(const std::string& ccList)
{
    composerCc = ccList;
    Record("SetComposerCc", {ccList});
}

void RecordingSuite::ShowMailCheck() { Record("ShowMailCheck"); }
void RecordingSuite::ShowSorting() { Record("ShowSorting"); }
void RecordingSuite::LoadSortRules() { Record("LoadSortRules"); }
void RecordingSuite::ShowChannels() { Record("ShowChannels"); }
void RecordingSuite::TuneChannel(const std::string& number) { Record("TuneChannel", {number}); }
void RecordingSuite::ChannelPageLoaded(const std::string& address) { Record("ChannelPageLoaded", {address}); }
void RecordingSuite::ShowFtp() { Record("ShowFtp"); }

void RecordingSuite::OpenFtpAddress(const std::string& host, const std::string& path)
{
    Record("OpenFtpAddress", {host, path});
}

void RecordingSuite::OpenStore(const std::string& address) { Record("OpenStore", {address}); }
void RecordingSuite::ShowAbout() { Record("ShowAbout"); }
void RecordingSuite::Exit() { Record("Exit"); }

}  // namespace tess
