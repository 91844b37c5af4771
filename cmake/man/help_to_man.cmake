# Makes a tool's manual page from its --help text, so that the two cannot differ, and from a
# page of its own for what --help does not say (FILES, EXAMPLES).
#   cmake -DPROGRAM=tool -DNAME=gamification-host "-DSUMMARY=one line" -DEXTRA=host.man.in
#         -DDOC_DIR=/usr/share/doc/... -DPLUGIN_DIR=/usr/lib/.../gamification -DOUT=page.1
#         -P help_to_man.cmake
# The help text's layout is read as --help writes it: the "usage:" lines are the synopsis, the
# paragraphs after them the description, and every line "heading:" opens a section. In a
# section a line "  TERM  text" (two spaces on either side of the term) opens an entry whose
# text goes on in the lines indented further; any other line is running text. The page is
# filled text, so that man sets it to the reader's width; the help's "docs/" paths name the
# installed docs.
cmake_policy(VERSION 3.25)

foreach(required PROGRAM NAME SUMMARY EXTRA DOC_DIR PLUGIN_DIR OUT)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "help_to_man: ${required} is not set")
  endif()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/../program_help.cmake)
read_program_help(${PROGRAM} help)
string(REPLACE "docs/" "${DOC_DIR}/" help "${help}")

# The sections in the order of a manual page; a heading of the help that is not here is an error,
# so that a new one is placed on purpose.
set(section_order DESCRIPTION COMMANDS OPTIONS ERRORS ENVIRONMENT "EXIT STATUS" FILES EXAMPLES "REPORTING BUGS"
    "SEE ALSO")

# roff: a backslash is \e, a hyphen \-, and a line that begins with a dot or quote is no request.
function(roff_text text out)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  if(text MATCHES "^[.']")
    set(text "\\&${text}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Lines of the help text; ";" would split a CMake list, so it travels as a placeholder.
string(REPLACE ";" "<semicolon>" help "${help}")
string(REPLACE "\n" ";" lines "${help}")

set(synopsis "")
set(part synopsis)
set(section DESCRIPTION)
set(text_DESCRIPTION "")
# What the running section has in hand: "text" (a paragraph open), "entry" or nothing.
set(open "")
foreach(line IN LISTS lines)
  string(REPLACE "<semicolon>" ";" line "${line}")
  if(part STREQUAL "synopsis")
    if(line STREQUAL "")
      set(part body)
      continue()
    endif()
    string(REGEX REPLACE "^(usage: |       )" "" line "${line}")
    string(REGEX MATCH "^[^ ]+" program "${line}")
    string(LENGTH "${program}" program_length)
    string(SUBSTRING "${line}" ${program_length} -1 rest)
    string(STRIP "${rest}" rest)
    roff_text("${program}" program)
    roff_text("${rest}" rest)
    if(NOT synopsis STREQUAL "")
      string(APPEND synopsis ".br\n")
    endif()
    string(APPEND synopsis ".B ${program}\n${rest}\n")
    continue()
  endif()
  if(DEFINED lone)
    if(line MATCHES "^    +[^ ]")
      string(APPEND text_${section} ".TP\n\\fB${lone}\\fR\n")
      set(open entry)
    else()
      if(NOT open STREQUAL "text")
        string(APPEND text_${section} ".PP\n")
        set(open text)
      endif()
      string(APPEND text_${section} "${lone}\n")
    endif()
    unset(lone)
  endif()
  if(line MATCHES "^Report bugs to: (.*)$")
    # GNU's last line of --help has a section of its own.
    roff_text("${CMAKE_MATCH_1}" text)
    set(text_REPORTING_BUGS ".PP\nReport bugs to: ${text}\n")
    set(open "")
    continue()
  endif()
  if(line MATCHES "^([a-z][a-z ]*):$")
    string(TOUPPER "${CMAKE_MATCH_1}" section)
    if(NOT section IN_LIST section_order)
      message(FATAL_ERROR "help_to_man: the help of ${NAME} has a section \"${CMAKE_MATCH_1}\" the page does not place")
    endif()
    string(REPLACE " " "_" section "${section}")
    set(text_${section} "")
    set(open "")
  elseif(line STREQUAL "")
    set(open "")
  elseif(line MATCHES "^  ([^ ]+( [^ ]+)*)  +([^ ].*)$")
    # An entry with its text on the line: a term of single spaces, then two or more.
    roff_text("${CMAKE_MATCH_1}" term)
    roff_text("${CMAKE_MATCH_3}" text)
    string(APPEND text_${section} ".TP\n\\fB${term}\\fR\n${text}\n")
    set(open entry)
  elseif(line MATCHES "^  ([^ ]+( [^ ]+)*)$" AND NOT section STREQUAL "ERRORS")
    # A term too long for the column, alone on its line: an entry when its text follows on the
    # lines indented further, else running text (decided at the next line).
    roff_text("${CMAKE_MATCH_1}" lone)
    continue()
  elseif(open STREQUAL "entry" AND line MATCHES "^    +([^ ].*)$")
    roff_text("${CMAKE_MATCH_1}" text)
    string(APPEND text_${section} "${text}\n")
  else()
    string(STRIP "${line}" line)
    roff_text("${line}" text)
    if(NOT open STREQUAL "text")
      string(APPEND text_${section} ".PP\n")
      set(open text)
    endif()
    string(APPEND text_${section} "${text}\n")
  endif()
endforeach()

# FILES and EXAMPLES come from the tool's own page, its installed places filled in.
file(READ ${EXTRA} extra)
string(CONFIGURE "${extra}" extra @ONLY)
# Split the extra page at its .SH lines into the sections it brings.
string(REPLACE ";" "<semicolon>" extra "${extra}")
string(REPLACE "\n.SH " ";" pieces "\n${extra}")
foreach(piece IN LISTS pieces)
  string(REPLACE "<semicolon>" ";" piece "${piece}")
  if(piece MATCHES "^([A-Z][A-Z ]*)\n(.*)$")
    set(heading "${CMAKE_MATCH_1}")
    set(body "${CMAKE_MATCH_2}")
    if(NOT heading IN_LIST section_order)
      message(FATAL_ERROR "help_to_man: ${EXTRA} has a section \"${heading}\" the page does not place")
    endif()
    string(REPLACE " " "_" key "${heading}")
    set(text_${key} "${body}")
  elseif(NOT piece MATCHES "^[ \n]*$" AND NOT piece MATCHES "^\n?\\.\\\\\"")
    message(FATAL_ERROR "help_to_man: ${EXTRA}: text before its first .SH")
  endif()
endforeach()

string(TOUPPER "${NAME}" title)
roff_text("${SUMMARY}" summary)
roff_text("${NAME}" name)
set(page ".TH ${title} 1 \"\" \"gamification\" \"User Commands\"\n.SH NAME\n${name} \\- ${summary}\n")
string(APPEND page ".SH SYNOPSIS\n${synopsis}")
foreach(heading IN LISTS section_order)
  string(REPLACE " " "_" key "${heading}")
  if(DEFINED text_${key} AND NOT text_${key} STREQUAL "")
    string(APPEND page ".SH ${heading}\n${text_${key}}")
    if(NOT page MATCHES "\n$")
      string(APPEND page "\n")
    endif()
  endif()
endforeach()
file(WRITE ${OUT} "${page}")
