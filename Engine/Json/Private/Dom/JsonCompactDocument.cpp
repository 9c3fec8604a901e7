#include "Dom/JsonCompactDocument.h"

#include "Dom/JsonDomBuilder.h"
#include "JsonNamesGivenTwice.h"
#include "JsonScanner.h"
#include "Algo/BinarySearch.h"

#include <ctime>
#include <thread>
#include <vector>

using namespace UE::Json::Private;

namespace
{
	// What the C library's allocator takes for a block: its 8-byte header, 16-byte steps, 32 at least;
	// a large block may be mapped on its own, in whole pages with a 16-byte header.
	SIZE_T HeapBlock(SIZE_T Bytes)
	{
		constexpr SIZE_T MappedFrom = 128 * 1024;
		constexpr SIZE_T Page = 4096;
		return Bytes >= MappedFrom ? (Bytes + 16 + Page - 1) & ~(Page - 1) : FMath::Max<SIZE_T>(32, (Bytes + 8 + 15) & ~SIZE_T(15));
	}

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
	// 32-bit words) and the buckets, at least eight, in an array grown from empty (room for sixteen
	// at least).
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
		return ContainerBlock(SIZE_T(Count) * sizeof(FMember)) + ContainerBlock(SIZE_T(Count) * 3 * sizeof(int32))
			+ ContainerBlock(SIZE_T(FMath::Max(Buckets, 16)) * sizeof(int32));
	}
}

// Takes a document's parts from the scanner and writes them as words and units.
class FJsonCompactDocumentBuilder
{
public:
	FJsonCompactDocumentBuilder(FJsonCompactDocument& InDocument, int32 TextLen, bool bInRefuseTwice, const FJsonReadCheck* InCheck)
		: Document(InDocument)
		, bRefuseTwice(bInRefuseTwice)
		, Check(InCheck)
		, NextCheck(InCheck ? FMath::Max<int64>(1, InCheck->Every) : MAX_int64)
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
		AddModel(StringBytes(Len), false);
		if (bRefuseTwice && !Names.IsNew(Document.Chars.GetData(), At))
		{
			bNamedTwice = true;
			return false;
		}
		return true;
	}

	void String(const TCHAR* Chars, int32 Len)
	{
		AddString(Chars, Len);
		AddModel(SharedBlock<FJsonValueString>() + StringBytes(Len), true);
	}

	void Number(double Value, const TCHAR*, const TCHAR*)
	{
		uint64 Word = 0;
		std::memcpy(&Word, &Value, sizeof(Word));
		Document.Words.Add(Word);
		AddModel(SharedBlock<FJsonValueNumber>(), true);
	}

	void Boolean(bool bValue)
	{
		Document.Words.Add(FJsonCompactDocument::TagWord(bValue ? FJsonCompactDocument::ETag::True : FJsonCompactDocument::ETag::False, 0));
		AddModel(SharedBlock<FJsonValueBoolean>(), true);
	}

	void Null()
	{
		Document.Words.Add(FJsonCompactDocument::TagWord(FJsonCompactDocument::ETag::Null, 0));
		AddModel(SharedBlock<FJsonValueNull>(), true);
	}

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
	// The arrays and objects begun so far.
	int64 NumContainers = 0;
	// The check said to stop.
	bool bStopped = false;

	// Asked by the scanner before each member, element or end.
	bool ShouldStop()
	{
		if (Built >= NextCheck && !bStopped)
		{
			NextCheck = Built + FMath::Max<int64>(1, Check->Every);
			bStopped = !Check->GoesOn(Built);
		}
		return bStopped;
	}

