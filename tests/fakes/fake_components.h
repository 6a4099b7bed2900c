#pragma once

#include "components/component_factory.h"
#include "components/host_lookup.h"
#include "components/webster.h"

#include <QWidget>

#include <map>
#include <string>
#include <vector>

namespace tess {

// A browser control that loads nothing: the test sets what it reports and fires its events.
class FakeWebster : public Webster {
    Q_OBJECT
public:
    explicit FakeWebster(QWidget* parent = nullptr);

    QWidget* Widget() override { return widget_; }
    void SetPageAddress(const std::string& address) override;
    std::string PageAddress() const override;
    void SetHomePage(const std::string& address) override { home_ = address; }
    std::string HomePage() const override { return home_; }
    void SetLoadImages(bool load) override { loadImages_ = load; }
    bool LoadImages() const override { return loadImages_; }
    void GoBack() override { calls.push_back("GoBack"); }
    void GoForward() override { calls.push_back("GoForward"); }
    void Reload() override { calls.push_back("Reload"); }
    void StopLoading() override { calls.push_back("StopLoading"); }
    void ShowHistory() override { calls.push_back("ShowHistory"); }
    void ShowSource() override { calls.push_back("ShowSource"); }
    bool SavePage(const std::string& file) override;
    void DismissPage(const std::string& address) override;
    long DocumentSize(const std::string& address) override;
    std::string DocumentText(const std::string& address, long offset, long length) override;
    int LoadStatus(const std::string&) override { return status; }
    std::string PageTitle(const std::string& address) override;

    // What the test controls.
    int status = Idle;
    std::map<std::string, std::string> titles;     // address -> title
    std::map<std::string, std::string> documents;  // address -> bytes

    // What the control was asked.
    std::vector<std::string> loads;  // every address set, in order
    std::vector<std::string> calls;  // GoBack, Reload, ... and "SavePage <file>", "DismissPage <address>"

    // Fire the control's events as the real one would.
    void FinishLoad(const std::string& address);        // PageLoaded for address (now shown)
    bool FollowLink(const std::string& address);        // LinkFollowed; true when not cancelled
    void Hover(const std::string& address, bool flag);  // LinkHover

private:
    QWidget* widget_;
    std::string address_;
    std::string home_;
    bool loadImages_ = true;
};

class FakeHostLookup : public HostLookup {
    Q_OBJECT
public:
    std::map<std::string, std::string> addresses;  // host -> address; absent hosts fail with 1001
    std::vector<std::string> lookups;              // hosts asked through SetHostNm

    std::string ResolveHost(const std::string& host) override;
    void SetHostNm(const std::string& host) override;
};

// Builds fakes and keeps a pointer to each, in order of creation, so a test can drive them.
class FakeComponentFactory : public ComponentFactory {
public:
    std::vector<FakeWebster*> views;
    std::vector<FakeWebster*> fetchers;
    std::vector<FakeHostLookup*> lookups;

    std::unique_ptr<Webster> CreateBrowserView(QWidget* parent) override;
    std::unique_ptr<Webster> CreateFetcher(QWidget* parent) override;
    std::unique_ptr<HostLookup> CreateHostLookup() override;
};

}  // namespace tess
