#include "Collab/VornicRelayPeerList.h"

#include "Collab/VornicCollab.h"
#include "Collab/VornicRelayTail.h"
#include "Containers/Map.h"
#include "Dom/JsonCompactDocument.h"
#include "Misc/Parse.h"

namespace
{
	bool IsSpace(TCHAR C) { return C == u' ' || C == u'\t' || C == u'\n' || C == u'\r'; }

	// A text read as a lax writer lays it out: its values told apart, not judged.
	struct FLaxText
	{
		const TCHAR* At;
		const TCHAR* const End;

		void SkipSpace()
		{
			while (At < End && IsSpace(*At))
			{
				++At;
			}
		}

		bool IsAt(TCHAR C)
		{
			SkipSpace();
			return At < End && *At == C;
		}

		bool Next(TCHAR C)
		{
			if (!IsAt(C))
			{
				return false;
			}
			++At;
			return true;
		}

		// Past the string at a quote: to the next quote no backslash escapes.
		bool PastString()
		{
			if (!IsAt(u'"'))
			{
				return false;
			}
			++At;
			while (At < End)
			{
				const TCHAR C = *At++;
				if (C == u'"')
				{
					return true;
				}
				if (C == u'\\' && At < End)
				{
					++At;
				}
			}
			return false;
		}

		// Past a value of a container that ends with Closer.
		bool PastValue(TCHAR Closer)
		{
			SkipSpace();
			if (At >= End)
			{
				return false;
			}
			if (*At == u'"')
			{
				return PastString();
			}
			if (*At == u'{' || *At == u'[')
			{
				// The closing brackets awaited.
				TArray<TCHAR> Open;
				while (At < End)
				{
					const TCHAR C = *At;
					if (C == u'"')
					{
						if (!PastString())
						{
							return false;
						}
						continue;
					}
					++At;
					if (C == u'{' || C == u'[')
					{
						Open.Add(C == u'{' ? u'}' : u']');
					}
					else if (C == u'}' || C == u']')
					{
						if (Open.Last() != C)
						{
							return false;
						}
						Open.Pop(false);
						if (Open.IsEmpty())
						{
							return true;
						}
					}
				}
				return false;
			}
			const TCHAR* const Start = At;
			while (At < End && *At != u',' && *At != Closer && !IsSpace(*At))
			{
				++At;
			}
			return At > Start;
		}
	};

	// A name or short string between its quotes with its escapes undone, as far as the grammar has
	// them (an escape it has not leaves the text unread: it names nothing).
	FString Unescaped(const TCHAR* Begin, const TCHAR* End)
	{
		FString Out;
		for (const TCHAR* At = Begin + 1; At < End - 1; ++At)
		{
			if (*At != u'\\')
			{
				Out.AppendChar(*At);
				continue;
			}
			if (++At >= End - 1)
			{
				return FString();
			}
			const TCHAR* const Escapes = u"\"\\/bfnrt";
			const TCHAR* const Meant = u"\"\\/\b\f\n\r\t";
			if (*At == u'u' && At + 4 < End - 1)
			{
				uint32 Code = 0;
				for (int32 Digit = 1; Digit <= 4; ++Digit)
				{
					Code = Code * 16 + uint32(FParse::HexDigit(At[Digit]));
				}
				Out.AppendChar(TCHAR(Code));
				At += 4;
				continue;
			}
			const TCHAR* Found = FCString::Strchr(Escapes, *At);
			if (!Found || *At == 0)
			{
				return FString();
			}
			Out.AppendChar(Meant[Found - Escapes]);
		}
		return Out;
	}

	FString Brackets(int32 Count, TCHAR Bracket) { return FString::ChrN(Count, Bracket); }

