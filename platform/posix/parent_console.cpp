#include "platform/parent_console.h"

void UseParentConsole() {}
