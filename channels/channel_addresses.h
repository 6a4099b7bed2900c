#pragma once

#include <string>

namespace tess {

// The channel site ships beside the programs, so that channels work without a network.
// Its base address is the file address of that folder, ending in "/".
std::string ChannelSiteBase(const std::string& appFolder);

// The channel program's category pages: real public sites.
inline constexpr const char* NewsPageAddress = "https://apnews.com/";
inline constexpr const char* WeatherPageAddress = "https://www.weather.gov/";
inline constexpr const char* BusinessPageAddress = "https://www.cnbc.com/";
inline constexpr const char* SportsPageAddress = "https://www.espn.com/";
inline constexpr const char* EntertainmentPageAddress = "https://apnews.com/entertainment";
inline constexpr const char* ComputersPageAddress = "https://arstechnica.com/";

// The news clip pointer file lives on the channel site; it names a public video stream.
std::string TvNewsClipAddress(const std::string& appFolder);

}  // namespace tess
