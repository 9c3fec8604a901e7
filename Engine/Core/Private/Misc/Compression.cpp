/*
 * Compresses and inflates memory blocks with zlib in the zlib, raw deflate and gzip formats.
 * WindowBitsOf first turns the format name and window into zlib's single window number, and 0 from
 * it stops the call. Both directions then loop over the stream, handing over input and output in
 * runs that fit zlib's 32-bit counters. Inflating succeeds only when the result has exactly the
 * expected size; compressing needs only that the result fits.
 */
#include "Misc/Compression.h"

#include "Logging/LogMacros.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

DEFINE_LOG_CATEGORY_STATIC(LogCompression, Log, All);

namespace
{
	// zlib's window bits for the format, or 0 when the format or window is not offered.
	int WindowBitsOf(FName FormatName, int32 CompressionData)
	{
		// Gzip ignores CompressionData and takes the largest window; adding 16 is how zlib is told
		// to use the gzip wrapper.
		if (FormatName == TEXT("Gzip"))
		{
			return MAX_WBITS + 16;
		}
		if (FormatName != TEXT("Zlib"))
		{
			return 0;
		}
		// For "Zlib" the number also picks the wrapper: 8 to 15 is zlib, -15 to -8 raw deflate, 24
		// to 31 gzip, and 0 means 15. A value such as 20 fits no range and gives 0.
		const int Bits = CompressionData == 0 ? MAX_WBITS : CompressionData;
		const bool bZlib = Bits >= 8 && Bits <= MAX_WBITS;
		const bool bRaw = Bits <= -8 && Bits >= -MAX_WBITS;
		const bool bGzip = Bits >= 8 + 16 && Bits <= MAX_WBITS + 16;
		return bZlib || bRaw || bGzip ? Bits : 0;
	}

	int LevelOf(ECompressionFlags Flags)
	{
		// Speed wins when both flags are set.
		if (Flags & COMPRESS_BiasSpeed)
		{
			return 1;
		}
		return (Flags & COMPRESS_BiasSize) ? 9 : Z_DEFAULT_COMPRESSION;
	}

	// zlib counts in uInt: long buffers are handed over in runs.
	uInt RunOf(int64 Left) { return uInt(std::min<int64>(Left, int64(UINT_MAX))); }
}

bool FCompression::UncompressMemory(FName FormatName, void* UncompressedBuffer, int64 UncompressedSize, const void* CompressedBuffer, int64 CompressedSize,
	ECompressionFlags, int32 CompressionData)
{
	const int Bits = WindowBitsOf(FormatName, CompressionData);
	if (Bits == 0)
	{
		UE_LOG(LogCompression, Warning, TEXT("Cannot inflate: format %s with window %d is not offered"), *FormatName.ToString(), CompressionData);
		return false;
	}
	if (UncompressedSize < 0 || CompressedSize <= 0 || CompressedBuffer == nullptr || (UncompressedBuffer == nullptr && UncompressedSize > 0))
	{
		UE_LOG(LogCompression, Warning, TEXT("Cannot inflate: no data or no room"));
		return false;
	}
	// Zeroed allocator fields select zlib's own allocator, and zero counts make the first pass of
	// the loop fill both buffers.
	z_stream Stream = {};
	if (inflateInit2(&Stream, Bits) != Z_OK)
	{
		UE_LOG(LogCompression, Warning, TEXT("Cannot inflate: zlib did not start"));
		return false;
	}
	const Bytef* In = static_cast<const Bytef*>(CompressedBuffer);
	Bytef* Out = static_cast<Bytef*>(UncompressedBuffer);
	int64 InLeft = CompressedSize;
	int64 OutLeft = UncompressedSize;
	// Once the buffer is full, one spare byte tells data that inflates to more than the size.
	Bytef Spare = 0;
	const TCHAR* Why = nullptr;
	for (;;)
	{
		if (Stream.avail_in == 0 && InLeft > 0)
		{
			Stream.next_in = const_cast<Bytef*>(In);
			Stream.avail_in = RunOf(InLeft);
			In += Stream.avail_in;
			InLeft -= Stream.avail_in;
		}
		if (Stream.avail_out == 0 && Stream.next_out != &Spare + 1)
		{
			if (OutLeft > 0)
			{
				Stream.next_out = Out;
				Stream.avail_out = RunOf(OutLeft);
				Out += Stream.avail_out;
				OutLeft -= Stream.avail_out;
			}
			else
			{
				// A full buffer does not yet mean the end, as zlib may still have to read the
				// trailer. For 100 bytes into a buffer of 100, the spare byte gives it room to
				// finish and stays unwritten.
				Stream.next_out = &Spare;
				Stream.avail_out = 1;
			}
		}
		const int Result = inflate(&Stream, Z_NO_FLUSH);
		// Tested before Result, because the call that writes the spare byte may also report the
		// end of the stream.
		if (Stream.next_out == &Spare + 1)
		{
			Why = TEXT("it inflates to more bytes");
			break;
		}
		if (Result == Z_STREAM_END)
		{
			// OutLeft is room not yet handed over and avail_out the unused part of the current
			// run: 60 bytes into 100 leave avail_out at 40. The unused spare byte is not a
			// shortfall.
			if (OutLeft > 0 || (Stream.avail_out > 0 && Stream.next_out != &Spare))
			{
				Why = TEXT("it inflates to fewer bytes");
			}
			break;
		}
		if (Result == Z_BUF_ERROR)
		{
			// Both buffers are always refilled: only the input can have run out.
			Why = TEXT("the data ends early");
			break;
		}
		// Also reached when the stream asks for a preset dictionary, as none can be supplied.
		if (Result != Z_OK)
		{
			Why = TEXT("the data is damaged");
			break;
		}
	}
	inflateEnd(&Stream);
	if (Why != nullptr)
	{
		UE_LOG(LogCompression, Warning, TEXT("Cannot inflate %lld bytes of %s data to %lld bytes: %s"), static_cast<long long>(CompressedSize), *FormatName.ToString(),
			static_cast<long long>(UncompressedSize), Why);
		return false;
	}
	return true;
}

