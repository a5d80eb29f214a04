// Nothing to load until the assets land.
#include "assets/asset_loader.h"

int LoadAssets() { return 0; }
