#pragma once

namespace tess {

// The title line's text for a browser load state, or null when the title line stays as it is.
const char* LoadStatusTitle(int state);

}  // namespace tess
