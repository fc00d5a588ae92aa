# Shared compile settings for every target of the project.
add_library(zd_options INTERFACE)
target_compile_options(zd_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
  -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Woverloaded-virtual
  -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough)
# (No -Wnull-dereference: at -O2 GCC 12 reports it inside libstdc++ and Qt headers.)
if(ZD_WERROR)
  target_compile_options(zd_options INTERFACE -Werror)
endif()
if(ZD_SANITIZE)
  target_compile_options(zd_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                              -fno-sanitize-recover=undefined)
  target_link_options(zd_options INTERFACE -fsanitize=address,undefined)
endif()
if(ZD_TSAN)
  target_compile_options(zd_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(zd_options INTERFACE -fsanitize=thread)
endif()

# Adds a library of the given sources of the current folder.
function(zd_layer_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC zd_options)
endfunction()

if(ZD_FUZZ)
  target_compile_options(zd_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined)
  target_link_options(zd_options INTERFACE -fsanitize=address,undefined)
endif()

# A Qt layer of the given sources, with moc (which finds each source's header beside it).
function(zd_qt_library name)
  add_library(${name} STATIC ${ARGN})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC zd_options Qt6::Widgets Qt6::DBus)
endfunction()
