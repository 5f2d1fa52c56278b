# Writes a C++ source that compiles files into a module as its resources.
# Run with cmake -P and these variables:
#   OUTPUT     the source to write
#   VERSION    major;minor;third
#   RESOURCES  type;id;file triples, type a qModule::qShellResType name
list(LENGTH RESOURCES count)
math(EXPR last "${count} - 1")
set(arrays "")
set(rows "")
set(index 0)
if(count GREATER 0)
  foreach(i RANGE 0 ${last} 3)
    math(EXPR idPos "${i} + 1")
    math(EXPR filePos "${i} + 2")
    list(GET RESOURCES ${i} type)
    list(GET RESOURCES ${idPos} id)
    list(GET RESOURCES ${filePos} file)
    file(READ "${file}" hex HEX)
    string(LENGTH "${hex}" hexLength)
    math(EXPR size "${hexLength} / 2")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(APPEND arrays "unsigned char const item${index}[] = {${bytes}0};\n")
    string(APPEND rows "    {qSh::qModule::${type}, ${id}, item${index}, ${size}},\n")
    math(EXPR index "${index} + 1")
  endforeach()
endif()
list(GET VERSION 0 major)
list(GET VERSION 1 minor)
list(GET VERSION 2 third)
file(WRITE "${OUTPUT}.new" "// Generated at build time: the module's compiled-in resources.
#include <iterator>

#include \"qModule.h\"

namespace {

${arrays}
qSh::qModuleResource const table[] = {
${rows}    {qSh::qModule::resVersion, 0, nullptr, 0},
};

qSh::qModuleResources resources(table, std::size(table) - 1, {${major}, ${minor}, ${third}});

}  // namespace
")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