	// The text between Begin and End read where it stands, Depth containers deep, as the frame's
	// reader reads it.
	TSharedPtr<const FJsonCompactDocument> ReadAt(const TCHAR* Begin, const TCHAR* End, int32 Depth)
	{
		FString Wrapped = Brackets(Depth, u'[');
		Wrapped.Reserve(int32(End - Begin) + 2 * Depth);
		Wrapped.AppendChars(Begin, int32(End - Begin));
		Wrapped += Brackets(Depth, u']');
		return FJsonCompactDocument::Read(Wrapped, FJsonCompactDocument::EReadFlags::RefuseNamesGivenTwice);
	}

	// One place of the text and what it is rewritten as.
	struct FRewrite
	{
		const TCHAR* Begin;
		const TCHAR* End;
		FString Text;
	};

	// The peer object at Lax, Depth containers deep (the frame's top level is one), read field by
	// field: the same reading finds where it ends and each of its fields, so that what a field holds
	// (a stray bracket or quote in a value the relay copied as it came) costs that field and never the
	// object's bounds. Its refused fields are left out (a rewrite) when the object is refused as it
	// stands. False when it cannot be told apart so.
	bool ReadPeer(FLaxText& Lax, int32 Depth, TArray<FRewrite>& Rewrites)
	{
		Lax.SkipSpace();
		const TCHAR* const Begin = Lax.At;
		if (!Lax.Next(u'{'))
		{
			return false;
		}
		struct FField
		{
			FString Name;
			const TCHAR* Begin;
			const TCHAR* End;
			bool bRead;
		};
		TArray<FField> Fields;
		TMap<FString, int32> Named;
		if (!Lax.Next(u'}'))
		{
			do
			{
				Lax.SkipSpace();
				FField& Field = Fields.AddDefaulted_GetRef();
				Field.Begin = Lax.At;
				if (!Lax.PastString())
				{
					return false;
				}
				const TCHAR* const NameEnd = Lax.At;
				if (!Lax.Next(u':'))
				{
					return false;
				}
				Lax.SkipSpace();
				const TCHAR* const ValueBegin = Lax.At;
				if (!Lax.PastValue(u'}'))
				{
					return false;
				}
				Field.End = Lax.At;
				// The name is read as a string (it may be named however deep it stands), the value where it stands.
				const TSharedPtr<const FJsonCompactDocument> Name = ReadAt(Field.Begin, NameEnd, 1);
				Field.bRead = Name.IsValid() && ReadAt(ValueBegin, Field.End, Depth).IsValid();
				if (Name.IsValid())
				{
					Field.Name = Name->StringOf(1);
					++Named.FindOrAdd(Field.Name);
				}
			} while (Lax.Next(u','));
			if (!Lax.Next(u'}'))
			{
				return false;
			}
		}
		const TCHAR* const End = Lax.At;
		if (ReadAt(Begin, End, Depth - 1).IsValid())
		{
			return true;
		}
		FString Kept = TEXT("{");
		for (const FField& Field : Fields)
		{
			if (Field.bRead && Named.FindRef(Field.Name) == 1)
			{
				Kept += Kept.Len() > 1 ? TEXT(",") : TEXT("");
				Kept.AppendChars(Field.Begin, int32(Field.End - Field.Begin));
			}
		}
		Kept += TEXT("}");
		Rewrites.Add({Begin, End, MoveTemp(Kept)});
		return true;
	}

	// The array of peers at Lax, Depth containers deep (the frame's top level is one): each of its
	// objects read as a peer's, any other element kept where the readers read it (else as null).
	// OutKeptEnd is where the elements read so far end. False when an element, or the array's end,
	// cannot be told apart (what comes after OutKeptEnd is not read).
	bool ReadPeers(FLaxText& Lax, int32 Depth, TArray<FRewrite>& Rewrites, const TCHAR*& OutKeptEnd)
	{
		if (!Lax.Next(u'['))
		{
			return false;
		}
		OutKeptEnd = Lax.At;
		if (Lax.Next(u']'))
		{
			return true;
		}
		do
		{
			Lax.SkipSpace();
			const TCHAR* const Begin = Lax.At;
			if (Lax.IsAt(u'{'))
			{
				if (!ReadPeer(Lax, Depth + 1, Rewrites))
				{
					return false;
				}
			}
			else if (!Lax.PastValue(u']'))
			{
				return false;
			}
			else if (!ReadAt(Begin, Lax.At, Depth).IsValid())
			{
				Rewrites.Add({Begin, Lax.At, TEXT("null")});
			}
			OutKeptEnd = Lax.At;
		} while (Lax.Next(u','));
		return Lax.Next(u']');
	}

