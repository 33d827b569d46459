#include "base/Failure.h"

#include <cstdio>
#include <cstring>

namespace morfeta {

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

std::string Failure::codeLocation() const {
  std::uint32_t hash = 2166136261u;  // FNV-1a
  for (char c : site_) {
    hash ^= static_cast<std::uint8_t>(c);
    hash *= 16777619u;
  }
  char text[16];
  std::snprintf(text, sizeof text, "%04X:%04X", static_cast<unsigned>(hash >> 16),
                static_cast<unsigned>(hash & 0xFFFF));
  return text;
}

const char* failureText(int number) {
  switch (number) {
    case 7:
      return "Memoria esaurita";
    case 14:
      return "Spazio stringhe esaurito";
    case 24:
      return "Timeout di periferica";
    case 25:
      return "Difetto di periferica";
    case 27:
      return "Carta esaurita";
    case 52:
      return "Nome o numero di file errato";
    case 53:
      return "File non trovato";
    case 57:
      return "Errore di I/O su periferica";
    case 61:
      return "Disco pieno";
    case 62:
      return "Input oltre la fine del file";
    case 64:
      return "Nome del file errato";
    case 67:
      return "Troppi file";
    case 68:
      return "Periferica non disponibile";
    case 70:
      return "Permesso negato";
    case 71:
      return "Disco non pronto";
    case 72:
      return "Errore di supporto del disco";
    case 75:
      return "Errore di accesso al percorso di ricerca del file";
    case 76:
      return "Percorso di ricerca non trovato";
    default:
      return "Errore non previsto";
  }
}

}  // namespace morfeta
