// CorpusContentTypes_test.cpp -- how well a rebuilt [Content_Types].xml types real packages
//
// For every sound package of the corpus that has a repairer: salvage it, delete
// its [Content_Types].xml, repair, and compare the effective content type of
// every part (its Override, else the Default of its extension, as a reader
// resolves it) with the original's. Also checks that every rebuilt file is
// valid: every element has a type, every part has one, no extension twice, no
// Override for a part that is not in the package.
#include <gtest/gtest.h>
#include <tinyxml2.h>
#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <map>
#include <set>

#include "CreateOfficeFile.h"
#include "platform/testing/Corpus.h"
#include "testing/Workspace.h"

namespace mendora {
namespace {

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

struct ContentTypes {
    std::map<std::string, std::string> defaults;   // lower-case extension -> type
    std::map<std::string, std::string> overrides;  // lower-case part name -> type
    std::vector<std::string> problems;

    // What a reader takes for the part's type; empty when it has none.
    std::string TypeOf(const std::string& partName) const {
        if (auto o = overrides.find(Lower(partName)); o != overrides.end())
            return o->second;
        const size_t slash = partName.find_last_of('/');
        const size_t dot = partName.find_last_of('.');
        if (dot == std::string::npos || dot < slash)
            return {};
        auto d = defaults.find(Lower(partName.substr(dot + 1)));
        return d == defaults.end() ? std::string() : d->second;
    }
};

ContentTypes Parse(const std::string& xml) {
    ContentTypes ct;
    tinyxml2::XMLDocument doc;
    if (doc.Parse(xml.c_str()) != tinyxml2::XML_SUCCESS || doc.RootElement() == nullptr) {
        ct.problems.push_back("not well-formed");
        return ct;
    }
    for (auto* e = doc.RootElement()->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const char* type = e->Attribute("ContentType");
        const bool isDefault = std::string(e->Name()) == "Default";
        const char* key = e->Attribute(isDefault ? "Extension" : "PartName");
        if (type == nullptr || key == nullptr) {
            ct.problems.push_back(std::string(e->Name()) +
                                  " without ContentType: " + (key ? key : "?"));
            continue;
        }
        auto& map = isDefault ? ct.defaults : ct.overrides;
        if (!map.emplace(Lower(key), type).second) {
            ct.problems.push_back(std::string("twice: ") + key);
        }
    }
    return ct;
}

struct Package {
    std::string contentTypes;
    std::vector<std::string> parts;  // part names of the files (no folders, no [Content_Types].xml)
};

Package ReadPackage(const std::string& path) {
    Package p;
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (z == nullptr)
        return p;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        const std::string name = zip_get_name(z, zip_uint64_t(i), ZIP_FL_ENC_RAW);
        if (name == "[Content_Types].xml") {
            zip_stat_t st;
            zip_stat_index(z, zip_uint64_t(i), 0, &st);
            p.contentTypes.resize(st.size);
            zip_file_t* f = zip_fopen_index(z, zip_uint64_t(i), 0);
            zip_fread(f, p.contentTypes.data(), st.size);
            zip_fclose(f);
        } else if (!name.ends_with("/")) {
            p.parts.push_back("/" + name);
        }
    }
    zip_close(z);
    return p;
}

TEST(CorpusContentTypes, RebuiltTypesAgreeWithTheOriginals) {
    size_t packages = 0, parts = 0, agreeing = 0, valid = 0, exact = 0;
    testing::CapturedDiagnostics quiet;
    for (const std::string& path :
         platform::testing::SoundPackages(platform::testing::CorpusDir(MENDORA_CORPUS_DIR))) {
        if (FindPackageForm(platform::Utf8ToUtf16(path)) == nullptr)
            continue;
        SCOPED_TRACE(path);
        const Package original = ReadPackage(path);
        const ContentTypes before = Parse(original.contentTypes);
        testing::Workspace ws;
        auto file = CreateOfficeFile(platform::Utf8ToUtf16(path), platform::Utf8ToUtf16(ws.Root()));
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(::unlink((ws / "[Content_Types].xml").c_str()), 0);
        file->ScanFolder(file->workDir, u"");
        file->RepairPackage();
        ContentTypes after = Parse(ws.Read("[Content_Types].xml"));
        const std::set<std::string> present(original.parts.begin(), original.parts.end());
        size_t agreeHere = 0;
        for (const std::string& part : original.parts) {
            const std::string type = after.TypeOf(part);
            if (type.empty())
                after.problems.push_back("no type for " + part);
            if (type == before.TypeOf(part))
                ++agreeHere;
            else
                std::cout << "  " << path.substr(path.find_last_of('/') + 1) << " " << part << ": "
                          << before.TypeOf(part) << " -> " << type << "\n";
        }
        for (const auto& [name, type] : after.overrides) {
            const bool there = std::any_of(present.begin(), present.end(),
                                           [&](const std::string& p) { return Lower(p) == name; });
            if (!there)
                after.problems.push_back("Override for a missing part " + name);
        }
        EXPECT_TRUE(after.problems.empty()) << after.problems.front();
        ++packages;
        parts += original.parts.size();
        agreeing += agreeHere;
        valid += after.problems.empty();
        exact += agreeHere == original.parts.size();
    }
    if (packages == 0) {
        GTEST_SKIP() << "no corpus (set MENDORA_CORPUS_DIR)";
    }
    const double share = 100.0 * double(agreeing) / double(parts);
    std::cout << "content types: " << packages << " packages, " << parts << " parts, " << agreeing
              << " typed as the original (" << share << "%), " << exact << " packages fully right, "
              << valid << " valid\n";
    EXPECT_GE(share, 99.0);
    EXPECT_EQ(valid, packages);
}

}  // namespace
}  // namespace mendora
