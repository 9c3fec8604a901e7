#include "VornicSplatCloud.h"

#include "VornicSplatRadixSort.h"

#include "HAL/IConsoleManager.h"
#include "HAL/PlatformTime.h"
#include "GenericPlatform/GenericPlatformFile.h"
#include "Misc/CappedFile.h"
#include "Misc/LimitSetting.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <memory>

DEFINE_LOG_CATEGORY_STATIC(LogVornicSplatCloud, Log, All);

namespace
{
	struct FRecord
	{
		float X, Y, Z, SX, SY, SZ;
		uint8 R, G, B, A, Q0, Q1, Q2, Q3;
	};

	// Little-endian on every platform we build for; the layout is read byte by byte all the same.
	FRecord Decode(const uint8* P)
	{
		FRecord Out;
		float Floats[6];
		for (int32 Index = 0; Index < 6; ++Index)
		{
			const uint32 Bits = uint32(P[Index * 4]) | uint32(P[Index * 4 + 1]) << 8 | uint32(P[Index * 4 + 2]) << 16 | uint32(P[Index * 4 + 3]) << 24;
			Floats[Index] = std::bit_cast<float>(Bits);
		}
		Out.X = Floats[0];
		Out.Y = Floats[1];
		Out.Z = Floats[2];
		Out.SX = Floats[3];
		Out.SY = Floats[4];
		Out.SZ = Floats[5];
		Out.R = P[24];
		Out.G = P[25];
		Out.B = P[26];
		Out.A = P[27];
		Out.Q0 = P[28];
		Out.Q1 = P[29];
		Out.Q2 = P[30];
		Out.Q3 = P[31];
		return Out;
	}

	// Finite records beyond this (a centre or a scale) are kept invisible, as non-finite ones are:
	// their boxes would overflow the float arithmetic of the bounds, the chunk spheres and the codes.
	constexpr float MaxMagnitude = 1.0e18f;

	bool IsValid(const FRecord& R)
	{
		const auto Within = [](float V) { return std::isfinite(V) && std::fabs(V) <= MaxMagnitude; };
		return Within(R.X) && Within(R.Y) && Within(R.Z) && Within(R.SX) && Within(R.SY) && Within(R.SZ);
	}

	float Margin(float SX, float SY, float SZ)
	{
		return 3.0f * FMath::Max3(std::fabs(SX), std::fabs(SY), std::fabs(SZ));
	}

	void Grow(FBox3f& Box, const FVector3f& P, float M)
	{
		// An invalid box starts at the first point added.
		Box += P - FVector3f(M, M, M);
		Box += P + FVector3f(M, M, M);
	}

	// Bit j of the 10-bit value goes to bit 3j.
	uint32 Spread(uint32 V)
	{
		V &= 0x3FF;
		V = (V | (V << 16)) & 0x030000FF;
		V = (V | (V << 8)) & 0x0300F00F;
		V = (V | (V << 4)) & 0x030C30C3;
		V = (V | (V << 2)) & 0x09249249;
		return V;
	}

	uint32 Cell(float Q, float Scale)
	{
		const float Scaled = Q * Scale;
		if (!(Scaled > -2147483648.0f && Scaled < 2147483648.0f))
		{
			return 0;
		}
		return uint32(FMath::Clamp(int32(Scaled), 0, 1023));
	}

	// A component in [-1, 1] as an unsigned normalised byte.
	uint32 Unorm8(float V)
	{
		return uint32(FMath::Clamp(int32(std::floor(127.5f + 127.5f * V + 0.5f)), 0, 255));
	}

	float Component(uint8 B)
	{
		return (float(B) - 128.0f) / 128.0f;
	}

	uint32 Pack(uint32 B0, uint32 B1, uint32 B2, uint32 B3)
	{
		// Byte 0 first in memory.
		const uint8 Bytes[4] = {uint8(B0), uint8(B1), uint8(B2), uint8(B3)};
		uint32 Packed;
		std::memcpy(&Packed, Bytes, 4);
		return Packed;
	}

