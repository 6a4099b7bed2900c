#pragma once

#include "suite/suite.h"

#include <string>
#include <vector>

namespace tess {

// A Suite for testing one window alone: it hands out the platform and components it was given
// and records the names of the other operations the window calls.
class StubSuite : public Suite {
public:
    StubSuite(Platform& platform, ComponentFactory& components)
        : platform_(platform)
        , components_(components)
    {
    }

    std::vector<std::string> calls;

    Platform& platform() override { return platform_; }
    ComponentFactory& components() override { return components_; }
    std::string& MailPassword() override { return password_; }
    void OldmailBtn() override { calls.push_back("OldmailBtn"); }
    void GetmailBtn() override { calls.push_back("GetmailBtn"); }
    void DelBtn() override { calls.push_back("DelBtn"); }
    void Telephone() override { calls.push_back("Telephone"); }
    void LoadIntoBrowser(const std::string&) override { calls.push_back("LoadIntoBrowser"); }
    void ShowInBrowserView(const std::string&) override { calls.push_back("ShowInBrowserView"); }
    void SetAddressBox(const std::string&) override { calls.push_back("SetAddressBox"); }
    void ShowReturnButton() override { calls.push_back("ShowReturnButton"); }
    void RefreshMailList() override { calls.push_back("RefreshMailList"); }
    void ShowPreferences() override { calls.push_back("ShowPreferences"); }
    LiveSettings Settings() override { return {}; }
    void ShowComposer() override { calls.push_back("ShowComposer"); }
    void FillComposer(const std::string&, const std::string&, const std::string&) override { calls.push_back("FillComposer"); }
    void ComposeQueue(const std::string&, const std::string&, const std::string&) override { calls.push_back("ComposeQueue"); }
    void ShowMailCheck() override { calls.push_back("ShowMailCheck"); }
    void ShowSorting() override { calls.push_back("ShowSorting"); }
    void ShowChannels() override { calls.push_back("ShowChannels"); }
    void TuneChannel(const std::string&) override { calls.push_back("TuneChannel"); }
    void ChannelPageLoaded(const std::string&) override { calls.push_back("ChannelPageLoaded"); }
    void ShowFtp() override { calls.push_back("ShowFtp"); }
    void OpenFtpAddress(const std::string&, const std::string&) override { calls.push_back("OpenFtpAddress"); }
    void OpenStore(const std::string&) override { calls.push_back("OpenStore"); }
    void ShowAbout() override { calls.push_back("ShowAbout"); }
    void Exit() override { calls.push_back("Exit"); }

private:
    Platform& platform_;
    ComponentFactory& components_;
    std::string password_;
};

}  // namespace tess
