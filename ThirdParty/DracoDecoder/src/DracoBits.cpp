#include "DracoBits.h"

#include <algorithm>
#include <climits>

namespace VornicDraco::Detail
{
namespace
{
// Reads the state the encoder left at the end of its rANS bytes (1 to MaxBytes bytes, the top two
// bits of the last byte say how many). False on a malformed end.
bool ReadAnsState(const uint8_t* Bytes, int Count, int MaxBytes, uint32_t LowerBound, int& OutOffset, uint32_t& OutState)
{
	if (Count < 1)
	{
		return false;
	}
	const int Length = (Bytes[Count - 1] >> 6) + 1;
	if (Length > MaxBytes || Count < Length)
	{
		return false;
	}
	uint32_t Value = 0;
	for (int Index = Length - 1; Index >= 0; --Index)
	{
		Value = (Value << 8) | Bytes[Count - Length + Index];
	}
	const uint32_t Mask = (Length == 4) ? 0x3fffffffu : ((1u << (8 * Length - 2)) - 1);
	OutOffset = Count - Length;
	OutState = (Value & Mask) + LowerBound;
	return uint64_t(OutState) < uint64_t(LowerBound) * 256;
}

// Takes the rANS byte count and the bytes after it out of the buffer.
bool TakeAnsBytes(FBuffer& Buffer, const uint8_t*& OutBytes, int& OutCount)
{
	uint64_t Count = 0;
	if (!Buffer.ReadVarint(Count) || Count > Buffer.Remaining() || Count > uint64_t(INT_MAX))
	{
		return false;
	}
	OutBytes = Buffer.Head();
	OutCount = int(Count);
	return Buffer.Advance(Count);
}
} // namespace

int FSymbolDecoder::PrecisionForBitLength(int BitLength)
{
	return std::clamp((3 * BitLength) / 2, 12, 20);
}

bool FSymbolDecoder::Create(FBuffer& Buffer, int InPrecisionBits)
{
	PrecisionBits = InPrecisionBits;
	Precision = 1u << PrecisionBits;
	LowerBound = Precision * 4;
	uint32_t Count = 0;
	if (!Buffer.ReadVarint(Count) || Count / 64 > Buffer.Remaining())
	{
		return false;
	}
	Probabilities.assign(Count, 0);
	for (uint32_t Index = 0; Index < Count; ++Index)
	{
		uint8_t First = 0;
		if (!Buffer.Read(First))
		{
			return false;
		}
		const int Token = First & 3;
		if (Token == 3)
		{
			// A run of zero probabilities.
			const uint32_t Run = First >> 2;
			if (uint64_t(Index) + Run >= Count)
			{
				return false;
			}
			Index += Run;
			continue;
		}
		uint32_t Probability = First >> 2;
		for (int Extra = 0; Extra < Token; ++Extra)
		{
			uint8_t Byte = 0;
			if (!Buffer.Read(Byte))
			{
				return false;
			}
			Probability |= uint32_t(Byte) << (8 * (Extra + 1) - 2);
		}
		Probabilities[Index] = Probability;
	}
	if (Count == 0)
	{
		return true;
	}
	Cumulative.assign(Count, 0);
	thread_local std::vector<uint32_t> LookupBuffer;
	if (LookupBuffer.size() < Precision)
	{
		LookupBuffer.resize(Precision);
	}
	Lookup = LookupBuffer.data();
	uint64_t Sum = 0;
	for (uint32_t Index = 0; Index < Count; ++Index)
	{
		Cumulative[Index] = uint32_t(Sum);
		const uint64_t Next = Sum + Probabilities[Index];
		if (Next > Precision)
		{
			return false;
		}
		std::fill(Lookup + Sum, Lookup + Next, Index);
		Sum = Next;
	}
	return Sum == Precision;
}

bool FSymbolDecoder::StartDecoding(FBuffer& Buffer)
{
	int Count = 0;
	return TakeAnsBytes(Buffer, Bytes, Count) && ReadAnsState(Bytes, Count, 4, LowerBound, Offset, State);
}

bool FBitDecoder::StartDecoding(FBuffer& Buffer)
{
	int Count = 0;
	return Buffer.Read(ProbabilityZero) && TakeAnsBytes(Buffer, Bytes, Count) &&
		ReadAnsState(Bytes, Count, 3, 4096u, Offset, State);
}

bool DecodeSymbols(uint32_t NumValues, int NumComponents, FBuffer& Buffer, uint32_t* OutValues)
{
	if (NumValues == 0)
	{
		return true;
	}
	if (NumComponents <= 0)
	{
		return false;
	}
	uint8_t Scheme = 0;
	if (!Buffer.Read(Scheme))
	{
		return false;
	}
	if (Scheme == 0)
	{
		// Tagged: a rANS-coded bit length a group of components, then the raw bits of each.
		FSymbolDecoder Tags;
		if (!Tags.Create(Buffer, FSymbolDecoder::PrecisionForBitLength(5)) || !Tags.StartDecoding(Buffer) ||
			Tags.NumSymbols() == 0)
		{
			return false;
		}
		Buffer.StartBits();
		uint32_t ValueIndex = 0;
		for (uint32_t Index = 0; Index < NumValues; Index += uint32_t(NumComponents))
		{
			const uint32_t BitLength = Tags.Decode();
			if (BitLength > 32)
			{
				return false;
			}
			for (int Component = 0; Component < NumComponents && ValueIndex < NumValues; ++Component)
			{
				OutValues[ValueIndex++] = Buffer.ReadBits(int(BitLength));
			}
		}
		Buffer.EndBits();
		return true;
	}
	if (Scheme == 1)
	{
		uint8_t MaxBitLength = 0;
		if (!Buffer.Read(MaxBitLength) || MaxBitLength < 1 || MaxBitLength > 18)
		{
			return false;
		}
		FSymbolDecoder Symbols;
		if (!Symbols.Create(Buffer, FSymbolDecoder::PrecisionForBitLength(MaxBitLength)) || Symbols.NumSymbols() == 0 ||
			!Symbols.StartDecoding(Buffer))
		{
			return false;
		}
		for (uint32_t Index = 0; Index < NumValues; ++Index)
		{
			OutValues[Index] = Symbols.Decode();
		}
		return true;
	}
	return false;
}
} // namespace VornicDraco::Detail
