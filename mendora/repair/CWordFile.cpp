// CWordFile.cpp -- the repairer of a Word document (.docx) package
#include "CWordFile.h"

#include "PackageCheck.h"

namespace mendora {

int CWordFile::RepairPackage() {
    return CheckBookkeepingParts(*this);
}

bool CWordFile::CheckPart(const std::u16string& path) {
    return CheckPartSteps(*this, path);
}

const FormatProfile& CWordFile::Profile() const {
    return DocumentProfile();
}

}  // namespace mendora
