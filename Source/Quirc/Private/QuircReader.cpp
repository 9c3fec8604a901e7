/*
 * Copies a luminance frame row by row into a packed buffer, lets ZXing search it for QR codes and
 * turns each valid result into a detection with text and corners. Nothing is kept between calls.
 */
#include "QuircReader.h"

#include <ZXing/ReadBarcode.h>

#include <cstring>
#include <limits>
#include <new>
#include <vector>

bool FQuircReader::DecodeFromLuma(const uint8* Luma, int32 Width, int32 Height, int32 Stride, TArray<FQRDetection>& OutDetections)
{
	// Comes before the checks, so a refused frame also leaves the array empty.
	OutDetections.Reset();
	if (Luma == nullptr || Width <= 0 || Height <= 0 || Stride < Width)
	{
		return false;
	}
	const int64 PixelCount = int64(Width) * int64(Height);
	// The product is formed in 64 bits: 65536 x 65536 would wrap to 0 in 32.
	if (PixelCount > int64(std::numeric_limits<int32>::max()))
	{
		return false;
	}

	// The decoder works on its own packed copy of the frame.
	std::vector<uint8_t> Image;
	try
	{
		Image.resize(size_t(PixelCount));
	}
	catch (const std::bad_alloc&)
	{
		return false;
	}
	for (int32 Row = 0; Row < Height; ++Row)
	{
		// Source rows advance by Stride, copied rows by Width, which drops the padding.
		std::memcpy(Image.data() + size_t(Row) * size_t(Width), Luma + size_t(Row) * size_t(Stride), size_t(Width));
	}

	ZXing::DecodeHints Hints;
	Hints.setFormats(ZXing::BarcodeFormat::QRCode);
	Hints.setTryHarder(true);
	Hints.setTryRotate(true);
	Hints.setMaxNumberOfSymbols(0xff);

	ZXing::Results Found;
	try
	{
		Found = ZXing::ReadBarcodes(ZXing::ImageView(Image.data(), Width, Height, ZXing::ImageFormat::Lum), Hints);
	}
	catch (const std::exception&)
	{
		return false;
	}

	for (const ZXing::Result& Code : Found)
	{
		if (!Code.isValid())
		{
			continue;
		}
		const ZXing::ByteArray& Payload = Code.bytes();
		size_t Length = 0;
		while (Length < Payload.size() && Payload[Length] != 0)
		{
			++Length;
		}
		FQRDetection& Detection = OutDetections.AddDefaulted_GetRef();
		// An empty payload still counts as a detection, with empty Text.
		if (Length > 0)
		{
			Detection.Text = FString(FUTF8ToTCHAR(reinterpret_cast<const ANSICHAR*>(Payload.data()), int32(Length)).Get());
		}
		const ZXing::Position& Where = Code.position();
		for (int Corner = 0; Corner < 4; ++Corner)
		{
			const ZXing::PointI Point = Where[Corner];
			Detection.Corners.Add(FVector2D(double(float(Point.x)), double(float(Point.y))));
		}
	}
	return OutDetections.Num() > 0;
}
