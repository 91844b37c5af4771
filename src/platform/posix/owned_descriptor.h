#pragma once

#include <unistd.h>

#include "platform/unique_resource.h"

namespace vtx::platform::posix {

struct DescriptorTraits {
  using handle_type = int;
  static int invalid() noexcept { return -1; }
  static void close(int descriptor) noexcept { ::close(descriptor); }
};

// An open file descriptor, closed when the scope ends.
using OwnedDescriptor = unique_resource<DescriptorTraits>;

}  // namespace vtx::platform::posix
