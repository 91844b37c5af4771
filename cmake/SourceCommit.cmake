# gamification_source_commit(SOURCE_DIR GIVEN COMMIT_VAR FROM_VAR FILES_VAR)
#
# The commit the sources in SOURCE_DIR come from, into COMMIT_VAR, and where it was found, into
# FROM_VAR: GIVEN when not empty (the command line); `git describe --always --dirty --abbrev=12`
# when SOURCE_DIR is the top of a git work tree; the first 12 digits of cmake/source-commit.txt,
# which `git archive` fills in (export-subst); otherwise "unknown". FILES_VAR receives the git
# files that change when HEAD moves, for a build to depend on. Runs in script mode too.
function(gamification_source_commit source_dir given commit_var from_var files_var)
  set(files "")
  if(NOT given STREQUAL "")
    set(${commit_var} "${given}" PARENT_SCOPE)
    set(${from_var} "the command line" PARENT_SCOPE)
    set(${files_var} "" PARENT_SCOPE)
    return()
  endif()

  find_package(Git QUIET)
  if(GIT_FOUND)
    # Only the work tree whose top is this source folder counts: an unpacked archive inside some
    # other checkout must not take that checkout's commit.
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --show-toplevel
                    WORKING_DIRECTORY ${source_dir} OUTPUT_VARIABLE git_top
                    RESULT_VARIABLE git_result OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(git_result EQUAL 0 AND git_top)
      file(REAL_PATH "${git_top}" git_top)
      file(REAL_PATH "${source_dir}" source_top)
      if(git_top STREQUAL source_top)
        execute_process(COMMAND ${GIT_EXECUTABLE} describe --always --dirty --abbrev=12
                        WORKING_DIRECTORY ${source_dir} OUTPUT_VARIABLE git_describe
                        RESULT_VARIABLE git_result OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        if(git_result EQUAL 0 AND git_describe)
          execute_process(COMMAND ${GIT_EXECUTABLE} symbolic-ref -q HEAD
                          WORKING_DIRECTORY ${source_dir} OUTPUT_VARIABLE git_ref
                          OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
          foreach(git_file HEAD packed-refs ${git_ref})
            execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --path-format=absolute --git-path ${git_file}
                            WORKING_DIRECTORY ${source_dir} OUTPUT_VARIABLE git_path
                            OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
            if(git_path AND EXISTS "${git_path}")
              list(APPEND files "${git_path}")
            endif()
          endforeach()
          set(${commit_var} "${git_describe}" PARENT_SCOPE)
          set(${from_var} "git" PARENT_SCOPE)
          set(${files_var} "${files}" PARENT_SCOPE)
          return()
        endif()
      endif()
    endif()
  endif()

  set(archive_commit "")
  if(EXISTS ${source_dir}/cmake/source-commit.txt)
    file(STRINGS ${source_dir}/cmake/source-commit.txt archive_commit LIMIT_COUNT 1 REGEX "^[0-9a-f]+$")
  endif()
  string(LENGTH "${archive_commit}" archive_commit_length)
  if(archive_commit_length GREATER_EQUAL 12)
    string(SUBSTRING "${archive_commit}" 0 12 commit)
    set(${commit_var} "${commit}" PARENT_SCOPE)
    set(${from_var} "cmake/source-commit.txt" PARENT_SCOPE)
  else()
    set(${commit_var} "unknown" PARENT_SCOPE)
    set(${from_var} "nowhere: no git work tree and no archive's commit file" PARENT_SCOPE)
  endif()
  set(${files_var} "" PARENT_SCOPE)
endfunction()
