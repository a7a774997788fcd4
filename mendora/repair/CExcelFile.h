// CExcelFile.h -- the repairer of a workbook (.xlsx) package
#pragma once

#include "COfficeFile.h"

namespace mendora {

class CExcelFile : public COfficeFile {
public:
    int RepairPackage() override;
    virtual bool CheckPart(const std::u16string& path);
    const FormatProfile& Profile() const override;
};

}  // namespace mendora
