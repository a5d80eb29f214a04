// Which subsystem may include which: the capture draws the show as the live
// program does, but through the units both use (the platform edge, the
// timeline's frame), never through the live program's own folder, which
// includes the capture to start it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The display settings are a leaf every folder reads (the show's picture
// size), though they live in app/.
constexpr const char* kReadByAll = "#include \"app/display_settings.h\"";

// The files of `folder` that include something from `other`/.
std::vector<std::string> FilesIncluding(const std::string& folder, const std::string& other) {
    std::vector<std::string> found;
    const std::filesystem::path root = std::filesystem::path(QUENMAR_SOURCE_DIR) / folder;
    for (const auto& entry : std::filesystem::directory_iterator(root)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file() || (!name.ends_with(".cpp") && !name.ends_with(".h"))) continue;
        std::ifstream file(entry.path());
        for (std::string line; std::getline(file, line);) {
            if (line.rfind("#include \"" + other + "/", 0) == 0 && line != kReadByAll) {
                found.push_back(folder + "/" + name + ": " + line);
                break;
            }
        }
    }
    return found;
}

struct Layer {
    const char* folder;
    const char* mustNotInclude;
};

TEST(IncludeLayers, NoFolderIncludesWhatMustNotKnowIt) {
    const std::vector<Layer> layers = {
        {"capture", "app"},       // app/ starts the capture
        {"platform", "capture"},  // the edge serves the capture, not the reverse
        {"platform", "timeline"},
        {"assets", "capture"},
        {"timeline", "capture"},
    };
    for (const Layer& layer : layers) {
        const std::vector<std::string> found = FilesIncluding(layer.folder, layer.mustNotInclude);
        std::string listed;
        for (const std::string& f : found) listed += f + "\n";
        EXPECT_TRUE(found.empty()) << listed;
    }
}

}  // namespace
