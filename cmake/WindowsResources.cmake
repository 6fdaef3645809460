# The resources every Windows program carries: its version (shown in the file's properties and
# by the setup program), the icon and the manifest (visual styles, per-monitor DPI awareness, run
# as the user who starts it).
set(TRACER_RESOURCES_DIR ${CMAKE_CURRENT_LIST_DIR}/../src/win32/resources)

# Adds the resources to the program `target`, described as `description`.
function(tracer_program_resources target description)
  set(TRACER_NAME ${target})
  set(TRACER_DESCRIPTION ${description})
  set(TRACER_ICON ${TRACER_RESOURCES_DIR}/tracer-utility.ico)
  set(TRACER_MANIFEST ${TRACER_RESOURCES_DIR}/Program.manifest)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  configure_file(${TRACER_RESOURCES_DIR}/Program.rc.in ${rc} @ONLY)
  set_property(SOURCE ${rc} APPEND PROPERTY OBJECT_DEPENDS ${TRACER_ICON} ${TRACER_MANIFEST})
  target_sources(${target} PRIVATE ${rc})
endfunction()
