// Byte buffers of the wire format: little-endian integers, IEEE doubles and UTF-16 strings. The
// reader checks every size against the bytes that remain and stays failed after the first error.
#pragma once

#include "CoreMinimal.h"

#include <cstring>

namespace UE::Net::Private
{
	// Upper bounds for what one message may claim: counts never pass the default length of a
	// message, and values nest at most MaxValueDepth deep (the writer writes nothing deeper).
	constexpr uint32 MaxMessageBytes = 16u * 1024u * 1024u;
	constexpr int32 MaxValueDepth = 16;

	// What one message of a peer may hold, as the driver read it from its settings for this tick
	// (engine ini [/Script/Net.GameNetDriver]); a reader made without them holds the defaults.
	struct NET_API FNetReadLimits
	{
		// Characters of one string.
		uint32 MaxStringChars = 1024u * 1024u;
		// Memory of one array's elements, which are built before they are read.
		int64 MaxArrayBytes = 64 * 1024 * 1024;
		// Sub-objects one actor update names.
		int32 MaxSubobjectsPerActor = 4096;
		// References to objects this side does not know that one message names (each costs a record
		// and, in a value, a place among those waiting for their object).
		int32 MaxMissingReferencesPerMessage = 65536;
		// Bytes of what a connection's peer had this side keep: the memory its values hold in the
		// objects they were read into (arrays, strings, maps and sets, nested ones too) and the
		// values kept waiting for their objects, with their records. A call's values, which go with
		// the call, take at most as much.
		int64 MaxHeldBytes = 96 * 1024 * 1024;
		// Items one fast-array delta removes or changes.
		int32 MaxItemsPerDelta = 1 << 20;
		// Elements of the lists of one remote call, all its lists together (nested ones too). A call
		// names what one action of a player acts on, far fewer than what replication may hold.
		int32 MaxCallElements = 131072;

		static FNetReadLimits FromSettings();
	};

	class FNetWriter
	{
	public:
		void WriteU8(uint8 V) { Bytes.Add(V); }
		void WriteU16(uint16 V) { WriteRaw(V, 2); }
		void WriteU32(uint32 V) { WriteRaw(V, 4); }
		void WriteU64(uint64 V) { WriteRaw(V, 8); }
		void WriteI64(int64 V) { WriteRaw(static_cast<uint64>(V), 8); }
		void WriteDouble(double V)
		{
			uint64 Bits = 0;
			static_assert(sizeof(Bits) == sizeof(V));
			std::memcpy(&Bits, &V, sizeof(V));
			WriteU64(Bits);
		}
		void WriteBool(bool V) { WriteU8(V ? 1 : 0); }
		void WriteString(const FString& S)
		{
			const int32 Len = S.Len();
			WriteU32(static_cast<uint32>(Len));
			const int32 At = Bytes.Num();
			Bytes.AddUninitialized(Len * 2);
			for (int32 I = 0; I < Len; ++I)
			{
				const uint16 C = static_cast<uint16>(S[I]);
				Bytes[At + I * 2] = static_cast<uint8>(C & 0xFF);
				Bytes[At + I * 2 + 1] = static_cast<uint8>(C >> 8);
			}
		}
		void WriteBytes(const TArray<uint8>& In)
		{
			WriteU32(static_cast<uint32>(In.Num()));
			Bytes.Append(In);
		}
		// Whether the writer holds exactly these bytes.
		bool Holds(const TArray<uint8>& Other) const
		{
			return Other.Num() == Bytes.Num() && (Bytes.Num() == 0 || std::memcmp(Other.GetData(), Bytes.GetData(), size_t(Bytes.Num())) == 0);
		}
		const TArray<uint8>& GetBytes() const { return Bytes; }
		TArray<uint8>& GetBytes() { return Bytes; }
		int32 Num() const { return Bytes.Num(); }
		void Append(const TArray<uint8>& In) { Bytes.Append(In); }

	private:
		void WriteRaw(uint64 V, int32 Count)
		{
			uint8 Little[8];
			for (int32 I = 0; I < Count; ++I)
			{
				Little[I] = static_cast<uint8>((V >> (8 * I)) & 0xFF);
			}
			Bytes.Append(Little, Count);
		}
		TArray<uint8> Bytes;
	};

	// Why a reader stopped, when a limit stopped it rather than a malformed message.
	enum class ENetReadRefusal : uint8
	{
		None,
		MissingReferences,
		HeldBytes,
		CallElements,
	};

	class FNetReader
	{
	public:
		FNetReader(const uint8* InData, int32 InNum, const FNetReadLimits& InLimits = FNetReadLimits())
			: Data(InData), Num(InNum), Limits(InLimits)
		{
		}
		explicit FNetReader(const TArray<uint8>& In, const FNetReadLimits& InLimits = FNetReadLimits())
			: Data(In.GetData()), Num(In.Num()), Limits(InLimits)
		{
		}

		const FNetReadLimits& GetLimits() const { return Limits; }

