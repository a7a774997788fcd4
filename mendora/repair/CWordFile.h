// CWordFile.h -- the repairer of a Word document (.docx) package
#pragma once

#include "COfficeFile.h"

namespace mendora {

class CWordFile : public COfficeFile {
public:
    int RepairPackage() override;
    bool CheckPart(const std::u16string& path);  // not virtual: nothing derives from it
    const FormatProfile& Profile() const override;
};

}  // namespace mendora
