// The show's fixed, one-way sequence of scenes: credits, the logo transition,
// then the particle scene until the user quits.
#pragma once

// Starts the first credits flash. 0.
int StartTimeline();

// Runs the current scene for one frame: the scene's result (0 while it goes on),
// except at the end of the credits, where it is the particle set-up's result.
int RunTimeline();

// The scenes RunTimeline steps through: credits, logo, particles. Each has its
// part of the first trip (first_trip.cpp).
inline constexpr int kSceneCount = 3;

// The index of the current scene: 0 credits, 1 logo, 2 particles, 3 past the end.
int CurrentSceneIndex();

// Back to the credits, for a fresh show.
void ResetSequencer();