private:
	struct FOpen
	{
		int32 Place;
		// What its model holds so far (its elements' or its members' and their names'), and how many
		// elements or members it has.
		SIZE_T Model = 0;
		int32 Count = 0;
	};

	void Begin(bool bObject)
	{
		++NumContainers;
		Open.Add({Document.Words.Num()});
		Document.Words.Add(0);
		if (bRefuseTwice && bObject)
		{
			Names.BeginObject();
		}
	}

	void End(FJsonCompactDocument::ETag Tag)
	{
		const FOpen Container = Open.Pop(false);
		Document.Words[Container.Place] = FJsonCompactDocument::TagWord(Tag, uint64(Document.Words.Num()));
		if (bRefuseTwice && Tag == FJsonCompactDocument::ETag::Object)
		{
			Names.EndObject();
		}
		const SIZE_T Shell = Tag == FJsonCompactDocument::ETag::Array ? SharedBlock<FJsonValueArray>() + ContainerBlock(SIZE_T(Container.Count) * sizeof(TSharedPtr<FJsonValue>))
																	  : SharedBlock<FJsonValueObject>() + SharedBlock<FJsonObject>() + MembersBytes(Container.Count);
		const SIZE_T Model = Container.Model + Shell;
		Built += int64(Shell);
		// The top level's and its containers' models are kept (a caller weighs a document by them).
		if (Open.Num() == 1)
		{
			Document.MemberModels.Add({Container.Place, Model});
		}
		AddModel(Model, true, false);
	}

	// A value's model (bValue) or a member name's, in the open container's or as the document's
	// (bNew: built by this value itself, not its elements' or members' that were counted before).
	void AddModel(SIZE_T Bytes, bool bValue, bool bNew = true)
	{
		Built += bNew ? int64(Bytes) : 0;
		if (Open.IsEmpty())
		{
			Document.RootModel = Bytes;
			return;
		}
		Open.Last().Model += Bytes;
		Open.Last().Count += bValue ? 1 : 0;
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
	const FJsonReadCheck* const Check;
	// What the model read so far would hold made whole, and when the check is asked next.
	int64 Built = 0;
	int64 NextCheck;
	TArray<FOpen> Open;
	// The names are those kept in the document's units.
	FJsonNamesGivenTwice Names;
};

TSharedPtr<const FJsonCompactDocument> FJsonCompactDocument::Read(const FString& Text, EReadFlags Flags, bool* bOutNamedTwice, FReadWork* OutWork, const FJsonReadCheck* Check)
{
	const TSharedRef<FJsonCompactDocument> Document = MakeShared<FJsonCompactDocument>();
	FJsonCompactDocumentBuilder Builder(*Document, Text.Len(), EnumHasAnyFlags(Flags, EReadFlags::RefuseNamesGivenTwice), Check);
	const TCHAR* const Begin = Text.Len() ? *Text : nullptr;
	TJsonScanner<FJsonCompactDocumentBuilder> Scanner(Begin, Begin ? Begin + Text.Len() : nullptr, Builder, UE::Json::GetMaxReadNesting());
	const bool bRead = Scanner.Scan();
	if (bOutNamedTwice)
	{
		*bOutNamedTwice = Builder.bNamedTwice;
	}
	// A refused text was read up to the step it refused (its whole length, where that was its end).
	const int64 Reached = bRead || !Begin || !Scanner.RefusedStepStart() ? int64(Text.Len()) : int64(Scanner.RefusedStepStart() - Begin);
	const int64 Steps = Reached + (ParsedNumberCharSteps - 1) * Scanner.NumParsedNumberChars() + (EscapeSteps - 2) * Scanner.NumShortEscapes() + ContainerSteps * Builder.NumContainers;
	if (OutWork)
	{
		OutWork->Steps = Steps;
		OutWork->Bytes = int64(Document->GetAllocatedSize());
		OutWork->bStopped = Builder.bStopped;
	}
	if (!bRead)
	{
		return nullptr;
	}
	Builder.Trim();
	Document->ReadSteps = Steps;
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
	// An empty container needs no builder.
	if (EndOf(Place) == Place + 1)
	{
		return TagOf(Word) == ETag::Array ? TSharedPtr<FJsonValue>(MakeShared<FJsonValueArray>(TArray<TSharedPtr<FJsonValue>>()))
										  : TSharedPtr<FJsonValue>(MakeShared<FJsonValueObject>(MakeShared<FJsonObject>()));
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

TSharedPtr<FJsonValue> FJsonCompactDocument::MakeValue(int32 Place, int32 Workers, double* OutOthersSeconds) const
{
	// Below this many words a model is made sooner than threads are started for it.
	constexpr int32 WordsEach = 1 << 17;
	const int32 Runs = FMath::Min(Workers, (EndOf(Place) - Place) / WordsEach);
	if (Runs < 2)
	{
		return MakeValue(Place);
	}
	// Down the containers of one element or member to the first of more (its parents are made
	// around it afterwards, innermost first).
	TArray<int32> Parents;
	int32 Split = Place;
	while ((KindOf(Split) == EJson::Array || KindOf(Split) == EJson::Object) && NumIn(Split) == 1)
	{
		Parents.Add(Split);
		Split = KindOf(Split) == EJson::Object ? Split + 2 : Split + 1;
	}
	const EJson Kind = KindOf(Split);
	if (Kind != EJson::Array && Kind != EJson::Object)
	{
		return MakeValue(Place);
	}
	// The places of its elements (of its members' values), and runs of them of about equal words.
	const bool bObject = Kind == EJson::Object;
	TArray<int32> Values;
	Values.Reserve(NumIn(Split));
	for (int32 At = Split + 1, End = EndOf(Split); At < End; At = EndOf(Values.Last()))
	{
		Values.Add(bObject ? At + 1 : At);
	}
	TArray<int32> RunEnds;
	const int64 Words = EndOf(Split) - Split;
	for (int32 Index = 0; Index < Values.Num(); ++Index)
	{
		const int64 Done = int64(EndOf(Values[Index]) - Split);
		if (Done * Runs >= Words * (RunEnds.Num() + 1) || Index == Values.Num() - 1)
		{
			RunEnds.Add(Index + 1);
		}
	}
	TArray<TSharedPtr<FJsonValue>> Made;
	Made.SetNum(Values.Num());
	const auto MakeRun = [&](int32 Run) {
		for (int32 Index = Run == 0 ? 0 : RunEnds[Run - 1]; Index < RunEnds[Run]; ++Index)
		{
			Made[Index] = MakeValue(Values[Index]);
		}
	};
	{
		// Each other thread is started for its run, so its processor time at its end is its run's.
		std::vector<double> OthersSeconds(size_t(RunEnds.Num()), 0.0);
		std::vector<std::thread> Others;
		Others.reserve(size_t(RunEnds.Num() - 1));
		for (int32 Run = 1; Run < RunEnds.Num(); ++Run)
		{
			Others.emplace_back([&MakeRun, &OthersSeconds, Run] {
				MakeRun(Run);
				timespec Spent{};
				if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Spent) == 0)
				{
					OthersSeconds[size_t(Run)] = double(Spent.tv_sec) + double(Spent.tv_nsec) * 1e-9;
				}
			});
		}
		MakeRun(0);
		for (std::thread& Other : Others)
		{
			Other.join();
		}
		if (OutOthersSeconds)
		{
			for (const double Seconds : OthersSeconds)
			{
				*OutOthersSeconds += Seconds;
			}
		}
	}
	// Put together as the model's builder does: a name given twice keeps its last value.
	TSharedPtr<FJsonValue> Value;
	if (bObject)
	{
		const TSharedRef<FJsonObject> Object = MakeShared<FJsonObject>();
		Object->Values.Reserve(Values.Num());
		for (int32 Index = 0; Index < Values.Num(); ++Index)
		{
			Object->Values.Add(StringOf(Values[Index] - 1), MoveTemp(Made[Index]));
		}
		Value = MakeShared<FJsonValueObject>(Object);
	}
	else
	{
		Value = MakeShared<FJsonValueArray>(MoveTemp(Made));
	}
	for (int32 Index = Parents.Num() - 1; Index >= 0; --Index)
	{
		if (KindOf(Parents[Index]) == EJson::Object)
		{
			const TSharedRef<FJsonObject> Object = MakeShared<FJsonObject>();
			Object->Values.Reserve(1);
			Object->Values.Add(StringOf(Parents[Index] + 1), MoveTemp(Value));
			Value = MakeShared<FJsonValueObject>(Object);
		}
		else
		{
			TArray<TSharedPtr<FJsonValue>> One;
			One.Reserve(1);
			One.Add(MoveTemp(Value));
			Value = MakeShared<FJsonValueArray>(MoveTemp(One));
		}
	}
	return Value;
}

