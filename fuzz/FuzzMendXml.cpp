// FuzzMendXml.cpp -- libFuzzer target: mend each input as the decoded bytes of an XML part
//
// What must hold for every input:
//  - a mend either fails with nothing written, or writes a document that the
//    strict, namespace-aware check accepts;
//  - mending that document again gives it back unchanged (a well-formed part
//    loses nothing, and the writer's own output is read as it was meant).
// The inputs hold no padding: that is how the repair hands a cut part over.
// An input that holds a zero is also read as a part decoded past a gap (the
// first zero ends what came before it): a join across the gap must hold no
// unknown byte, end with the bytes it says it placed, and mend as above.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "MendXmlPart.h"
#include "XmlAcrossGap.h"
#include "XmlWellFormed.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "FuzzMendXml: %s\n%s\n", what, detail.c_str());
    std::abort();
}

void CheckMend(std::string_view input) {
    std::string mended, why;
    const bool ok = mendora::MendXmlPart(input, &mended, &why);
    if (ok != !mended.empty()) {
        Fail("the result and the outcome disagree", why);
    }
    if (!ok) {
        return;
    }
    std::string strict;
    if (!mendora::IsWellFormedXmlText(mended, &strict)) {
        Fail(("not well-formed: " + strict).c_str(), mended);
    }
    std::string again;
    if (!mendora::MendXmlPart(mended, &again, &why) || again != mended) {
        Fail("mending the mended part changed it", mended + "\n----\n" + again);
    }
}

void CheckJoin(std::string_view input) {
    const size_t before = input.find('\0');
    if (before == std::string_view::npos) {
        return;
    }
    const std::optional<mendora::GapJoin> join = mendora::JoinAcrossGap(input, before);
    if (!join) {
        return;
    }
    if (join->text.find('\0') != std::string::npos || join->placed > input.size() - before ||
        !std::string_view(join->text).ends_with(input.substr(input.size() - join->placed))) {
        Fail("the join holds an unknown byte or not what it placed", join->text);
    }
    CheckMend(join->text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    CheckMend(input);
    CheckJoin(input);
    return 0;
}
