/*
 * Runs add and locate against the channel directory that ships with the program, read from disk by
 * the real fetcher while the browser views stay fake. The directory file is copied into the
 * temporary application folder first, since the form looks for it there. A click starts the load,
 * and WaitForDirectory then runs the event loop until the page has arrived.
 */
#include "channels/channel_changer.h"
#include "channels/new_channel_window.h"
#include "components/real_component_factory.h"
#include "components/webster.h"
#include "platform/paths.h"
#include "platform/textfile.h"
#include "tests/channels/channel_suite.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace tess {
namespace {

// Fake browser views, but the real fetcher: the directory is read from the shipped channel site.
class RealFetcherFactory : public FakeComponentFactory {
public:
    // Only fetchers are real here, so ChannelSuite::DirectoryFetcher, which casts to the fake
    // type, must not be used in these tests.
    std::unique_ptr<Webster> CreateFetcher(QWidget* parent) override { return real_.CreateFetcher(parent); }

private:
    RealComponentFactory real_;
};

class ShippedSiteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        const fs::path site = fs::path(t_.appFolder) / "channelsite";
        fs::create_directories(site);
        fs::copy(fs::path(TESS_CHANNEL_SITE) / "channels.txt", site / "channels.txt");
        t_.Start(std::make_unique<RealFetcherFactory>());
        t_.suite().ShowChannels();
        t_.suite().Changer()->AddClick();
        form_ = t_.suite().NewChannel();
    }

    void WaitForDirectory()
    {
        // The spy is attached after the click that starts the load. This works because the fetcher
        // reports an arrival from the event loop and not from within the call that set the
        // address.
        QSignalSpy arrived(form_->directoryFetcher.get(), &Webster::PageLoaded);
        ASSERT_TRUE(arrived.wait(10000));
    }

    ChannelSuite t_;
    NewChannelWindow* form_ = nullptr;
};

TEST_F(ShippedSiteTest, AddsAChannelListedInTheShippedDirectory)
{
    form_->nameBox->setText(QStringLiteral("Weather Desk"));
    form_->actionBox->setText(QStringLiteral("https://www.weather.gov/"));
    form_->numberBox->setText(QStringLiteral("12"));
    form_->AddChannelClick();
    WaitForDirectory();
    EXPECT_TRUE(t_.dialogs.shown.empty());
    EXPECT_EQ(t_.settings->Read("Channels", "12", "0"), "Weather Desk");
    EXPECT_EQ(t_.settings->Read("Chanact", "12", "0"), "https://www.weather.gov/");
}

TEST_F(ShippedSiteTest, LocatesChannelsOfTheShippedDirectory)
{
    form_->nameBox->setText(QStringLiteral("desk"));
    form_->LocateClick();
    WaitForDirectory();
    const auto messages = t_.dialogs.Messages();
    // Exactly two shipped entries may have "desk" in their line; another one would change this
    // count.
    ASSERT_EQ(messages.size(), 2u);
    // rfind from position 0 tests for a prefix, so the descriptions after the names may change.
    EXPECT_EQ(messages[0].rfind("(4) MARKET WATCH DESK", 0), 0u);
    EXPECT_EQ(messages[1].rfind("(12) WEATHER DESK", 0), 0u);
    EXPECT_FALSE(FileExists(AppendName(t_.appFolder, "channels.ucl")));
}

}  // namespace
}  // namespace tess
