# The run-time layer's sources: every module in common/'s subsystem folders
# except the tests and the operating-system layer of the other platform. New
# modules are picked up by the glob. Used by the library itself and by the
# fuzz build, which compiles the same sources again with coverage
# instrumentation.
function(felt_common_sources out)
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/common/*/*.cc)
  list(FILTER sources EXCLUDE REGEX "_test\\.cc$")
  if(WIN32)
    list(FILTER sources EXCLUDE REGEX "/os_posix[a-z_]*\\.cc$")
  else()
    list(FILTER sources EXCLUDE REGEX "/os_windows[a-z_]*\\.cc$")
  endif()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()
