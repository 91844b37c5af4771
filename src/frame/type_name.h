#pragma once

#include <string>
#include <typeinfo>

namespace vtx {

// A class's name as the run-time type information gives it, in the form that names the class
// keyword, the namespaces and the class: "class vtx::InterfaceBase".
std::string RttiTypeName(const std::type_info& type);

}  // namespace vtx
