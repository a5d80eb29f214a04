// The test program's own lookup of the built-in resources: it stands in for
// assets/resource_table.cpp (the linker takes this definition of
// FindEmbeddedResource and leaves the library's unused) and can hide a resource,
// as if the program had been built without it.
#pragma once

// Makes a resource unfindable until ShowAllResources.
void HideResource(int id);
void ShowAllResources();
