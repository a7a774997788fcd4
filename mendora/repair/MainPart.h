// MainPart.h -- the package's main part: the one its relationships or content types name
#pragma once

#include <string>

#include "COfficeFile.h"

namespace mendora {

// The main part (the presentation, document or workbook) of the package in
// `file`'s workspace, as a reader finds it, by stored name (UTF-8):
//   1. the target of the officeDocument relationship in `_rels/.rels`
//      (transitional or Strict type), when that part is there;
//   2. else the part an Override of `[Content_Types].xml` gives one of the
//      format's main content types, when it is there;
//   3. else the format's usual name ("ppt/presentation.xml"), in any case, or
//      a part the format's table types as the main part, when there;
//   4. else, the part being lost, the name the relationship or the Override
//      gave it, else the usual name.
// Names are compared without ASCII case, as readers compare them. Only the
// bookkeeping parts are read, and the content types only when the
// relationships name no part that is there.
std::string FindMainPart(const COfficeFile& file);

// Notes in the outcome that the main part the repair found, when its name is
// not the format's usual one ("word/document2.xml"), is typed as the usual
// name is: content types rebuilt for the package give it the main type.
void TypeMainPartAsMain(COfficeFile& file);

}  // namespace mendora
