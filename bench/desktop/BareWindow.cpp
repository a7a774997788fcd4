// BareWindow.cpp -- the benchmark's yardstick: a plain WebKitGTK window showing one archive page
//
// No page host: one toplevel, one web view, the "this" scheme answered straight from the same
// linked page archive as mendora's (GResource, exact names), and nothing injected. Loads
// this://app/corvalen/res_pptx/index.html and, when the load has finished, writes the wall
// clock in microseconds to $MENDORA_READY_STAMP, as mendora does from its ready handler.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <string>

#include "engine/Archive.h"

namespace {

GResource* archive = nullptr;

void ServeCb(WebKitURISchemeRequest* request, gpointer) {
    std::string path = std::string("/") + webkit_uri_scheme_request_get_path(request);
    if (path.rfind("//", 0) == 0) {
        path.erase(0, 1);
    }
    GInputStream* stream =
        g_resource_open_stream(archive, path.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
    if (!stream) {
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    gchar* type = g_content_type_guess(path.c_str(), nullptr, 0, nullptr);
    gchar* mime = g_content_type_get_mime_type(type);
    webkit_uri_scheme_request_finish(request, stream, -1, mime);
    g_free(mime);
    g_free(type);
    g_object_unref(stream);
}

void LoadChangedCb(WebKitWebView*, WebKitLoadEvent event, gpointer) {
    const char* stamp = g_getenv("MENDORA_READY_STAMP");
    if (event != WEBKIT_LOAD_FINISHED || !stamp) {
        return;
    }
    if (FILE* file = std::fopen(stamp, "w")) {
        std::fprintf(file, "%lld\n", static_cast<long long>(g_get_real_time()));
        std::fclose(file);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "bare-window: no display\n");
        return 0;
    }
    engine::ArchiveBytes bytes = engine::LinkedPageArchive();
    archive = g_resource_new_from_data(g_bytes_new_static(bytes.data, bytes.length), nullptr);
    WebKitWebContext* context = webkit_web_context_get_default();
    webkit_web_context_register_uri_scheme(context, "this", ServeCb, nullptr, nullptr);
    webkit_security_manager_register_uri_scheme_as_secure(
        webkit_web_context_get_security_manager(context), "this");
    webkit_security_manager_register_uri_scheme_as_cors_enabled(
        webkit_web_context_get_security_manager(context), "this");

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 680, 525);
    gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
    WebKitSettings* settings = webkit_settings_new_with_settings(
        "hardware-acceleration-policy", WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER, nullptr);
    GtkWidget* view = webkit_web_view_new_with_settings(settings);
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(view, "load-changed", G_CALLBACK(LoadChangedCb), nullptr);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "this://app/corvalen/res_pptx/index.html");
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