	// Reads the file in blocks of records; false on a cancel or a failed read.
	template <typename FVisit>
	bool ReadBlocks(IFileHandle& File, int64 Count, uint8* Buffer, const bool* CancelFlag, FVisit&& Visit)
	{
		int64 Done = 0;
		while (Done < Count)
		{
			if (CancelFlag && *CancelFlag)
			{
				return false;
			}
			const int64 Block = FMath::Min<int64>(FVornicSplatReader::BlockSplats, Count - Done);
			if (!File.Read(Buffer, Block * FVornicSplatReader::BytesPerSplat))
			{
				return false;
			}
			for (int64 Index = 0; Index < Block; ++Index)
			{
				Visit(Done + Index, Decode(Buffer + Index * FVornicSplatReader::BytesPerSplat));
			}
			Done += Block;
		}
		return true;
	}

	FAutoConsoleCommand DumpFileCommand(TEXT("Vornic.Splat.DumpFile"), TEXT("Parse a .splat file and log its splat count, bounds and chunk stats."),
		FConsoleCommandWithArgsDelegate::CreateLambda([](const TArray<FString>& Args) {
			if (!Args.IsEmpty())
			{
				VornicSplatDumpFileToLog(FString::Join(Args, TEXT(" ")));
			}
		}));
}

void FVornicSplatCloud::Reset()
{
	NumSplats = 0;
	NumPaddedSplats = 0;
	Bounds = FBox3f(ForceInit);
	Chunks.Reset();
	PositionOpacity.Reset();
	Scales.Reset();
	Rotations.Reset();
	Colors.Reset();
}

uint16 FVornicSplatReader::FloatToHalf(float Value)
{
	const uint32 Bits = std::bit_cast<uint32>(Value);
	const uint16 Sign = uint16((Bits >> 16) & 0x8000);
	uint32 Exp = Bits & 0x7F800000;
	uint32 Sig = Bits & 0x007FFFFF;
	if (Exp >= 0x47800000)
	{
		// Too large for binary16, or infinity or NaN already.
		return Exp == 0x7F800000 && Sig != 0 ? uint16(Sign | 0x7E00) : uint16(Sign | 0x7C00);
	}
	if (Exp <= 0x38000000)
	{
		// A subnormal half or zero.
		if (Exp < 0x33000000)
		{
			return Sign;
		}
		Exp >>= 23;
		Sig += 0x00800000;
		const uint32 Lost = Sig & ((1u << (113 - Exp)) - 1);
		Sig >>= (113 - Exp);
		// Round half to even: add half an ulp unless exactly halfway with an even result.
		if ((Sig & 0x3FFF) != 0x1000 || Lost != 0)
		{
			Sig += 0x1000;
		}
		return uint16(Sign + (Sig >> 13));
	}
	const uint32 HalfExp = (Exp - 0x38000000) >> 13;
	if ((Sig & 0x3FFF) != 0x1000)
	{
		Sig += 0x1000;
	}
	// A carry out of the significand moves into the exponent (up to infinity), as it should.
	return uint16(Sign + HalfExp + (Sig >> 13));
}

