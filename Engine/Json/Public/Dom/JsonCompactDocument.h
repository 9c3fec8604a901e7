// A JSON document read whole into a compact, read-only form, for documents that wait before they
// are used (a relay frame queued for the game thread): every value is one 8-byte word (a number
// its double; anything else a tagged word), and the text of every name and string lies in one
// buffer beside the words. It holds at most about four bytes per character of the text it was read
// from, where the document model of FJsonValue and FJsonObject holds ten to a hundred and fifty;
// MakeValue makes that model of any part when it is wanted. It reads the texts FJsonSerializer
// reads, with the same values.
//
// A value is named by its place (an index). An array's elements follow its place, each after the
// one before (EndOf); an object's members follow its place as a name's place (a string) followed
// by its value's.
#pragma once

#include "CoreMinimal.h"
#include "Dom/JsonObject.h"
#include "Dom/JsonValue.h"
#include "Serialization/JsonTypes.h"
#include "Templates/Function.h"

#include <cstring>

// A reading that asks, each time the model it read would hold Every more bytes made whole
// (FJsonCompactDocument::ModelBytesOf, counted as it reads), whether it goes on: GoesOn(those bytes
// so far) false stops it there, and the text is refused (FReadWork::bStopped), having done only that
// much.
struct FJsonReadCheck
{
	int64 Every;
	TFunctionRef<bool(int64 ModelBytes)> GoesOn;
};

class JSON_API FJsonCompactDocument
{
public:
	enum class EReadFlags : uint8
	{
		None = 0,
		// Refuse a text where some object names a member twice (names compared as FJsonObject
		// compares them: ignoring case), instead of keeping the last value.
		RefuseNamesGivenTwice = 1,
	};

	// What a reading did, whether it took the text or refused it: its steps (as StepsOfReading counts
	// them, up to where it stopped) and the heap bytes it had built by then.
	struct FReadWork
	{
		int64 Steps = 0;
		int64 Bytes = 0;
		// It was stopped midway by its FReadCheck.
		bool bStopped = false;
	};

	// The only way to make one. Null for a text FJsonSerializer refuses (and as the flags say);
	// bOutNamedTwice (when given) says whether the refusal is for a name given twice; OutWork (when
	// given) what the reading did.
	static TSharedPtr<const FJsonCompactDocument> Read(const FString& Text, EReadFlags Flags = EReadFlags::None, bool* bOutNamedTwice = nullptr, FReadWork* OutWork = nullptr,
		const FJsonReadCheck* Check = nullptr);

	int32 Root() const { return 0; }
	EJson KindOf(int32 Place) const
	{
		const uint64 Word = Words[Place];
		return IsNumberWord(Word) ? EJson::Number : KindOfTag(TagOf(Word));
	}
	// The number at Place (0 for any other kind), and a boolean's value.
	double NumberOf(int32 Place) const
	{
		const uint64 Word = Words[Place];
		double Number = 0.0;
		if (IsNumberWord(Word))
		{
			std::memcpy(&Number, &Word, sizeof(Number));
		}
		return Number;
	}
	bool BoolOf(int32 Place) const { return Words[Place] == TagWord(ETag::True, 0); }
	// A string's or a member name's text (empty for any other kind), and its length.
	const TCHAR* CharsOf(int32 Place, int32& OutLen) const;
	FString StringOf(int32 Place) const
	{
		int32 Len = 0;
		const TCHAR* Chars = CharsOf(Place, Len);
		return FString(Len, Chars);
	}
	// The place after the value at Place (after its last element or member for a container).
	int32 EndOf(int32 Place) const
	{
		const uint64 Word = Words[Place];
		return !IsNumberWord(Word) && (TagOf(Word) == ETag::Array || TagOf(Word) == ETag::Object) ? int32(Word & PayloadMask) : Place + 1;
	}
	// How many elements or members a container has (0 for any other kind).
	int32 NumIn(int32 Place) const;
	// The document model of the value at Place, standing on its own (it keeps nothing of this).
	TSharedPtr<FJsonValue> MakeValue(int32 Place) const;
	// The same model made by up to Workers threads together (the calling one among them) where it is
	// long: the elements or members of the first container from Place down that has more than one
	// are shared among them in runs of about equal length. OutOthersSeconds (when given) gains the
	// processor time the other threads spent on it, so that a caller can charge the whole work.
	TSharedPtr<FJsonValue> MakeValue(int32 Place, int32 Workers, double* OutOthersSeconds = nullptr) const;
	// The object at Place made with its members' values made by MakeMember(NameText, ValuePlace)
	// (null for one that is no object).
	template <typename FMakeMember>
	TSharedPtr<FJsonObject> MakeObject(int32 Place, FMakeMember&& MakeMember) const
	{
		if (KindOf(Place) != EJson::Object)
		{
			return nullptr;
		}
		const TSharedRef<FJsonObject> Object = MakeShared<FJsonObject>();
		if (const int32 Count = NumIn(Place); Count > 0)
		{
			Object->Values.Reserve(Count);
		}
		for (int32 At = Place + 1, End = EndOf(Place); At < End; At = EndOf(At + 1))
		{
			FString Name = StringOf(At);
			TSharedPtr<FJsonValue> Value = MakeMember(Name, At + 1);
			Object->Values.Add(MoveTemp(Name), MoveTemp(Value));
		}
		return Object;
	}

