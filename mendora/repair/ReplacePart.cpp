// ReplacePart.cpp -- put a rewritten content part in place of the one the salvage wrote
#include "ReplacePart.h"

#include "XmlFile.h"
#include "platform/Files.h"

namespace mendora {

bool ReplacePart(const std::string& path, const std::string& text, std::string* err) {
    if (!platform::IsRegularFile(path)) {
        if (err != nullptr) {
            *err = path + ": not a regular file";
        }
        return false;
    }
    return WritePart(path, text, err, ReplaceBy::kRemovingFirst, PartBounds::kContent);
}

}  // namespace mendora