SIZE_T FJsonCompactDocument::ShellBytesOf(int32 Place) const
{
	const EJson Kind = KindOf(Place);
	if (Kind == EJson::Array)
	{
		return SharedBlock<FJsonValueArray>() + ContainerBlock(SIZE_T(NumIn(Place)) * sizeof(TSharedPtr<FJsonValue>));
	}
	if (Kind != EJson::Object)
	{
		return 0;
	}
	int32 Count = 0;
	SIZE_T Names = 0;
	for (int32 At = Place + 1, End = EndOf(Place); At < End; At = EndOf(At + 1), ++Count)
	{
		int32 Len = 0;
		CharsOf(At, Len);
		Names += StringBytes(Len);
	}
	return SharedBlock<FJsonValueObject>() + SharedBlock<FJsonObject>() + MembersBytes(Count) + Names;
}

SIZE_T FJsonCompactDocument::ModelBytesOf(int32 Place) const
{
	// Found as the text was read for the top level and its containers.
	if (Place == Root())
	{
		return RootModel;
	}
	const int32 Known = Algo::BinarySearchBy(MemberModels, Place, [](const TPair<int32, SIZE_T>& Member) { return Member.Key; });
	if (Known != INDEX_NONE)
	{
		return MemberModels[Known].Value;
	}
	return WalkModelBytes(Place);
}

SIZE_T FJsonCompactDocument::WalkModelBytes(int32 Place) const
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
