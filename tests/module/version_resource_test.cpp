// The version resources of the Windows binaries, through the calls Windows' file properties
// use: the fixed numbers, and the strings of the US English, Unicode table.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamification_version.h"
#include "test_binaries.h"

namespace vtx {
namespace {

struct Binary {
  const wchar_t* file;
  const wchar_t* description;
  const wchar_t* internal_name;
  DWORD file_type;
};

std::wstring Wide(const char* ascii) { return std::wstring(ascii, ascii + std::char_traits<char>::length(ascii)); }

std::wstring Query(const std::vector<BYTE>& data, const std::wstring& name) {
  void* found = nullptr;
  UINT length = 0;
  const std::wstring key = L"\\StringFileInfo\\040904B0\\" + name;
  if (!::VerQueryValueW(data.data(), key.c_str(), &found, &length) || found == nullptr) return L"<absent>";
  std::wstring text(static_cast<const wchar_t*>(found), length);
  while (!text.empty() && text.back() == L'\0') text.pop_back();
  return text;
}

// The version resource of the file `name` of the build's binary folder, as the file's
// properties read it; empty (with a failure) when it has none.
std::vector<BYTE> VersionInfo(const wchar_t* name) {
  const std::wstring path = (test::BinaryFolder() / name).wstring();
  DWORD ignored = 0;
  const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
  if (size == 0) {
    ADD_FAILURE() << "no version resource: error " << ::GetLastError();
    return {};
  }
  std::vector<BYTE> data(size);
  if (!::GetFileVersionInfoW(path.c_str(), 0, size, data.data())) {
    ADD_FAILURE() << "error " << ::GetLastError();
    return {};
  }
  return data;
}

// The fixed numbers of a version resource; null (with a failure) when they are missing.
const VS_FIXEDFILEINFO* FixedInfo(const std::vector<BYTE>& data) {
  void* found = nullptr;
  UINT length = 0;
  if (data.empty() || !::VerQueryValueW(data.data(), L"\\", &found, &length) || length < sizeof(VS_FIXEDFILEINFO)) {
    ADD_FAILURE() << "no VS_FIXEDFILEINFO";
    return nullptr;
  }
  return static_cast<const VS_FIXEDFILEINFO*>(found);
}

TEST(VersionResource, EveryBinaryNamesItsVersionAndItself) {
  const Binary binaries[] = {
      {L"gamification.dll", L"Gamification module: event translators of the event manager", L"gamification", VFT_DLL},
      {L"gamification-host.exe", L"Gamification host: loads the module and drives it", L"gamification-host", VFT_APP},
      {L"gamification-inspect.exe", L"Gamification inspect: what the module reads on a machine",
       L"gamification-inspect", VFT_APP},
      {L"vtxProperty.dll", L"Stand-in of the product's settings library, for the tests and the demo", L"vtxProperty",
       VFT_DLL},
      {L"provo.exe", L"Stand-in of the product's installer, for the tests and the demo", L"provo", VFT_APP},
  };
  for (const Binary& binary : binaries) {
    SCOPED_TRACE(testing::Message() << std::string(binary.file, binary.file + wcslen(binary.file)));
    const std::vector<BYTE> data = VersionInfo(binary.file);
    const VS_FIXEDFILEINFO* fixed = FixedInfo(data);
    if (fixed == nullptr) continue;
    void* found = nullptr;
    UINT length = 0;
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileVersionMS, DWORD{GAMIFICATION_TEST_VERSION_MAJOR} << 16 | GAMIFICATION_TEST_VERSION_MINOR);
    EXPECT_EQ(fixed->dwFileVersionLS, DWORD{GAMIFICATION_TEST_VERSION_PATCH} << 16);
    EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
    EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
    EXPECT_EQ(fixed->dwFileType, binary.file_type);
    EXPECT_EQ(fixed->dwFileFlags & fixed->dwFileFlagsMask, 0u);  // a release build

    ASSERT_TRUE(::VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", &found, &length));
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(static_cast<const WORD*>(found)[0], 0x0409);
    EXPECT_EQ(static_cast<const WORD*>(found)[1], 1200);

    EXPECT_EQ(Query(data, L"FileVersion"), Wide(GAMIFICATION_VERSION));
    EXPECT_EQ(Query(data, L"ProductVersion"), Wide(GAMIFICATION_VERSION " (commit " GAMIFICATION_COMMIT ")"));
    EXPECT_EQ(Query(data, L"FileDescription"), binary.description);
    EXPECT_EQ(Query(data, L"OriginalFilename"), binary.file);
    EXPECT_EQ(Query(data, L"InternalName"), binary.internal_name);
    EXPECT_EQ(Query(data, L"ProductName"), L"Gamification module");
    EXPECT_EQ(Query(data, L"CompanyName"), L"VANTOR Software");
    EXPECT_EQ(Query(data, L"LegalCopyright"), L"Copyright (C) 2026-2027 The gamification module maintainers");
  }
}

// The thread runtime rebuilt here keeps the toolchain's name but says by its version and texts
// that it is not the toolchain's copy (1.0.0.0, "POSIX WinThreads for Windows"), which does not
// load on Windows XP.
TEST(VersionResource, TheRebuiltThreadRuntimeTellsItselfApart) {
  const std::vector<BYTE> data = VersionInfo(GAMIFICATION_TEST_WINPTHREAD_DLL);
  const VS_FIXEDFILEINFO* fixed = FixedInfo(data);
  ASSERT_NE(fixed, nullptr);
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0x00000001u);
  EXPECT_EQ(fixed->dwFileType, DWORD{VFT_DLL});
  EXPECT_EQ(Query(data, L"OriginalFilename"), L"WinPthreadGC");
  EXPECT_EQ(Query(data, L"FileDescription"), L"POSIX WinThreads for Windows, rebuilt to load on Windows XP");
  EXPECT_EQ(Query(data, L"FileVersion"),
            Wide("1.0.0.1 (gamification " GAMIFICATION_VERSION " (commit " GAMIFICATION_COMMIT "))"));
  EXPECT_EQ(Query(data, L"CompanyName"), L"MingW-W64 Project, rebuilt by VANTOR Software");
  EXPECT_EQ(Query(data, L"LegalCopyright"),
            L"Copyright (C) MingW-W64 Project Members 2010-2011, the GetTickCount64 replacement Copyright (C) "
            L"2026-2027 The gamification module maintainers");
}

}  // namespace
}  // namespace vtx
