/*
 * Loads libgtk-3.so.0 once per process and fills the one GtkLibrary table with its functions,
 * looked up by name. Both statics in Get are function-local, so the load is tried on the first
 * call only; later calls return the same table, or the same null after a failure, without trying
 * again. ResolveGtk's chain of && stops at the first missing name, and LoadLibraryTable then
 * closes the library and returns null. GDK, GLib, GObject, ATK and GdkPixbuf functions are looked
 * up through the GTK handle too: dlsym on a dlopen handle also searches the libraries that one
 * depends on.
 */
#include "platform/x11/box/gtk_library.h"

#include <dlfcn.h>

#include "platform/x11/box/loaded_library.h"

namespace tobrin::x11 {

namespace {

// True only when every name resolves. After a failure the fields are partly filled, but the table
// is never handed out.
bool ResolveGtk(void* library, GtkLibrary& gtk) {
  return ResolveSymbol(library, "gtk_disable_setlocale", gtk.disable_setlocale) &&
         ResolveSymbol(library, "gdk_set_allowed_backends", gtk.set_allowed_backends) &&
         ResolveSymbol(library, "gtk_init_check", gtk.init_check) &&
         ResolveSymbol(library, "gtk_message_dialog_new", gtk.message_dialog_new) &&
         ResolveSymbol(library, "gtk_window_set_title", gtk.window_set_title) &&
         ResolveSymbol(library, "gtk_window_set_wmclass", gtk.window_set_wmclass) &&
         ResolveSymbol(library, "gtk_window_set_position", gtk.window_set_position) &&
         ResolveSymbol(library, "gtk_window_set_icon_list", gtk.window_set_icon_list) &&
         ResolveSymbol(library, "gtk_dialog_set_default_response",
                       gtk.dialog_set_default_response) &&
         ResolveSymbol(library, "gtk_dialog_get_widget_for_response",
                       gtk.dialog_get_widget_for_response) &&
         ResolveSymbol(library, "gtk_dialog_run", gtk.dialog_run) &&
         ResolveSymbol(library, "gtk_dialog_response", gtk.dialog_response) &&
         ResolveSymbol(library, "gtk_widget_realize", gtk.widget_realize) &&
         ResolveSymbol(library, "gtk_widget_destroy", gtk.widget_destroy) &&
         ResolveSymbol(library, "gtk_widget_get_window", gtk.widget_get_window) &&
         ResolveSymbol(library, "gtk_widget_translate_coordinates",
                       gtk.widget_translate_coordinates) &&
         ResolveSymbol(library, "gtk_widget_get_allocated_width", gtk.widget_get_allocated_width) &&
         ResolveSymbol(library, "gtk_widget_get_allocated_height",
                       gtk.widget_get_allocated_height) &&
         ResolveSymbol(library, "gdk_display_get_default", gtk.display_get_default) &&
         ResolveSymbol(library, "gdk_x11_display_get_xdisplay", gtk.x11_display_get_xdisplay) &&
         ResolveSymbol(library, "gdk_x11_window_get_xid", gtk.x11_window_get_xid) &&
         ResolveSymbol(library, "gdk_x11_window_foreign_new_for_display",
                       gtk.x11_window_foreign_new_for_display) &&
         ResolveSymbol(library, "gdk_window_set_transient_for", gtk.gdk_window_set_transient_for) &&
         ResolveSymbol(library, "gdk_pixbuf_new_from_data", gtk.pixbuf_new_from_data) &&
         ResolveSymbol(library, "gtk_image_new_from_icon_name", gtk.image_new_from_icon_name) &&
         ResolveSymbol(library, "gtk_message_dialog_set_image", gtk.message_dialog_set_image) &&
         ResolveSymbol(library, "gtk_widget_show", gtk.widget_show) &&
         ResolveSymbol(library, "gtk_widget_get_accessible", gtk.widget_get_accessible) &&
         ResolveSymbol(library, "atk_object_set_name", gtk.atk_object_set_name) &&
         ResolveSymbol(library, "gtk_widget_get_scale_factor", gtk.widget_get_scale_factor) &&
         ResolveSymbol(library, "gtk_widget_get_preferred_size", gtk.widget_get_preferred_size) &&
         ResolveSymbol(library, "gdk_screen_get_default", gtk.screen_get_default) &&
         ResolveSymbol(library, "gdk_screen_get_width", gtk.screen_get_width) &&
         ResolveSymbol(library, "gdk_screen_get_height", gtk.screen_get_height) &&
         ResolveSymbol(library, "g_timeout_add", gtk.timeout_add) &&
         ResolveSymbol(library, "g_list_append", gtk.list_append) &&
         ResolveSymbol(library, "g_list_free", gtk.list_free) &&
         ResolveSymbol(library, "g_object_unref", gtk.object_unref) &&
         ResolveSymbol(library, "g_signal_connect_data", gtk.signal_connect_data);
}

}  // namespace

// why is set only on failure and only when the caller passed a place for it; it points at a string
// literal, so it outlives the call.
const GtkLibrary* GtkLibrary::Get(const char** why) {
  // Zero-initialised, so every pointer stays null until a successful load fills it.
  static GtkLibrary gtk{};
  static const GtkLibrary* const library = LoadLibraryTable("libgtk-3.so.0", gtk, ResolveGtk);
  if (library == nullptr && why != nullptr) *why = "GTK 3 (libgtk-3.so.0) cannot be loaded";
  return library;
}

}  // namespace tobrin::x11
