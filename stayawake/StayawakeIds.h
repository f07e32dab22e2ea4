#pragma once
// Stayawake's resource numbers. The about dialog, menu and accelerators are part of the
// program's resources but are never shown: the program has no window to carry them.
#define IDI_STAYAWAKE 101
#define IDR_STAYAWAKE_MENU 109
#define IDR_STAYAWAKE_ACCEL 110
#define IDD_ABOUTBOX 103
#define IDC_ABOUT_ICON 1001
#define IDC_ABOUT_NAME 1002
#define IDC_ABOUT_COPYRIGHT 1003
#define IDM_ABOUT 104
#define IDM_EXIT 105
