// The time of one search over a generated archive, beside the time grep -F
// takes for the same work on the same record file. Run from any directory:
//
//   search_benchmark [--notes=N] [--archive-dir=DIR] [--no-continued] [benchmark options]
//   search_benchmark --once=EXPRESSION   (one search: its time and peak memory)
//   search_benchmark --once=A --once=B   (searches in turn in one session, as
//                                         on the screen: each one's time)
//
// The archive (N notes, 1,000,000 by default) is generated once in DIR
// (./bench-archive by default) and kept for later runs.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "BenchArchive.h"
#include "console/Clock.h"
#include "console/Console.h"
#include "console/HeadlessBackend.h"
#include "printer/PrinterPort.h"
#include "screens/SearchRun.h"
#include "screens/Session.h"
#include "search/QueryParser.h"
#include "sound/Sound.h"

namespace {

using namespace morfeta;

struct BenchQuery {
  std::string name;
  std::string expression;
  // The same search for grep: a shell command with FILE for the record
  // file, printing the count.
  std::string grepCommand;
  // Optional: grep also writing out every line it finds, as the search
  // lists every note it finds.
  std::string grepListing = {};
};

// "ALM-PORTATIL" (8 characters) accepts the notes holding one of its four
// 5-character runs; grep gets one -e per run.
const std::vector<BenchQuery> kQueries = {
    {"plain", "PORTATIL", "grep -c -F PORTATIL FILE"},
    {"and", "OLIVETTI-AND-80386", "grep -F OLIVETTI FILE | grep -c -F 80386"},
    {"not", "NOT-A", "grep -c -v -F A FILE"},
    {"not-rare", "NOT-PORTATIL", "grep -c -v -F PORTATIL FILE", "grep -v -F PORTATIL FILE | wc -l"},
    {"almost", "ALM-PORTATIL", "grep -c -F -e PORTA -e ORTAT -e RTATI -e TATIL FILE"},
};

struct Archive {
  std::filesystem::path directory;
  std::filesystem::path recordFile;
  std::int64_t notes = 0;
};

Archive archive;

void runMorfeta(benchmark::State& state, const std::string& expression) {
  HeadlessBackend keys;
  FakeClock clock;
  Console console(keys, clock);
  SilentSound sound;
  MemoryPrinterSink sink;
  PrinterPort printer(sink);
  Session session(console, sound, printer, archive.directory);
  session.archive.descriptor = ArchiveDescriptor{"BENCH", archive.notes, "", "ConfiguraPIC"};
  session.archive.records = RecordFile::open(archive.recordFile);
  const Query query = parseQuery(expression);
  for (auto _ : state) {
    session.results.resetRunningCount();
    runSearch(session, query);
  }
  state.counters["found"] = static_cast<double>(session.results.browsingCount());
}

std::string replaceFile(std::string command) {
  std::string quoted = "'";
  quoted += archive.recordFile.string();
  quoted += '\'';
  for (std::size_t at; (at = command.find("FILE")) != std::string::npos;) {
    command.replace(at, 4, quoted);
  }
  std::string full = "LC_ALL=C ";
  full += command;
  return full;
}

void runGrep(benchmark::State& state, const std::string& command) {
  const std::string full = replaceFile(command);
  long count = -1;
  for (auto _ : state) {
    FILE* output = ::popen(full.c_str(), "r");
    if (output == nullptr || std::fscanf(output, "%ld", &count) != 1) {
      state.SkipWithError("grep did not run");
    }
    if (output != nullptr) ::pclose(output);
  }
  state.counters["found"] = static_cast<double>(count);
}

// Prints the ratio of each search to its grep after the usual table.
class RatioReporter final : public benchmark::ConsoleReporter {
 public:
  using ConsoleReporter::ConsoleReporter;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) {
      if (run.error_occurred) continue;
      times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-10s %12s %12s %8s %16s %8s\n", "query", "morfeta ms", "grep -c ms", "ratio",
                "grep listing ms", "ratio");
    for (const auto& query : kQueries) {
      const double ours = time("morfeta/" + query.name);
      const double theirs = time("grep/" + query.name);
      if (ours <= 0 || theirs <= 0) continue;
      std::printf("%-10s %12.1f %12.1f %8.2f", query.name.c_str(), ours, theirs, ours / theirs);
      const double listing = time("grep-listing/" + query.name);
      if (listing > 0) std::printf(" %16.1f %8.2f", listing, ours / listing);
      std::printf("\n");
    }
  }

 private:
  double time(const std::string& benchmark) const {
    for (const auto& [name, value] : times_) {
      if (name.rfind(benchmark + "/", 0) == 0) return value;
    }
    return 0;
  }
  std::map<std::string, double> times_;
};

