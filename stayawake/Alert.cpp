/*
 * Sends each warning to the registered hook, with null text or caption replaced by empty strings,
 * or else to MessageBoxW.
 */
#include "stayawake/Alert.h"

namespace {
AlertHook gHook = nullptr;
void* gHookContext = nullptr;
}

void SetAlertHook(AlertHook hook, void* context) {
    gHook = hook;
    gHookContext = context;
}

int ShowAlert(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type) {
    if (gHook) return gHook(gHookContext, owner, text ? text : L"", caption ? caption : L"", type);
    return MessageBoxW(owner, text, caption, type);
}
