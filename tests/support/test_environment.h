// Environment variables for the tests that change them, on every system the
// suite runs on (Windows has _putenv_s, where an empty value removes the name).
#pragma once

void SetVariable(const char* name, const char* value, int overwrite);
void UnsetVariable(const char* name);
