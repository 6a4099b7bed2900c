#pragma once

#include "app/app_suite.h"
#include "tests/fakes/fake_components.h"
#include "tests/fakes/test_platform.h"

#include <memory>
#include <optional>
#include <string>

namespace tess {

// The whole suite on a temporary application folder, a real settings file and fake components,
// as the channel windows meet it.
class ChannelSuite : public TestPlatform<> {
public:
    ChannelSuite();
    ~ChannelSuite();

    // Starts the main window (which registers channel 1), on the given factory or on fakes.
    AppSuite& Start(std::unique_ptr<FakeComponentFactory> factory = nullptr);
    AppSuite& suite() { return *suite_; }
    FakeWebster& MainView();
    // The New Channel Form's directory fetcher.
    FakeWebster& DirectoryFetcher();
    // The New Channel Form's fetcher of offer pages.
    FakeWebster& OfferFetcher();

private:
    std::optional<Platform> platform_;
    std::unique_ptr<FakeComponentFactory> components_;
    std::unique_ptr<AppSuite> suite_;
};

}  // namespace tess
