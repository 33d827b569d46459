// The cost of the journal: the insertion of one note and the import of
// 100,000 notes, each through the archive's change (journal entry first)
// and through the bare append of the records and the count, which is what
// they were without the journal. Run with random interleaving so that
// each pair is measured in one run under the same load:
//
//   journal_benchmark --benchmark_enable_random_interleaving=true
//       --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
//
// (one command line).
//
// The archives lie in MORFETA_BENCH_DIR (the current directory when unset),
// on the disk the archive is to be measured on.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/ArchiveChange.h"
#include "archive/NewArchive.h"
#include "archive/OpenArchive.h"
#include "archive/RecordAppend.h"
#include "archive/RecordFile.h"

namespace morfeta {
namespace {

constexpr int kImportedNotes = 100000;

std::filesystem::path benchDirectory(const std::string& name) {
  const char* base = std::getenv("MORFETA_BENCH_DIR");
  std::filesystem::path directory = std::filesystem::path(base != nullptr ? base : ".") /
                                    ("journal-bench-" + std::to_string(::getpid()) + "-" + name);
  std::filesystem::remove_all(directory);
  std::filesystem::create_directories(directory);
  return directory;
}

// A fresh archive of a few notes, open under its lock.
class BenchArchive {
 public:
  explicit BenchArchive(const std::string& name)
      : directory_(benchDirectory(name)), archive(directory_) {
    ArchiveDescriptor descriptor{"BENCH   ", 0, "", kNewConfigurationMarker};
    createArchive(directory_, descriptor);
    openArchive(archive);
    appendRecords(archive, {"PRIMA NOTA", "SECONDA NOTA"});
  }
  ~BenchArchive() {
    closeArchive(archive);
    std::filesystem::remove_all(directory_);
  }

 private:
  std::filesystem::path directory_;

 public:
  OpenArchive archive;
};

const std::vector<std::string>& oneNote() {
  static const std::vector<std::string> note = {"LIBRO DI CUCINA ITALIANA REGIONALE 1987"};
  return note;
}

const std::string& importedRecords() {
  static const std::string records = [] {
    std::string laid;
    for (int k = 0; k < kImportedNotes; ++k) {
      appendRecordLayout(laid,
                         "NOTA IMPORTATA NUMERO " + std::to_string(k) + " PORTATILE OLIVETTI");
    }
    return laid;
  }();
  return records;
}

void InsertionWithJournal(benchmark::State& state) {
  BenchArchive bench("insertion-journal");
  for (auto _ : state) appendRecords(bench.archive, oneNote());
}

void InsertionWithoutJournal(benchmark::State& state) {
  BenchArchive bench("insertion-bare");
  for (auto _ : state) {
    RecordAppend append(bench.archive);
    append.add(oneNote());
    append.commit();
  }
}

void ImportWithJournal(benchmark::State& state) {
  BenchArchive bench("import-journal");
  const std::string& records = importedRecords();
  for (auto _ : state) {
    ArchiveChange change(bench.archive, ChangeKind::Import);
    change.appendLaidOut(records);
    change.commit();
  }
}

void ImportWithoutJournal(benchmark::State& state) {
  BenchArchive bench("import-bare");
  const std::string& records = importedRecords();
  for (auto _ : state) {
    RecordAppend append(bench.archive);
    append.addLaidOut(records);
    append.commit();
  }
}

BENCHMARK(InsertionWithJournal)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime();
BENCHMARK(InsertionWithoutJournal)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime();
BENCHMARK(ImportWithJournal)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(ImportWithoutJournal)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
}  // namespace morfeta

BENCHMARK_MAIN();