	// The heap bytes it holds.
	SIZE_T GetAllocatedSize() const { return sizeof(*this) + Words.GetAllocatedSize() + Chars.GetAllocatedSize() + MemberModels.GetAllocatedSize(); }
	// The heap bytes the model of the value at Place (MakeValue) holds once made, found from its
	// words alone: each value's shared block, each array's, object's and string's buffer, as the
	// containers size them and the allocator rounds them (for a caller that decides whether to make
	// it before it does). Known at once for the top level and its arrays and objects (found as the
	// text was read).
	SIZE_T ModelBytesOf(int32 Place) const;
	// Of those, what the container at Place holds of its own: its value's blocks, its buffer or its
	// members and their names, without its elements' or members' values (0 for any other kind).
	SIZE_T ShellBytesOf(int32 Place) const;
	// The steps its reading took, counted as it read (the same on every machine and in every build):
	// one for each character of the text, ParsedNumberCharSteps for each character of a number that
	// no one exact product gives (of a whole number of 53 bits at most and a power of ten up to 22),
	// which is read digit by digit again, EscapeSteps for each escape in a string or a name,
	// however short (each is undone on its own: \n takes about the time of \u00e9), and
	// ContainerSteps for each array or object (its opening and end, the names checked for one
	// given twice, and its place noted take about that many characters' time).
	int64 StepsOfReading() const { return ReadSteps; }
	static constexpr int64 ParsedNumberCharSteps = 4;
	static constexpr int64 EscapeSteps = 6;
	static constexpr int64 ContainerSteps = 12;

private:
	friend class FJsonCompactDocumentBuilder;

	// A word whose top twelve bits are all set is no finite double: a tag in bits 48 to 51 and a
	// payload below (a string's place in Chars, a container's end).
	enum class ETag : uint64
	{
		Null = 1,
		True,
		False,
		String,
		Array,
		Object,
	};
	static constexpr uint64 TagBits = 0xFFF0000000000000ull;
	static constexpr uint64 PayloadMask = 0x0000FFFFFFFFFFFFull;
	static bool IsNumberWord(uint64 Word) { return (Word & TagBits) != TagBits; }
	static ETag TagOf(uint64 Word) { return ETag((Word >> 48) & 0xF); }
	static uint64 TagWord(ETag Tag, uint64 Payload) { return TagBits | (uint64(Tag) << 48) | Payload; }
	static EJson KindOfTag(ETag Tag);

	SIZE_T WalkModelBytes(int32 Place) const;

	// The values' words, and every string as its length (two units, low first) and its units.
	TArray<uint64> Words;
	TArray<TCHAR> Chars;
	// The model bytes of the top level, and of its arrays and objects by their places (in order).
	SIZE_T RootModel = 0;
	int64 ReadSteps = 0;
	TArray<TPair<int32, SIZE_T>> MemberModels;
};

ENUM_CLASS_FLAGS(FJsonCompactDocument::EReadFlags);