		bool IsError() const { return bError; }
		void SetError() { bError = true; }
		// Fails the reader for a limit.
		void Refuse(ENetReadRefusal Why)
		{
			bError = true;
			Refusal = Why;
		}
		ENetReadRefusal GetRefusal() const { return Refusal; }

		// Counts a reference to an object this side does not know; false (the reader failed) past
		// MaxMissingReferencesPerMessage.
		bool NoteMissingReference()
		{
			if (++MissingReferences > Limits.MaxMissingReferencesPerMessage)
			{
				Refuse(ENetReadRefusal::MissingReferences);
				return false;
			}
			return true;
		}
		// The memory the values being read may still take (arrays' elements, strings' characters);
		// negative: no bound. TakeHeldBytes is false (the reader failed) past what is left.
		void SetHeldBytesLeft(int64 Bytes) { HeldBytesLeft = Bytes; }
		int64 GetHeldBytesLeft() const { return HeldBytesLeft; }
		bool TakeHeldBytes(int64 Bytes) { return TakeFrom(HeldBytesLeft, Bytes, ENetReadRefusal::HeldBytes); }
		// The list elements the values being read may still hold (a call's); negative: no bound.
		// TakeElements is false (the reader failed) past what is left.
		void SetElementsLeft(int64 Elements) { ElementsLeft = Elements; }
		bool TakeElements(int64 Elements) { return TakeFrom(ElementsLeft, Elements, ENetReadRefusal::CallElements); }
		int32 Remaining() const { return bError ? 0 : Num - Pos; }
		bool AtEnd() const { return Remaining() == 0; }
		int32 Tell() const { return Pos; }
		// The bytes between two positions already read.
		TArray<uint8> Slice(int32 From, int32 To) const
		{
			TArray<uint8> Out;
			if (From >= 0 && From <= To && To <= Num)
			{
				Out.Append(Data + From, To - From);
			}
			return Out;
		}

		uint8 ReadU8() { return static_cast<uint8>(ReadRaw(1)); }
		uint16 ReadU16() { return static_cast<uint16>(ReadRaw(2)); }
		uint32 ReadU32() { return static_cast<uint32>(ReadRaw(4)); }
		uint64 ReadU64() { return ReadRaw(8); }
		int64 ReadI64() { return static_cast<int64>(ReadRaw(8)); }
		double ReadDouble()
		{
			const uint64 Bits = ReadU64();
			double V = 0.0;
			std::memcpy(&V, &Bits, sizeof(V));
			return V;
		}
		bool ReadBool() { return ReadU8() != 0; }
		FString ReadString()
		{
			const uint32 Len = ReadU32();
			if (bError || Len > Limits.MaxStringChars || static_cast<int64>(Len) * 2 > Remaining())
			{
				bError = true;
				return FString();
			}
			FString Out;
			Out.Reserve(static_cast<int32>(Len));
			for (uint32 I = 0; I < Len; ++I)
			{
				const TCHAR C = static_cast<TCHAR>(ReadU16());
				if (C == 0)
				{
					continue;
				}
				Out.AppendChar(C);
			}
			return Out;
		}
		TArray<uint8> ReadBytes()
		{
			TArray<uint8> Out;
			const uint32 Len = ReadU32();
			if (bError || static_cast<int64>(Len) > Remaining())
			{
				bError = true;
				return Out;
			}
			Out.Append(Data + Pos, static_cast<int32>(Len));
			Pos += static_cast<int32>(Len);
			return Out;
		}
		// A count of elements that each take at least MinBytes: checked against what remains.
		int32 ReadCount(int32 MinBytes)
		{
			const uint32 Count = ReadU32();
			if (bError || (MinBytes > 0 && static_cast<int64>(Count) * MinBytes > Remaining()) || Count > MaxMessageBytes)
			{
				bError = true;
				return 0;
			}
			return static_cast<int32>(Count);
		}

	private:
		// Takes Amount from what is left of a bound (negative: none); past it the reader fails for Why.
		bool TakeFrom(int64& Left, int64 Amount, ENetReadRefusal Why)
		{
			if (Left < 0)
			{
				return true;
			}
			if (Amount > Left)
			{
				Refuse(Why);
				return false;
			}
			Left -= Amount;
			return true;
		}

		uint64 ReadRaw(int32 Count)
		{
			if (bError || Num - Pos < Count)
			{
				bError = true;
				return 0;
			}
			uint64 V = 0;
			for (int32 I = 0; I < Count; ++I)
			{
				V |= static_cast<uint64>(Data[Pos + I]) << (8 * I);
			}
			Pos += Count;
			return V;
		}

		const uint8* Data = nullptr;
		int32 Num = 0;
		int32 Pos = 0;
		bool bError = false;
		ENetReadRefusal Refusal = ENetReadRefusal::None;
		int32 MissingReferences = 0;
		int64 HeldBytesLeft = -1;
		int64 ElementsLeft = -1;
		FNetReadLimits Limits;
	};
}
