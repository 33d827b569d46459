/*
 * Builds the exception that carries a numbered failure to the error trap, and the texts that
 * describe it. The number selects an Italian message, the site is hashed into a short code
 * location, and the detail, usually composed by failureDetail, is kept as given.
 */
#include "base/Failure.h"

#include <cstdio>
#include <cstring>

namespace morfeta {

// The base class is initialised first, so the message copies `site` before it is moved into site_.
Failure::Failure(int number, std::string site, std::string detail)
    : std::runtime_error("failure " + std::to_string(number) + " at " + site),
      number_(number),
      site_(std::move(site)),
      detail_(std::move(detail)) {}

std::string failureDetail(const std::string& file, const std::string& reason) {
  return file + ": " + reason;
}

std::string failureDetail(const std::string& file, int error) {
  return failureDetail(file, std::strerror(error));
}

// The two halves of a 32-bit hash in hexadecimal: 0x811C9DC5 would print as 811C:9DC5. Renaming a
// site changes its location.
std::string Failure::codeLocation() const {
  std::uint32_t hash = 2166136261u;  // FNV-1a
  for (char c : site_) {
    // Without the cast, a negative char would be sign-extended and alter the upper 24 bits too,
    // giving other results where char is signed.
    hash ^= static_cast<std::uint8_t>(c);
    hash *= 16777619u;
  }
  char text[16];
  std::snprintf(text, sizeof text, "%04X:%04X", static_cast<unsigned>(hash >> 16),
                static_cast<unsigned>(hash & 0xFFFF));
  return text;
}

// Returns string literals, which the caller must not free; an unlisted number gets the default
// text.
const char* failureText(int number) {
  switch (number) {
    case failures::kOutOfMemory:
      return "Memoria esaurita";
    case failures::kOutOfStringSpace:
      return "Spazio stringhe esaurito";
    case failures::kDeviceTimeout:
      return "Timeout di periferica";
    case failures::kDeviceFault:
      return "Difetto di periferica";
    case failures::kOutOfPaper:
      return "Carta esaurita";
    case failures::kBadFileNameOrNumber:
      return "Nome o numero di file errato";
    case failures::kFileNotFound:
      return "File non trovato";
    case failures::kDeviceIoError:
      return "Errore di I/O su periferica";
    case failures::kDiskFull:
      return "Disco pieno";
    case failures::kInputPastEnd:
      return "Input oltre la fine del file";
    case failures::kBadFileName:
      return "Nome del file errato";
    case failures::kTooManyFiles:
      return "Troppi file";
    case failures::kDeviceUnavailable:
      return "Periferica non disponibile";
    case failures::kPermissionDenied:
      return "Permesso negato";
    case failures::kDiskNotReady:
      return "Disco non pronto";
    case failures::kDiskMediaError:
      return "Errore di supporto del disco";
    case failures::kPathFileAccessError:
      return "Errore di accesso al percorso di ricerca del file";
    case failures::kPathNotFound:
      return "Percorso di ricerca non trovato";
    default:
      return "Errore non previsto";
  }
}

}  // namespace morfeta
