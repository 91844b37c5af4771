#pragma once

#include <cstdint>
#include <memory>

#include <gamification/zorbel_event.h>

namespace vtx::event_manager {

// The telemetry translator's answer: kTranslated with the new telemetry event, or kNotTranslated
// with an empty pointer.
struct TranslationResult {
  static constexpr std::int32_t kTranslated = 1;
  static constexpr std::int32_t kNotTranslated = -1;

  std::int32_t status = kNotTranslated;
  std::shared_ptr<zorbel_client::IZorbelEvent> event;
};

}  // namespace vtx::event_manager