	// One field of the top level as read.
	struct FTopField
	{
		FString Name;
		const TCHAR* NameBegin;
		const TCHAR* ValueBegin;
		const TCHAR* ValueEnd;
	};

	// The fields of a top level's object read on from Lax (after its opening brace, or at a comma
	// that goes on from fields before) to its closing brace, each value told apart as the lax writer
	// lays it out; OnPeers reads the value of a "peers" array or a "peer" object instead (false: it
	// could not, and the reading stops there). False when the object's end is not reached so.
	template <typename FOnPeers>
	bool ReadTopFields(FLaxText& Lax, bool bAfterFields, TArray<FTopField>& Fields, FOnPeers&& OnPeers)
	{
		if (Lax.Next(u'}'))
		{
			return true;
		}
		if (bAfterFields && !Lax.Next(u','))
		{
			return false;
		}
		while (true)
		{
			Lax.SkipSpace();
			const TCHAR* const NameBegin = Lax.At;
			if (!Lax.PastString())
			{
				return false;
			}
			FString Name = Unescaped(NameBegin, Lax.At);
			if (!Lax.Next(u':'))
			{
				return false;
			}
			Lax.SkipSpace();
			const TCHAR* const ValueBegin = Lax.At;
			const bool bPeers = Name.Equals(TEXT("peers"), ESearchCase::IgnoreCase) && Lax.IsAt(u'[');
			const bool bPeer = Name.Equals(TEXT("peer"), ESearchCase::IgnoreCase) && Lax.IsAt(u'{');
			if (bPeers || bPeer ? !OnPeers(NameBegin, bPeer) : !Lax.PastValue(u'}'))
			{
				return false;
			}
			Fields.Add({MoveTemp(Name), NameBegin, ValueBegin, Lax.At});
			if (Lax.Next(u'}'))
			{
				return true;
			}
			if (!Lax.Next(u','))
			{
				return false;
			}
		}
	}

	// Whether the top level's fields make the relay's own welcome or join: its "t" (OutType) says so
	// and no "from" names a sender.
	bool IsRelaysPeerList(TConstArrayView<FTopField> Fields, FString& OutType)
	{
		bool bFrom = false;
		for (const FTopField& Field : Fields)
		{
			bFrom = bFrom || Field.Name.Equals(TEXT("from"), ESearchCase::IgnoreCase);
			if (Field.Name.Equals(TEXT("t"), ESearchCase::IgnoreCase) && *Field.ValueBegin == u'"')
			{
				OutType = Unescaped(Field.ValueBegin, Field.ValueEnd);
			}
		}
		if (bFrom || !(OutType.Equals(TEXT("welcome"), ESearchCase::IgnoreCase) || OutType.Equals(TEXT("join"), ESearchCase::IgnoreCase)))
		{
			OutType.Reset();
			return false;
		}
		return true;
	}

	bool NamesOneTwice(TConstArrayView<FTopField> Fields)
	{
		TSet<FString> Names;
		for (const FTopField& Field : Fields)
		{
			bool bKnown = false;
			Names.Add(Field.Name, &bKnown);
			if (bKnown)
			{
				return true;
			}
		}
		return false;
	}

	// Text[Begin, End) with the rewrites in it (in order, each within it) applied.
	void AppendRewritten(FString& Out, const TCHAR* Begin, const TCHAR* End, TConstArrayView<FRewrite> Rewrites)
	{
		const TCHAR* Copied = Begin;
		for (const FRewrite& Rewrite : Rewrites)
		{
			Out.AppendChars(Copied, int32(Rewrite.Begin - Copied));
			Out += Rewrite.Text;
			Copied = Rewrite.End;
		}
		Out.AppendChars(Copied, int32(End - Copied));
	}

