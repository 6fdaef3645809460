# Header-only libraries taken from the build machine's packages in a cross build. Their package
# files point at the build machine's whole include folder, which must not reach the cross
# compiler; each library's own header folder is linked into a folder of the build instead.
set(tracer_host_headers ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${tracer_host_headers})

function(tracer_host_header_library target folder)
  if(TARGET ${target})
    return()
  endif()
  find_path(tracer_${folder}_include ${folder} PATHS /usr/include /usr/local/include
            NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(NOT tracer_${folder}_include)
    return()
  endif()
  if(NOT EXISTS ${tracer_host_headers}/${folder})
    file(CREATE_LINK ${tracer_${folder}_include}/${folder} ${tracer_host_headers}/${folder} SYMBOLIC)
  endif()
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${tracer_host_headers})
endfunction()

tracer_host_header_library(nlohmann_json::nlohmann_json nlohmann)
tracer_host_header_library(CLI11::CLI11 CLI)
