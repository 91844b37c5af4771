#pragma once

// What find_product_folders takes of the folder values of candidate 1, the same on the emulated
// machine and in the real registry under Wine: the program and setup folders, which files are
// read from and the installer started from, only when absolute once the blanks and tabs around
// them are trimmed (as JoinPath trims them); the data and QKB folders, only recorded, as they
// are. Values are UTF-8; a null value is not written.

namespace vtx::provo::test_cases {

struct FolderValues {
  const char* comment;
  const char* program;
  const char* data;
  const char* setup;
  const char* qkb;
  bool found;
  // When found: what the four outputs hold.
  const char16_t* program_found;
  const char16_t* data_found;
  const char16_t* setup_found;
  const char16_t* qkb_found;  // the output starts as "(qkb)"
};

inline constexpr FolderValues kFolderValues[] = {
    {"an empty data folder is recorded", "C:\\P", "", nullptr, nullptr, true, u"C:\\P", u"", u"C:\\P\\setup", u"(qkb)"},
    {"a relative data folder is recorded", "C:\\P", ".\\Data", nullptr, nullptr, true, u"C:\\P", u".\\Data",
     u"C:\\P\\setup", u"(qkb)"},
    {"so is a relative QKB folder", "C:\\P", "C:\\D", nullptr, "QKB", true, u"C:\\P", u"C:\\D", u"C:\\P\\setup",
     u"QKB"},
    {"and an empty one", "C:\\P", "C:\\D", nullptr, "", true, u"C:\\P", u"C:\\D", u"C:\\P\\setup", u""},
    {"a program folder with a leading blank", " C:\\P", "C:\\D", nullptr, nullptr, true, u" C:\\P", u"C:\\D",
     u"C:\\P\\setup", u"(qkb)"},
    {"blanks and tabs around it", "\t C:\\P \t", "C:\\D", nullptr, nullptr, true, u"\t C:\\P \t", u"C:\\D",
     u"C:\\P\\setup", u"(qkb)"},
    {"a setup folder with a leading blank", "C:\\P", "C:\\D", " D:\\S", nullptr, true, u"C:\\P", u"C:\\D", u" D:\\S",
     u"(qkb)"},
    {"a relative setup folder gives way to the program folder's", "C:\\P", "C:\\D", "setup", nullptr, true, u"C:\\P",
     u"C:\\D", u"C:\\P\\setup", u"(qkb)"},
    {"a program folder of blanks is empty", " \t ", "C:\\D", nullptr, nullptr, false, nullptr, nullptr, nullptr,
     nullptr},
    {"a relative program folder is missing", "Vantor", "", nullptr, nullptr, false, nullptr, nullptr, nullptr, nullptr},
    {"a blank before a relative one changes nothing", " .\\Vantor", "C:\\D", nullptr, nullptr, false, nullptr, nullptr,
     nullptr, nullptr},
};

}  // namespace vtx::provo::test_cases
