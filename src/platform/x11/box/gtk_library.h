#pragma once

#include <X11/Xlib.h>

#include <cstdint>

namespace tobrin::x11 {

// The few GTK 3 (and GDK, GLib, GObject, GdkPixbuf) functions the toolkit box calls, loaded with
// libgtk-3.so.0 when a box is shown. Declared here rather than taken from GTK's headers: only
// these are used, their ABI is fixed for all of GTK 3, and the program then builds (for every
// architecture) without GTK's development files.
struct GtkLibrary {
  using Widget = void;
  using Object = void;
  using GList = struct List {
    void* data;
    List* next;
    List* prev;
  };
  using Callback = void (*)();

  static constexpr int kDialogModal = 1 << 0;
  static constexpr int kMessageInfo = 0;
  static constexpr int kMessageError = 3;
  static constexpr int kMessageOther = 4;
  static constexpr int kButtonsOk = 1;
  static constexpr int kResponseOk = -5;
  static constexpr int kResponseDeleteEvent = -4;
  static constexpr int kColorspaceRgb = 0;
  static constexpr int kWinPosCenter = 1;
  static constexpr int kIconSizeDialog = 6;

  void (*disable_setlocale)();
  void (*set_allowed_backends)(const char* backends);
  int (*init_check)(int* argc, char*** argv);
  Widget* (*message_dialog_new)(void* parent, int flags, int type, int buttons, const char* format,
                                ...);
  void (*window_set_title)(Widget* window, const char* title);
  void (*window_set_wmclass)(Widget* window, const char* name, const char* className);
  void (*window_set_position)(Widget* window, int position);
  void (*window_set_icon_list)(Widget* window, GList* list);
  void (*dialog_set_default_response)(Widget* dialog, int response);
  Widget* (*dialog_get_widget_for_response)(Widget* dialog, int response);
  int (*dialog_run)(Widget* dialog);
  void (*dialog_response)(Widget* dialog, int response);
  void (*widget_realize)(Widget* widget);
  void (*widget_destroy)(Widget* widget);
  void* (*widget_get_window)(Widget* widget);
  int (*widget_translate_coordinates)(Widget* from, Widget* to, int x, int y, int* toX, int* toY);
  int (*widget_get_allocated_width)(Widget* widget);
  int (*widget_get_allocated_height)(Widget* widget);
  void* (*display_get_default)();
  Display* (*x11_display_get_xdisplay)(void* display);
  unsigned long (*x11_window_get_xid)(void* window);
  void* (*x11_window_foreign_new_for_display)(void* display, unsigned long window);
  void (*gdk_window_set_transient_for)(void* window, void* parent);
  void* (*pixbuf_new_from_data)(const unsigned char* data, int colorspace, int hasAlpha,
                                int bitsPerSample, int width, int height, int rowstride,
                                void (*destroy)(unsigned char*, void*), void* destroyData);
  Widget* (*image_new_from_icon_name)(const char* name, int size);
  void (*message_dialog_set_image)(Widget* dialog, Widget* image);
  void (*widget_show)(Widget* widget);
  void* (*widget_get_accessible)(Widget* widget);
  void (*atk_object_set_name)(void* accessible, const char* name);
  int (*widget_get_scale_factor)(Widget* widget);
  struct Requisition {
    int width, height;
  };
  void (*widget_get_preferred_size)(Widget* widget, Requisition* minimum, Requisition* natural);
  void* (*screen_get_default)();
  int (*screen_get_width)(void* screen);
  int (*screen_get_height)(void* screen);
  unsigned (*timeout_add)(unsigned milliseconds, int (*function)(void*), void* data);
  GList* (*list_append)(GList* list, void* data);
  void (*list_free)(GList* list);
  void (*object_unref)(Object* object);
  unsigned long (*signal_connect_data)(Object* instance, const char* signal, Callback handler,
                                       void* data, void (*destroy)(void*, void*), int flags);

  // The library, or null with the reason in why when it cannot be loaded.
  static const GtkLibrary* Get(const char** why);
};

}  // namespace tobrin::x11
