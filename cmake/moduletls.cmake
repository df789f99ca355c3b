# Thread-local blocks of the modules the IDE loads, in the sanitizer tree.
#
# A module loaded with dlopen gets its thread-local block from malloc the
# first time a thread touches it, and the sanitizer runtime records that block
# from __tls_get_addr. GCC 12's runtime guesses the block's bounds from an
# old glibc's header when the block starts 16 bytes past a page boundary; under
# AddressSanitizer those 16 bytes are the heap chunk's own header, and the
# leak checker's tracer then scans from garbage at exit ("Tracer caught signal
# 11") after every test has passed. Whether a run meets it depends only on
# the heap's layout, so any test that loads a plug-in may.
#
# Every module of the tree is linked with cmake/moduletls.cpp, whose one
# variable raises the module's thread-local alignment to 64 bytes: glibc then
# starts the block on a 64-byte boundary, which is never 16 past a page, and
# the runtime leaves it alone (the block stays reachable for the leak checker
# through the thread's vector of blocks). A new thread_local in a module or in
# a library it links changes nothing in that; module_tls_tests checks the
# built modules' TLS segments.
include(${CMAKE_CURRENT_LIST_DIR}/targets.cmake)

set(TESSOR_MODULE_TLS_ALIGN 64)

function(tessor_module_tls_all dir list_file)
  tessor_collect_targets("${dir}" targets)
  set(modules "")
  set(paths "")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(imported ${target} IMPORTED)
    if(NOT type STREQUAL "MODULE_LIBRARY" OR imported)
      continue()
    endif()
    target_sources(${target} PRIVATE "${PROJECT_SOURCE_DIR}/cmake/moduletls.cpp")
    list(APPEND modules ${target})
    string(APPEND paths "$<TARGET_FILE:${target}>\n")
  endforeach()
  file(GENERATE OUTPUT "${list_file}" CONTENT "${paths}")
  set(TESSOR_MODULE_TARGETS ${modules} PARENT_SCOPE)
endfunction()
