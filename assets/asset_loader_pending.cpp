// Nothing to load until the assets land.
#include "assets/asset_loader.h"

ShowAssets assets = {};

int LoadAssets() { return 0; }
