// AppSheetNames.h -- the sheet names a surviving docProps/app.xml gives
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mendora {

// The titles that the extended properties at `path` list under `heading`
// ("Worksheets", "Charts") in their HeadingPairs and TitlesOfParts vectors,
// in workbook order. Empty when the part is missing, not well-formed, or its
// vectors do not agree (counts that are not numbers, or that run past the
// titles). Prefixes are ignored: only local names are compared.
std::vector<std::string> AppSheetNames(const std::string& path, std::string_view heading);

// A name a workbook may give a sheet: 1 to 31 characters, none of the marks
// [ ] : * ? / and backslash,
// or a control character, not starting or ending with an apostrophe.
bool IsValidSheetName(std::string_view name);

}  // namespace mendora
