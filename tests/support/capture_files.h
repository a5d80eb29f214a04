// What the capture tests need around the program: running it with a chosen
// environment (on support/child_process.h), and reading back PNG and WAV files.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/child_process.h"

struct ProgramRun {
    int exitCode;   // -1 when it did not exit normally
    std::string errorText;
};

// Runs the intro's binary with these arguments and waits for it.
ProgramRun RunIntro(const std::vector<std::string>& args, const EnvChanges& env = {});

// Starts it without waiting; its standard error goes to `errorPath`.
pid_t StartIntro(const std::vector<std::string>& args, const std::string& errorPath, const EnvChanges& env = {});
// Waits for a started program; its exit code, or -1.
int WaitIntro(pid_t child);
// As WaitIntro, but a program still running after `seconds` is killed and
// reported with exit code -2.
int WaitIntroWithin(pid_t child, int seconds);

// As RunIntro, but a program still running after `seconds` is killed and
// reported with exit code -2: a test of a fault never hangs.
ProgramRun RunIntroWithin(const std::vector<std::string>& args, int seconds, const EnvChanges& env = {});

// Runs any program (looked up on PATH) and returns its standard output.
std::string RunAndRead(const std::vector<std::string>& args, int* exitCode = nullptr);

struct PngImage {
    int width = 0;
    int height = 0;
    int colourType = -1;
    int bitDepth = 0;
    std::vector<unsigned char> rgb;  // top row first
};
// False when the file is missing or not a complete PNG.
bool ReadPng(const std::string& path, PngImage* image);

struct WavInfo {
    bool wellFormed = false;  // RIFF/WAVE, fmt and data chunks where they belong
    uint32_t riffSize = 0;
    uint16_t format = 0;
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint16_t bitsPerSample = 0;
    uint32_t dataBytes = 0;
    uint64_t fileBytes = 0;
};
WavInfo ReadWavInfo(const std::string& path);

// Names in a directory, sorted.
std::vector<std::string> ListDirectory(const std::string& path);
bool FilesEqual(const std::string& a, const std::string& b);
std::string FramePathIn(const std::string& dir, int index);
