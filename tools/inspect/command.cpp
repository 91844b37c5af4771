#include "command.h"

#include <algorithm>
#include <map>

#include "checked_output.h"
#include "frame/error_names.h"
#include "program_version.h"
#include "quoted_text.h"
#include "replayed_machine.h"

namespace vtx::inspect {
namespace {

constexpr std::size_t kNameColumn = 28;

// Filled by the registrations of the commands' files, before main runs.
std::map<std::string_view, Command>& Registry() {
  // Built on first use, because registrations in other source files may run before this file's own
  // namespace-scope objects are initialized.
  static std::map<std::string_view, Command> registry;
  return registry;
}

}  // namespace

// emplace keeps the first command of a name and ignores a later one. The key is a view, so the
// name's characters must live as long as the table; a literal or a constexpr array does.
CommandRegistration::CommandRegistration(const Command& command) { Registry().emplace(command.name, command); }

std::vector<Command> Commands() {
  std::vector<Command> commands;
  for (const auto& [name, command] : Registry()) commands.push_back(command);
  return commands;
}

// The pointer goes straight into the map, whose entries do not move when others are added.
const Command* FindCommand(std::string_view name) {
  const auto found = Registry().find(name);
  return found == Registry().end() ? nullptr : &found->second;
}

nlohmann::ordered_json ToolJson() { return {{"name", kToolName}, {"version", tools::BuiltVersion()}}; }

void WriteAnswer(const CommandContext& context, std::string_view command, const nlohmann::ordered_json& document,
                 const std::string& table) {
  if (!context.json) {
    tools::WriteText(context.out, table);
    return;
  }
  nlohmann::ordered_json answer{{"schema", kJsonSchemaVersion}, {"tool", ToolJson()}, {"command", command}};
  // Held in a variable because items() refers to the object it walks; a temporary could be gone
  // before the loop reads it. A member of `document` named like one of the three above would
  // replace it.
  const nlohmann::ordered_json lossless = LosslessJson(document);
  for (const auto& [member, value] : lossless.items()) answer[member] = value;
  // A text that is not UTF-8 is written with U+FFFD; its hex member beside it is exact.
  tools::WriteText(context.out, answer.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n");
}

std::string ErrorText(const nlohmann::ordered_json& code) {
  // The integer test comes first, so null is answered here and the conversion after it does not
  // see it.
  if (!code.is_number_integer() || code.get<std::int64_t>() < 0) return "no error code";
  return "error " + DescribeError(code.get<std::uint32_t>());
}

namespace {

constexpr char kHexSuffix[] = "_hex";

bool IsLossy(const nlohmann::ordered_json& value) {
  return value.is_string() && !tools::IsUtf8(value.get_ref<const std::string&>());
}

}  // namespace

nlohmann::ordered_json LosslessJson(const nlohmann::ordered_json& document) {
  using nlohmann::ordered_json;
  if (document.is_array()) {
    ordered_json list = ordered_json::array();
    for (const ordered_json& element : document)
      list.push_back(IsLossy(element) ? ordered_json(tools::ShownUtf8(element.get_ref<const std::string&>()))
                                      : LosslessJson(element));
    return list;
  }
  if (!document.is_object()) return document;
  ordered_json object = ordered_json::object();
  for (const auto& [member, value] : document.items()) {
    // A lone surrogate reads as the one U+FFFD the system's conversion makes of it; the other
    // bytes that are not UTF-8 are replaced when the document is written.
    object[member] =
        IsLossy(value) ? ordered_json(tools::ShownUtf8(value.get_ref<const std::string&>())) : LosslessJson(value);
    if (IsLossy(value)) {
      object[member + kHexSuffix] = tools::HexBytes(value.get_ref<const std::string&>());
    } else if (value.is_array() && std::any_of(value.begin(), value.end(), IsLossy)) {
      ordered_json hex = ordered_json::array();
      for (const ordered_json& element : value)
        hex.push_back(IsLossy(element) ? ordered_json(tools::HexBytes(element.get_ref<const std::string&>()))
                                       : ordered_json());
      object[member + kHexSuffix] = std::move(hex);
    }
  }
  return object;
}

std::string FailureJson(std::string_view command, int code, std::string_view name, const std::string& message,
                        const std::optional<std::string>& file) {
  nlohmann::ordered_json error{{"code", code},
                               {"name", name},
                               {"message", message},
                               {"file", file ? nlohmann::ordered_json(*file) : nlohmann::ordered_json()}};
  const nlohmann::ordered_json answer{
      {"schema", kJsonSchemaVersion},
      {"tool", ToolJson()},
      {"command", command.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(command)},
      {"error", LosslessJson(error)}};
  return answer.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

std::string VersionJson() {
  const nlohmann::ordered_json answer{{"schema", kJsonSchemaVersion},
                                      {"tool", ToolJson()},
                                      {"command", "--version"},
                                      {"module_libraries", {{"version", tools::BuiltVersion()}, {"linked_in", true}}}};
  return answer.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

void AppendRow(std::string& table, std::string_view name, std::string_view value) {
  table += name;
  // "fingerprint" has 11 characters, so 17 spaces and the one below put its value at offset 29. A
  // name of 28 or more gets two spaces and pushes its value to the right.
  table.append(name.size() < kNameColumn ? kNameColumn - name.size() : 1, ' ');
  table += ' ';
  table += value;
  table += '\n';
}

nlohmann::ordered_json MachineJson() {
  const std::string machine = ReplayedMachineFolder();
  if (!machine.empty()) return {{"emulated", true}, {"folder", machine}};
  return {{"emulated", false}, {"folder", nullptr}};
}

}  // namespace vtx::inspect
