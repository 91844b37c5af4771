# read_program_help(PROGRAM VARIABLE): the --help text of PROGRAM, with line feeds for line ends,
# for the scripts that make the manual pages and the bash completion from it. A program whose
# --help fails stops the script.
function(read_program_help program variable)
  execute_process(COMMAND ${program} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${program} --help ended with ${status}")
  endif()
  string(REPLACE "\r\n" "\n" help "${help}")
  set(${variable} "${help}" PARENT_SCOPE)
endfunction()
