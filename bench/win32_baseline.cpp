// win32-baseline: the least a Win32 clock could do, to set Corvanel.exe's
// CPU use against: a 320 x 320 client repainted from a 32-bit DIB section
// every 1000 ms, the whole DIB rewritten each time; with --clock it also
// reads the local time each time, as a clock must. bench/win32_cpu.py runs
// them side by side under Wine.

#include <windows.h>

#include <cstdint>
#include <cstring>

namespace {

constexpr int kSide = 320;
constexpr UINT_PTR kTimerId = 1;

HDC memoryDc = nullptr;
uint32_t* pixels = nullptr;
uint32_t frameNumber = 0;
bool readClock = false;

void Fill() {
  // A different colour each second, so every pixel really changes.
  const uint32_t colour = (frameNumber * 0x1F3D5Bu) & 0xFFFFFFu;
  for (int i = 0; i < kSide * kSide; ++i) pixels[i] = colour;
  ++frameNumber;
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      if (readClock) {
        SYSTEMTIME now;
        GetLocalTime(&now);
      }
      GdiFlush();
      Fill();
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      const HDC dc = BeginPaint(window, &paint);
      BitBlt(dc, 0, 0, kSide, kSide, memoryDc, 0, 0, SRCCOPY);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showCommand) {
  readClock = std::strstr(commandLine, "--clock") != nullptr;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = kSide;
  info.bmiHeader.biHeight = -kSide;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  memoryDc = CreateCompatibleDC(nullptr);
  if (!bitmap || !memoryDc) return 1;
  SelectObject(memoryDc, bitmap);
  pixels = static_cast<uint32_t*>(bits);
  Fill();

  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.lpszClassName = L"Win32Baseline";
  if (!RegisterClassExW(&windowClass)) return 1;
  RECT r{0, 0, kSide, kSide};
  AdjustWindowRectEx(&r, WS_OVERLAPPEDWINDOW, FALSE, 0);
  const HWND window = CreateWindowExW(0, L"Win32Baseline", L"Win32 baseline", WS_OVERLAPPEDWINDOW, 0, 0,
                                      r.right - r.left, r.bottom - r.top, nullptr, nullptr, instance, nullptr);
  if (!window) return 1;
  SetTimer(window, kTimerId, 1000, nullptr);
  ShowWindow(window, showCommand);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
