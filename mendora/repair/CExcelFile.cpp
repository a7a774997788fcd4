// CExcelFile.cpp -- the repairer of a workbook (.xlsx) package
#include "CExcelFile.h"

#include "PackageCheck.h"

namespace mendora {

int CExcelFile::RepairPackage() {
    return CheckBookkeepingParts(*this);
}

bool CExcelFile::CheckPart(const std::u16string& path) {
    return CheckPartSteps(*this, path);
}

const FormatProfile& CExcelFile::Profile() const {
    return WorkbookProfile();
}

}  // namespace mendora
