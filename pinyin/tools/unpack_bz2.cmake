# Unpacks one bzip2 file: cmake -DBZIP2=<bzip2> -DIN=<file.bz2> -DOUT=<file> -P unpack_bz2.cmake
execute_process(COMMAND ${BZIP2} -dc ${IN} OUTPUT_FILE ${OUT}.tmp RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE ${OUT}.tmp)
  message(FATAL_ERROR "cannot unpack ${IN}: ${result}")
endif()
file(RENAME ${OUT}.tmp ${OUT})
