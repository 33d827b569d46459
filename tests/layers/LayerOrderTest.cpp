// The folders of src/ form layers: a file includes headers of its own folder
// and of the layers below it, never of a layer above, and never of a folder
// beside it in the same layer. Below the session nothing reads a key or
// draws; the console, the printer, the sound and the archive stand side by
// side and know nothing of each other.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Lowest first; "" is src/ itself (the program's main).
// clang-format off
const std::vector<std::vector<std::string>> kLayers = {
    {"base"},
    {"console", "console/printer", "console/sound", "archive"},
    {"search", "editor"},
    {"widgets"},
    {"session"},
    {"archive/dialogues", "search/dialogues", "records", "report", "cli"},
    {"shell"},
    {""},
};
// clang-format on

const fs::path kSource = fs::weakly_canonical(MORFETA_SOURCE_DIR);

std::map<std::string, int> layerOfFolder() {
  std::map<std::string, int> layers;
  for (std::size_t layer = 0; layer < kLayers.size(); ++layer) {
    for (const auto& folder : kLayers[layer]) layers[folder] = static_cast<int>(layer);
  }
  return layers;
}

std::string folderOf(const fs::path& file) {
  return fs::relative(file, kSource).parent_path().generic_string();
}

bool isSource(const fs::path& file) {
  return file.extension() == ".h" || file.extension() == ".cpp";
}

// The file a quoted include names, as the compiler finds it: beside the
// including file first, then from src/. Empty when it is neither.
fs::path includedFile(const fs::path& includer, const std::string& name) {
  for (const fs::path& base : {includer.parent_path(), kSource}) {
    if (fs::exists(base / name)) return fs::weakly_canonical(base / name);
  }
  return {};
}

// The name a quoted include line names ("" for any other line). Read by
// hand: the standard regex trips a false uninitialised-use warning of the
// sanitizer build.
std::string quotedInclude(const std::string& line) {
  std::size_t at = line.find_first_not_of(" \t");
  if (at == std::string::npos || line[at] != '#') return {};
  at = line.find_first_not_of(" \t", at + 1);
  if (at == std::string::npos || line.compare(at, 7, "include") != 0) return {};
  at = line.find_first_not_of(" \t", at + 7);
  if (at == std::string::npos || line[at] != '"') return {};
  const std::size_t end = line.find('"', at + 1);
  if (end == std::string::npos) return {};
  return line.substr(at + 1, end - at - 1);
}

TEST(LayerOrder, EveryFolderOfTheSourceHasALayer) {
  const auto layers = layerOfFolder();
  for (const auto& entry : fs::recursive_directory_iterator(kSource)) {
    if (entry.is_regular_file() && isSource(entry.path())) {
      EXPECT_TRUE(layers.contains(folderOf(entry.path())))
          << folderOf(entry.path()) << "/ (holding " << entry.path().filename().string()
          << ") is missing from the layers in " << __FILE__;
    }
  }
}

TEST(LayerOrder, NoFileIncludesAFolderAboveOrBesideItsOwn) {
  const auto layers = layerOfFolder();
  for (const auto& entry : fs::recursive_directory_iterator(kSource)) {
    if (!entry.is_regular_file() || !isSource(entry.path())) continue;
    const std::string folder = folderOf(entry.path());
    if (!layers.contains(folder)) continue;
    std::ifstream in(entry.path());
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      const std::string name = quotedInclude(line);
      if (name.empty()) continue;
      const fs::path included = includedFile(entry.path(), name);
      if (included.empty()) continue;
      const std::string target = folderOf(included);
      if (target == folder || !layers.contains(target)) continue;
      EXPECT_LT(layers.at(target), layers.at(folder))
          << "src/" << fs::relative(entry.path(), kSource).generic_string() << ":" << number
          << " includes \"" << name << "\": " << target << "/ is "
          << (layers.at(target) == layers.at(folder) ? "beside " : "above ") << folder << "/";
    }
  }
}

}  // namespace
