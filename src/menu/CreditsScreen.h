#pragma once

namespace morfeta {

struct Session;

// The maker's lines, the crawling figure and the start-up tune. Any key ends
// it within one step and is thrown away. Leaves the screen cleared in 7 on 0.
void CreditsScreen(Session& session);

// The texts of the credits screen, for whoever needs to recognise it.
namespace credits {
inline constexpr const char* kMaker = "Ortavi";
inline constexpr const char* kMakerFullName = "Ortavi Sistemi Informatici";
inline constexpr const char* kTagline = "(Programmi su misura dal 1988)";
inline constexpr const char* kAuthor = "di Aurelio Fontanesi";
inline constexpr const char* kAddress = "Via degli Archivisti 12 - 40100 Bologna";
inline constexpr const char* kTelephone = "Tel. e fax 051-000000";

inline constexpr int kSteps = 30;
inline constexpr double kFramePause = 0.2;
inline constexpr const char* kStretchedFrame = "------0'";
inline constexpr const char* kHumpedFrame = " --^--0'";
}  // namespace credits

}  // namespace morfeta
