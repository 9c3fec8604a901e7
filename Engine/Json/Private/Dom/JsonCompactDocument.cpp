#include "Dom/JsonCompactDocument.h"

#include "Dom/JsonDomBuilder.h"
#include "JsonNamesGivenTwice.h"
#include "JsonScanner.h"

using namespace UE::Json::Private;

// Takes a document's parts from the scanner and writes them as words and units.
class FJsonCompactDocumentBuilder
{
public:
	FJsonCompactDocumentBuilder(FJsonCompactDocument& InDocument, int32 TextLen, bool bInRefuseTwice)
		: Document(InDocument)
		, bRefuseTwice(bInRefuseTwice)
	{
		// About what a text of small values needs; a denser one grows the buffers.
		Document.Words.Reserve(TextLen / 8 + 16);
		Document.Chars.Reserve(TextLen / 4 + 16);
	}

	void BeginObject() { Begin(true); }
	void BeginArray() { Begin(false); }
	void EndObject() { End(FJsonCompactDocument::ETag::Object); }
	void EndArray() { End(FJsonCompactDocument::ETag::Array); }

	bool Key(const TCHAR* Chars, int32 Len)
	{
		const int32 At = AddString(Chars, Len);
		if (bRefuseTwice && !Names.IsNew(Document.Chars.GetData(), At))
		{
			bNamedTwice = true;
			return false;
		}
		return true;
	}

	void String(const TCHAR* Chars, int32 Len) { AddString(Chars, Len); }

	void Number(double Value, const TCHAR*, const TCHAR*)
	{
		uint64 Word = 0;
		std::memcpy(&Word, &Value, sizeof(Word));
		Document.Words.Add(Word);
	}

	void Boolean(bool bValue) { Document.Words.Add(FJsonCompactDocument::TagWord(bValue ? FJsonCompactDocument::ETag::True : FJsonCompactDocument::ETag::False, 0)); }
	void Null() { Document.Words.Add(FJsonCompactDocument::TagWord(FJsonCompactDocument::ETag::Null, 0)); }

	// Gives back the room growth left unused, when it is much.
	void Trim()
	{
		if (Document.Words.Max() - Document.Words.Num() > Document.Words.Num() / 8)
		{
			Document.Words.Shrink();
		}
		if (Document.Chars.Max() - Document.Chars.Num() > Document.Chars.Num() / 8)
		{
			Document.Chars.Shrink();
		}
	}

	bool bNamedTwice = false;

private:
	void Begin(bool bObject)
	{
		Open.Add(Document.Words.Num());
		Document.Words.Add(0);
		if (bRefuseTwice && bObject)
		{
			Names.BeginObject();
		}
	}

	void End(FJsonCompactDocument::ETag Tag)
	{
		const int32 Place = Open.Pop(false);
		Document.Words[Place] = FJsonCompactDocument::TagWord(Tag, uint64(Document.Words.Num()));
		if (bRefuseTwice && Tag == FJsonCompactDocument::ETag::Object)
		{
			Names.EndObject();
		}
	}

	int32 AddString(const TCHAR* Chars, int32 Len)
	{
		const int32 At = Document.Chars.Num();
		Document.Chars.AddUninitialized(Len + 2);
		TCHAR* Out = Document.Chars.GetData() + At;
		Out[0] = TCHAR(uint32(Len) & 0xFFFFu);
		Out[1] = TCHAR(uint32(Len) >> 16);
		if (Len > 0)
		{
			std::memcpy(Out + 2, Chars, sizeof(TCHAR) * size_t(Len));
		}
		Document.Words.Add(FJsonCompactDocument::TagWord(FJsonCompactDocument::ETag::String, uint64(At)));
		return At;
	}

	FJsonCompactDocument& Document;
	const bool bRefuseTwice;
	// The places of the open containers' words.
	TArray<int32> Open;
	// The names are those kept in the document's units.
	FJsonNamesGivenTwice Names;
};