bool FVornicSplatReader::LoadFromFile(const FString& SplatFilePath, uint64 /*ExpectedCount*/, FVornicSplatCloud& OutCloud, bool bIs2DGS, const bool* CancelFlag)
{
	OutCloud.Reset();
	// The largest file read; whole records, at most 1 GiB whatever the setting says.
	static const TLimitSetting<int64> MaxSplatFileBytes(TEXT("VornicDocuments"), TEXT("MaxSplatFileBytes"), MaxFileBytes, BytesPerSplat, 1ll << 30);
	int64 Size = -1;
	ECappedFileRead Opened = ECappedFileRead::Missing;
	const TUniquePtr<IFileHandle> File = FCappedFile::Open(SplatFilePath, MaxSplatFileBytes.Get(), Size, Opened);
	if (!File || Size < BytesPerSplat || Size % BytesPerSplat != 0)
	{
		UE_LOG(LogVornicSplatCloud, Warning, TEXT("%s is not a splat file that can be read (%lld bytes)"), *SplatFilePath, (long long)Size);
		return false;
	}
	const int32 N = int32(Size / BytesPerSplat);
	TArray<uint8> Buffer;
	Buffer.SetNumUninitialized(int32(BlockSplats * BytesPerSplat));

	// Pass 1: bounds and the positions that give the spatial order.
	TArray<FVector3f> Positions;
	Positions.SetNumUninitialized(N);
	FBox3f Bounds(ForceInit);
	const bool bRead1 = ReadBlocks(*File, N, Buffer.GetData(), CancelFlag, [&](int64 Index, const FRecord& R) {
		if (!IsValid(R))
		{
			Positions[int32(Index)] = FVector3f::ZeroVector;
			return;
		}
		const FVector3f P(-R.X, R.Y, R.Z);
		Grow(Bounds, P, Margin(R.SX, R.SY, R.SZ));
		Positions[int32(Index)] = P;
	});
	if (!bRead1 || !Bounds.IsValid)
	{
		UE_LOG(LogVornicSplatCloud, Warning, TEXT("%s: %s"), *SplatFilePath, bRead1 ? TEXT("no splat has finite values") : TEXT("reading stopped"));
		OutCloud.Reset();
		return false;
	}

	// Morton codes over the bounds, then the rank of every splat in that order.
	TArray<uint32> Rank;
	{
		const FVector3f Extent = Bounds.Max - Bounds.Min;
		const FVector3f Scale(Extent.X > 1e-8f ? 1023.0f / Extent.X : 0.0f, Extent.Y > 1e-8f ? 1023.0f / Extent.Y : 0.0f, Extent.Z > 1e-8f ? 1023.0f / Extent.Z : 0.0f);
		TArray<uint32> Codes;
		Codes.SetNumUninitialized(N);
		for (int32 Index = 0; Index < N; ++Index)
		{
			const FVector3f Q = Positions[Index] - Bounds.Min;
			Codes[Index] = Spread(Cell(Q.X, Scale.X)) | Spread(Cell(Q.Y, Scale.Y)) << 1 | Spread(Cell(Q.Z, Scale.Z)) << 2;
		}
		Positions.Empty();
		// Equal codes keep file order: the sort is stable.
		TArray<uint64> Order;
		Order.SetNumUninitialized(N);
		for (int32 Index = 0; Index < N; ++Index)
		{
			Order[Index] = uint64(Codes[Index]) << 32 | uint32(Index);
		}
		Codes.Empty();
		VornicSplatRadix::SortPairsByKey(Order, 32);
		Rank.SetNumUninitialized(N);
		for (int32 Slot = 0; Slot < N; ++Slot)
		{
			Rank[int32(uint32(Order[Slot]))] = uint32(Slot);
		}
	}

	const int32 NumChunks = (N + FVornicSplatCloud::ChunkSize - 1) / FVornicSplatCloud::ChunkSize;
	const int32 Padded = NumChunks * FVornicSplatCloud::ChunkSize;
	OutCloud.PositionOpacity.SetNumUninitialized(Padded);
	OutCloud.Scales.SetNumUninitialized(Padded);
	OutCloud.Rotations.SetNumUninitialized(Padded);
	OutCloud.Colors.SetNumUninitialized(Padded);
	TArray<FBox3f> ChunkBoxes;
	ChunkBoxes.Init(FBox3f(ForceInit), NumChunks);
	if (!File->Seek(0))
	{
		OutCloud.Reset();
		return false;
	}

	// Pass 2: every record into its slot.
	const bool bRead2 = ReadBlocks(*File, N, Buffer.GetData(), CancelFlag, [&](int64 Index, FRecord R) {
		const int32 Slot = int32(Rank[int32(Index)]);
		const bool bValid = IsValid(R);
		if (bValid && bIs2DGS)
		{
			// The thinnest axis by size, whatever the stored signs.
			float* Axes[3] = {&R.SX, &R.SY, &R.SZ};
			const float AX = std::fabs(R.SX);
			const float AY = std::fabs(R.SY);
			const float AZ = std::fabs(R.SZ);
			const int32 K = (AX <= AY && AX <= AZ) ? 0 : (AZ < AY ? 2 : 1);
			*Axes[K] = 0.25f * FMath::Min(std::fabs(*Axes[(K + 1) % 3]), std::fabs(*Axes[(K + 2) % 3]));
		}
		const FVector3f P(-R.X, R.Y, R.Z);
		OutCloud.PositionOpacity[Slot] = bValid ? FVector4f(P.X, P.Y, P.Z, float(R.A) / 255.0f) : FVector4f(0.0f, 0.0f, 0.0f, 0.0f);
		FVornicSplatHalf4 Half;
		if (bValid)
		{
			Half.X = FloatToHalf(std::fabs(R.SX));
			Half.Y = FloatToHalf(std::fabs(R.SY));
			Half.Z = FloatToHalf(std::fabs(R.SZ));
		}
		OutCloud.Scales[Slot] = Half;
		// The mirror of x turns (w, x, y, z) into (w, x, -y, -z).
		OutCloud.Rotations[Slot] = Pack(Unorm8(Component(R.Q1)), Unorm8(-Component(R.Q2)), Unorm8(-Component(R.Q3)), Unorm8(Component(R.Q0)));
		OutCloud.Colors[Slot] = Pack(R.R, R.G, R.B, 255);
		if (bValid)
		{
			Grow(ChunkBoxes[Slot / FVornicSplatCloud::ChunkSize], P, Margin(R.SX, R.SY, R.SZ));
		}
	});
	if (!bRead2)
	{
		UE_LOG(LogVornicSplatCloud, Warning, TEXT("%s: reading stopped"), *SplatFilePath);
		OutCloud.Reset();
		return false;
	}

	for (int32 Slot = N; Slot < Padded; ++Slot)
	{
		OutCloud.PositionOpacity[Slot] = FVector4f(0.0f, 0.0f, 0.0f, 0.0f);
		OutCloud.Scales[Slot] = FVornicSplatHalf4();
		OutCloud.Rotations[Slot] = Pack(128, 128, 128, 255);
		OutCloud.Colors[Slot] = Pack(0, 0, 0, 255);
	}
	OutCloud.Chunks.SetNum(NumChunks);
	for (int32 Chunk = 0; Chunk < NumChunks; ++Chunk)
	{
		FVornicSplatChunk& Out = OutCloud.Chunks[Chunk];
		Out.Count = FMath::Min(FVornicSplatCloud::ChunkSize, N - Chunk * FVornicSplatCloud::ChunkSize);
		const FBox3f& Box = ChunkBoxes[Chunk];
		if (Box.IsValid)
		{
			Out.Center = (Box.Min + Box.Max) * 0.5f;
			Out.Radius = ((Box.Max - Box.Min) * 0.5f).Size();
		}
	}
	OutCloud.NumSplats = N;
	OutCloud.NumPaddedSplats = Padded;
	OutCloud.Bounds = Bounds;
	return true;
}

