// PackageForm_test.cpp -- every Office Open XML form: its repairer and its main part's type
#include "PackageForm.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include "CExcelFile.h"
#include "CPowerpoint.h"
#include "CWordFile.h"
#include "CreateOfficeFile.h"
#include "testing/Workspace.h"

namespace mendora {
namespace {

using testing::Workspace;

// Some paths mix upper and lower case on purpose, so the same rows also check that the lookup
// ignores letter case.
struct FormCase {
    const char* path;
    const char* mainPart;  // null: no form
    const char* mainType;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FormCase. Without it a failing case would be shown as the raw bytes of three pointers instead of
// its path.
void PrintTo(const FormCase& c, std::ostream* os) {
    *os << c.path;
}

// The types as the forms' own writers store them, spelled out here rather
// than taken from the table under test.
const FormCase kForms[] = {
    {"deck.pptx", "ppt/presentation.xml",
     "application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml"},
    {"deck.PPTM", "ppt/presentation.xml",
     "application/vnd.ms-powerpoint.presentation.macroEnabled.main+xml"},
    {"show.ppsx", "ppt/presentation.xml",
     "application/vnd.openxmlformats-officedocument.presentationml.slideshow.main+xml"},
    {"show.PpSm", "ppt/presentation.xml",
     "application/vnd.ms-powerpoint.slideshow.macroEnabled.main+xml"},
    {"plan.potx", "ppt/presentation.xml",
     "application/vnd.openxmlformats-officedocument.presentationml.template.main+xml"},
    {"plan.potm", "ppt/presentation.xml",
     "application/vnd.ms-powerpoint.template.macroEnabled.main+xml"},
    {"book.XLSX", "xl/workbook.xml",
     "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"},
    {"book.xlsm", "xl/workbook.xml", "application/vnd.ms-excel.sheet.macroEnabled.main+xml"},
    {"book.xltx", "xl/workbook.xml",
     "application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml"},
    {"book.Xltm", "xl/workbook.xml", "application/vnd.ms-excel.template.macroEnabled.main+xml"},
    {"text.Docx", "word/document.xml",
     "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"},
    {"text.docm", "word/document.xml", "application/vnd.ms-word.document.macroEnabled.main+xml"},
    {"text.dotx", "word/document.xml",
     "application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml"},
    {"text.DOTM", "word/document.xml",
     "application/vnd.ms-word.template.macroEnabledTemplate.main+xml"},
};

// The rebuilt [Content_Types].xml: part name (or extension) to type.
std::map<std::string, std::string> Types(const Workspace& ws) {
    std::map<std::string, std::string> types;
    tinyxml2::XMLDocument doc;
    // ADD_FAILURE is used because a fatal assertion can't return from a function with a result.
    // The map comes back empty, so a caller's at() then throws and fails its test as well.
    if (doc.Parse(ws.Read("[Content_Types].xml").c_str()) != tinyxml2::XML_SUCCESS) {
        ADD_FAILURE() << "not well-formed";
        return types;
    }
    for (auto* e = doc.RootElement()->FirstChildElement(); e; e = e->NextSiblingElement()) {
        // Default entries are keyed by bare extension and the others by part name, which starts
        // with a slash, so the two kinds don't collide and callers look up
        // "/ppt/presentation.xml", not "ppt/presentation.xml".
        const char* key =
            e->Attribute(std::string(e->Name()) == "Default" ? "Extension" : "PartName");
        // A std::string can't be built from a null pointer, so a missing key becomes "?" and a
        // missing type an empty string. If a key is repeated, the later entry wins.
        types[key ? key : "?"] = e->Attribute("ContentType") ? e->Attribute("ContentType") : "";
    }
    return types;
}

// Relies on the table's naming: macro-enabled extensions end in m and the others in x. The path
// must not be empty, since back() needs a last character; the cast keeps tolower's argument in its
// valid range.
bool IsMacroForm(const std::string& path) {
    return std::tolower(static_cast<unsigned char>(path.back())) == 'm';
}

// Tells the repairer's class by the main part it stands for, so the result can be compared
// directly with a row's mainPart. A null file makes each cast null and gives null, which the
// caller's ASSERT_STREQ rejects before the file is used.
const char* KindOf(const COfficeFile* file) {
    return dynamic_cast<const CPowerpoint*>(file)  ? "ppt/presentation.xml"
           : dynamic_cast<const CWordFile*>(file)  ? "word/document.xml"
           : dynamic_cast<const CExcelFile*>(file) ? "xl/workbook.xml"
                                                   : nullptr;
}

class EveryForm : public ::testing::TestWithParam<FormCase> {};

// Each form gets its format's repairer, and a rebuilt list types its main part
// as the form requires; a macro-enabled form's VBA project is typed as one.
TEST_P(EveryForm, IsRepairedWithItsFormatsTablesAndItsMainType) {
    const FormCase& c = GetParam();
    const PackageForm* form = FindPackageForm(platform::Utf8ToUtf16(std::string("/d/") + c.path));
    // Fatal, because the next line dereferences form.
    ASSERT_NE(form, nullptr);
    const auto file = NewRepairerFor(*form);
    ASSERT_STREQ(KindOf(file.get()), c.mainPart);
    Workspace ws;
    ws.Add(c.mainPart);
    // The part of the path before the first slash: "ppt/presentation.xml" gives "ppt", so the VBA
    // project lands beside the main part as "ppt/vbaProject.bin".
    const std::string folder = std::string(c.mainPart).substr(0, std::string(c.mainPart).find('/'));
    // In the form table a macro-enabled form has the same type in both columns, so adding the
    // project doesn't change the main type expected below; it is there for the last check.
    if (IsMacroForm(c.path)) {
        ws.Add(folder + "/vbaProject.bin", "\xD0\xCF\x11\xE0");
    }
    ws.Attach(*file);
    std::string err;
    ASSERT_TRUE(file->RebuildContentTypes(&err)) << err;
    const auto types = Types(ws);
    // at() throws when the part has no entry under its own name, so a main part covered only by a
    // Default for its extension fails here.
    EXPECT_EQ(types.at(std::string("/") + c.mainPart), c.mainType);
    if (IsMacroForm(c.path)) {
        EXPECT_EQ(types.at("/" + folder + "/vbaProject.bin"),
                  "application/vnd.ms-office.vbaProject");
    }
}

// The cases are named by index, 0 to 13 in the order of kForms, so inserting a row renumbers those
// after it.
INSTANTIATE_TEST_SUITE_P(Table, EveryForm, ::testing::ValuesIn(kForms));

// A form whose package carries a VBA project all the same is typed as its
// macro-enabled sibling, as the plain forms always were.
TEST(PackageForm, APlainFormCarryingAVbaProjectIsTypedMacroEnabled) {
    // The expected types are those of the macro-enabled sibling, which differ from what the table
    // test expects for the same three extensions.
    const struct {
        const char* path;
        const char* mainPart;
        const char* mainType;
    } cases[] = {
        {"plan.potx", "ppt/presentation.xml",
         "application/vnd.ms-powerpoint.template.macroEnabled.main+xml"},
        {"show.ppsx", "ppt/presentation.xml",
         "application/vnd.ms-powerpoint.slideshow.macroEnabled.main+xml"},
        {"text.dotx", "word/document.xml",
         "application/vnd.ms-word.template.macroEnabledTemplate.main+xml"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The lookup's result is dereferenced at once, so each path listed above must name a form.
        const auto file = NewRepairerFor(*FindPackageForm(platform::Utf8ToUtf16(c.path)));
        Workspace ws;
        const std::string main = c.mainPart;
        // The + 1 keeps the slash: in "word/document.xml" it is at 4, so five characters, "word/",
        // go before "vbaProject.bin".
        ws.AddAll({main, main.substr(0, main.find('/') + 1) + "vbaProject.bin"});
        ws.Attach(*file);
        ASSERT_TRUE(file->RebuildContentTypes());
        EXPECT_EQ(Types(ws).at(std::string("/") + c.mainPart), c.mainType);
    }
}

TEST(PackageForm, OnlyTheLastExtensionOfTheNameCounts) {
    // Between them these cover a further extension, a trailing slash, a dot in a folder name, no
    // dot at all, an empty path, an empty extension, and one that merely begins with a known form
    // ("pptxx").
    for (const char16_t* path :
         {u"/d/deck.pptx.bak", u"/d/deck.ppt", u"/d/deck.pptx/", u"/d.pptx/deck", u"/d/notapptx",
          u"", u"/d/deck.xlsb", u"/d/deck.", u"/d/deck.pptxx"}) {
        EXPECT_EQ(FindPackageForm(path), nullptr) << platform::Utf16ToUtf8(path);
    }
    // A name that is nothing but an extension counts: the dot at 0 is found, and there is no slash
    // to come after it.
    EXPECT_NE(FindPackageForm(u".pptx"), nullptr);
    EXPECT_NE(FindPackageForm(u"/d/a.b.c.Xltm"), nullptr);
}

TEST(PackageForm, TheListOfAcceptedExtensionsNamesEveryForm) {
    const std::string list = AcceptedExtensions();
    for (const FormCase& c : kForms) {
        // Cutting at the first dot is enough, as each path in kForms has just one. "deck.PPTM"
        // gives "PPTM", which is then lowered because the list is in lower case.
        std::string extension = std::string(c.path).substr(std::string(c.path).find('.') + 1);
        for (char& ch : extension)
            ch = char(std::tolower(static_cast<unsigned char>(ch)));
        // A substring search can't hit by accident: the extensions are four letters each and ", "
        // parts them, so a match is a whole entry. Order and extra entries are not checked.
        EXPECT_NE(list.find(extension), std::string::npos) << extension;
    }
}

// The desktop program's request keeps its own rule (the last four
// characters, with case) whatever the form table accepts.
TEST(PackageForm, CreateOfficeFileTakesEveryFormTheDesktopRuleDoesNot) {
    Workspace ws;
    // This part is the witness: its folder must be gone after the call, which shows that the path
    // was accepted although the result is null.
    ws.Add("old/part.xml");
    // Accepted by form: the workspace is emptied before the salvage fails.
    EXPECT_EQ(CreateOfficeFile(u"/nonexistent/deck.PPTM", platform::Utf8ToUtf16(ws.Root())),
              nullptr);
    EXPECT_FALSE(platform::IsFolder(ws / "old"));
    // The explicit string picks the overload that takes a path rather than a PackageForm. It
    // refuses "PPTM" for its case and "ppsx" altogether, though FindPackageForm accepts both.
    EXPECT_EQ(NewRepairerFor(std::u16string(u"/d/deck.PPTM")), nullptr);
    EXPECT_EQ(NewRepairerFor(std::u16string(u"/d/deck.ppsx")), nullptr);
    // Even an accepted path leaves the repairer's form null here, so code that reads form must
    // allow for null.
    EXPECT_EQ(NewRepairerFor(std::u16string(u"/d/deck.pptx"))->form, nullptr);
}

}  // namespace
}  // namespace mendora
