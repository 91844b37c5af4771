#include "install_state/absolute_folder.h"

#include <gtest/gtest.h>

#include "platform/portable/utf_strings.h"

namespace vtx::provo {
namespace {

TEST(AbsoluteFolder, OnlyADriveOrAShareNamesAPlaceOfItsOwn) {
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
      {u"C:Vantor", false},          // relative to the current folder of drive C:
      {u"\\Vantor", false},          // the current drive's root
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
  for (const Case& c : cases)
    EXPECT_EQ(IsAbsoluteFolder(c.path), c.absolute) << platform::portable::ToUtf8(c.path);
}

}  // namespace
}  // namespace vtx::provo