	// A welcome or join whose peers cannot all be read where they stand (or whose fields cannot be
	// told apart around them): the relay's own fields are found first, those before the peers as
	// they were read and those after them from the frame's end; between the two, the peers are read
	// one at a time while they can be, and the rest is left out (OutLeftOut). Empty when the
	// relay's own part cannot be read so.
	FString ReadAroundPeers(const TCHAR* Start, const TCHAR* End, TConstArrayView<FTopField> Head, const TCHAR* PeersName, bool bJoin, FString& OutType, int32& OutLeftOut)
	{
		const int64 TailAt = VornicRelayTail::StartOf(Start, int64(End - Start));
		FLaxText Name{PeersName, End};
		if (!Name.PastString())
		{
			return FString();
		}
		const TCHAR* const PeersNameEnd = Name.At;
		if (!Name.Next(u':'))
		{
			return FString();
		}
		Name.SkipSpace();
		const TCHAR* const PeersValue = Name.At;
		const TCHAR* const Tail = Start + TailAt;
		if (TailAt < 0 || Tail <= PeersValue)
		{
			return FString();
		}
		// The member of the peers is among the relay's own names: one it gives again, before the peers
		// or after them, is a fault of the relay's part.
		TArray<FTopField> Fields(Head.GetData(), Head.Num());
		Fields.Add({Unescaped(PeersName, PeersNameEnd), PeersName, PeersValue, PeersValue});
		FLaxText TailLax{Tail, End};
		if (!ReadTopFields(TailLax, true, Fields, [](const TCHAR*, bool) { return false; }) || (TailLax.SkipSpace(), TailLax.At != End) || NamesOneTwice(Fields)
			|| !IsRelaysPeerList(Fields, OutType))
		{
			return FString();
		}
		TArray<FRewrite> Rewrites;
		FLaxText Peers{PeersValue, Tail};
		const TCHAR* KeptEnd = PeersValue;
		bool bAll = false;
		if (bJoin)
		{
			bAll = ReadPeer(Peers, 2, Rewrites) && (Peers.SkipSpace(), Peers.At == Tail);
			KeptEnd = bAll ? Tail : PeersValue;
		}
		else
		{
			bAll = ReadPeers(Peers, 2, Rewrites, KeptEnd) && (Peers.SkipSpace(), Peers.At == Tail);
		}
		OutLeftOut = bAll ? 0 : 1;
		if (!bAll)
		{
			Rewrites.RemoveAll([KeptEnd](const FRewrite& Rewrite) { return Rewrite.End > KeptEnd; });
		}
		FString Out;
		Out.Reserve(int32(End - Start));
		Out.AppendChars(Start, int32(PeersName - Start));
		const TCHAR* TailFrom = Tail;
		if (bJoin && !bAll)
		{
			// The peer goes with its member name, and so does one comma beside it.
			Out.TrimEndInline();
			if (Out.EndsWith(TEXT(",")))
			{
				Out.LeftChopInline(1);
			}
			else if (*TailFrom == u',')
			{
				++TailFrom;
			}
		}
		else
		{
			AppendRewritten(Out, PeersName, KeptEnd, Rewrites);
			Out += bJoin ? TEXT("") : TEXT("]");
		}
		Out.AppendChars(TailFrom, int32(End - TailFrom));
		return Out;
	}
}

