// PresentationRebuild.h -- rebuild a lost ppt/presentation.xml from the surviving slides
#pragma once

#include <string>

#include "MainPartParts.h"

namespace mendora {

// Writes ppt/presentation.xml and ppt/_rels/presentation.xml.rels listing the
// surviving slide masters (ids from 2147483648 up, past the layout ids the
// masters hold), the first notes and handout masters, the slides in the order
// of their numbers (ids from 256), with relationships to the presentation,
// view and table-style properties and the first theme when they are there.
// The slide size is inferred (SlideSize.h); the notes page is 6858000 x
// 9144000 EMU. Strict Open XML namespaces when the first slide uses them.
// kNothingToList when no slide survived.
RebuildOutcome RebuildPresentation(COfficeFile& file, std::string* err);

}  // namespace mendora
