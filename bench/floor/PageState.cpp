// How the page cache holds a file, which moves every read floor: a file
// held in pages of 2 MiB is read several times faster on few cores than
// one held in pages of 4 KiB. Prints the MiB of the file in the cache and
// the MiB of those in pages of 2 MiB.
//
//   page_state FILE
//
// It looks only at pages already in the cache (mincore), so it reads
// nothing from the disk and leaves the cache as it found it. The pages of
// 2 MiB are told by mapping the file and touching each 2 MiB the cache
// holds whole: the kernel maps such a page whole, and the process's
// FilePmdMapped counts it.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kSmallPage = 4096;
constexpr std::size_t kLargePage = 2 << 20;

std::size_t filePmdMappedKiB() {
  std::ifstream rollup("/proc/self/smaps_rollup");
  std::string name;
  std::size_t kib = 0;
  while (rollup >> name) {
    if (name == "FilePmdMapped:") {
      rollup >> kib;
      return kib;
    }
    rollup.ignore(1 << 10, '\n');
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: page_state FILE\n");
    return 2;
  }
  const int fd = ::open(argv[1], O_RDONLY);
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0 || info.st_size == 0) {
    std::perror(argv[1]);
    return 1;
  }
  const auto size = static_cast<std::size_t>(info.st_size);
  // The kernel maps a page of 2 MiB whole only at an address that is a
  // multiple of 2 MiB.
  void* reserved =
      ::mmap(nullptr, size + kLargePage, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (reserved == MAP_FAILED) {
    std::perror("mmap");
    return 1;
  }
  const auto aligned = (reinterpret_cast<std::uintptr_t>(reserved) + kLargePage - 1) &
                       ~(std::uintptr_t{kLargePage} - 1);
  auto* mapped = static_cast<unsigned char*>(
      ::mmap(reinterpret_cast<void*>(aligned), size, PROT_READ, MAP_SHARED | MAP_FIXED, fd, 0));
  if (mapped == MAP_FAILED) {
    std::perror("mmap");
    return 1;
  }
  ::madvise(mapped, size, MADV_HUGEPAGE);
  std::vector<unsigned char> resident((size + kSmallPage - 1) / kSmallPage);
  if (::mincore(mapped, size, resident.data()) != 0) {
    std::perror("mincore");
    return 1;
  }
  std::size_t cachedPages = 0;
  for (const unsigned char page : resident) cachedPages += page & 1;
  constexpr std::size_t kPerLarge = kLargePage / kSmallPage;
  for (std::size_t first = 0; first + kPerLarge <= resident.size(); first += kPerLarge) {
    bool whole = true;
    for (std::size_t k = first; k < first + kPerLarge && whole; ++k) whole = resident[k] & 1;
    // A read through a volatile pointer is made, though its byte is not used.
    if (whole) (void)*static_cast<const volatile unsigned char*>(mapped + first * kSmallPage);
  }
  std::printf("%s: %zu MiB cached, %zu MiB of them in pages of 2 MiB\n", argv[1],
              cachedPages * kSmallPage >> 20, filePmdMappedKiB() >> 10);
  return 0;
}
