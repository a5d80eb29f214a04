#include "capture/show_reset.h"

#include "assets/asset_loader.h"
#include "particles/random_sequence.h"
#include "timeline/show_reset.h"

void ResetShowState() {
    ResetShow();
    ResetRandomSequence();  // the random cloud is drawn from the sequence's start
    ResetAssets();          // InitGraphics loads them again into the capture's context
}
