/*
 * Finds a raw-data resource in a module and decodes PNG bytes into a render surface through the
 * Windows Imaging Component. ResourceBytes gives an empty span when the lookup fails and DecodePng
 * refuses an empty span, so the two can be chained without a check between. DecodePng reports a
 * failing stage as error text in its result. COM must be initialised on the calling thread before
 * it runs.
 */
#include "app/win32/png_face.h"

#include <wincodec.h>

#include <memory>
#include <vector>

namespace corvanel::app::win32 {
namespace {

// At this limit the buffer takes 4096 * 3 * 4096 = 50331648 bytes, which still fits the UINT that
// CopyPixels wants.
constexpr UINT kMaxSide = 4096;

struct Releaser {
  void operator()(IUnknown* object) const { object->Release(); }
};
// Holds one COM reference and drops it on every return path; locals go in reverse order, the frame
// before its decoder and stream.
template <typename T>
using Com = std::unique_ptr<T, Releaser>;

PngReadResult Refused(std::string reason) {
  PngReadResult r;
  r.error = std::move(reason);
  return r;
}

}  // namespace

PngReadResult DecodePng(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return Refused("no picture");
  IWICImagingFactory* rawFactory = nullptr;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                              reinterpret_cast<void**>(&rawFactory))))
    return Refused("no imaging component");
  const Com<IWICImagingFactory> factory(rawFactory);

  IWICStream* rawStream = nullptr;
  if (FAILED(factory->CreateStream(&rawStream))) return Refused("cannot make a stream");
  const Com<IWICStream> stream(rawStream);
  // The stream reads the caller's memory in place, so the bytes must stay valid until decoding
  // ends.
  if (FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()))))
    return Refused("cannot read the bytes");

  // The PNG decoder and no other: the bytes are not sniffed for a format.
  IWICBitmapDecoder* rawDecoder = nullptr;
  if (FAILED(factory->CreateDecoder(GUID_ContainerFormatPng, nullptr, &rawDecoder))) return Refused("no PNG decoder");
  const Com<IWICBitmapDecoder> decoder(rawDecoder);
  if (FAILED(decoder->Initialize(stream.get(), WICDecodeMetadataCacheOnDemand))) return Refused("not a PNG");

  IWICBitmapFrameDecode* rawFrame = nullptr;
  if (FAILED(decoder->GetFrame(0, &rawFrame))) return Refused("no picture in it");
  const Com<IWICBitmapFrameDecode> frame(rawFrame);
  WICPixelFormatGUID format{};
  // Nothing is converted: a PNG with alpha or a palette is refused, because the loop below counts
  // on three bytes a pixel.
  if (FAILED(frame->GetPixelFormat(&format)) || !IsEqualGUID(format, GUID_WICPixelFormat24bppBGR))
    return Refused("pixel format is not 24-bit BGR");
  UINT width = 0, height = 0;
  if (FAILED(frame->GetSize(&width, &height)) || width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
    return Refused("size out of 1..4096");

  // Rows are packed with no padding: a width of 5 gives 15 bytes.
  const UINT stride = width * 3;
  std::vector<BYTE> bgr(static_cast<size_t>(stride) * height);
  if (FAILED(frame->CopyPixels(nullptr, stride, static_cast<UINT>(bgr.size()), bgr.data())))
    return Refused("cannot decode the pixels");
  PngReadResult r;
  r.image = render::Surface(static_cast<int32_t>(width), static_cast<int32_t>(height), 0);
  for (UINT y = 0; y < height; ++y) {
    const BYTE* in = bgr.data() + static_cast<size_t>(y) * stride;
    render::Pixel* out = r.image.Row(static_cast<int32_t>(y));
    // The bytes come as blue, green, red: 0x10, 0x20, 0x30 become the word 0x00302010.
    for (UINT x = 0; x < width; ++x, in += 3) out[x] = (render::Pixel{in[2]} << 16) | (render::Pixel{in[1]} << 8) | in[0];
  }
  r.ok = true;
  return r;
}

// The span points into the loaded module, so it needs no freeing but is valid only while the
// module stays loaded.
std::span<const uint8_t> ResourceBytes(HMODULE module, const wchar_t* name) {
  const HRSRC found = FindResourceW(module, name, RT_RCDATA);
  if (!found) return {};
  const HGLOBAL loaded = LoadResource(module, found);
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes) return {};
  return {static_cast<const uint8_t*>(bytes), SizeofResource(module, found)};
}

}  // namespace corvanel::app::win32
