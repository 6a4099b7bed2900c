#pragma once

namespace tess {

// Window sizes and places are given in twips, as the windows were first drawn; on screen a pixel
// is 15 twips.
constexpr int TwipsToPixels(int twips)
{
    return twips / 15;
}

}  // namespace tess
