// JPEG and PNG for JUCE's image formats on Windows, through the Windows Imaging
// Component that every Windows system has: Debian's JUCE comes without its
// bundled libjpeg and libpng, and MinGW has neither. Compiled inside the
// juce_graphics unit in their place (see CMakeLists.txt), so that the
// editor's artwork decodes, and the tools' plots are written as PNG, through
// the same JUCE calls as on Linux.

#include <wincodec.h>

namespace juce
{
namespace WicImageHelpers
{
/** COM for the calling thread while an image decodes, unless the thread
    already has it in another mode (then it is used as it is).
*/
struct ComScope
{
    ComScope()
        : result (CoInitializeEx (nullptr, COINIT_APARTMENTTHREADED))
    {
    }
    ~ComScope()
    {
        if (SUCCEEDED (result))
            CoUninitialize();
    }

    const HRESULT result;
};

/** Decodes any image WIC knows into a JUCE ARGB image; null on failure. */
static Image decode (InputStream& input)
{
    MemoryBlock data;
    input.readIntoMemoryBlock (data);

    if (data.isEmpty())
        return {};

    const ComScope com;
    ComSmartPtr<IWICImagingFactory> factory;

    if (FAILED (CoCreateInstance (CLSID_WICImagingFactory,
                                  nullptr,
                                  CLSCTX_INPROC_SERVER,
                                  IID_PPV_ARGS (factory.resetAndGetPointerAddress()))))
        return {};

    ComSmartPtr<IWICStream> stream;
    ComSmartPtr<IWICBitmapDecoder> decoder;
    ComSmartPtr<IWICBitmapFrameDecode> frame;
    ComSmartPtr<IWICFormatConverter> converter;

    if (FAILED (factory->CreateStream (stream.resetAndGetPointerAddress())) ||
        FAILED (
            stream->InitializeFromMemory (static_cast<BYTE*> (data.getData()), static_cast<DWORD> (data.getSize()))) ||
        FAILED (factory->CreateDecoderFromStream (
            stream, nullptr, WICDecodeMetadataCacheOnDemand, decoder.resetAndGetPointerAddress())) ||
        FAILED (decoder->GetFrame (0, frame.resetAndGetPointerAddress())) ||
        FAILED (factory->CreateFormatConverter (converter.resetAndGetPointerAddress())) ||
        FAILED (converter->Initialize (
            frame, GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0.0, WICBitmapPaletteTypeCustom)))
        return {};

    UINT width = 0, height = 0;

    if (FAILED (converter->GetSize (&width, &height)) || width == 0 || height == 0)
        return {};

    Image image (Image::ARGB, static_cast<int> (width), static_cast<int> (height), false);
    const Image::BitmapData pixels (image, Image::BitmapData::writeOnly);

    if (FAILED (converter->CopyPixels (nullptr,
                                       static_cast<UINT> (pixels.lineStride),
                                       static_cast<UINT> (pixels.lineStride * pixels.height),
                                       pixels.data)))
        return {};

    return image;
}

/** Encodes an image as PNG through WIC into the stream; false on failure. */
static bool encodePng (const Image& source, OutputStream& output)
{
    if (! source.isValid())
        return false;

    // JUCE's ARGB pixels are premultiplied BGRA in memory; WIC converts them
    // to the PNG's straight alpha.
    const auto image = source.convertedToFormat (Image::ARGB);
    const Image::BitmapData pixels (image, Image::BitmapData::readOnly);
    const ComScope com;
    ComSmartPtr<IWICImagingFactory> factory;
    ComSmartPtr<IWICBitmap> bitmap;
    ComSmartPtr<IStream> memory;
    ComSmartPtr<IWICBitmapEncoder> encoder;
    ComSmartPtr<IWICBitmapFrameEncode> frame;

    if (FAILED (CoCreateInstance (CLSID_WICImagingFactory,
                                  nullptr,
                                  CLSCTX_INPROC_SERVER,
                                  IID_PPV_ARGS (factory.resetAndGetPointerAddress()))) ||
        FAILED (factory->CreateBitmapFromMemory (static_cast<UINT> (pixels.width),
                                                 static_cast<UINT> (pixels.height),
                                                 GUID_WICPixelFormat32bppPBGRA,
                                                 static_cast<UINT> (pixels.lineStride),
                                                 static_cast<UINT> (pixels.lineStride * pixels.height),
                                                 pixels.data,
                                                 bitmap.resetAndGetPointerAddress())) ||
        FAILED (CreateStreamOnHGlobal (nullptr, TRUE, memory.resetAndGetPointerAddress())) ||
        FAILED (factory->CreateEncoder (GUID_ContainerFormatPng, nullptr, encoder.resetAndGetPointerAddress())) ||
        FAILED (encoder->Initialize (memory, WICBitmapEncoderNoCache)) ||
        FAILED (encoder->CreateNewFrame (frame.resetAndGetPointerAddress(), nullptr)) ||
        FAILED (frame->Initialize (nullptr)) ||
        FAILED (frame->SetSize (static_cast<UINT> (pixels.width), static_cast<UINT> (pixels.height))))
        return false;

    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;

    if (FAILED (frame->SetPixelFormat (&format)) || FAILED (frame->WriteSource (bitmap, nullptr)) ||
        FAILED (frame->Commit()) || FAILED (encoder->Commit()))
        return false;

    STATSTG written {};
    HGLOBAL global = nullptr;

    if (FAILED (memory->Stat (&written, STATFLAG_NONAME)) || FAILED (GetHGlobalFromStream (memory, &global)))
        return false;

    const auto* bytes = GlobalLock (global);

    if (bytes == nullptr)
        return false;

    const auto ok = output.write (bytes, static_cast<size_t> (written.cbSize.QuadPart));
    GlobalUnlock (global);
    return ok;
}

/** True if the stream starts with the given bytes. */
static bool startsWith (InputStream& input, std::initializer_list<uint8> signature)
{
    for (const auto expected : signature)
        if (input.isExhausted() || static_cast<uint8> (input.readByte()) != expected)
            return false;

    return true;
}
} // namespace WicImageHelpers

//==============================================================================
PNGImageFormat::PNGImageFormat() {}
PNGImageFormat::~PNGImageFormat() {}

String PNGImageFormat::getFormatName()
{
    return "PNG";
}
bool PNGImageFormat::usesFileExtension (const File& f)
{
    return f.hasFileExtension ("png");
}
bool PNGImageFormat::canUnderstand (InputStream& in)
{
    return WicImageHelpers::startsWith (in, { 0x89, 'P', 'N', 'G' });
}
Image PNGImageFormat::decodeImage (InputStream& in)
{
    return WicImageHelpers::decode (in);
}

// The tools' plots.
bool PNGImageFormat::writeImageToStream (const Image& image, OutputStream& out)
{
    return WicImageHelpers::encodePng (image, out);
}

//==============================================================================
JPEGImageFormat::JPEGImageFormat()
    : quality (-1.0f)
{
}
JPEGImageFormat::~JPEGImageFormat() {}

void JPEGImageFormat::setQuality (float newQuality)
{
    quality = newQuality;
}
String JPEGImageFormat::getFormatName()
{
    return "JPEG";
}
bool JPEGImageFormat::usesFileExtension (const File& f)
{
    return f.hasFileExtension ("jpeg;jpg");
}
bool JPEGImageFormat::canUnderstand (InputStream& in)
{
    return WicImageHelpers::startsWith (in, { 0xff, 0xd8, 0xff });
}
Image JPEGImageFormat::decodeImage (InputStream& in)
{
    return WicImageHelpers::decode (in);
}
bool JPEGImageFormat::writeImageToStream (const Image&, OutputStream&)
{
    return false;
}

} // namespace juce
