#pragma once

#include "suite/suite.h"

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tess {

// One operation a window asked of the suite, with its arguments as given.
struct SuiteCall {
    std::string name;
    std::vector<std::string> args;

    bool operator==(const SuiteCall&) const = default;
};

// A Suite for windows under test: it hands out the platform and components it was given, records
// every operation the windows call, answers the queries with what the test put in its fields, and
// runs a test's hook where an operation needs a behaviour (the real window's, in the test's hands).
class RecordingSuite : public Suite {
public:
    RecordingSuite(Platform& platform, ComponentFactory& components);

    // Every operation in order, with its arguments.
    std::vector<SuiteCall> log;
    // The same operations as text (see CallText), for comparing a whole run at a glance.
    std::vector<std::string> calls;
    // Run after the named operation is recorded, e.g. hooks["GetmailBtn"].
    std::map<std::string, std::function<void()>> hooks;

    // What the queries answer.
    LiveSettings settings;
    std::string password;
    std::array<SortRuleFields, 2> sortRules;
    bool mailCheckBusy = false;
    bool mailViewShown = false;
    // What ComposerHoldsUnsentText answers.
    bool composerUnsent = false;
    // The Write Mail window's fields: FillComposer and ComposeQueue set them, ReadComposer reads them.
    std::string composerTo;
    std::string composerSubject;
    std::string composerBody;
    // What ComposeQueue was handed, in order.
    struct Queued {
        std::string to;
        std::string subject;
        std::string body;
    };
    std::vector<Queued> queued;
    std::string composerCc;  // SetComposerCc's list

    // How often an entry of calls occurs.
    int Count(const std::string& call) const;
    // The arguments of the last call of the named operation; empty when it was never called.
    std::vector<std::string> LastArgs(const std::string& name) const;

    Platform& platform() override { return *platform_; }
    ComponentFactory& components() override { return *components_; }
    std::string& MailPassword() override { return password; }

    void OldmailBtn() override;
    void GetmailBtn() override;
    void DelBtn() override;
    void Telephone() override;
    void LoadIntoBrowser(const std::string& address) override;
    void ShowInBrowserView(const std::string& address) override;
    void SetAddressBox(const std::string& text) override;
    void ShowReturnButton() override;
    void RefreshMailList() override;
    void ShowPreferences() override;
    LiveSettings Settings() override { return settings; }
    void ShowComposer() override;
    void FillComposer(const std::string& to, const std::string& subject, const std::string& body) override;
    void ReadComposer(std::string& to, std::string& subject, std::string& body) override;
    void ComposeQueue(const std::string& to, const std::string& subject, const std::string& body) override;
    void SetComposerCc(const std::string& ccList) override;
    void ShowMailCheck() override;
    void ShowSorting() override;
    void LoadSortRules() override;
    std::array<SortRuleFields, 2> SortRules() override { return sortRules; }
    void ShowChannels() override;
    void TuneChannel(const std::string& number) override;
    void ChannelPageLoaded(const std::string& address) override;
    void ShowFtp() override;
    void OpenFtpAddress(const std::string& host, const std::string& path) override;
    void OpenStore(const std::string& address) override;
    void ShowAbout() override;
    void Exit() override;
    bool MailCheckBusy() override { return mailCheckBusy; }
    bool MailViewShown() override { return mailViewShown; }
    bool ComposerHoldsUnsentText() override { return composerUnsent; }

protected:
    // For suites that make their platform and components after this base: call Attach before use.
    RecordingSuite() = default;
    void Attach(Platform& platform, ComponentFactory& components);

    // Adds the call to log and calls, then runs its hook.
    void Record(const std::string& name, std::vector<std::string> args = {});
    // The entry for calls: the name and its arguments separated by blanks; the Write Mail texts
    // are left out (they are in the composer fields and queued). Empty: no entry.
    virtual std::string CallText(const SuiteCall& call) const;

private:
    Platform* platform_ = nullptr;
    ComponentFactory* components_ = nullptr;
};

}  // namespace tess
