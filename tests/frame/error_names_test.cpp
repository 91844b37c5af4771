#include "frame/error_names.h"

#include <gtest/gtest.h>

namespace vtx {
namespace {

TEST(ErrorNames, DescribeACodeByNumberNameAndMessage) {
  struct Case {
    std::uint32_t code;
    const char* shown;
  };
  const Case cases[] = {
      {13, "13 ERROR_INVALID_DATA: The data is invalid."},
      {5, "5 ERROR_ACCESS_DENIED: Access is denied."},
      {1060, "1060 ERROR_SERVICE_DOES_NOT_EXIST: The specified service does not exist as an installed service."},
      {1816, "1816 ERROR_NOT_ENOUGH_QUOTA: Not enough quota is available to process this command."},
      {0, "0 ERROR_SUCCESS: The operation completed successfully."},
      {4711, "4711 (no name known)"},
      {0xFFFFFFFFu, "4294967295 (no name known)"},
  };
  for (const Case& c : cases) EXPECT_EQ(DescribeError(c.code), c.shown);
}

TEST(ErrorNames, AnNtStatusIsShownInHexadecimal) {
  EXPECT_EQ(DescribeNtStatus(static_cast<std::int32_t>(0xC0000034u)),
            "0xC0000034 STATUS_OBJECT_NAME_NOT_FOUND: Object Name not found.");
  EXPECT_EQ(DescribeNtStatus(static_cast<std::int32_t>(0xC0001234u)), "0xC0001234 (no name known)");
  // The same number means another thing as a Win32 error: the two tables are apart.
  EXPECT_FALSE(FindErrorName(0xC0000034u));
  EXPECT_FALSE(FindNtStatusName(2));
}

}  // namespace
}  // namespace vtx
