# The host answers events as they come: given one event line through a pipe that stays open, it
# writes that event's hit before it waits for the next line, so that a program that writes an
# event and waits for its answer gets it (however large the host's output buffer is). Natively
# and under Wine, with the same expectation.
#   cmake -DHOST=... -DINSPECT=... -DEMULATOR=... -DSOURCE=... -DWORK=... -P streamed_answers.cmake
cmake_policy(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/tool_runs.cmake)

file(STRINGS ${SOURCE}/examples/events.jsonl lines)
list(GET lines 0 first_event)
file(WRITE ${WORK}/event.jsonl "${first_event}\n")
tool_command(command host --machine ${example} translate --hits-only -)

# The input is a FIFO held open by a writer that gives one line and then waits; the answer must
# arrive while it waits. The writer stops waiting when it sees the answer or after 60 seconds,
# and a host that held its answer back until the input ended answers only then.
set(script [=[
work=$1
shift
rm -f "$work/in" "$work/out"
mkfifo "$work/in"
"$@" < "$work/in" > "$work/out" 2> "$work/err" &
host=$!
exec 3> "$work/in"
cat "$work/event.jsonl" >&3
waited=0
while [ ! -s "$work/out" ] && [ $waited -lt 600 ]; do sleep 0.1; waited=$((waited + 1)); done
if [ -s "$work/out" ]; then echo "answered while the input was open"; else echo "no answer while the input was open"; fi
exec 3>&-
wait $host
echo "host status $?"
]=])
execute_process(COMMAND sh -c "${script}" sh ${WORK} ${command}
                OUTPUT_VARIABLE verdict ERROR_VARIABLE shell_errors RESULT_VARIABLE status TIMEOUT 120)
file(READ ${WORK}/out out)
file(READ ${WORK}/err err)
if(NOT verdict STREQUAL "answered while the input was open\nhost status 0\n")
  message(FATAL_ERROR "${verdict}${shell_errors}\n--- standard output:\n${out}\n--- standard error:\n${err}")
endif()
if(NOT out MATCHES "^v=1&tid=[^\n]*&ea=ScanScheduled&[^\n]*\n$")
  message(FATAL_ERROR "the answer is not the event's one hit:\n${out}\n--- standard error:\n${err}")
endif()
message(STATUS "the hit came while the input was still open")
