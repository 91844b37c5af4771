// The host's event lines: a line is an event or a MalformedLine, nothing else; an accepted line
// is JSON for nlohmann's reader too, holds no member twice in one object (a plain set of names
// per object says so), and the event written back as a line reads back equal; a line refused for
// a member given twice holds one.
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "event_line_reader.h"
#include "frame/text_conversion.h"
#include "fuzz_check.h"

namespace {

std::string LineOf(const vtx::host::HostEvent& event) {
  nlohmann::json line;
  line["group"] = event.GetGroup();
  line["subgroup"] = event.GetSubgroup();
  line["id"] = event.GetId();
  line["source"] = vtx::to_narrow(event.GetSourceName());
  nlohmann::json parameters = nlohmann::json::object();
  for (const auto& [name, parameter] : event.GetParameters()) {
    nlohmann::json value = {
        {"kind", parameter.kind}, {"text", vtx::to_narrow(parameter.text)}, {"number", parameter.number}};
    parameters[vtx::to_narrow(name)] = value;
  }
  line["parameters"] = parameters;
  return line.dump();
}

// Whether some object of the line names a member twice before the line ends or stops being JSON.
bool HasTwin(std::string_view line) {
  std::vector<std::set<std::string>> open;
  bool twin = false;
  const auto check = [&](int, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
    if (event == nlohmann::json::parse_event_t::object_start) open.emplace_back();
    if (event == nlohmann::json::parse_event_t::object_end) open.pop_back();
    if (event == nlohmann::json::parse_event_t::key && !open.back().insert(parsed.get<std::string>()).second)
      twin = true;
    return true;
  };
  try {
    [[maybe_unused]] const nlohmann::json parsed = nlohmann::json::parse(line.begin(), line.end(), check);
  } catch (const nlohmann::json::exception&) {
  }
  return twin;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  if (line.find('\n') != std::string_view::npos) return 0;  // one line at a time, as the host reads
  std::shared_ptr<vtx::host::HostEvent> event;
  try {
    event = vtx::host::ParseEventLine(line, 7, 42);
  } catch (const vtx::host::MalformedLine& malformed) {
    const std::string why = malformed.what();
    FUZZ_CHECK(why.size() > 0);
    // Only the message itself: others quote pieces of the line, which may say anything.
    if (why.rfind("member ", 0) == 0 && why.size() > 12 && why.compare(why.size() - 12, 12, " given twice") == 0)
      FUZZ_CHECK(HasTwin(line));
    return 0;
  }
  FUZZ_CHECK(!HasTwin(line));
  FUZZ_CHECK(event != nullptr);
  FUZZ_CHECK(!vtx::host::IsBlankLine(line));
  FUZZ_CHECK(nlohmann::json::accept(line));
  FUZZ_CHECK(event->GetSequenceNumber() == 7 && event->GetTimestamp() == 42);

  const std::string written = LineOf(*event);
  std::shared_ptr<vtx::host::HostEvent> again;
  try {
    again = vtx::host::ParseEventLine(written, 7, 42);
  } catch (const vtx::host::MalformedLine& malformed) {
    std::fprintf(stderr, "written back: %s\nrefused: %s\n", written.c_str(), malformed.what());
    FUZZ_CHECK(false);
  }
  FUZZ_CHECK(again->GetGroup() == event->GetGroup() && again->GetSubgroup() == event->GetSubgroup() &&
             again->GetId() == event->GetId());
  FUZZ_CHECK(again->GetSourceName() == event->GetSourceName());
  FUZZ_CHECK(again->GetParameters() == event->GetParameters());
  return 0;
}
