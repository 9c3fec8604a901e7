// A relay's welcome longer than a socket takes, read as its pieces arrive (FVornicLongWelcome), with
// short cuts so that every kind of cut is reached: the text is read alike whatever the points it is
// split at (whole, in pieces the input's first byte chooses, and byte by byte: what a whole text
// passes in runs, each byte read alone steps), and what it keeps is a JSON object
// the engine's reader reads, of the welcome's type, naming no sender, no longer than its bound, each
// peer object with only a peer record's fields and no more of its hello's than a peer's bytes hold.
#include "Collab/VornicCollabRecords.h"
#include "Collab/VornicLongWelcome.h"
#include "Dom/JsonObject.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"

#include <cstdio>
#include <cstdlib>

namespace
{
constexpr int32 FieldChars = 8;
constexpr int64 PeerBytes = 48;
constexpr int64 MaxBytes = 4096;

[[noreturn]] void Differ(const char* What, const char* Text, size_t Size)
{
	std::fprintf(stderr, "%s on: %.*s\n", What, int(Size < 200 ? Size : 200), Text);
	std::abort();
}

// Reads Text in pieces of 1 + (Seed's next bits) bytes (Seed 0: whole; with bByteByByte, one byte
// at a time, so that each byte is stepped alone and nothing is passed in runs); whether it was
// kept, and as what.
bool ReadInPieces(const char* Text, size_t Size, uint32 Seed, FString& Out, bool bByteByByte = false)
{
	FVornicLongWelcome Welcome(FieldChars, PeerBytes, MaxBytes);
	bool bReading = true;
	for (size_t At = 0; At < Size && bReading;)
	{
		size_t Piece = bByteByByte ? 1 : Size - At;
		if (Seed != 0 && !bByteByByte)
		{
			Piece = FMath::Min<size_t>(Piece, 1 + (Seed & 7));
			Seed = Seed * 1103515245u + 12345u;
		}
		bReading = Welcome.Read(Text + At, Piece);
		At += Piece;
	}
	return bReading && Welcome.Finish(Out);
}

bool IsKey(const FString& Name, TArrayView<const TCHAR* const> Keys)
{
	for (const TCHAR* Key : Keys)
	{
		if (Name.Equals(Key, ESearchCase::IgnoreCase))
		{
			return true;
		}
	}
	return false;
}

// Whether each peer object holds only a record's fields, its hello's in no more bytes than it may
// keep: each of those takes at least its name, its quotes, its colon and a byte a unit of a string
// (a number or word at least one).
bool PeersKeptTheirBytes(const FJsonObject& Welcome)
{
	const TArray<TSharedPtr<FJsonValue>>* Peers = nullptr;
	if (!Welcome.TryGetArrayField(TEXT("peers"), Peers))
	{
		return true;
	}
	for (const TSharedPtr<FJsonValue>& Peer : *Peers)
	{
		const TSharedPtr<FJsonObject>* Object = nullptr;
		if (!Peer->TryGetObject(Object))
		{
			return false;
		}
		int64 Least = 0;
		for (const TPair<FString, TSharedPtr<FJsonValue>>& Field : (*Object)->Values)
		{
			if (!IsKey(Field.Key, FVornicRelayPeer::Keys))
			{
				return false;
			}
			if (!IsKey(Field.Key, FVornicRelayPeer::RelayKeys))
			{
				Least += Field.Key.Len() + 3 + (Field.Value->Type == EJson::String ? Field.Value->AsString().Len() + 2 : 1);
			}
		}
		if (Least > PeerBytes)
		{
			return false;
		}
	}
	return true;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	if (Size == 0)
	{
		return 0;
	}
	const uint32 Seed = 1u + Data[0];
	const char* Text = reinterpret_cast<const char*>(Data + 1);
	const size_t Length = Size - 1;
	FString Whole;
	FString Pieces;
	FString Bytes;
	const bool bWhole = ReadInPieces(Text, Length, 0, Whole);
	const bool bPieces = ReadInPieces(Text, Length, Seed, Pieces);
	const bool bBytes = ReadInPieces(Text, Length, 0, Bytes, true);
	if (bWhole != bPieces || !Whole.Equals(Pieces, ESearchCase::CaseSensitive))
	{
		Differ("read otherwise in pieces", Text, Length);
	}
	if (bWhole != bBytes || !Whole.Equals(Bytes, ESearchCase::CaseSensitive))
	{
		Differ("read otherwise byte by byte", Text, Length);
	}
	if (!bWhole)
	{
		return 0;
	}
	if (int64(FTCHARToUTF8(*Whole).Length()) > MaxBytes)
	{
		Differ("kept more than its bound", Text, Length);
	}
	TSharedPtr<FJsonObject> Read;
	if (!FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Whole), Read) || !Read.IsValid())
	{
		Differ("kept a text the reader refuses", Text, Length);
	}
	FString Type;
	if (!Read->TryGetStringField(TEXT("t"), Type) || !Type.Equals(TEXT("welcome"), ESearchCase::IgnoreCase) || Read->HasField(TEXT("from")))
	{
		Differ("kept a text that is no relay's welcome", Text, Length);
	}
	if (!PeersKeptTheirBytes(*Read))
	{
		Differ("kept a peer's field of no record, or more of its hello than a peer's bytes", Text, Length);
	}
	return 0;
}
