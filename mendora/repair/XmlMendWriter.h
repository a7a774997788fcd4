// XmlMendWriter.h -- write a recovering parser's events as a document every strict reader accepts
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace mendora {

// Takes the events of a recovering, namespace-aware parse as they come (no
// tree is held: memory stays the size of what is written) and writes the
// declaration, then the root element with everything under it, and the
// comments and processing instructions around it. Only what a strict,
// namespace-aware reader accepts is written: an element whose name no such
// reader takes (an unbound prefix, a second colon) is left out with
// everything in it; comments holding "--", processing instructions named
// "xml", attributes whose prefix is not bound and the second of two attributes
// with one name are left out; CDATA sections become escaped text; an element
// whose content wrote nothing is closed as an empty one; an element nested
// deeper than libxml2 reads (256 open elements) is left out with what it holds.
class XmlMendWriter {
public:
    struct Namespace {
        std::string_view prefix;  // empty for the default namespace
        std::string_view uri;     // as the parser holds it ("&#38;" for "&")
        bool hasPrefix;
    };
    struct Attribute {
        std::string_view local;
        std::string_view prefix;
        bool hasPrefix;
        bool bound;  // its prefix is bound (or it has none)
        std::string_view uri;
        std::string_view value;  // as the parser holds it ("&#38;" for "&")
    };

    XmlMendWriter();

    // An element starts. `bound`: its prefix (if any) is bound to a namespace.
    void Start(std::string_view local, std::string_view prefix, bool hasPrefix, bool bound,
               const std::vector<Namespace>& namespaces, const std::vector<Attribute>& attributes);
    void End();
    void Text(std::string_view text);
    void Comment(std::string_view text);
    void Instruction(std::string_view target, std::string_view data);

    // The document: empty when no root element was written. `standalone`
    // as the declaration said.
    std::string Finish(bool standalone);

private:
    bool Skipping() const { return skipDepth_ > 0; }

    std::string out_;
    bool rootStarted_ = false;
    bool rootEnded_ = false;
    size_t skipDepth_ = 0;  // inside an element left out
    // Per open element written: where its name stands in the text written
    // (its end tag copies it from there), and where its start tag's ">"
    // stands (so an element that wrote nothing becomes "<x/>").
    struct Open {
        size_t nameAt, nameLength;
        size_t afterStart;
    };
    std::vector<Open> open_;
};

}  // namespace mendora
