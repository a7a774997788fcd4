// Workspace.h -- a scratch repair workspace filled with named parts (test support)
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "COfficeFile.h"
#include "CreateOfficeFile.h"
#include "Diagnostics.h"
#include "platform/Files.h"
#include "platform/Utf16.h"
#include "platform/testing/ScratchFolder.h"

namespace mendora::testing {

// Files (and the folders on their paths) under a fresh workspace folder.
class Workspace {
public:
    // `folder` names the workspace inside the scratch folder; a name holding
    // ".rels" tests that the repair looks at names inside the workspace only.
    explicit Workspace(const std::string& folder = "work") : root_(scratch_ / (folder + "/")) {
        platform::MakeFolder(root_);
    }

    // Creates the file (contents default to a small XML text).
    void Add(const std::string& name, const std::string& contents = "<x/>") {
        for (size_t slash = name.find('/'); slash != std::string::npos;
             slash = name.find('/', slash + 1)) {
            platform::MakeFolder(root_ + name.substr(0, slash));
        }
        if (!name.ends_with("/")) {
            ASSERT_TRUE(platform::WriteWholeFile(root_ + name, contents)) << name;
        }
    }
    void AddAll(const std::vector<std::string>& names) {
        for (const std::string& n : names)
            Add(n);
    }

    // Points the repairer at this workspace and scans it.
    void Attach(COfficeFile& file) const {
        file.workDir = platform::Utf8ToUtf16(root_);
        file.partList.clear();
        file.ScanFolder(file.workDir, u"");
    }

    std::string Read(const std::string& name) const {
        return platform::ReadWholeFile(root_ + name).value_or("<missing>");
    }
    const std::string& Root() const { return root_; }
    std::string operator/(const std::string& name) const { return root_ + name; }

private:
    platform::testing::ScratchFolder scratch_;
    std::string root_;
};

// Captures what the content-type rules print while it lives.
class CapturedDiagnostics {
public:
    CapturedDiagnostics() { SetDiagnosticStream(&captured_); }
    ~CapturedDiagnostics() { SetDiagnosticStream(nullptr); }
    std::string Text() const { return captured_.str(); }

private:
    std::ostringstream captured_;
};

// Writes `bytes` as "deck.pptx" beside the workspace, salvages it into the
// workspace and runs the repair as the programs do (scan, RepairPackage).
inline std::unique_ptr<COfficeFile> SalvageAndRepair(const Workspace& ws,
                                                     const std::string& bytes) {
    const std::string source = ws.Root() + "../deck.pptx";
    EXPECT_TRUE(platform::WriteWholeFile(source, bytes));
    auto file = CreateOfficeFile(platform::Utf8ToUtf16(source), platform::Utf8ToUtf16(ws.Root()));
    EXPECT_NE(file, nullptr);
    if (file != nullptr) {
        file->ScanFolder(file->workDir, u"");
        file->RepairPackage();
    }
    return file;
}

inline std::vector<std::string> Utf8(const std::vector<std::u16string>& list) {
    std::vector<std::string> out;
    for (const auto& s : list)
        out.push_back(platform::Utf16ToUtf8(s));
    return out;
}

}  // namespace mendora::testing
