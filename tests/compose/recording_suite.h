#pragma once

#include "suite/suite.h"

#include <string>
#include <vector>

namespace tess {

// A Suite for one window under test: records which operations the window called and answers
// Settings() with what the test put in settings.
class RecordingSuite : public Suite {
public:
    RecordingSuite(Platform& platform, ComponentFactory& components)
        : platform_(platform)
        , components_(components)
    {
    }

    LiveSettings settings;
    std::vector<std::string> calls;

    Platform& platform() override { return platform_; }
    ComponentFactory& components() override { return components_; }
    std::string& MailPassword() override { return password_; }

    void OldmailBtn() override { calls.push_back("OldmailBtn"); }
    void GetmailBtn() override { calls.push_back("GetmailBtn"); }
    void DelBtn() override { calls.push_back("DelBtn"); }
    void Telephone() override { calls.push_back("Telephone"); }
    void LoadIntoBrowser(const std::string& a) override { calls.push_back("LoadIntoBrowser " + a); }
    void ShowInBrowserView(const std::string& a) override { calls.push_back("ShowInBrowserView " + a); }
    void SetAddressBox(const std::string& t) override { calls.push_back("SetAddressBox " + t); }
    void ShowReturnButton() override { calls.push_back("ShowReturnButton"); }
    void RefreshMailList() override { calls.push_back("RefreshMailList"); }
    void ShowPreferences() override { calls.push_back("ShowPreferences"); }
    LiveSettings Settings() override { return settings; }
    void ShowComposer() override { calls.push_back("ShowComposer"); }
    void FillComposer(const std::string&, const std::string&, const std::string&) override
    {
        calls.push_back("FillComposer");
    }
    void ComposeQueue(const std::string&, const std::string&, const std::string&) override
    {
        calls.push_back("ComposeQueue");
    }
    void ShowMailCheck() override { calls.push_back("ShowMailCheck"); }
    void ShowSorting() override { calls.push_back("ShowSorting"); }
    void ShowChannels() override { calls.push_back("ShowChannels"); }
    void TuneChannel(const std::string& n) override { calls.push_back("TuneChannel " + n); }
    void ChannelPageLoaded(const std::string& a) override { calls.push_back("ChannelPageLoaded " + a); }
    void ShowFtp() override { calls.push_back("ShowFtp"); }
    void OpenFtpAddress(const std::string& h, const std::string& p) override
    {
        calls.push_back("OpenFtpAddress " + h + " " + p);
    }
    void OpenStore(const std::string& a) override { calls.push_back("OpenStore " + a); }
    void ShowAbout() override { calls.push_back("ShowAbout"); }
    void Exit() override { calls.push_back("Exit"); }

private:
    Platform& platform_;
    ComponentFactory& components_;
    std::string password_;
};

}  // namespace tess
