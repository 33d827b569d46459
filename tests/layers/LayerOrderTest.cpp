// The folders of src/ and what each may include come from src/Layers.txt, the
// table CMake links the libraries from. A file includes headers of its own
// folder and of the folders its line names (and what those name in turn),
// never anything else; every folder of src/ stands on a line of its own, and
// none is nested in another. The tests of a folder (tests/archive/ for
// src/archive/) hold to the same line: neither they nor the helpers of
// tests/support/ they use reach a folder it does not name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kSource = fs::weakly_canonical(MORFETA_SOURCE_DIR);
const fs::path kTests = fs::weakly_canonical(MORFETA_TESTS_DIR);
const fs::path kTestSupport = kTests / "support";

struct LayerTable {
  std::vector<std::string> order;                         // as the lines stand
  std::map<std::string, std::vector<std::string>> named;  // folder -> what it names
  std::vector<std::string> problems;
};

LayerTable readLayerTable() {
  LayerTable table;
  std::ifstream in(kSource / "Layers.txt");
  if (!in) table.problems.push_back("src/Layers.txt cannot be read");
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) {
      table.problems.push_back("src/Layers.txt:" + std::to_string(number) + " has no colon");
      continue;
    }
    const std::string folder = line.substr(0, colon);
    std::istringstream uses(line.substr(colon + 1));
    std::vector<std::string> named;
    for (std::string use; uses >> use;) {
      if (use.find("::") != std::string::npos) continue;  // a system library
      if (!table.named.contains(use)) {
        table.problems.push_back("src/Layers.txt:" + std::to_string(number) + ": " + folder +
                                 " names " + use + ", which is not on a line above it");
      }
      named.push_back(use);
    }
    table.order.push_back(folder);
    table.named[folder] = named;
  }
  return table;
}

// Every folder a folder may include: what it names, and what those name.
std::set<std::string> allowedFrom(const LayerTable& table, const std::string& folder) {
  std::set<std::string> allowed{folder};
  std::vector<std::string> pending{folder};
  while (!pending.empty()) {
    const std::string next = pending.back();
    pending.pop_back();
    const auto named = table.named.find(next);
    if (named == table.named.end()) continue;
    for (const auto& use : named->second) {
      if (allowed.insert(use).second) pending.push_back(use);
    }
  }
  return allowed;
}

// A file of src/ itself is a program's main, named in the table by its
// own name (main.cpp: "main").
std::string folderOf(const fs::path& file) {
  const std::string folder = fs::relative(file, kSource).parent_path().generic_string();
  return folder.empty() ? file.stem().string() : folder;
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

bool isUnder(const fs::path& file, const fs::path& folder) {
  const fs::path relative = fs::relative(file, folder);
  return !relative.empty() && *relative.begin() != "..";
}

// The file a quoted include of a test names: beside the including file,
// then from tests/, then from src/. Empty when it is none of these.
fs::path includedByTest(const fs::path& includer, const std::string& name) {
  for (const fs::path& base : {includer.parent_path(), kTests, kSource}) {
    if (fs::exists(base / name)) return fs::weakly_canonical(base / name);
  }
  return {};
}

// Where a test reaches a folder it may not: the file and line of the
// include, and the test file whose includes led there.
struct TestReach {
  fs::path file;
  int line = 0;
  std::string name;
  std::string target;
};

// Walks the includes of `start` and of every helper of tests/support/ it
// reaches (a helper's source too, which the test program links), and gives
// each include of src/ outside `allowed`. `walked` keeps each file to one
// walk per test folder.
std::vector<TestReach> forbiddenReaches(const fs::path& start, const std::set<std::string>& allowed,
                                        std::set<fs::path>& walked) {
  std::vector<TestReach> reaches;
  std::vector<fs::path> pending{start};
  while (!pending.empty()) {
    const fs::path file = pending.back();
    pending.pop_back();
    if (!walked.insert(file).second) continue;
    std::ifstream in(file);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      const std::string name = quotedInclude(line);
      if (name.empty()) continue;
      const fs::path included = includedByTest(file, name);
      if (included.empty()) continue;
      if (isUnder(included, kSource)) {
        const std::string target = folderOf(included);
        if (!allowed.contains(target)) reaches.push_back({file, number, name, target});
      } else if (isUnder(included, kTestSupport)) {
        pending.push_back(included);
        fs::path source = included;
        if (fs::exists(source.replace_extension(".cpp"))) pending.push_back(source);
      }
    }
  }
  return reaches;
}

TEST(LayerOrder, TheTableReadsTopToBottom) {
  const LayerTable table = readLayerTable();
  for (const auto& problem : table.problems) ADD_FAILURE() << problem;
  EXPECT_FALSE(table.order.empty());
}

TEST(LayerOrder, EveryFolderIsOneLibraryOnALineOfTheTable) {
  const LayerTable table = readLayerTable();
  for (const auto& entry : fs::recursive_directory_iterator(kSource)) {
    const std::string relative = fs::relative(entry.path(), kSource).generic_string();
    if (entry.is_directory()) {
      EXPECT_EQ(relative.find('/'), std::string::npos)
          << "src/" << relative << " is nested in another library's folder";
      EXPECT_TRUE(table.named.contains(relative))
          << "src/" << relative << "/ has no line in src/Layers.txt";
    } else if (isSource(entry.path()) && entry.path().parent_path() == kSource) {
      EXPECT_TRUE(table.named.contains(entry.path().stem().string()))
          << "src/" << relative << ", a program's main, has no line in src/Layers.txt";
    }
  }
}

TEST(LayerOrder, EveryIncludeIsAllowedByTheTable) {
  const LayerTable table = readLayerTable();
  for (const auto& entry : fs::recursive_directory_iterator(kSource)) {
    if (!entry.is_regular_file() || !isSource(entry.path())) continue;
    const std::string folder = folderOf(entry.path());
    const std::set<std::string> allowed = allowedFrom(table, folder);
    std::ifstream in(entry.path());
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      const std::string name = quotedInclude(line);
      if (name.empty()) continue;
      const fs::path included = includedFile(entry.path(), name);
      if (included.empty()) continue;
      const std::string target = folderOf(included);
      EXPECT_TRUE(allowed.contains(target))
          << "src/" << fs::relative(entry.path(), kSource).generic_string() << ":" << number
          << " includes \"" << name << "\": " << folder << "/ may not include " << target
          << "/ (src/Layers.txt)";
    }
  }
}

TEST(LayerOrder, TestsOfAFolderUseOnlyWhatItMayInclude) {
  const LayerTable table = readLayerTable();
  for (const auto& folderEntry : fs::directory_iterator(kTests)) {
    const std::string folder = folderEntry.path().filename().string();
    if (!folderEntry.is_directory() || !table.named.contains(folder)) continue;
    const std::set<std::string> allowed = allowedFrom(table, folder);
    for (const auto& entry : fs::recursive_directory_iterator(folderEntry.path())) {
      if (!entry.is_regular_file() || !isSource(entry.path())) continue;
      std::set<fs::path> walked;
      const fs::path start = fs::weakly_canonical(entry.path());
      for (const TestReach& reach : forbiddenReaches(start, allowed, walked)) {
        ADD_FAILURE() << "tests/" << fs::relative(reach.file, kTests).generic_string() << ":"
                      << reach.line << " includes \"" << reach.name << "\""
                      << (reach.file == start ? std::string()
                                              : ", reached from tests/" +
                                                    fs::relative(start, kTests).generic_string())
                      << ": a test of " << folder << "/ may not use " << reach.target
                      << "/ (src/Layers.txt)";
      }
    }
  }
}

}  // namespace
