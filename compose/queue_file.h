#pragma once

#include "platform/clock.h"

#include <string>
#include <vector>

namespace tess {

// One queued message: the Write Mail window's fields as the queue keeps them.
struct QueuedMessage {
    std::string to;
    std::string subject;
    std::string cc;   // path of the CC mailing-list file
    std::string bcc;  // path of the BCC mailing-list file
    std::string attachment;
    std::string body;
};

// "FROM: " + To, "SUBJECT: " + Subject, "CC:" + CC or nothing, "BCC:" + BCC or nothing,
// "ATTACHMENT: " + Attachment or nothing, then the body; each ended by CR LF.
std::string QueueFileText(const QueuedMessage& message);

// "q" + month + day + minute + second + ".txt", without leading zeros: q3579.txt on 5 March at
// 10:07:09.
std::string QueueFileName(const LocalTime& now);

// A queue file read back. With the five header lines at their places (labels in any case), each
// field is the rest of its line, whole, and the body is everything after the fifth line, line
// breaks and all, less the file's last CR LF: what was queued comes back unchanged. A file
// without that layout is read by its labels as before: FROM:, SUBJECT:, CC:, BCC: and ATTACHMENT:
// lines set their field, a line holding none of the labels anywhere joins the body without a
// line break, any other line is dropped.
QueuedMessage ReadQueueFile(const std::string& bytes);

// Writes bytes as folder/name, or under the first free "stem-N.ext" when that name is taken (also
// by a file that appears meanwhile): a queued file is never replaced. The file appears whole or
// not at all. Returns the name used, empty when nothing could be written.
std::string WriteQueueFile(const std::string& folder, const std::string& name, const std::string& bytes);

// The file of the queue folder written longest ago (names tell the month, day, minute and second
// but not the order); empty when there is none.
std::string OldestQueueFile(const std::string& folder);

// The files of the queue folder in name order (letters compared without regard to case).
std::vector<std::string> QueueFileNames(const std::string& folder);

}  // namespace tess
