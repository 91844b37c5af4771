# What a capture does while the world changes around it (Linux): each capture waits at a lock
# that lock_holder holds on the machine's state file, and at its first word (that it waits) the
# holder changes what lies where the capture writes, then lets go. A link planted in the capture's
# folder, the target turned into a link or filled meanwhile: the capture refuses, writes through
# no link and leaves nothing; a capture ended while it waits leaves only its unfinished folder,
# which no machine loader takes. And a capture whose writes fail (a file size limit) names why
# and leaves nothing.
#   cmake -DLOCK_HOLDER=... -DHOST=... -DINSPECT=... -DSOURCE=... -DWORK=... -P capture_races.cmake

cmake_policy(VERSION 3.25)
include(${SOURCE}/tests/host/tool_runs.cmake)
set(setup "drives/c/Program Files/Vantor/setup")
set(ran 0)
set(failures 0)

set(machine ${WORK}/machine)
file(COPY ${example}/ DESTINATION ${machine})
set(victim ${WORK}/victim.txt)
file(WRITE ${victim} "victim\n")
set(victim_folder ${WORK}/victim_folder)
file(MAKE_DIRECTORY ${victim_folder})
set(waits "gamification-inspect: \"C:.Program Files.Vantor.setup.setup.ini\" is locked by another process; waiting for it, without end, as the module does\n")

# replay(name exit pattern program ARGS...): one run of either program, judged.
function(replay name exit pattern program)
  tool_command(command ${program} ${ARGN})
  execute_process(COMMAND ${command} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 120)
  tool_verdict()
endfunction()

# race(name exit pattern target shell-command): a capture into `target`, held at the lock until
# `shell-command` ran (with the target as $0 and the victims as $1 and $2).
function(race name exit pattern target script)
  execute_process(
    COMMAND ${LOCK_HOLDER} --release-on-output --before-release sh --before-release -c --before-release "${script}"
            --before-release ${target} --before-release ${victim} --before-release ${victim_folder}
            "${machine}/${setup}/setup.ini" -- ${INSPECT} --wait --machine ${machine} capture ${target}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 120)
  tool_verdict()
  file(READ ${victim} kept)
  file(GLOB victims ${victim_folder}/*)
  if(NOT kept STREQUAL "victim\n" OR victims)
    fail("${name}: the capture wrote through a link: ${victim} holds \"${kept}\", ${victim_folder} holds ${victims}")
  endif()
  file(GLOB left "${target}.partial-*")
  if(left AND NOT exit STREQUAL "137")
    fail("${name}: the capture left its unfinished folder ${left}")
  endif()
  set(left "${left}" PARENT_SCOPE)
endfunction()

set(ln_partial [[for d in "$0".partial-*; do ln -s "$1" "$d/registry.reg" && ln -s "$2" "$d/drives" && ln -s "$1" "$d/system.txt" || exit 1; done]])
race("links in the capture's folder" 1 "${waits}gamification-inspect: cannot write \"[^\n]*registry.reg\": File exists\n$"
     ${WORK}/planted "${ln_partial}")
if(EXISTS ${WORK}/planted)
  fail("links in the capture's folder: the refused capture made ${WORK}/planted")
endif()

race("target made a link" 1 "became a file or a link while the capture ran; nothing was written there"
     ${WORK}/linked [[ln -s "$2" "$0"]])

file(MAKE_DIRECTORY ${WORK}/filled)
race("target filled" 1 "is no longer empty: something was put there while the capture ran"
     ${WORK}/filled [[ln -s "$1" "$0/registry.reg"]])
file(GLOB filled RELATIVE ${WORK}/filled ${WORK}/filled/*)
if(NOT filled STREQUAL "registry.reg")
  fail("target filled: the folder holds ${filled}, not only what was put there")
endif()

# Nothing changes: the capture lands in its place, private to the user, and replays.
file(MAKE_DIRECTORY ${WORK}/quiet)
race("nothing changes" 0 "^${waits}$" ${WORK}/quiet "true")
execute_process(COMMAND find ${WORK}/quiet ( -type d ! -perm 700 ) -o ( -type f ! -perm 600 ) -o ( ! -type d ! -type f )
                OUTPUT_VARIABLE not_private RESULT_VARIABLE found)
if(NOT found EQUAL 0 OR NOT not_private STREQUAL "")
  fail("nothing changes: not private to the user (folders 0700, files 0600):\n${not_private}")
endif()
replay("nothing changes: replayed" 0 "^$" inspect --machine ${WORK}/quiet state)

# Ended while it waits: the target is not there, the unfinished folder is and is refused.
race("ended at the lock" 137 "${waits}" ${WORK}/ended [[kill -9 "$LOCK_HOLDER_CHILD"]])
list(LENGTH left count)
if(EXISTS ${WORK}/ended OR NOT count EQUAL 1)
  fail("ended at the lock: the target exists or not one unfinished folder is there: ${left}")
else()
  foreach(run "inspect;state" "host;info")
    list(POP_FRONT run program)
    replay("ended at the lock: ${program} replays the unfinished folder" 1
           "capture.unfinished: marks an unfinished capture" ${program} --machine ${left} ${run})
  endforeach()
endif()

# Without --wait the capture stops at the lock (status 3) and leaves nothing.
function(stopped name exit pattern)
  execute_process(COMMAND ${LOCK_HOLDER} "${machine}/${setup}/setup.ini" -- ${INSPECT} ${ARGN}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 120)
  tool_verdict()
endfunction()
stopped("held lock without --wait" 3
        "^gamification-inspect: \"C:.Program Files.Vantor.setup.setup.ini\" is locked by another process: the module would wait here"
        --machine ${machine} capture ${WORK}/stopped)
file(GLOB left "${WORK}/stopped*")
if(left)
  fail("held lock without --wait: left ${left}")
endif()

# A write that fails: a statistics file of a megabyte under a file size limit of 32 KiB.
set(big ${WORK}/big_machine)
file(COPY ${example}/ DESTINATION ${big})
string(REPEAT ";padding\n" 120000 padding)
file(APPEND "${big}/${setup}/Stats.ini" "${padding}")
function(limited name exit pattern)
  execute_process(COMMAND sh -c "ulimit -f 64 && exec \"$0\" \"$@\"" ${INSPECT} ${ARGN}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 120)
  tool_verdict()
endfunction()
limited("a write that fails" 1 "^gamification-inspect: cannot write \"[^\n]*Stats.ini\": File too large\n$"
        --machine ${big} capture ${WORK}/full)
file(GLOB left "${WORK}/full*")
if(left)
  fail("a write that fails: left ${left}")
endif()
replay("a write that fails: replayed" 1 "full: is not a machine folder" inspect --machine ${WORK}/full state)

message(STATUS "${ran} runs, ${failures} failed")
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} of ${ran} runs failed")
endif()
