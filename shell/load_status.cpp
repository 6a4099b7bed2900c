/*
 * Maps load states 1 to 6 to fixed title texts; other numbers, such as 0, give null, so callers
 * test first.
 */
#include "shell/load_status.h"

namespace tess {

const char* LoadStatusTitle(int state)
{
    switch (state) {
    case 1:
        return "Connecting";
    case 2:
        return "Waiting For Server";
    case 3:
        return "Loading Page";
    case 4:
        return "Loading Images";
    case 5:
        return "Load Failed";
    case 6:
        return "Server Error";
    default:
        return nullptr;
    }
}

}  // namespace tess
