#pragma once
// Icons of the resources as GDI+ pictures, for screens that draw them into their own buffers.
#include "base/Gdiplus.h"

// The icon resource `id` at size x size pixels with its alpha channel kept (Bitmap::FromHICON
// loses it for 32-bit icons); null when the icon cannot be loaded or read.
GdipPtr<Gdiplus::Bitmap> LoadIconImage(HINSTANCE instance, int id, int size);
