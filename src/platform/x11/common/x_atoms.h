#pragma once

#include <xcb/xcb.h>

namespace tobrin::x11 {

// The atoms the program and its boxes use, interned in one flight.
struct Atoms {
  xcb_atom_t WM_STATE;
  xcb_atom_t WM_PROTOCOLS;
  xcb_atom_t WM_DELETE_WINDOW;
  xcb_atom_t UTF8_STRING;
  xcb_atom_t NET_WM_NAME;
  xcb_atom_t NET_WM_ICON;
  xcb_atom_t NET_SUPPORTED;
  xcb_atom_t NET_SUPPORTING_WM_CHECK;
  xcb_atom_t NET_CLIENT_LIST;
  xcb_atom_t NET_ACTIVE_WINDOW;
  xcb_atom_t NET_WM_DESKTOP;
  xcb_atom_t NET_CURRENT_DESKTOP;
  xcb_atom_t NET_WM_STATE;
  xcb_atom_t NET_WM_STATE_HIDDEN;
  xcb_atom_t NET_WM_STATE_MODAL;
  xcb_atom_t NET_WM_WINDOW_TYPE;
  xcb_atom_t NET_WM_WINDOW_TYPE_DIALOG;
  xcb_atom_t TOBRIN_STARTS;
  xcb_atom_t TOBRIN_MESSAGE_TEXT;
  xcb_atom_t TOBRIN_MESSAGE_ICON;
  xcb_atom_t TOBRIN_MESSAGE_BUTTON;
};

// Interns every atom of Atoms, and extraName into *extra when one is given, in one round trip.
// Atoms the server could not give are None.
Atoms InternAtoms(xcb_connection_t* connection, const char* extraName = nullptr,
                  xcb_atom_t* extra = nullptr);

}  // namespace tobrin::x11
