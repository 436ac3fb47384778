# Reads the objects of one processor build of the vector primitives and fails
# when one holds an instruction newer than the build may use, or refers to a
# function of the build it was compiled from (prefix FOREIGN).
#   -DOBJECTS=<list> -DOBJDUMP=<tool> -DNM=<tool> -DFORBIDDEN=<regex> -DFOREIGN=<prefix>
if(NOT OBJECTS)
  message(FATAL_ERROR "no objects to check")
endif()
execute_process(COMMAND ${OBJDUMP} -d --no-show-raw-insn ${OBJECTS} COMMAND grep -cE ":\t[a-z]"
                OUTPUT_VARIABLE instructions OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT instructions GREATER 0)
  message(FATAL_ERROR "the objects hold no instructions: nothing was checked")
endif()
execute_process(COMMAND ${OBJDUMP} -d --no-show-raw-insn ${OBJECTS} COMMAND grep -E "\t(${FORBIDDEN})( |$)"
                OUTPUT_VARIABLE found)
execute_process(COMMAND ${NM} -u ${OBJECTS} COMMAND grep -E " ${FOREIGN}" OUTPUT_VARIABLE calls)
if(found OR calls)
  message(FATAL_ERROR "instructions or calls the build may not hold:\n${found}${calls}")
endif()
message(STATUS "${instructions} instructions checked")