TSharedPtr<const FJsonCompactDocument> FJsonCompactDocument::Read(const FString& Text, EReadFlags Flags, bool* bOutNamedTwice)
{
	const TSharedRef<FJsonCompactDocument> Document = MakeShared<FJsonCompactDocument>();
	FJsonCompactDocumentBuilder Builder(*Document, Text.Len(), EnumHasAnyFlags(Flags, EReadFlags::RefuseNamesGivenTwice));
	const TCHAR* const Begin = Text.Len() ? *Text : nullptr;
	TJsonScanner<FJsonCompactDocumentBuilder> Scanner(Begin, Begin ? Begin + Text.Len() : nullptr, Builder, UE::Json::GetMaxReadNesting());
	const bool bRead = Scanner.Scan();
	if (bOutNamedTwice)
	{
		*bOutNamedTwice = Builder.bNamedTwice;
	}
	if (!bRead)
	{
		return nullptr;
	}
	Builder.Trim();
	return Document;
}

EJson FJsonCompactDocument::KindOfTag(ETag Tag)
{
	switch (Tag)
	{
	case ETag::Null: return EJson::Null;
	case ETag::True:
	case ETag::False: return EJson::Boolean;
	case ETag::String: return EJson::String;
	case ETag::Array: return EJson::Array;
	case ETag::Object: return EJson::Object;
	}
	return EJson::None;
}

const TCHAR* FJsonCompactDocument::CharsOf(int32 Place, int32& OutLen) const
{
	const uint64 Word = Words[Place];
	if (IsNumberWord(Word) || TagOf(Word) != ETag::String)
	{
		OutLen = 0;
		return nullptr;
	}
	const TCHAR* Kept = Chars.GetData() + (Word & PayloadMask);
	OutLen = int32(uint32(Kept[0]) | (uint32(Kept[1]) << 16));
	return Kept + 2;
}

int32 FJsonCompactDocument::NumIn(int32 Place) const
{
	const EJson Kind = KindOf(Place);
	if (Kind != EJson::Array && Kind != EJson::Object)
	{
		return 0;
	}
	int32 Count = 0;
	for (int32 At = Place + 1, End = EndOf(Place); At < End; At = EndOf(Kind == EJson::Object ? At + 1 : At))
	{
		++Count;
	}
	return Count;
}

TSharedPtr<FJsonValue> FJsonCompactDocument::MakeValue(int32 Place) const
{
	const uint64 Word = Words[Place];
	if (IsNumberWord(Word))
	{
		return MakeShared<FJsonValueNumber>(NumberOf(Place));
	}
	switch (TagOf(Word))
	{
	case ETag::Null: return MakeShared<FJsonValueNull>();
	case ETag::True: return MakeShared<FJsonValueBoolean>(true);
	case ETag::False: return MakeShared<FJsonValueBoolean>(false);
	case ETag::String: return MakeShared<FJsonValueString>(StringOf(Place));
	default: break;
	}
	// The words of a container are given to the model's builder in order, as the scanner gave them.
	struct FFrame
	{
		int32 End;
		bool bObject;
		bool bNameNext;
	};
	FJsonDomBuilder Builder;
	TArray<FFrame> Frames;
	const auto ValueDone = [&Frames] {
		if (!Frames.IsEmpty())
		{
			Frames.Last().bNameNext = Frames.Last().bObject;
		}
	};
	const int32 Stop = EndOf(Place);
	for (int32 At = Place;;)
	{
		while (!Frames.IsEmpty() && At == Frames.Last().End)
		{
			Frames.Last().bObject ? Builder.EndObject() : Builder.EndArray();
			Frames.Pop(false);
			ValueDone();
		}
		if (At >= Stop)
		{
			break;
		}
		if (!Frames.IsEmpty() && Frames.Last().bNameNext)
		{
			int32 Len = 0;
			const TCHAR* Name = CharsOf(At, Len);
			Builder.Key(Name, Len);
			Frames.Last().bNameNext = false;
			++At;
			continue;
		}
		const uint64 Word = Words[At];
		if (IsNumberWord(Word))
		{
			Builder.Number(NumberOf(At), nullptr, nullptr);
			ValueDone();
			++At;
			continue;
		}
		switch (TagOf(Word))
		{
		case ETag::Null:
			Builder.Null();
			break;
		case ETag::True:
		case ETag::False:
			Builder.Boolean(TagOf(Word) == ETag::True);
			break;
		case ETag::String:
		{
			int32 Len = 0;
			const TCHAR* Text = CharsOf(At, Len);
			Builder.String(Text, Len);
			break;
		}
		case ETag::Array:
		case ETag::Object:
		{
			const bool bObject = TagOf(Word) == ETag::Object;
			bObject ? Builder.BeginObject() : Builder.BeginArray();
			Frames.Add({EndOf(At), bObject, bObject});
			++At;
			continue;
		}
		}
		ValueDone();
		++At;
	}
	return Builder.TakeRoot();
}

