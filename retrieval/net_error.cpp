/*
 * Turns numeric error codes into fixed English sentences and formats codes for display. The texts
 * sit in one constant table, ordered by code, and NetErrorText finds a row in it by binary search.
 * CodeWithText builds on that lookup, while CodeAfterPrefix prints the bare number and does not
 * touch the table. Nothing here changes at run time; the order and length of the table are checked
 * while compiling, so a bad edit stops the build.
 */
#include "retrieval/net_error.h"

#include <algorithm>
#include <string_view>

namespace tess {

namespace {

// One code with its sentence. The views point at string literals, which live as long as the
// program, so the table needs no allocation or set-up at start. Codes must fit 16 signed bits; the
// largest one now is 11000, and a row above 32767 would not compile inside the braces.
struct ErrorRow {
    std::int16_t code;
    std::string_view text;
};

// Sorted by code for a binary search.
constexpr ErrorRow kRows[] = {
    {0, "No error."},
    {4, "System level interrupt interrupted socket operation."},
    {9, "Generic error for invalid format (bad format)."},
    {13, "Generic error for access violation."},
    {14, "Generic error for fault."},
    {22, "Generic error for invalid format, entry, etc."},
    {24, "Generic file error."},
    {25, "The IP address provided is not valid or the host specified by the IP address does not exist."},
    {38, "Invalid socket or not connected to remote."},
    {48, "The specified address is already in use."},
    {49, "The specified address is not available."},
    {50, "The connected network is not available."},
    {51, "The connected network is not reachable."},
    {52, "The connected network connection has been reset."},
    {53, "The current connection has been aborted by the network or intermediate services."},
    {54, "The current socket connection has been reset."},
    {57, "The current socket has not been connected."},
    {58, "The connection has been shutdown."},
    {60, "The current connection has timed-out."},
    {61, "The requested connection has been refused by the remote host."},
    {63, "Specified host name is too long."},
    {64, "Remote host is currently unavailable."},
    {65, "Remote host is currently unreachable."},
    {91, "Remote system is not ready."},
    {92, "Current socket version is not supported by the application."},
    {93, "Socket API is not initialized."},
    {101, "Socket has been disconnected."},
    {110, "A restart marker has been received from the remote host."},
    {120, "FTP service will be ready later."},
    {125, "FTP data connection is already open."},
    {150, "FTP file status is OK."},
    {200, "FTP command is OK."},
    {202, "FTP command is not implemented."},
    {210, "No mail connection is available."},
    {211, "Originating e-mail address is invalid."},
    {212, "Destination e-mail address is invalid."},
    {213, "Domain name provided to SMTP is invalid."},
    {214, "Cannot send e-mail data."},
    {215, "Cannot end the transmission of e-mail."},
    {216, "Unable to end the e-mail session."},
    {217, "CC address(es) are invalid."},
    {220, "FTP service is ready for new user."},
    {221, "POP statistics unavailable."},
    {222, "POP e-mail list is unavailable."},
    {223, "Invalid POP account user name."},
    {224, "Invalid POP account user password."},
    {225, "Unable to logoff of POP server."},
    {226, "Unable to delete mail."},
    {227, "Unable to get mail."},
    {228, "Unable to undelete mail."},
    {229, "Unable to retrieve UIDL information."},
    {230, "Unable to log into FTP server."},
    {250, "Requested file action OK, completed."},
    {257, "Path created."},
    {331, "Invalid FTP password."},
    {332, "Invalid FTP account."},
    {350, "File aciton pending further information."},
    {400, "Service disconnected."},
    {411, "No such newsgroup."},
    {412, "No newsgroup selected for operation."},
    {420, "No article has been selected."},
    {421, "No next article available in selected group."},
    {422, "No previous article available in selected group."},
    {423, "No such article available in selected group."},
    {425, "Cannot open data connection."},
    {426, "Connection closed; transfer aborted."},
    {430, "No such article available in selected group."},
    {435, "Article not wanted, do not send to server."},
    {436, "Transfer failed, try again later."},
    {437, "Article rejected, do no resend."},
    {440, "Posting of articles not allowed."},
    {441, "Posting of the article failed."},
    {450, "Requested file action not taken."},
    {451, "Local error in processing."},
    {452, "Insufficient storage space in system."},
    {500, "Syntax error, command unrecognized."},
    {501, "Syntax error in arguments."},
    {502, "Access is restricted or denied."},
    {503, "Program fault, operation not performed."},
    {504, "FTP command not implemented."},
    {530, "Not logged into remote host."},
    {532, "Need account on remote host to store files."},
    {550, "Requested action not taken."},
    {551, "Page type unknown."},
    {552, "Exceeded storage allocation."},
    {553, "File name not allowed."},
    {926, "Local file is invalid."},
    {927, "Local file is invalid."},
    {1001, "Host not found."},
    {1002, "Not authorized, host not found."},
    {1003, "Non-recoverable error."},
    {1004, "No data available for request."},
    {1010, "Query requires an output file."},
    {1011, "Unable to execute application."},
    {1012, "Unable to send data."},
    {1013, "Unable to connect to remote."},
    {1100, "Invalid or unsupported attachment."},
    {11000, "Requested operation already being executed.  Retry the request or continue."},
};

// Compares each row with the one before it, starting at index 1 so that i - 1 stays valid. The
// test is >=, so a repeated code fails as well as a misplaced one. Equal texts are allowed: 926
// and 927 share a sentence but have different codes.
constexpr bool RowsSorted()
{
    for (std::size_t i = 1; i < std::size(kRows); ++i) {
        if (kRows[i - 1].code >= kRows[i].code) {
            return false;
        }
    }
    return true;
}
// The binary search relies on this order; with a row out of place it could miss codes that are in
// the table.
static_assert(RowsSorted(), "error rows must stay sorted by code");
// Catches a row lost or doubled by a careless edit. When a row is added or removed on purpose,
// this number has to change with it.
static_assert(std::size(kRows) == 98, "the table has 98 codes");

}  // namespace

// Code 0 has a row of its own, so it gives "No error." and not the text for unknown codes.
// Negative codes have no row.
std::string NetErrorText(std::int16_t code)
{
    // Finds the first row whose code is not less than the one asked for. For a missing code that
    // is the next larger row, or the end of the table.
    const auto* row = std::lower_bound(std::begin(kRows), std::end(kRows), code,
                                       [](const ErrorRow& r, std::int16_t c) { return r.code < c; });
    // The end test must come first, since the end cannot be read. The comparison then rejects a
    // near miss: 5 lands on the row for 9 and counts as unknown, and 11001 runs to the end.
    if (row != std::end(kRows) && row->code == code) {
        return std::string(row->text);
    }
    return "Unknown error code.";
}

// The number stays visible even when it has no row: 5 gives "5 - Unknown error code.".
std::string CodeWithText(std::int16_t code)
{
    return std::to_string(code) + " - " + NetErrorText(code);
}

// Takes a full int, so it also handles values outside the 16-bit range of the table. The minus
// sign takes the place of the blank: with the prefix "Code", 5 gives "Code 5" and -5 gives
// "Code-5".
std::string CodeAfterPrefix(const std::string& prefix, int code)
{
    return prefix + (code >= 0 ? " " : "") + std::to_string(code);
}

}  // namespace tess
