#pragma once

#include "platform/text.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tess {

// Channel numbers are 16-bit signed integers. Blanks around the digits and one sign are allowed;
// anything else, or a value out of range, gives nothing.
std::optional<std::int16_t> ParseChannelNumber(const std::string& text);

// The readout after channel up (+1) or down (-1); nothing when the readout is not a channel
// number or the result would leave the 16-bit range, so the readout is never made wrong.
std::optional<std::string> StepChannel(const std::string& readout, int delta);

// Rows of the number list whose text equals the readout character for character.
std::vector<int> RowsWithText(const std::vector<std::string>& numbers, const std::string& readout);

// Rows of the number list whose number equals the typed one (007 finds 7).
std::vector<int> RowsWithNumber(const std::vector<std::string>& numbers, std::int16_t typed);

// An action is a web address when it begins with "HTTP://" or "HTTPS://" in any case; else a
// command line.
bool IsWebAction(const std::string& action);

// Whether the directory lists "(number) name", matched with case counted; the typed texts keep
// their wildcards.
bool DirectoryLists(const std::string& directory, const std::string& number, const std::string& name);

// The lines (already upper-cased) that contain the upper-cased name.
std::vector<std::string> LinesNaming(const std::vector<std::string>& upperLines, const std::string& upperName);

// Fields of a channel offer page; a field the page does not carry stays empty.
struct ChannelOffer {
    std::optional<std::string> name;
    std::optional<std::string> action;
    std::optional<std::string> number;
};

// Reads the keyword lines of an offer page; a keyword given twice takes the later line.
ChannelOffer ParseChannelOffer(const std::vector<std::string>& lines);

// Lines read back from a work file end at CR; pages that end lines with a lone LF (as the web
// engine's page text does) get CR LF there, so their lines still count as lines.
std::string OfferTextWithCrLf(const std::string& text);

// Whether a page address is a channel offer.
bool IsOfferAddress(const std::string& address);

}  // namespace tess
