// OpenedFiles.cpp -- the running instance's socket for files handed over by a second start
#include "engine/OpenedFiles.h"

#include <gio/gio.h>
#include <gio/gunixsocketaddress.h>
#include <unistd.h>

#include <memory>

namespace engine {
namespace {

constexpr gsize kLongestPath = 4096;

struct Listener {
    std::function<void(const std::string&)> handler;
};

GSocketAddress* AddressFor(const std::string& name) {
    return g_unix_socket_address_new_with_type(name.c_str(), gint(name.size()),
                                               G_UNIX_SOCKET_ADDRESS_ABSTRACT);
}

bool FromThisUser(GSocketConnection* connection) {
    GCredentials* credentials =
        g_socket_get_credentials(g_socket_connection_get_socket(connection), nullptr);
    if (credentials == nullptr) {
        return false;
    }
    const uid_t uid = g_credentials_get_unix_user(credentials, nullptr);
    g_object_unref(credentials);
    return uid == ::geteuid();
}

gboolean IncomingCb(GSocketService*, GSocketConnection* connection, GObject*, gpointer data) {
    if (!FromThisUser(connection)) {
        return TRUE;  // an abstract name is open to every user: the others are not heard
    }
    // One short write from a local program: read it at once, up to the limit.
    GInputStream* in = g_io_stream_get_input_stream(G_IO_STREAM(connection));
    std::string path(kLongestPath + 1, '\0');
    gsize got = 0;
    g_input_stream_read_all(in, path.data(), path.size(), &got, nullptr, nullptr);
    path.resize(got);
    if (!path.empty() && path.size() <= kLongestPath && path.find('\0') == std::string::npos) {
        static_cast<Listener*>(data)->handler(path);
    }
    return TRUE;
}

}  // namespace

bool ListenForOpenedFiles(const std::string& name,
                          std::function<void(const std::string&)> handler) {
    GSocketService* service = g_socket_service_new();
    GSocketAddress* address = AddressFor(name);
    const gboolean bound =
        g_socket_listener_add_address(G_SOCKET_LISTENER(service), address, G_SOCKET_TYPE_STREAM,
                                      G_SOCKET_PROTOCOL_DEFAULT, nullptr, nullptr, nullptr);
    g_object_unref(address);
    if (!bound) {
        g_object_unref(service);
        return false;
    }
    // Lives as long as the process: the service and its listener are never freed.
    g_signal_connect(service, "incoming", G_CALLBACK(IncomingCb), new Listener{std::move(handler)});
    g_socket_service_start(service);
    return true;
}

bool HandOverOpenedFile(const std::string& name, const std::string& path) {
    GSocketClient* client = g_socket_client_new();
    GSocketAddress* address = AddressFor(name);
    GSocketConnection* connection =
        g_socket_client_connect(client, G_SOCKET_CONNECTABLE(address), nullptr, nullptr);
    g_object_unref(address);
    g_object_unref(client);
    if (connection == nullptr) {
        return false;
    }
    GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(connection));
    const gboolean sent =
        g_output_stream_write_all(out, path.data(), path.size(), nullptr, nullptr, nullptr);
    g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
    g_object_unref(connection);
    return sent;
}

}  // namespace engine
