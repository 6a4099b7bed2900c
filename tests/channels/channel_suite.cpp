/*
 * Builds the application suite for the channel tests in the order its parts depend on each other:
 * platform, component factory, then the suite that is given both. The accessors need Start to have
 * run.
 */
#include "tests/channels/channel_suite.h"

#include "channels/new_channel_window.h"
#include "shell/main_window.h"

namespace tess {

ChannelSuite::ChannelSuite() = default;

ChannelSuite::~ChannelSuite()
{
    // The suite was built on a reference to the factory, so it goes first.
    suite_.reset();
    components_.reset();
}

AppSuite& ChannelSuite::Start(std::unique_ptr<FakeComponentFactory> factory)
{
    platform_.emplace(Bind());
    components_ = factory ? std::move(factory) : std::make_unique<FakeComponentFactory>();
    suite_ = std::make_unique<AppSuite>(*platform_, *components_);
    suite_->Start(false);
    return *suite_;
}

FakeWebster& ChannelSuite::MainView()
{
    return static_cast<FakeWebster&>(*suite_->Main()->browserView);
}

FakeWebster& ChannelSuite::DirectoryFetcher()
{
    // The cast is unchecked and holds only if the factory made a FakeWebster. With a factory that
    // creates real fetchers, use the form's member instead.
    return static_cast<FakeWebster&>(*suite_->NewChannel()->directoryFetcher);
}

FakeWebster& ChannelSuite::OfferFetcher()
{
    return static_cast<FakeWebster&>(*suite_->NewChannel()->offerFetcher);
}

}  // namespace tess
