// COfficeFile.cpp -- construction of a repairer
#include "COfficeFile.h"

namespace mendora {

COfficeFile::COfficeFile() {
    InitExtensionTable(extensionCodes);
}

}  // namespace mendora