bool FCompression::CompressMemory(FName FormatName, void* CompressedBuffer, int64& CompressedSize, const void* UncompressedBuffer, int64 UncompressedSize,
	ECompressionFlags Flags, int32 CompressionData)
{
	const int Bits = WindowBitsOf(FormatName, CompressionData);
	// CompressedSize is the room on entry and the bytes written on success; on failure it keeps
	// its value.
	if (Bits == 0 || CompressedBuffer == nullptr || CompressedSize <= 0 || UncompressedSize < 0 || (UncompressedBuffer == nullptr && UncompressedSize > 0))
	{
		return false;
	}
	z_stream Stream = {};
	if (deflateInit2(&Stream, LevelOf(Flags), Z_DEFLATED, Bits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
	{
		return false;
	}
	const Bytef* In = static_cast<const Bytef*>(UncompressedBuffer);
	Bytef* Out = static_cast<Bytef*>(CompressedBuffer);
	int64 InLeft = UncompressedSize;
	int64 OutLeft = CompressedSize;
	int Result = Z_OK;
	// Z_BUF_ERROR only means that no progress was possible, so the loop goes round to refill the
	// buffers.
	while (Result == Z_OK || Result == Z_BUF_ERROR)
	{
		if (Stream.avail_in == 0 && InLeft > 0)
		{
			Stream.next_in = const_cast<Bytef*>(In);
			Stream.avail_in = RunOf(InLeft);
			In += Stream.avail_in;
			InLeft -= Stream.avail_in;
		}
		if (Stream.avail_out == 0)
		{
			if (OutLeft == 0)
			{
				// The room is used up before the stream ended, so bDone stays false and the call
				// fails.
				break;
			}
			Stream.next_out = Out;
			Stream.avail_out = RunOf(OutLeft);
			Out += Stream.avail_out;
			OutLeft -= Stream.avail_out;
		}
		// InLeft counts bytes not yet handed over, so Z_FINISH starts with the last run, and must
		// then be repeated until Z_STREAM_END.
		Result = deflate(&Stream, InLeft == 0 ? Z_FINISH : Z_NO_FLUSH);
	}
	const bool bDone = Result == Z_STREAM_END;
	if (bDone)
	{
		// With room for 100 bytes handed over in one run and 30 left in avail_out, the size
		// becomes 100 - 0 - 30 = 70.
		CompressedSize = CompressedSize - OutLeft - Stream.avail_out;
	}
	deflateEnd(&Stream);
	return bDone;
}

// The flags do not change the sum, and the window only decides whether the format is offered. For
// 1048576 bytes it gives 1048576 + 256 + 64 + 0 + 13 + 18 = 1048927.
int64 FCompression::CompressMemoryBound(FName FormatName, int64 UncompressedSize, ECompressionFlags, int32 CompressionData)
{
	const int Bits = WindowBitsOf(FormatName, CompressionData);
	if (Bits == 0 || UncompressedSize < 0)
	{
		return 0;
	}
	// deflateBound's sum for the stored blocks, plus the largest header and trailer (gzip's).
	return UncompressedSize + (UncompressedSize >> 12) + (UncompressedSize >> 14) + (UncompressedSize >> 25) + 13 + 18;
}