// Searches in turn in one session, each on its own result as on the
// screen, for their times and the peak memory: a whole run of the program
// holds no more than this plus its screen.
int measureOnce(const std::vector<std::string>& expressions) {
  HeadlessBackend keys;
  FakeClock clock;
  Console console(keys, clock);
  SilentSound sound;
  MemoryPrinterSink sink;
  PrinterPort printer(sink);
  Session session(console, sound, printer, archive.directory);
  session.archive.descriptor = ArchiveDescriptor{"BENCH", archive.notes, "", "ConfiguraPIC"};
  session.archive.records = RecordFile::open(archive.recordFile);
  const double fileMiB =
      static_cast<double>(std::filesystem::file_size(archive.recordFile)) / (1024.0 * 1024.0);
  for (const std::string& expression : expressions) {
    session.results.resetRunningCount();
    const auto start = std::chrono::steady_clock::now();
    runSearch(session, parseQuery(expression));
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("\"%s\": found %lld in %.1f ms; peak memory %.1f MiB (record file %.1f MiB)\n",
                expression.c_str(), static_cast<long long>(session.results.browsingCount()),
                took.count(), static_cast<double>(usage.ru_maxrss) / 1024.0, fileMiB);
  }
  return 0;
}

bool takeOption(const std::string& argument, const std::string& name, std::string& value) {
  if (argument.rfind(name + "=", 0) != 0) return false;
  value = argument.substr(name.size() + 1);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  archive.directory = "bench-archive";
  archive.notes = 1'000'000;
  std::vector<char*> rest = {argv[0]};
  std::vector<std::string> once;
  bool continuedNotes = true;
  for (int i = 1; i < argc; ++i) {
    std::string value;
    if (takeOption(argv[i], "--notes", value)) {
      archive.notes = std::stoll(value);
    } else if (takeOption(argv[i], "--once", value)) {
      once.push_back(value);
    } else if (takeOption(argv[i], "--archive-dir", value)) {
      archive.directory = value;
    } else if (std::string(argv[i]) == "--no-continued") {
      continuedNotes = false;
    } else if (std::string(argv[i]) == "--help") {
      // Asked before anything is generated: the answer writes no archive.
      std::cout << "search_benchmark [--notes=N] [--archive-dir=DIR] [--no-continued] "
                   "[--once=EXPRESSION ...]\n"
                   "                 [benchmark options]\n";
      rest.push_back(argv[i]);
      int restCount = static_cast<int>(rest.size());
      benchmark::Initialize(&restCount, rest.data());
      return 0;
    } else {
      rest.push_back(argv[i]);
    }
  }
  std::filesystem::create_directories(archive.directory);
  archive.recordFile = archive.directory / "BENCH.MRF";
  morfeta::bench::ensureBenchArchive(archive.recordFile, archive.notes, continuedNotes);
  if (!once.empty()) return measureOnce(once);

  for (const auto& query : kQueries) {
    benchmark::RegisterBenchmark(("morfeta/" + query.name).c_str(), runMorfeta, query.expression)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(("grep/" + query.name).c_str(), runGrep, query.grepCommand)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    if (query.grepListing.empty()) continue;
    benchmark::RegisterBenchmark(("grep-listing/" + query.name).c_str(), runGrep, query.grepListing)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  int restCount = static_cast<int>(rest.size());
  benchmark::Initialize(&restCount, rest.data());
  RatioReporter reporter(::isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_ColorTabular
                                                 : benchmark::ConsoleReporter::OO_Tabular);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
