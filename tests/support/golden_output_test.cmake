# The comparable form of golden_output.cmake on the outputs each build prints: the same golden
# must come out of a Linux program's and a Windows program's answer under Wine, and nothing but
# the build's folders, the tool's version and the line ends may change.
cmake_policy(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/golden_output.cmake)
set(SOURCE_DIR /w/src)
set(BUILD_DIR /w/src/build/win32)

set(problems "")
function(expect_form input expected)
  set(text "${input}")
  golden_comparable_form(text)
  if(NOT text STREQUAL expected)
    set(problems "${problems}comparable form of [${input}] is [${text}], expected [${expected}]\n" PARENT_SCOPE)
  endif()
endfunction()

# Each folder in the three forms, the build folder before the source folder it lies in.
expect_form("machine  \"/w/src/examples/machine\" (emulated)\n" "machine  \"<source>/examples/machine\" (emulated)\n")
expect_form("machine  \"Z:\\w\\src\\examples\\machine\" (emulated)\r\n" "machine  \"<source>/examples/machine\" (emulated)\n")
expect_form("\"folder\": \"Z:\\\\w\\\\src\\\\build\\\\win32\\\\tests\\\\m_1.x\"" "\"folder\": \"<build>/tests/m_1.x\"")
expect_form("\"file\": \"/w/src/build/win32/t.bin\"" "\"file\": \"<build>/t.bin\"")
# A JSON escape after the path stays; a backslash not between two names stays.
expect_form("\"cannot read \\\"Z:\\\\w\\\\src\\\\a.bin\\\": gone\"" "\"cannot read \\\"<source>/a.bin\\\": gone\"")
expect_form("ok  \"C:\\Windows\\system32\"  \"\\\\?\\Volume{7c}\\\"" "ok  \"C:\\Windows\\system32\"  \"\\\\?\\Volume{7c}\\\"")
# The tool's version in its JSON documents, and nothing else named version.
expect_form("\"tool\": {\n    \"name\": \"gamification-inspect\",\n    \"version\": \"0.1.0 (commit 0123abc)\"\n  },\n  \"version\": \"3.2\""
            "\"tool\": {\n    \"name\": \"gamification-inspect\",\n    \"version\": \"<version>\"\n  },\n  \"version\": \"3.2\"")

if(problems)
  message(FATAL_ERROR "${problems}")
endif()
