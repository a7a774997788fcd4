// CPowerpoint.h -- the repairer of a presentation (.pptx) package
#pragma once

#include "COfficeFile.h"

namespace mendora {

class CPowerpoint : public COfficeFile {
public:
    int RepairPackage() override;
    virtual bool CheckPart(const std::u16string& path);
    const FormatProfile& Profile() const override;
};

}  // namespace mendora
