// A relay frame's text read as the relay socket's intake reads it (VornicCollab::FromRelayText: the
// compact document, its top-level arrays and objects made on first use, the state's transform rows
// read straight), held to the slow reading it stands for: the streaming JSON reader read notation by
// notation, with the names of every object compared as the reader of names given twice compares
// them. The frame is read alike (refused alike, a name given twice said so), makes the same model to
// the letter when its values are asked for (twice, the second time from what was made), and the rows
// read straight are exactly the rows of the snapshot's shape. Its head (VornicCollab::RelayHeadOf,
// taken before anything is read) names the sender and type its read fields name, and is refused
// exactly where the text is no JSON object, its "from" names no peer or some object of it names a
// field twice (so the head takes no frame as the relay's own that the reading refuses); the relay's
// stamp the intake reads from the frame's opening names the head's sender, or a frame the head
// refuses. A refused frame read again peer by peer (VornicRelayPeerList, as the intake reads the
// relay's welcome and join) is rewritten only where it was refused, and what it is rewritten as has
// nothing left out when read so again, and is taken by the head exactly where it is read. The input
// is the frame's UTF-8 (as the socket gets it), or after a first byte 0x01 its UTF-16 units as they
// are (lone surrogates and all).
#include "Collab/VornicCollab.h"
#include "Collab/VornicRelayIntake.h"
#include "Collab/VornicRelayKinds.h"
#include "Collab/VornicRelayPeerList.h"
#include "Collab/VornicRelayRows.h"
#include "JsonSameModel.h"
#include "JsonStreamedDocument.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
[[noreturn]] void Differ(const char* What, const FString& Text, const std::string& Where = std::string())
{
	std::fprintf(stderr, "%s (%s) on: %s\n", What, Where.c_str(), TCHAR_TO_UTF8(*Text.Left(200)));
	std::abort();
}

FString TextOf(const uint8_t* Data, size_t Size)
{
	if (Size > 0 && Data[0] == 0x01)
	{
		TArray<TCHAR> Units;
		for (size_t At = 1; At + 1 < Size; At += 2)
		{
			Units.Add(TCHAR(Data[At] | (Data[At + 1] << 8)));
		}
		return FString(Units.Num(), Units.GetData());
	}
	return FString(FUTF8ToTCHAR(reinterpret_cast<const char*>(Data), int32(Size)).Get());
}

bool IsNumberList(const TSharedPtr<FJsonValue>& Cell)
{
	const TArray<TSharedPtr<FJsonValue>>* Numbers = nullptr;
	if (!Cell.IsValid() || !Cell->TryGetArray(Numbers) || Numbers->Num() > 4)
	{
		return false;
	}
	for (const TSharedPtr<FJsonValue>& Number : *Numbers)
	{
		if (Number->Type != EJson::Number)
		{
			return false;
		}
	}
	return true;
}

// The shape the snapshot writes a row in, from the row's model: two to six cells, the id and the
// parent strings, the place, rotation and scale lists of up to four numbers, "rq" a number.
bool HasSnapshotShape(const TSharedPtr<FJsonValue>& Row)
{
	const TArray<TSharedPtr<FJsonValue>>* Cells = nullptr;
	if (!Row->TryGetArray(Cells) || Cells->Num() < 2 || Cells->Num() > 6)
	{
		return false;
	}
	for (int32 Cell = 0; Cell < Cells->Num(); ++Cell)
	{
		const TSharedPtr<FJsonValue>& Value = (*Cells)[Cell];
		const bool bShaped = Cell == 0 || Cell == 4 ? Value->Type == EJson::String : (Cell == 3 ? Value->Type == EJson::Number : IsNumberList(Value));
		if (!bShaped)
		{
			return false;
		}
	}
	return true;
}

