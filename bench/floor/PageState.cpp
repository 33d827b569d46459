// How the page cache holds a file, which moves every read floor: a file
// held in pages of 4 KiB is read several times slower on few cores than
// one held in larger pages. A file read from the disk in order, or written
// in large pieces, is held in large pages where the file system takes
// them; one written or read a little at a time stays in pages of 4 KiB.
// Prints the MiB of the file in the cache, and how many of them are in
// pages of each size (sizes that hold less than 1 MiB are left out).
//
//   page_state FILE
//
// It looks only at pages already in the cache (mincore), so it reads
// nothing from the disk and leaves the cache as it found it. The sizes are
// told by mapping the file, touching each page the cache holds, and asking
// the kernel which physical page backs each one (/proc/self/pagemap) and
// whether that page is the head or a tail of a larger one
// (/proc/kpageflags). Both need root; without it only the MiB cached are
// printed.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kSmallPage = 4096;
constexpr std::uint64_t kPresent = std::uint64_t{1} << 63;
constexpr std::uint64_t kFrameBits = (std::uint64_t{1} << 55) - 1;
constexpr std::uint64_t kCompoundHead = std::uint64_t{1} << 15;
constexpr std::uint64_t kCompoundTail = std::uint64_t{1} << 16;

struct Frames {
  int pagemap = -1;
  int flags = -1;

  // The physical page behind the mapped page at `address`, or 0.
  std::uint64_t frame(const void* address) const {
    std::uint64_t entry = 0;
    const auto offset =
        static_cast<off_t>(reinterpret_cast<std::uintptr_t>(address) / kSmallPage * sizeof entry);
    if (::pread(pagemap, &entry, sizeof entry, offset) != sizeof entry) return 0;
    return (entry & kPresent) != 0 ? entry & kFrameBits : 0;
  }
  std::uint64_t flagsOf(std::uint64_t frame) const {
    std::uint64_t bits = 0;
    if (::pread(flags, &bits, sizeof bits, static_cast<off_t>(frame * sizeof bits)) != sizeof bits)
      return 0;
    return bits;
  }
};

std::string sizeName(std::size_t pages) {
  const std::size_t kib = pages * kSmallPage / 1024;
  return kib >= 1024 ? std::to_string(kib / 1024) + " MiB" : std::to_string(kib) + " KiB";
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
  auto* mapped = static_cast<unsigned char*>(::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0));
  if (mapped == MAP_FAILED) {
    std::perror("mmap");
    return 1;
  }
  std::vector<unsigned char> resident((size + kSmallPage - 1) / kSmallPage);
  if (::mincore(mapped, size, resident.data()) != 0) {
    std::perror("mincore");
    return 1;
  }
  std::size_t cachedPages = 0;
  for (const unsigned char page : resident) cachedPages += page & 1;
  std::printf("%s: %zu MiB cached", argv[1], cachedPages * kSmallPage >> 20);

  const Frames frames{::open("/proc/self/pagemap", O_RDONLY), ::open("/proc/kpageflags", O_RDONLY)};
  // The physical page behind page `page` of the file, once touched so that
  // it is mapped (a read through a volatile pointer is made, though its
  // byte is not used), or 0.
  const auto frameOf = [&](std::size_t page) {
    const unsigned char* at = mapped + page * kSmallPage;
    (void)*static_cast<const volatile unsigned char*>(at);
    return frames.frame(at);
  };
  const auto cached = [&](std::size_t page) {
    return page < resident.size() && (resident[page] & 1) != 0;
  };
  // For each size of page, in pages of 4 KiB, the file's pages of 4 KiB
  // held in pages of that size.
  std::map<std::size_t, std::size_t> bySize;
  bool framesKnown = frames.pagemap >= 0 && frames.flags >= 0;
  for (std::size_t page = 0; page < resident.size() && framesKnown; ++page) {
    if (!cached(page)) continue;
    const std::uint64_t head = frameOf(page);
    framesKnown = head != 0;  // without root the kernel hides the physical pages
    std::size_t pages = 1;
    // The tails of a larger page follow its head in the file and in memory.
    if (framesKnown && (frames.flagsOf(head) & kCompoundHead) != 0) {
      for (; cached(page + pages); ++pages) {
        const std::uint64_t frame = frameOf(page + pages);
        if (frame != head + pages || (frames.flagsOf(frame) & kCompoundTail) == 0) break;
      }
    }
    bySize[pages] += pages;
    page += pages - 1;
  }
  if (framesKnown) {
    const char* separator = "; in pages of";
    for (const auto& [pages, count] : bySize) {
      if (count * kSmallPage < (std::size_t{1} << 20)) continue;
      std::printf("%s %s: %zu MiB", separator, sizeName(pages).c_str(), count * kSmallPage >> 20);
      separator = ",";
    }
  }
  std::printf("\n");
  return 0;
}
