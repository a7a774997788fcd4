// FuzzMendXml.cpp -- libFuzzer target: mend each input as the decoded bytes of an XML part
//
// What must hold for every input:
//  - a mend either fails with nothing written, or writes a document that the
//    strict, namespace-aware check accepts;
//  - mending that document again gives it back unchanged (a well-formed part
//    loses nothing, and the writer's own output is read as it was meant).
// The inputs hold no padding: that is how the repair hands a cut part over.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "MendXmlPart.h"
#include "XmlWellFormed.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "FuzzMendXml: %s\n%s\n", what, detail.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string mended, why;
    const bool ok = mendora::MendXmlPart(input, &mended, &why);
    if (ok != !mended.empty()) {
        Fail("the result and the outcome disagree", why);
    }
    if (!ok) {
        return 0;
    }
    std::string strict;
    if (!mendora::IsWellFormedXmlText(mended, &strict)) {
        Fail(("not well-formed: " + strict).c_str(), mended);
    }
    std::string again;
    if (!mendora::MendXmlPart(mended, &again, &why) || again != mended) {
        Fail("mending the mended part changed it", mended + "\n----\n" + again);
    }
    return 0;
}
