# A lock on a file the module reads, held by another process (lock_holder): the module would wait
# there without end; gamification-inspect names the file and stops (status 3), or with --wait
# says what it waits for and waits. Natively the holder takes an open file description's write
# lock, under Wine LockFileEx's exclusive lock on a read-only handle, each on the very file the
# emulated machine's files open. The holder kills a command that outlives its bound (status
# 124), so a tool that hangs fails the test rather than holding it.
add_executable(lock_holder lock_holder.cpp)
target_link_libraries(lock_holder PRIVATE Threads::Threads)
set(lock_holder $<TARGET_FILE:lock_holder>)

# The probe's machines are copies of their own: a held lock must not stall another test.
foreach(name IN ITEMS held_lock_state held_lock_stats held_lock_wait)
  inspect_machine(${name})
endforeach()
set(held_state_file "${machines}/held_lock_state/${setup_folder}/setup.ini")
set(held_stats_file "${machines}/held_lock_stats/${setup_folder}/Stats.ini")
set(waited_state_file "${machines}/held_lock_wait/${setup_folder}/setup.ini")
set(held_message "is locked by another process: the module would wait here, without end, until that process releases it")

gamification_add_host_test(NAME inspect_state_held_lock HOST ${lock_holder}
  ARGS "${held_state_file}|--|${inspect}|--machine|${machines}/held_lock_state|state" EXIT 3
  STDOUT_MATCHES "^$"
  STDERR_MATCHES "^gamification-inspect: \"C:.Program Files.Vantor.setup.setup.ini\" ${held_message}; nothing after this file was read \\(--wait waits as the module does\\)\n$")
# The state file reads, then the statistics file is held: the message names that one.
gamification_add_host_test(NAME inspect_setup_info_held_lock HOST ${lock_holder}
  ARGS "${held_stats_file}|--|${inspect}|--json|--machine|${machines}/held_lock_stats|setup-info" EXIT 3
  JSON_EXPECT "command=setup-info|||error.code=3|||error.name=locked|||error.file=C:\\Program Files\\Vantor\\setup\\Stats.ini"
  STDERR_MATCHES "^gamification-inspect: \"C:.Program Files.Vantor.setup.Stats.ini\" ${held_message}")
# --wait: the tool says what it waits for (at which the holder lets go), then answers in full.
gamification_add_host_test(NAME inspect_state_held_lock_wait HOST ${lock_holder}
  ARGS "--release-on-output|${waited_state_file}|--|${inspect}|--wait|--machine|${machines}/held_lock_wait|state" EXIT 0
  STDOUT_MATCHES "state file +\"[^\n]*setup.ini\": read\n|||guid +\"9b2e4f60-1c3d-4e5f-a607-18293a4b5c6d\" +\\(state file\\)"
  STDERR_MATCHES "^gamification-inspect: \"C:.Program Files.Vantor.setup.setup.ini\" is locked by another process; waiting for it, without end, as the module does\n$")
set(held_lock_tests inspect_state_held_lock inspect_setup_info_held_lock inspect_state_held_lock_wait)
# Linux: a classic POSIX record lock of another process conflicts with the backend's own locks too.
if(NOT WIN32)
  inspect_machine(held_classic_lock)
  gamification_add_host_test(NAME inspect_state_held_classic_lock HOST ${lock_holder}
    ARGS "--classic|${machines}/held_classic_lock/${setup_folder}/setup.ini|--|${inspect}|--machine|${machines}/held_classic_lock|state"
    EXIT 3 STDOUT_MATCHES "^$" STDERR_MATCHES "^gamification-inspect: \"C:.Program Files.Vantor.setup.setup.ini\" ${held_message}")
  list(APPEND held_lock_tests inspect_state_held_classic_lock)
endif()
set_tests_properties(${held_lock_tests} PROPERTIES TIMEOUT 180)