namespace
{
	// What the C library's allocator takes for a block: its 8-byte header, 16-byte steps, 32 at least.
	SIZE_T HeapBlock(SIZE_T Bytes) { return FMath::Max<SIZE_T>(32, (Bytes + 8 + 15) & ~SIZE_T(15)); }

	// A container's buffer: small ones are taken in 16-byte classes (the containers' block cache).
	SIZE_T ContainerBlock(SIZE_T Bytes)
	{
		if (Bytes == 0)
		{
			return 0;
		}
		return HeapBlock(Bytes <= UE::Core::Private::SmallBlockBytes ? (Bytes + 15) & ~SIZE_T(15) : Bytes);
	}

	// A value made by MakeShared: the object beside its counts.
	template <typename ObjectType>
	SIZE_T SharedBlock()
	{
		return HeapBlock(sizeof(SharedPointerInternals::TIntrusiveReferenceController<ObjectType>));
	}

	SIZE_T StringBytes(int32 Len) { return Len > 0 ? ContainerBlock(SIZE_T(Len + 1) * sizeof(TCHAR)) : 0; }

	// An object's members as the model's builder reserves them: the elements, a slot each (three
	// 32-bit words) and the buckets, at least eight.
	SIZE_T MembersBytes(int32 Count)
	{
		if (Count == 0)
		{
			return 0;
		}
		int32 Buckets = 8;
		while (Buckets < Count && Buckets < (1 << 30))
		{
			Buckets <<= 1;
		}
		using FMember = TMap<FString, TSharedPtr<FJsonValue>>::ElementType;
		return ContainerBlock(SIZE_T(Count) * sizeof(FMember)) + ContainerBlock(SIZE_T(Count) * 3 * sizeof(int32)) + ContainerBlock(SIZE_T(Buckets) * sizeof(int32));
	}
}

SIZE_T FJsonCompactDocument::ModelBytesOf(int32 Place) const
{
	// The places are walked as MakeValue walks them, so that a member's name is told from a value.
	struct FOpen
	{
		int32 End;
		bool bObject;
		bool bNameNext;
	};
	TArray<FOpen> Open;
	SIZE_T Bytes = 0;
	const int32 Stop = EndOf(Place);
	for (int32 At = Place; At < Stop; ++At)
	{
		while (!Open.IsEmpty() && At == Open.Last().End)
		{
			Open.Pop(false);
			if (!Open.IsEmpty())
			{
				Open.Last().bNameNext = Open.Last().bObject;
			}
		}
		int32 Len = 0;
		if (!Open.IsEmpty() && Open.Last().bNameNext)
		{
			// A name is kept as the member's key.
			CharsOf(At, Len);
			Bytes += StringBytes(Len);
			Open.Last().bNameNext = false;
			continue;
		}
		const uint64 Word = Words[At];
		const ETag Tag = IsNumberWord(Word) ? ETag::Null : TagOf(Word);
		if (IsNumberWord(Word))
		{
			Bytes += SharedBlock<FJsonValueNumber>();
		}
		else if (Tag == ETag::Array || Tag == ETag::Object)
		{
			const int32 Count = NumIn(At);
			Bytes += Tag == ETag::Array ? SharedBlock<FJsonValueArray>() + ContainerBlock(SIZE_T(Count) * sizeof(TSharedPtr<FJsonValue>))
										: SharedBlock<FJsonValueObject>() + SharedBlock<FJsonObject>() + MembersBytes(Count);
			Open.Add({EndOf(At), Tag == ETag::Object, Tag == ETag::Object});
			continue;
		}
		else if (Tag == ETag::String)
		{
			CharsOf(At, Len);
			Bytes += SharedBlock<FJsonValueString>() + StringBytes(Len);
		}
		else
		{
			Bytes += Tag == ETag::Null ? SharedBlock<FJsonValueNull>() : SharedBlock<FJsonValueBoolean>();
		}
		if (!Open.IsEmpty())
		{
			Open.Last().bNameNext = Open.Last().bObject;
		}
	}
	return Bytes;
}