namespace VornicRelayPeerList
{
	bool LeaveOutRefusedFields(const FString& Text, FString& OutMended, FString& OutType, int32* OutPeersLeftOut)
	{
		OutMended.Reset();
		OutType.Reset();
		if (OutPeersLeftOut)
		{
			*OutPeersLeftOut = 0;
		}
		const TCHAR* const Start = *Text;
		const TCHAR* const End = Start + Text.Len();
		FLaxText Lax{Start, End};
		if (!Lax.Next(u'{'))
		{
			return false;
		}
		TArray<FRewrite> Rewrites;
		TArray<FTopField> Fields;
		// The member that holds the peers, once found, and whether they were all read.
		const TCHAR* PeersName = nullptr;
		bool bJoin = false;
		bool bPeersRead = true;
		const bool bTold = ReadTopFields(Lax, false, Fields, [&](const TCHAR* NameBegin, bool bPeer) {
			if (PeersName)
			{
				return Lax.PastValue(u'}');
			}
			PeersName = NameBegin;
			bJoin = bPeer;
			const TCHAR* KeptEnd = nullptr;
			bPeersRead = bPeer ? ReadPeer(Lax, 2, Rewrites) : ReadPeers(Lax, 2, Rewrites, KeptEnd);
			return bPeersRead;
		});
		Lax.SkipSpace();
		if (bTold && Lax.At == End && !NamesOneTwice(Fields))
		{
			if (!IsRelaysPeerList(Fields, OutType))
			{
				return false;
			}
			if (!Rewrites.IsEmpty())
			{
				OutMended.Reserve(Text.Len());
				AppendRewritten(OutMended, Start, End, Rewrites);
			}
			// What the readers refuse after the peers may be a peer's (a value that ended them early):
			// the relay's own fields are then found around them, when they read so.
			if (!PeersName || ReadAt(Start, End, 0).IsValid() || (!OutMended.IsEmpty() && ReadAt(*OutMended, *OutMended + OutMended.Len(), 0).IsValid()))
			{
				return true;
			}
			FString Type;
			int32 LeftOut = 0;
			FString Around = ReadAroundPeers(Start, End, Fields.FilterByPredicate([PeersName](const FTopField& Field) { return Field.NameBegin < PeersName; }), PeersName, bJoin, Type, LeftOut);
			if (!Around.IsEmpty() && ReadAt(*Around, *Around + Around.Len(), 0).IsValid())
			{
				OutMended = MoveTemp(Around);
				OutType = MoveTemp(Type);
				if (OutPeersLeftOut)
				{
					*OutPeersLeftOut = LeftOut;
				}
			}
			return true;
		}
		// The fields read before the peers are the relay's own; anything after them is found from the end.
		TArray<FTopField> Head;
		for (const FTopField& Field : Fields)
		{
			if (PeersName && Field.NameBegin < PeersName)
			{
				Head.Add(Field);
			}
		}
		FString Type;
		int32 LeftOut = 0;
		if (PeersName)
		{
			OutMended = ReadAroundPeers(Start, End, Head, PeersName, bJoin, Type, LeftOut);
		}
		if (!OutMended.IsEmpty())
		{
			OutType = MoveTemp(Type);
			if (OutPeersLeftOut)
			{
				*OutPeersLeftOut = LeftOut;
			}
			return true;
		}
		// A text that cannot be told apart so stays as it was.
		return IsRelaysPeerList(PeersName ? TConstArrayView<FTopField>(Head) : TConstArrayView<FTopField>(Fields), OutType);
	}

	bool TakeMended(const FString& Label, FString& Text, bool& bOutPeerList)
	{
		FString Type;
		FString Mended;
		int32 LeftOut = 0;
		bOutPeerList = LeaveOutRefusedFields(Text, Mended, Type, &LeftOut);
		if (!bOutPeerList)
		{
			return false;
		}
		int32 From = -1;
		if (!Mended.IsEmpty() && VornicCollab::RelaySenderOf(Mended, From) && From == -1)
		{
			if (LeftOut > 0)
			{
				UE_LOG(LogTemp, Warning, TEXT("Relay socket \"%s\": the relay's \"%s\" holds a peer object that cannot be read: that peer is left out, with any listed after it"), *Label,
					*Type.Left(16));
			}
			Text = MoveTemp(Mended);
			return true;
		}
		UE_LOG(LogTemp, Warning, TEXT("Relay socket \"%s\": the relay's \"%s\" is refused: it is no JSON object its readers take, even with its peers' refused fields left out"), *Label,
			*Type.Left(16));
		return false;
	}
}
