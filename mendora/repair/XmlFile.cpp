// XmlFile.cpp -- print and save tinyxml2 documents
#include "XmlFile.h"

#include <unistd.h>

#include "platform/Files.h"

namespace mendora {

std::string PrintXml(const tinyxml2::XMLDocument& doc) {
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    return std::string(printer.CStr(), size_t(printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0));
}

bool SaveXml(const tinyxml2::XMLDocument& doc, const std::string& path) {
    // A link at the path is replaced, not written through.
    ::unlink(path.c_str());
    return platform::WriteWholeFile(path, PrintXml(doc));
}

}  // namespace mendora
