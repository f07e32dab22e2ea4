/*
 * Turns an icon resource into a GDI+ bitmap. A 32-bit icon's colour bitmap is copied pixel by
 * pixel so its alpha survives, and icons of other depths go through Bitmap::FromHICON.
 */
#include "tuner/IconImage.h"
#include "base/Handles.h"
#include <cstring>
#include <vector>

GdipPtr<Gdiplus::Bitmap> LoadIconImage(HINSTANCE instance, int id, int size) {
    UniqueIcon icon(static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, 0)));
    if (!icon) return nullptr;
    // Through the icon's own colour and mask bitmaps, which GetIconInfo hands to the caller.
    ICONINFO info = {};
    if (!GetIconInfo(icon.Get(), &info)) return nullptr;
    UniqueGdiObject color(info.hbmColor), mask(info.hbmMask);
    BITMAP bm = {};
    GetObjectW(info.hbmColor, sizeof(bm), &bm);
    if (bm.bmBitsPixel != 32) return GdipPtr<Gdiplus::Bitmap>(Gdiplus::Bitmap::FromHICON(icon.Get()));
    std::vector<BYTE> bits(static_cast<size_t>(bm.bmWidth) * bm.bmHeight * 4);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = bm.bmWidth;
    // A negative height asks for top-down rows, so row y of bits is row y of the image, the order
    // Scan0 uses.
    bi.bmiHeader.biHeight = -bm.bmHeight;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    HDC dc = GetDC(nullptr);
    GetDIBits(dc, info.hbmColor, 0, bm.bmHeight, bits.data(), &bi, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    GdipPtr<Gdiplus::Bitmap> image(new Gdiplus::Bitmap(bm.bmWidth, bm.bmHeight, PixelFormat32bppARGB));
    Gdiplus::BitmapData data;
    Gdiplus::Rect all(0, 0, bm.bmWidth, bm.bmHeight);
    if (image->LockBits(&all, Gdiplus::ImageLockModeWrite, PixelFormat32bppARGB, &data) == Gdiplus::Ok) {
        // Copied row by row because Stride may differ from width * 4. GDI's 32-bit rows already
        // lie in memory as blue, green, red, alpha, the layout of PixelFormat32bppARGB.
        for (int y = 0; y < bm.bmHeight; ++y)
            memcpy(static_cast<BYTE*>(data.Scan0) + y * data.Stride, bits.data() + y * bm.bmWidth * 4, bm.bmWidth * 4);
        image->UnlockBits(&data);
    }
    return image;
}
