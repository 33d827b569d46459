// The floor under any search of a record file: threads that read the file
// in blocks of 4096 records with pread, as the search reads it, and test
// two neighbouring bytes at every place with the finder's vector width
// (AVX2 where the processor has it, SSE2 otherwise), counting the places
// where both agree. Nothing a search does can take less time than this.
//
//   read_floor FILE [THREADS]
//
// THREADS defaults to the cores the process may run on, at most 16, as
// the search takes them.
#include <fcntl.h>
#include <immintrin.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "search/ScanThreads.h"

namespace {

constexpr std::size_t kBlockBytes = 4096 * 74;
constexpr char kFirst = 'Q';
constexpr char kSecond = 'X';

__attribute__((target("avx2"))) std::uint64_t countPairsAvx2(const char* data, std::size_t size) {
  std::uint64_t pairs = 0;
  const __m256i first = _mm256_set1_epi8(kFirst);
  const __m256i second = _mm256_set1_epi8(kSecond);
  std::size_t at = 0;
  for (; at + 33 <= size; at += 32) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + at));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + at + 1));
    const __m256i both =
        _mm256_and_si256(_mm256_cmpeq_epi8(a, first), _mm256_cmpeq_epi8(b, second));
    pairs += static_cast<unsigned>(
        __builtin_popcount(static_cast<unsigned>(_mm256_movemask_epi8(both))));
  }
  for (; at + 1 < size; ++at) pairs += data[at] == kFirst && data[at + 1] == kSecond;
  return pairs;
}

std::uint64_t countPairsSse2(const char* data, std::size_t size) {
  std::uint64_t pairs = 0;
  const __m128i first = _mm_set1_epi8(kFirst);
  const __m128i second = _mm_set1_epi8(kSecond);
  std::size_t at = 0;
  for (; at + 17 <= size; at += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + 1));
    const __m128i both = _mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, second));
    pairs +=
        static_cast<unsigned>(__builtin_popcount(static_cast<unsigned>(_mm_movemask_epi8(both))));
  }
  for (; at + 1 < size; ++at) pairs += data[at] == kFirst && data[at + 1] == kSecond;
  return pairs;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: read_floor FILE [THREADS]\n");
    return 2;
  }
  const int fd = ::open(argv[1], O_RDONLY);
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  const unsigned threads = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2]))
                                    : static_cast<unsigned>(morfeta::scanThreadsFor(
                                          std::numeric_limits<std::int64_t>::max()));
  __builtin_cpu_init();
  const bool avx2 = __builtin_cpu_supports("avx2");
  const auto size = static_cast<std::size_t>(info.st_size);
  const std::size_t blocks = (size + kBlockBytes - 1) / kBlockBytes;
  std::atomic<std::size_t> nextBlock{0};
  std::atomic<std::uint64_t> total{0};
  std::atomic<bool> failed{false};
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < std::max(threads, 1u); ++t) {
    pool.emplace_back([&] {
      char* buffer = static_cast<char*>(std::aligned_alloc(4096, kBlockBytes));
      std::uint64_t pairs = 0;
      for (std::size_t block; (block = nextBlock.fetch_add(1)) < blocks;) {
        const std::size_t offset = block * kBlockBytes;
        const std::size_t want = std::min(kBlockBytes, size - offset);
        if (::pread(fd, buffer, want, static_cast<off_t>(offset)) != static_cast<ssize_t>(want)) {
          failed = true;
          break;
        }
        pairs += avx2 ? countPairsAvx2(buffer, want) : countPairsSse2(buffer, want);
      }
      total += pairs;
      std::free(buffer);
    });
  }
  for (std::thread& thread : pool) thread.join();
  if (failed) {
    std::fprintf(stderr, "read_floor: cannot read %s\n", argv[1]);
    return 1;
  }
  std::printf("%llu\n", static_cast<unsigned long long>(total.load()));
  return 0;
}
