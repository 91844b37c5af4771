#include "command.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "checked_output.h"
#include "frame/error_names.h"

#if GAMIFICATION_EMULATION
#include "platform/emulated/emulated_machine.h"
#endif

namespace vtx::inspect {
namespace {

constexpr std::size_t kNameColumn = 28;

// Filled by the registrations of the commands' files, before main runs.
std::map<std::string_view, Command>& Registry() {
  static std::map<std::string_view, Command> registry;
  return registry;
}

}  // namespace

CommandRegistration::CommandRegistration(const Command& command) { Registry().emplace(command.name, command); }

std::vector<Command> Commands() {
  std::vector<Command> commands;
  for (const auto& [name, command] : Registry()) commands.push_back(command);
  return commands;
}

const Command* FindCommand(std::string_view name) {
  const auto found = Registry().find(name);
  return found == Registry().end() ? nullptr : &found->second;
}

void WriteAnswer(const CommandContext& context, std::string_view command, const nlohmann::ordered_json& document,
                 const std::string& table) {
  if (!context.json) {
    tools::WriteText(context.out, table);
    return;
  }
  nlohmann::ordered_json answer{{"schema", kJsonSchemaVersion}, {"command", command}};
  for (const auto& [member, value] : document.items()) answer[member] = value;
  // Texts come from UTF-16 conversions and are well-formed; should one not be, it is replaced
  // rather than the answer lost.
  tools::WriteText(context.out, answer.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n");
}

std::string ErrorText(const nlohmann::ordered_json& code) {
  if (!code.is_number_integer() || code.get<std::int64_t>() < 0) return "no error code";
  return "error " + DescribeError(code.get<std::uint32_t>());
}

void AppendRow(std::string& table, std::string_view name, std::string_view value) {
  table += name;
  table.append(name.size() < kNameColumn ? kNameColumn - name.size() : 1, ' ');
  table += ' ';
  table += value;
  table += '\n';
}

nlohmann::ordered_json MachineJson() {
#if GAMIFICATION_EMULATION
  const char* machine = std::getenv(platform::emulated::kMachineSetting);
  if (machine != nullptr && machine[0] != '\0') return {{"emulated", true}, {"folder", machine}};
#endif
  return {{"emulated", false}, {"folder", nullptr}};
}

}  // namespace vtx::inspect
