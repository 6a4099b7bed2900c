/*
 * Builds file addresses under the application folder; the clip address extends the site base,
 * which already ends in a slash.
 */
#include "channels/channel_addresses.h"

#include "platform/paths.h"

namespace tess {

std::string ChannelSiteBase(const std::string& appFolder)
{
    return FileAddress(AppendName(appFolder, "channelsite")) + "/";
}

std::string TvNewsClipAddress(const std::string& appFolder)
{
    return ChannelSiteBase(appFolder) + "channel1/tvnews.vdo";
}

}  // namespace tess