void CheckRows(const TSharedPtr<FJsonObject>& Read, const TSharedPtr<FJsonValue>& Reference, const FString& Text)
{
	const TSharedPtr<FJsonObject>* State = nullptr;
	const TSharedPtr<FJsonObject>* ReferenceState = nullptr;
	const TSharedPtr<FJsonObject>* ReferenceObject = nullptr;
	Reference->TryGetObject(ReferenceObject);
	if (!(*ReferenceObject)->TryGetObjectField(TEXT("state"), ReferenceState) || !Read->TryGetObjectField(TEXT("state"), State))
	{
		return;
	}
	const TSharedPtr<FJsonValue>* Xf = (*State)->Values.Find(TEXT("xf"));
	const TSharedPtr<FJsonValue>* ReferenceXf = (*ReferenceState)->Values.Find(TEXT("xf"));
	if (!ReferenceXf || (*ReferenceXf)->Type != EJson::Array)
	{
		return;
	}
	const TArray<FVornicXfRow>* Rows = Xf ? FVornicXfRowsValue::RowsOf(**Xf) : nullptr;
	if (!Rows)
	{
		Differ("the state's rows are not read straight", Text);
	}
	const TArray<TSharedPtr<FJsonValue>>& ReferenceRows = (*ReferenceXf)->AsArray();
	for (int32 Index = 0; Index < Rows->Num(); ++Index)
	{
		if ((*Rows)[Index].Generic.IsValid() == HasSnapshotShape(ReferenceRows[Index]))
		{
			Differ("a row is read straight that has not the snapshot's shape, or the other way", Text, std::to_string(Index));
		}
	}
}
// How many of the top level's names are Name (ignoring case, as the object compares them), by the
// streaming reader.
int32 TopLevelNamesLike(const FString& Text, const TCHAR* Name)
{
	const TSharedRef<TJsonReader<>> Reader = TJsonReader<>::Create(Text);
	EJsonNotation Notation;
	int32 Depth = 0;
	int32 Count = 0;
	while (Reader->ReadNext(Notation))
	{
		const bool bEnd = Notation == EJsonNotation::ObjectEnd || Notation == EJsonNotation::ArrayEnd;
		if (Depth == 1 && !bEnd && Reader->GetIdentifier().Equals(Name, ESearchCase::IgnoreCase))
		{
			++Count;
		}
		Depth += Notation == EJsonNotation::ObjectStart || Notation == EJsonNotation::ArrayStart ? 1 : bEnd ? -1 : 0;
	}
	return Count;
}

// Whether the top level, read in order by the streaming reader, has a "from" that names no peer
// before any object has named a member twice: where the head stops, refused, before it could come to
// a name given twice (a member is handed to the head once its value is read, so the names twice
// within a "from" that holds an array or object come first).
bool NamesNobodyFirst(const FString& Text)
{
	const TSharedRef<TJsonReader<>> Reader = TJsonReader<>::Create(Text);
	EJsonNotation Notation;
	TArray<TOptional<TSet<FString>>> Open;
	bool bFromHoldsValues = false;
	while (Reader->ReadNext(Notation))
	{
		const bool bStart = Notation == EJsonNotation::ObjectStart || Notation == EJsonNotation::ArrayStart;
		const bool bEnd = Notation == EJsonNotation::ObjectEnd || Notation == EJsonNotation::ArrayEnd;
		if (!bEnd && Open.Num() > 0 && Open.Last().IsSet())
		{
			bool bSeen = false;
			Open.Last()->Add(Reader->GetIdentifier(), &bSeen);
			if (bSeen)
			{
				return false;
			}
			if (Open.Num() == 1 && Reader->GetIdentifier().Equals(TEXT("from"), ESearchCase::IgnoreCase))
			{
				if (bStart)
				{
					bFromHoldsValues = true;
				}
				else if (Notation != EJsonNotation::Number || VornicRelayKinds::PeerOfNumber(Reader->GetValueAsNumber()) == -1)
				{
					return true;
				}
			}
		}
		if (bStart)
		{
			Open.Add(Notation == EJsonNotation::ObjectStart ? TOptional<TSet<FString>>(TSet<FString>()) : TOptional<TSet<FString>>());
		}
		else if (bEnd && Open.Num() > 0)
		{
			Open.Pop();
			if (bFromHoldsValues && Open.Num() == 1)
			{
				return true;
			}
		}
	}
	return false;
}

void CheckHead(const FString& Text, const TSharedPtr<FJsonObject>& Reference, bool bNamedTwice)
{
	VornicCollab::FVornicRelayHead Head;
	bool bTwice = false;
	const bool bHead = VornicCollab::RelayHeadOf(Text, Head, &bTwice);
	if (!Reference.IsValid())
	{
		if (bHead)
		{
			Differ("a head read from a text that is no JSON object", Text);
		}
		return;
	}
	const int32 Froms = TopLevelNamesLike(Text, TEXT("from"));
	const int32 Sender = VornicRelayKinds::SenderOf(*Reference);
	const bool bNobody = (Froms == 1 && Sender == -1) || NamesNobodyFirst(Text);
	// (A head that stops at a "from" naming nobody may not have come to a name given twice.)
	if (bHead == (bNamedTwice || bNobody) || (bTwice && !bNamedTwice) || (!bNobody && bTwice != bNamedTwice))
	{
		Differ(bHead ? "a head read that names nobody or a name twice" : "a head refused that names its sender once", Text);
	}
	FString Type;
	const TSharedPtr<FJsonValue> TypeValue = Reference->TryGetField(TEXT("t"));
	if (TypeValue.IsValid() && TypeValue->Type == EJson::String)
	{
		Type = TypeValue->AsString();
	}
	if (bHead && (Head.From != Sender || !Head.Type.Equals(Type, ESearchCase::CaseSensitive)))
	{
		Differ("the head names another sender or type than the read fields", Text);
	}
}

