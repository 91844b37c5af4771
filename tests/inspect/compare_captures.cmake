# Two captures of the same machine, taken one after the other, compare equal: nothing a capture
# records (nor anything the module draws at random) tells them apart. Without MACHINE the
# captures are of this system.
#   cmake -DINSPECT=... -DEMULATOR=... [-DMACHINE=...] -DWORK=... -P compare_captures.cmake
cmake_policy(VERSION 3.25)
set(inspect ${INSPECT})
if(EMULATOR)
  set(inspect ${EMULATOR} ${INSPECT})
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(machine_option "")
if(MACHINE)
  set(machine_option --machine ${MACHINE})
endif()
foreach(name first second)
  execute_process(COMMAND ${inspect} ${machine_option} capture ${WORK}/${name}
                  RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "capture ${name}: status ${status}\n${err}")
  endif()
endforeach()
execute_process(COMMAND ${inspect} compare ${WORK}/first ${WORK}/second
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(REPLACE "\r\n" "\n" out "${out}")
string(REPLACE "\r\n" "\n" err "${err}")
# A capture of this system notes what it could not keep, and each replay says so: those lines
# and nothing else may stand on standard error.
string(REGEX REPLACE "[^\n]*: warning: the capture noted: [^\n]*\n" "" err "${err}")
set(expected "hits +equal\n.*inputs behind the parameters that differ\n  none\ninputs that differ but change no hit\n  none\n$")
if(NOT status EQUAL 0 OR NOT out MATCHES "${expected}" OR NOT err STREQUAL "")
  message(FATAL_ERROR "compare of two captures: status ${status}, expected 0\n${out}\n${err}")
endif()
