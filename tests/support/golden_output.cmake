# golden_output_check(TEXT GOLDEN ACTUAL problems): compares TEXT, a program's standard output,
# with the golden file GOLDEN after putting both in their comparable form (below), and appends
# what is wrong to the variable `problems`; the comparable form of TEXT is left in ACTUAL so that
# `diff GOLDEN ACTUAL` shows the difference. With the environment variable
# GAMIFICATION_REGENERATE_GOLDENS set, it writes that form into GOLDEN instead
# (tests/inspect/regenerate_goldens.sh; docs/testing.md, "Golden files").
#
# The comparable form is the one way what changes from build to build is taken out, so that one
# golden file serves the linux and the win32 build (under Wine) alike:
# - line ends are "\n" (a Windows program writes "\r\n");
# - the version a tool gives itself in its JSON documents ("tool": {"name": ..., "version": ...})
#   reads <version>;
# - the build folder BUILD_DIR reads <build> and the source folder SOURCE_DIR <source>, in each
#   form a program may print them: as given (/work/x), as Wine shows them (Z:\work\x) and as JSON
#   writes that (Z:\\work\\x); the rest of such a path is written with "/" (one "\" or a JSON "\\"
#   between two names becomes "/").
# Nothing else is masked: every other byte of the output is expected as the golden file has it.

function(golden_comparable_form text_var)
  set(text "${${text_var}}")
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REGEX REPLACE "(\"name\": \"gamification-[a-z]+\",\n +\"version\": \")[^\"]*\"" "\\1<version>\""
         text "${text}")
  # The build folder lies inside the source folder: it goes first.
  foreach(pair IN ITEMS "BUILD_DIR;<build>" "SOURCE_DIR;<source>")
    list(GET pair 0 folder_var)
    list(GET pair 1 mark)
    set(folder "${${folder_var}}")
    if(NOT folder)
      continue()
    endif()
    string(REPLACE "/" "\\" windows "${folder}")
    string(REPLACE "/" "\\\\" json "${folder}")
    foreach(drive IN ITEMS Z z)
      string(REPLACE "${drive}:${json}" "${mark}" text "${text}")
      string(REPLACE "${drive}:${windows}" "${mark}" text "${text}")
    endforeach()
    string(REPLACE "${folder}" "${mark}" text "${text}")
  endforeach()
  # One separator after a mark per pass; a path has few names.
  foreach(pass RANGE 32)
    string(REGEX REPLACE "(<(build|source)>[A-Za-z0-9_./-]*)\\\\\\\\?([A-Za-z0-9_.-])" "\\1/\\3" next "${text}")
    if(next STREQUAL text)
      break()
    endif()
    set(text "${next}")
  endforeach()
  set(${text_var} "${text}" PARENT_SCOPE)
endfunction()

function(golden_output_check text golden actual problems_var)
  golden_comparable_form(text)
  if(DEFINED ENV{GAMIFICATION_REGENERATE_GOLDENS})
    # Written beside and renamed, so that an interrupted run leaves the old golden whole; tests
    # that share a golden each write their own file.
    string(RANDOM LENGTH 12 unique)
    file(WRITE "${golden}.${unique}.new" "${text}")
    file(RENAME "${golden}.${unique}.new" "${golden}")
    return()
  endif()
  if(NOT EXISTS "${golden}")
    set(${problems_var} "${${problems_var}}golden file ${golden} is missing (tests/inspect/regenerate_goldens.sh writes it)\n"
        PARENT_SCOPE)
    return()
  endif()
  file(READ "${golden}" expected)
  string(REPLACE "\r\n" "\n" expected "${expected}")
  if(NOT text STREQUAL expected)
    file(WRITE "${actual}" "${text}")
    # The difference goes out as diff writes it: a message would reflow its lines.
    find_program(golden_diff diff)
    if(golden_diff)
      execute_process(COMMAND ${golden_diff} -u "${golden}" "${actual}")
    endif()
    set(${problems_var} "${${problems_var}}standard output differs from ${golden} (diff above; this run's, comparable: ${actual})\n"
        PARENT_SCOPE)
  endif()
endfunction()