// A frame read again peer by peer: rewritten only where the readers refused it, with nothing left to
// leave out once rewritten, and taken by the head exactly where it is read, as the relay's own.
void CheckPeerList(const FString& Text, bool bRead)
{
	FString Mended;
	FString Type;
	const bool bPeerList = VornicRelayPeerList::LeaveOutRefusedFields(Text, Mended, Type);
	if (!bPeerList && !Mended.IsEmpty())
	{
		Differ("a text that is no relay's welcome or join is rewritten", Text);
	}
	if (bRead && !Mended.IsEmpty())
	{
		Differ("a text the readers take is rewritten", Text);
	}
	if (Mended.IsEmpty())
	{
		return;
	}
	FString Again;
	FString TypeAgain;
	if (!VornicRelayPeerList::LeaveOutRefusedFields(Mended, Again, TypeAgain) || !Again.IsEmpty() || !TypeAgain.Equals(Type, ESearchCase::CaseSensitive))
	{
		Differ("a text rewritten peer by peer has more to leave out, or is no welcome or join any more", Text);
	}
	int32 From = -1;
	const bool bHead = VornicCollab::RelaySenderOf(Mended, From);
	if (bHead != VornicCollab::FromRelayText(Mended).IsValid() || (bHead && From != -1))
	{
		Differ("a text rewritten peer by peer is taken by the head otherwise than it is read, or names a sender", Text);
	}
}

// The intake's reading of the relay's stamp (a sender past its budget is refused by its frame's
// length before the head is read) names the sender the head names, or a frame the head refuses; the
// socket's UTF-8 bytes are read alike.
void CheckStamp(const uint8_t* Data, size_t Size, const FString& Text)
{
	int32 Stamped = -1;
	const bool bStamped = FVornicRelayIntake::StampOf(*Text, SIZE_T(Text.Len()), Stamped);
	VornicCollab::FVornicRelayHead Head;
	if (bStamped && VornicCollab::RelayHeadOf(Text, Head) && Head.From != Stamped)
	{
		Differ("the stamp names another sender than the head", Text);
	}
	int32 FromBytes = -1;
	if (Size > 0 && Data[0] != 0x01 && (FVornicRelayIntake::StampOf(reinterpret_cast<const char*>(Data), Size, FromBytes) != bStamped || FromBytes != Stamped))
	{
		Differ("the stamp of the frame's bytes differs from its text's", Text);
	}
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	if (Size > size_t(MAX_int32))
	{
		return 0;
	}
	const FString Text = TextOf(Data, Size);
	bool bNamedTwice = false;
	const TSharedPtr<FJsonObject> Read = VornicCollab::FromRelayText(Text, &bNamedTwice);

	const TSharedRef<TJsonReader<TCHAR>> Reader = TJsonReaderFactory<>::Create(Text);
	TSharedPtr<FJsonValue> Reference;
	const bool bJson = UE::Json::Private::ReadDocumentStreamed(*Reader, Reference, FJsonSerializer::EFlags::None);
	const bool bTwice = bJson && VornicCollab::HasDuplicateNames(Text);
	const bool bObject = bJson && Reference->Type == EJson::Object;
	if (Read.IsValid() != (bObject && !bTwice))
	{
		Differ(Read.IsValid() ? "a frame read that the slow reading refuses" : "a frame refused that the slow reading reads", Text);
	}
	// A refusal of a text that is JSON says whether a name was given twice (a text that is no JSON
	// may be refused either way).
	if (bJson && !Read.IsValid() && bNamedTwice != bTwice)
	{
		Differ("a refusal says otherwise whether a name was given twice", Text);
	}
	CheckHead(Text, bObject ? Reference->AsObject() : nullptr, bTwice);
	CheckPeerList(Text, Read.IsValid());
	CheckStamp(Data, Size, Text);
	if (!Read.IsValid())
	{
		return 0;
	}
	CheckRows(Read, Reference, Text);
	std::string Where;
	const TSharedPtr<FJsonValue> Whole = MakeShared<FJsonValueObject>(Read);
	for (int32 Pass = 0; Pass < 2; ++Pass)
	{
		if (!JsonTest::SameModel(Whole, Reference, &Where))
		{
			Differ("the frame's model differs from the slow reading's", Text, Where);
		}
	}
	if (VornicCollab::ToJson(Read.ToSharedRef()) != VornicCollab::ToJson(Reference->AsObject().ToSharedRef()))
	{
		Differ("the frame is written otherwise than the slow reading's", Text);
	}
	return 0;
}
