#pragma once

namespace vtx::tools {

// The exit statuses every tool shares; a tool may add its own above these.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

}  // namespace vtx::tools
