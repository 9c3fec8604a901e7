#include "DracoDecoder/DracoDecoder.h"

#include "DracoAttributes.h"
#include "DracoBits.h"
#include "DracoConnectivity.h"

#include <new>

namespace VornicDraco
{
namespace
{
using Detail::FBuffer;

constexpr uint16_t MetadataFlag = 0x8000;

// Walks over one metadata block with its nested sub-metadata (each of those starts with its name),
// keeping none of it.
bool SkipMetadataBlock(FBuffer& Buffer)
{
	auto SkipName = [&Buffer]()
	{
		uint8_t Length = 0;
		return Buffer.Read(Length) && Buffer.Advance(Length);
	};
	uint64_t PendingNamed = 0;
	for (bool bFirst = true; bFirst || PendingNamed > 0; bFirst = false)
	{
		if (!bFirst)
		{
			--PendingNamed;
			if (!SkipName())
			{
				return false;
			}
		}
		uint32_t NumEntries = 0;
		if (!Buffer.ReadVarint(NumEntries))
		{
			return false;
		}
		for (uint32_t Entry = 0; Entry < NumEntries; ++Entry)
		{
			uint32_t DataSize = 0;
			if (!SkipName() || !Buffer.ReadVarint(DataSize) || DataSize == 0 || !Buffer.Advance(DataSize))
			{
				return false;
			}
		}
		uint32_t NumSub = 0;
		if (!Buffer.ReadVarint(NumSub) || NumSub > Buffer.Remaining())
		{
			return false;
		}
		PendingNamed += NumSub;
	}
	return true;
}

// The metadata of the attributes (by unique id), then the geometry's.
bool SkipMetadata(FBuffer& Buffer)
{
	uint32_t NumAttributeMetadata = 0;
	if (!Buffer.ReadVarint(NumAttributeMetadata) || NumAttributeMetadata > Buffer.Remaining())
	{
		return false;
	}
	for (uint32_t Index = 0; Index < NumAttributeMetadata; ++Index)
	{
		uint32_t UniqueId = 0;
		if (!Buffer.ReadVarint(UniqueId) || !SkipMetadataBlock(Buffer))
		{
			return false;
		}
	}
	return SkipMetadataBlock(Buffer);
}

EStatus DecodeInto(const uint8_t* Data, size_t Size, FMesh& Out, std::string& Error)
{
	FBuffer Buffer(Data, Size);
	char Magic[5] = {};
	if (!Data || !Buffer.ReadBytes(Magic, 5) || Magic[0] != 'D' || Magic[1] != 'R' || Magic[2] != 'A' || Magic[3] != 'C' ||
		Magic[4] != 'O')
	{
		Error = "not a draco stream";
		return EStatus::NotDraco;
	}
	uint8_t Major = 0;
	uint8_t Minor = 0;
	uint8_t EncoderType = 0;
	uint8_t Method = 0;
	uint16_t Flags = 0;
	if (!Buffer.Read(Major) || !Buffer.Read(Minor) || !Buffer.Read(EncoderType) || !Buffer.Read(Method) ||
		!Buffer.Read(Flags))
	{
		Error = "truncated header";
		return EStatus::Corrupt;
	}
	if (EncoderType != 1)
	{
		Error = "not a triangle mesh";
		return EStatus::Unsupported;
	}
	if (Major != 2 || Minor != 2)
	{
		Error = "bitstream version other than 2.2";
		return EStatus::Unsupported;
	}
	if (Method > 1)
	{
		Error = "unknown connectivity method";
		return EStatus::Corrupt;
	}
	if ((Flags & MetadataFlag) && !SkipMetadata(Buffer))
	{
		Error = "damaged metadata";
		return EStatus::Corrupt;
	}
	Detail::FConnectivity Connectivity;
	if (Method == 0)
	{
		if (!Detail::DecodeSequentialConnectivity(Buffer, Connectivity, Error))
		{
			return EStatus::Corrupt;
		}
	}
	else
	{
		uint8_t TraversalType = 0;
		if (!Buffer.Read(TraversalType))
		{
			Error = "truncated header";
			return EStatus::Corrupt;
		}
		if (TraversalType == 1)
		{
			Error = "predictive edgebreaker traversal";
			return EStatus::Unsupported;
		}
		if (!Detail::DecodeEdgebreakerConnectivity(Buffer, TraversalType, Connectivity, Error))
		{
			return EStatus::Corrupt;
		}
	}
	bool bUnsupported = false;
	if (!Detail::DecodeAttributes(Buffer, Connectivity, Out, Error, bUnsupported))
	{
		return bUnsupported ? EStatus::Unsupported : EStatus::Corrupt;
	}
	Out.NumPoints = Connectivity.NumPoints;
	Out.Faces = std::move(Connectivity.CornerToPoint);
	return EStatus::Ok;
}
} // namespace

EStatus DecodeMesh(const uint8_t* Data, size_t Size, FMesh& Out, std::string* Error)
{
	Out = FMesh();
	std::string Why;
	EStatus Status = EStatus::Corrupt;
	try
	{
		Status = DecodeInto(Data, Size, Out, Why);
	}
	catch (const std::bad_alloc&)
	{
		Status = EStatus::Corrupt;
		Why = "out of memory";
	}
	if (Status != EStatus::Ok)
	{
		Out = FMesh();
	}
	if (Error)
	{
		*Error = Status == EStatus::Ok ? std::string() : Why;
	}
	return Status;
}
} // namespace VornicDraco
