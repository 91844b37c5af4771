#include "platform/portable/absolute_path.h"

#include <gtest/gtest.h>

#include "platform/portable/utf_strings.h"

namespace vtx::platform::portable {
namespace {

TEST(AbsolutePath, OnlyADriveOrAShareNamesAPlaceOfItsOwnInWindowsTerms) {
  struct Case {
    const char16_t* path;
    bool absolute;
  };
  const Case cases[] = {
      {u"C:\\Program Files\\Vantor", true},
      {u"c:\\", true},
      {u"D:/Vantor", true},
      {u"\\\\server\\share", true},
      {u"\\\\server\\share\\Vantor\\setup", true},
      {u"//server/share/Vantor", true},
      {u"", false},
      {u"setup", false},
      {u".\\Vantor", false},
      {u"..\\Vantor", false},
      {u"C:", false},
      {u"C:Vantor", false},  // relative to the current folder of drive C:
      {u"\\Vantor", false},  // the current drive's root
      {u"/Vantor", false},
      {u"1:\\Vantor", false},
      {u" C:\\Vantor", false},
      {u"\"C:\\Vantor\"", false},
      {u"\\\\server", false},
      {u"\\\\server\\", false},
      {u"\\\\\\share", false},
      {u"\\\\.\\PhysicalDrive0", false},
      {u"\\\\?\\C:\\Vantor", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsAbsoluteWindowsPath(c.path), c.absolute) << ToUtf8(c.path);
}

TEST(AbsolutePath, ThisSystemAlsoTakesItsRootWhenItHasNoDrives) {
#ifdef _WIN32
  constexpr bool kRootIsAbsolute = false;  // the current drive's root
#else
  constexpr bool kRootIsAbsolute = true;
#endif
  struct Case {
    const char16_t* path;
    bool absolute;
  };
  const Case cases[] = {
      {u"C:\\Vantor\\setup\\provo.exe", true},
      {u"\\\\server\\share\\provo.exe", true},
      {u"/usr/lib/provo", kRootIsAbsolute},
      {u"\\setup\\provo.exe", kRootIsAbsolute},
      {u"setup\\provo.exe", false},
      {u"./provo", false},
      {u"C:setup\\provo.exe", false},
      {u"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsAbsoluteSystemPath(c.path), c.absolute) << ToUtf8(c.path);
}

}  // namespace
}  // namespace vtx::platform::portable
