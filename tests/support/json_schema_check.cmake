# json_schema_check(TEXT problems): when TEXT, a program's standard output, is one JSON document
# of gamification-inspect (an object with "schema" and "tool"), validates it against its schema
# in SCHEMAS (docs/schemas) with PYTHON, and appends what is wrong to the variable `problems`.
# Does nothing when SCHEMAS or PYTHON is not set.
set(json_schema_check_validator ${CMAKE_CURRENT_LIST_DIR}/validate_json.py)
function(json_schema_check text problems_var)
  if(NOT SCHEMAS OR NOT PYTHON)
    return()
  endif()
  string(JSON schema_type ERROR_VARIABLE not_json TYPE "${text}" schema)
  if(not_json)
    return()
  endif()
  string(JSON tool_type ERROR_VARIABLE no_tool TYPE "${text}" tool)
  if(no_tool)
    return()
  endif()
  # Tests run at once may see the same document: each writes a file of its own.
  string(RANDOM LENGTH 16 unique)
  set(document ${CMAKE_CURRENT_BINARY_DIR}/json_documents/${unique}.json)
  file(WRITE ${document} "${text}")
  execute_process(COMMAND ${PYTHON} ${json_schema_check_validator} ${SCHEMAS} ${document}
                  RESULT_VARIABLE status ERROR_VARIABLE complaints)
  file(REMOVE ${document})
  if(NOT status EQUAL 0)
    set(${problems_var} "${${problems_var}}the document does not validate against its schema: ${complaints}\n" PARENT_SCOPE)
  endif()
endfunction()
