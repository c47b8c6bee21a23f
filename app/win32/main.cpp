// Corvanel for Windows: the entry. Builds the main window and runs the
// message loop until it is closed.

#include <windows.h>
#include <objbase.h>

#include <memory>
#include <exception>
#include <string>
#include <utility>

#include "app/win32/png_face.h"
#include "app/win32/text_conversion.h"
#include "app/win32/watch_window.h"
#include "assets/assets.h"
#include "link/texts.h"
#include "render/bmp.h"

namespace {

using corvanel::app::win32::Widen;

void ShowFatal(const std::string& what) {
  MessageBoxW(nullptr, Widen(what).c_str(), Widen(corvanel::link::kAppTitle).c_str(), MB_OK | MB_ICONERROR);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
  // The shell's handlers for web addresses may be COM objects; ShellExecute
  // wants its callers in a single-threaded apartment.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);

  // Read now, so a damaged face stops the start; the first size takes this
  // reading, later sizes read the resource again.
  corvanel::render::BmpReadResult face = corvanel::render::ReadBmp(corvanel::assets::FaceBmp());
  if (!face.ok) {
    ShowFatal("The face picture is damaged: " + face.error);
    return 1;
  }
  auto plainFace = [first = std::move(face.image)]() mutable {
    if (first.Width() > 0) return std::exchange(first, corvanel::render::Surface());
    return std::move(corvanel::render::ReadBmp(corvanel::assets::FaceBmp()).image);
  };

  // The face twice as large rides as a PNG, decoded the first time a screen
  // needs it and kept, as a live resize asks at every step; failing that,
  // the plain face serves at every size.
  auto largeFace = [instance, decoded = std::make_shared<corvanel::render::Surface>()] {
    using namespace corvanel::app::win32;
    if (decoded->Width() == 0) *decoded = std::move(DecodePng(ResourceBytes(instance, kLargeFaceResource)).image);
    return *decoded;
  };

  int exitCode = 0;
  try {
    corvanel::app::win32::WatchWindow window(instance, std::move(plainFace), largeFace);
    window.Create(showCommand);
    MSG message;
    BOOL got;
    while ((got = GetMessageW(&message, nullptr, 0, 0)) > 0) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    exitCode = got < 0 ? 1 : static_cast<int>(message.wParam);
  } catch (const std::exception& e) {
    ShowFatal(e.what());
    exitCode = 1;
  }
  if (SUCCEEDED(com)) CoUninitialize();
  return exitCode;
}
