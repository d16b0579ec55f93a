// Blank stand-ins for the stored text screens, linked only while the real ones
// are not part of the tree.
#include "content/screens.h"

const uint8_t TitleScreen[kTextScreenBytes] = {80, 0, 25, 0, 0xA0, 0x0F};
const uint8_t ArticleFrameScreen[kTextScreenBytes] = {80, 0, 25, 0, 0xA0, 0x0F};
const uint8_t ClosingScreen[kTextScreenBytes] = {80, 0, 25, 0, 0xA0, 0x0F};
