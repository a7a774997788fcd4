// Workspace.h -- a scratch repair workspace filled with named parts (test support)
#pragma once

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "COfficeFile.h"
#include "CreateOfficeFile.h"
#include "Diagnostics.h"
#include "FolderWalk.h"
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

    // Writes the salvage's record (version 2) at the top of the workspace, as
    // the salvage leaves it: every file now in the workspace whole with its
    // CRC-32, then `more` (lines for entries in other states, each ending in
    // "\n"; a later line for a name counts), then whether the end was found.
    void WriteSalvageRecord(const std::string& more = "", bool endFound = true) const {
        std::string text = "plexarc-salvage 2\n";
        WalkFolder(root_, {.enter =
                               [&](const FolderEntry& entry) {
                                   if (!entry.isFolder && entry.path != ".plexarc-salvage") {
                                       text += WholeLine(entry.path);
                                   }
                                   return entry.isFolder;
                               },
                           .leave = [](const FolderEntry&) {}});
        text += more;
        text += endFound ? "end found\n" : "end missing\n";
        ASSERT_TRUE(platform::WriteWholeFile(root_ + ".plexarc-salvage", text));
    }

    // A record line for `name`: "STATE KEPT/DECLARED CRC NAME", the name escaped.
    static std::string RecordLine(const std::string& state, uint64_t kept, uint64_t declared,
                                  const std::string& crc, const std::string& name) {
        std::string escaped;
        for (const unsigned char c : name) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            escaped +=
                c <= 0x20 || c >= 0x7F || c == '%' ? std::string(hex) : std::string(1, char(c));
        }
        return state + " " + std::to_string(kept) + "/" + std::to_string(declared) + " " + crc +
               " " + escaped + "\n";
    }

    std::string Read(const std::string& name) const {
        return platform::ReadWholeFile(root_ + name).value_or("<missing>");
    }
    const std::string& Root() const { return root_; }
    std::string operator/(const std::string& name) const { return root_ + name; }

private:
    std::string WholeLine(const std::string& name) const {
        const std::string bytes = platform::ReadWholeFile(root_ + name).value_or("");
        char crc[9];
        std::snprintf(crc, sizeof crc, "%08lx",
                      crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size())));
        return RecordLine("whole", bytes.size(), bytes.size(), crc, name);
    }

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
