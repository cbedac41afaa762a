# Collects the C++ sources of the given folders (relative to the source root).
# Sources are globbed so that a new class family needs no edit here; CONFIGURE_DEPENDS
# re-globs on every build.
function(qoremu_glob out)
    set(files)
    foreach(dir ${ARGN})
        file(GLOB found CONFIGURE_DEPENDS
            ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.h)
        list(APPEND files ${found})
    endforeach()
    set(${out} ${files} PARENT_SCOPE)
endfunction()
