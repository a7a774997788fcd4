// CPowerpoint.cpp -- the repairer of a presentation (.pptx) package
#include "CPowerpoint.h"

#include "PackageCheck.h"

namespace mendora {

int CPowerpoint::RepairPackage() {
    return CheckBookkeepingParts(*this);
}

bool CPowerpoint::CheckPart(const std::u16string& path) {
    return CheckPartSteps(*this, path);
}

const FormatProfile& CPowerpoint::Profile() const {
    return PresentationProfile();
}

}  // namespace mendora
