// XmlFile.h -- write a tinyxml2 document the way the rebuilt parts are written
#pragma once

#include <tinyxml2.h>

#include <string>

namespace mendora {

// The document printed in tinyxml2's default form (declaration and each
// element on a line of their own, children indented by four spaces, empty
// elements closed with "/>", attributes in the order set).
std::string PrintXml(const tinyxml2::XMLDocument& doc);

// Writes PrintXml(doc) to `path` (UTF-8), replacing a file there and never
// following a symbolic link. False when the file cannot be written.
bool SaveXml(const tinyxml2::XMLDocument& doc, const std::string& path);

}  // namespace mendora
