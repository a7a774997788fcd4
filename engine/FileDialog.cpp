// FileDialog.cpp -- the open and save dialogs: GTK's native file chooser, or a test's answers
#include "FileDialog.h"

#include <fstream>
#include <set>
#include <sstream>

#include "DefaultProgram.h"
#include "PageWindow.h"
#include "ScriptReply.h"
#include "TestHooks.h"
#include "engine/App.h"

namespace engine {

namespace {

struct DialogRequest {
    std::shared_ptr<ScriptReply> reply;
    std::string defaultExtension;
    bool save = false;
};

// Every path a save dialog of this run answered: the only places a native method may copy to.
std::set<std::string>& SaveChoices() {
    // Created on first use and kept until the program ends; nothing here removes a path.
    static std::set<std::string> choices;
    return choices;
}

// Empty parts in the middle are kept but one at the end is not: "a;;b" gives "a", "" and "b",
// while "a;" gives only "a". Empty text gives no parts.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, separator)) {
        parts.push_back(part);
    }
    return parts;
}

void AnswerPath(ScriptReply& reply, const std::string& path, bool save) {
    if (save) {
        // Stores the final path, with any added extension, because later lookups compare the whole
        // text.
        SaveChoices().insert(path);
    }
    // Fails for a path that is not absolute, and the page then gets null.
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    if (uri) {
        reply.ReturnString(uri);
        g_free(uri);
    } else {
        reply.ReturnJson("null");
    }
}

void ResponseCb(GtkNativeDialog* dialog, gint response, gpointer data) {
    // Takes over the request allocated in SelectFile, so it is freed on every way out, cancelling
    // included.
    std::unique_ptr<DialogRequest> request(static_cast<DialogRequest*>(data));
    gchar* chosen = response == GTK_RESPONSE_ACCEPT
                        ? gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))
                        : nullptr;
    if (chosen) {
        std::string path = chosen;
        AnswerPath(*request->reply,
                   request->save ? WithDefaultExtension(path, request->defaultExtension) : path,
                   request->save);
        g_free(chosen);
    } else {
        request->reply->ReturnJson("null");
    }
    // Drops the reference SelectFile got when it created the dialog; no other code here releases
    // it.
    g_object_unref(dialog);
}

void AddFilters(GtkFileChooser* chooser, const std::string& filter) {
    for (const FileFilter& entry : ParseFilter(filter)) {
        GtkFileFilter* gtkFilter = gtk_file_filter_new();
        gtk_file_filter_set_name(gtkFilter, entry.name.c_str());
        for (const std::string& pattern : entry.patterns) {
            // GTK's patterns tell upper from lower case, so "*.pptx" alone would hide "A.PPTX".
            gtk_file_filter_add_pattern(gtkFilter, CaseFreePattern(pattern).c_str());
        }
        gtk_file_chooser_add_filter(chooser, gtkFilter);  // takes the floating reference
    }
}

// In automation no dialog is shown: the test has written the answers, one a line.
void AnswerFromTest(JSCValue* params, ScriptReply& reply) {
    AppendAutomationLog("select-file " + StringField(params, "mode") + " " +
                        StringField(params, "initialFolder") + " " +
                        StringField(params, "suggestedName"));
    const char* answers = DialogAnswersFile();
    std::optional<std::string> line = answers ? TakeFirstLine(answers) : std::nullopt;
    // No answers file, a used-up file and a blank line all count as a cancelled dialog; a blank
    // line is still consumed, so a test can cancel one dialog and answer the next.
    if (!line || line->empty()) {
        reply.ReturnJson("null");
    } else {
        // An answer may be an address or a plain path. It is used as written, without the default
        // extension.
        gchar* path = line->starts_with("file://")
                          ? g_filename_from_uri(line->c_str(), nullptr, nullptr)
                          : g_strdup(line->c_str());
        if (path) {
            // Goes through the same recording as a real dialog, so a test's save path is accepted
            // by later checks too.
            AnswerPath(reply, path, StringField(params, "mode") == "save");
        } else {
            reply.ReturnJson("null");
        }
        g_free(path);
    }
}

}  // namespace

std::vector<FileFilter> ParseFilter(const std::string& filter) {
    std::vector<std::string> parts = Split(filter, '|');
    std::vector<FileFilter> filters;
    // Takes names and patterns in pairs; the i + 1 test stops before a name with no partner.
    // "All|" yields one part, as Split drops the empty end, so that name is lost, while "A||B|*.b"
    // keeps A with no patterns.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        FileFilter entry{parts[i], {}};
        for (const std::string& pattern : Split(parts[i + 1], ';')) {
            if (!pattern.empty()) {
                entry.patterns.push_back(pattern);
            }
        }
        filters.push_back(std::move(entry));
    }
    return filters;
}

std::string CaseFreePattern(const std::string& pattern) {
    std::string result;
    for (char c : pattern) {
        // Only ASCII letters get a bracket pair; digits, "*", "." and the bytes of other
        // characters are copied unchanged.
        if (g_ascii_isalpha(c)) {
            result += {'[', g_ascii_tolower(c), g_ascii_toupper(c), ']'};
        } else {
            result += c;
        }
    }
    return result;
}

std::string WithDefaultExtension(const std::string& path, const std::string& extension) {
    std::size_t slash = path.find_last_of('/');
    // The dot is looked for from the file name on: in "/d.x/report" the last slash is at 4, the
    // search starts at 5 and the folder's dot at 2 is ignored. A leading dot does count, so
    // "/d/.name" is left alone.
    std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    if (extension.empty() || path.find('.', nameStart) != std::string::npos) {
        return path;
    }
    return path + "." + extension;
}

// Rewrites the file without the line it returns: "a\r\nb" gives "a" and leaves "b". A blank line
// gives an empty string, which callers must tell from nullopt, the sign that nothing is left.
std::optional<std::string> TakeFirstLine(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Closed before the same path is opened again and truncated.
    in.close();
    if (content.empty()) {
        return std::nullopt;
    }
    std::size_t end = content.find('\n');
    std::string line = content.substr(0, end);
    std::string rest = end == std::string::npos ? std::string() : content.substr(end + 1);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << rest;
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line;
}

bool WasChosenInSaveDialog(const std::string& path) {
    return SaveChoices().contains(path);
}

void SelectFile(PageWindow& window, JSCValue* params, const std::shared_ptr<ScriptReply>& reply) {
    // Tested first, so no GTK dialog is created in automation; the reply is then settled before
    // returning.
    if (AutomationEnabled()) {
        AnswerFromTest(params, *reply);
        return;
    }
    bool save = StringField(params, "mode") == "save";
    std::string caption = StringField(params, "caption");
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
        caption.empty() ? nullptr : caption.c_str(), window.Toplevel(),
        save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    // Limits the choice to local files, which is what lets ResponseCb ask for a file name instead
    // of a URI.
    gtk_file_chooser_set_local_only(chooser, TRUE);
    AddFilters(chooser, StringField(params, "filter"));
    std::string folder = StringField(params, "initialFolder");
    if (!folder.empty()) {
        gtk_file_chooser_set_current_folder(chooser, folder.c_str());
    }
    std::string suggested = StringField(params, "suggestedName");
    // GTK allows a proposed name only in save mode, where the file need not exist yet.
    if (save && !suggested.empty()) {
        gtk_file_chooser_set_current_name(chooser, suggested.c_str());
    }
    auto* request = new DialogRequest{reply, StringField(params, "defaultExtension"), save};
    // Connected before the dialog is shown, so the request always has a receiver that frees it.
    g_signal_connect(dialog, "response", G_CALLBACK(ResponseCb), request);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace engine
