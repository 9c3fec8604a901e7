// A relay's welcome longer than a socket takes, read as its pieces arrive (FVornicLongWelcome), with
// short cuts so that every kind of cut is reached: the text is read alike whatever the points it is
// split at (whole, and in pieces the input's first byte chooses), and what it keeps is a JSON object
// the engine's reader reads, of the welcome's type, naming no sender, no longer than its bound.
#include "Collab/VornicLongWelcome.h"
#include "Dom/JsonObject.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"

#include <cstdio>
#include <cstdlib>

namespace
{
constexpr int32 FieldChars = 8;
constexpr int64 MaxBytes = 4096;

[[noreturn]] void Differ(const char* What, const char* Text, size_t Size)
{
	std::fprintf(stderr, "%s on: %.*s\n", What, int(Size < 200 ? Size : 200), Text);
	std::abort();
}

// Reads Text in pieces of 1 + (Seed's next bits) bytes (Seed 0: whole); whether it was kept, and as what.
bool ReadInPieces(const char* Text, size_t Size, uint32 Seed, FString& Out)
{
	FVornicLongWelcome Welcome(FieldChars, MaxBytes);
	bool bReading = true;
	for (size_t At = 0; At < Size && bReading;)
	{
		size_t Piece = Size - At;
		if (Seed != 0)
		{
			Piece = FMath::Min<size_t>(Piece, 1 + (Seed & 7));
			Seed = Seed * 1103515245u + 12345u;
		}
		bReading = Welcome.Read(Text + At, Piece);
		At += Piece;
	}
	return bReading && Welcome.Finish(Out);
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
	const bool bWhole = ReadInPieces(Text, Length, 0, Whole);
	const bool bPieces = ReadInPieces(Text, Length, Seed, Pieces);
	if (bWhole != bPieces || !Whole.Equals(Pieces, ESearchCase::CaseSensitive))
	{
		Differ("read otherwise in pieces", Text, Length);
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
	return 0;
}
