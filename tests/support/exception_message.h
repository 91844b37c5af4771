#pragma once

#include <gtest/gtest.h>

#include <string>

namespace vtx::test {

// The message of the `Exception` that `call` throws; a test failure (and "") when it throws none.
template <class Exception, class Call>
std::string MessageOf(Call call) {
  try {
    call();
  } catch (const Exception& failure) {
    return failure.what();
  }
  ADD_FAILURE() << "no exception";
  return {};
}

}  // namespace vtx::test
