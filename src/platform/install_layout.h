#pragma once

// Where an installed tree keeps this build's binaries apart, relative to the folder of a program
// (the programs' folder, bin) or of a library (the libraries' folder): each with its trailing
// "/", empty where everything lies in one folder (the build tree, and Windows). Set by the build
// from the install destinations (src/platform/CMakeLists.txt).

#ifndef GAMIFICATION_PROGRAMS_TO_LIBRARIES
#define GAMIFICATION_PROGRAMS_TO_LIBRARIES ""
#endif
#ifndef GAMIFICATION_PROGRAMS_TO_INSTALLER
#define GAMIFICATION_PROGRAMS_TO_INSTALLER ""
#endif
#ifndef GAMIFICATION_LIBRARIES_TO_INSTALLER
#define GAMIFICATION_LIBRARIES_TO_INSTALLER ""
#endif

namespace vtx::platform {

// The libraries (the module and its siblings) from the programs' folder.
inline constexpr char16_t kProgramsToLibraries[] = u"" GAMIFICATION_PROGRAMS_TO_LIBRARIES;
// The stand-in installer's folder from the programs' folder, and from the libraries' folder.
inline constexpr char16_t kProgramsToInstaller[] = u"" GAMIFICATION_PROGRAMS_TO_INSTALLER;
inline constexpr char16_t kLibrariesToInstaller[] = u"" GAMIFICATION_LIBRARIES_TO_INSTALLER;

}  // namespace vtx::platform
