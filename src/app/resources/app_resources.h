#pragma once
// Resource identifiers of nimbradock.exe, shared by the resource script and the code. Plain
// defines only: the resource compiler reads this file too.

// The application icon (icons/nimbradock.ico, drawn by scripts/draw_icons.py): the windows'
// icon and the tray icon's source.
#define NIMBRADOCK_ICON_RESOURCE 101