void VornicSplatDumpFileToLog(const FString& InPath)
{
	FString Path = InPath;
	Path.TrimStartAndEndInline();
	Path.TrimQuotesInline();
	const double Start = FPlatformTime::Seconds();
	FVornicSplatCloud Cloud;
	if (!FVornicSplatReader::LoadFromFile(Path, 0, Cloud, false, nullptr))
	{
		UE_LOG(LogVornicSplatCloud, Display, TEXT("Splat dump: %s could not be read"), *Path);
		return;
	}
	const double Elapsed = FPlatformTime::Seconds() - Start;
	float Smallest = MAX_flt;
	float Largest = 0.0f;
	for (const FVornicSplatChunk& Chunk : Cloud.Chunks)
	{
		Smallest = FMath::Min(Smallest, Chunk.Radius);
		Largest = FMath::Max(Largest, Chunk.Radius);
	}
	UE_LOG(LogVornicSplatCloud, Display, TEXT("Splat dump: %s: %d splats (%d slots) in %d chunks, chunk radius %.3f to %.3f, loaded in %.3f s"), *Path, Cloud.NumSplats,
		Cloud.NumPaddedSplats, Cloud.Chunks.Num(), Smallest, Largest, Elapsed);
	UE_LOG(LogVornicSplatCloud, Display, TEXT("Splat dump: bounds (%.3f, %.3f, %.3f) to (%.3f, %.3f, %.3f)"), Cloud.Bounds.Min.X, Cloud.Bounds.Min.Y, Cloud.Bounds.Min.Z,
		Cloud.Bounds.Max.X, Cloud.Bounds.Max.Y, Cloud.Bounds.Max.Z);
}
