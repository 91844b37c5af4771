#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace vtx::inspect {

// What a command is given: its arguments (after its name) and where its answer goes.
struct CommandContext {
  std::vector<std::string> arguments;
  bool json = false;  // --json: one JSON document instead of the table
  bool flag = false;  // the command's own flag (Command::flag) was given
  std::FILE* out = stdout;
};

// A command of gamification-inspect. Each lives in a file of its own under commands/ and
// registers itself with a CommandRegistration at namespace scope, so adding one touches nothing
// else. `run` answers the exit status (0, or 1 when what it shows could not be had); it writes
// its answer with WriteAnswer and throws tools::ToolError for a failure of the tool itself.
struct Command {
  std::string_view name;
  std::string_view arguments;  // for the usage text, "FILE" or empty
  std::string_view summary;    // one line of the usage text
  std::size_t least_arguments = 0;
  std::size_t most_arguments = 0;
  int (*run)(const CommandContext& context) = nullptr;
  std::string_view flag;  // an option of the command's own without a value ("--explain"), or empty
};

struct CommandRegistration {
  explicit CommandRegistration(const Command& command);
};

// Every registered command, by name.
std::vector<Command> Commands();
const Command* FindCommand(std::string_view name);

// The version of the JSON answers' layout (docs/inspect.md); raised only when a member changes
// meaning or goes away, not when one is added.
inline constexpr int kJsonSchemaVersion = 1;

// The command's answer: with --json, `document` (an object) behind the members "schema" and
// "command"; otherwise `table`. Throws tools::ToolError when it cannot be written.
void WriteAnswer(const CommandContext& context, std::string_view command, const nlohmann::ordered_json& document,
                 const std::string& table);

// The machine the command reads: {"emulated": true, "folder": DIR} on an emulated machine
// (GAMIFICATION_MACHINE), {"emulated": false, "folder": null} on the real system.
nlohmann::ordered_json MachineJson();

// A Windows error code of an answer for people: "error 13 ERROR_INVALID_DATA: The data is
// invalid." (the name and message from the one table of error names), "no error code" for a
// code that is none (a negative one, null).
std::string ErrorText(const nlohmann::ordered_json& code);

// One row of a table: the name padded to a column, then the value.
void AppendRow(std::string& table, std::string_view name, std::string_view value);

}  // namespace vtx::inspect
