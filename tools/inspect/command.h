#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>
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
  std::string value;  // the value of the command's own option (Command::option), empty without it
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
  std::string_view flag;               // an option of the command's own without a value ("--explain"), or empty
  std::string_view option;             // an option of the command's own with a value ("--field"), or empty
  const char* option_value = nullptr;  // what that value is, for the problem ("a field name")
  // Checks the command line before anything is read: answers the problem of a bad one.
  std::optional<std::string> (*check)(const CommandContext& context) = nullptr;
  // The exit status of a failure of the tool itself (a machine that cannot be used, output not
  // written), for a command whose status 1 answers something else (compare: the hits differ).
  int failure_status = 1;
  // Whether --machine chooses the machine the command reads; false for a command that names
  // its machines itself (compare A B), which refuses it.
  bool takes_machine_option = true;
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

inline constexpr char kToolName[] = "gamification-inspect";

// {"name": "gamification-inspect", "version": "0.1.0 (commit abc123def456)"}: which program, of
// which build, wrote a document.
nlohmann::ordered_json ToolJson();

// The command's answer: with --json, `document` (an object) behind the members "schema", "tool"
// (ToolJson) and "command", made lossless (LosslessJson); otherwise `table`. Throws
// tools::ToolError when it cannot be written.
void WriteAnswer(const CommandContext& context, std::string_view command, const nlohmann::ordered_json& document,
                 const std::string& table);

// `document` with, beside every text member NAME that is not well-formed UTF-8, a member
// NAME_hex holding its bytes in hexadecimal; beside a list of texts one of which is not, a list
// NAME_hex with the hexadecimal of each such text and null for the others. The text itself is
// written with U+FFFD for what is not UTF-8, so that it still reads; the hex member is exact.
nlohmann::ordered_json LosslessJson(const nlohmann::ordered_json& document);

// The JSON document of a failure, written instead of an answer when --json was given: the
// members "schema", "tool", "command" (null when unknown) and "error": {code (the exit
// status), name, message, file}.
std::string FailureJson(std::string_view command, int code, std::string_view name, const std::string& message,
                        const std::optional<std::string>& file);

// The document of --json --version: the members "schema", "tool" and "command" ("--version"),
// then "module_libraries": {version, linked_in}, the module's libraries this program holds.
std::string VersionJson();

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
