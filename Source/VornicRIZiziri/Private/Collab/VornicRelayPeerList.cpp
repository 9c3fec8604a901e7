#include "Collab/VornicRelayPeerList.h"

#include "Collab/VornicCollab.h"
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

	// The peer object at Lax, Depth containers deep (the frame's top level is one): its refused fields
	// left out (a rewrite) when the object is refused as it stands. False when it cannot be told apart.
	bool ReadPeer(FLaxText& Lax, int32 Depth, TArray<FRewrite>& Rewrites)
	{
		Lax.SkipSpace();
		const TCHAR* const Begin = Lax.At;
		if (!Lax.PastValue(u'}'))
		{
			return false;
		}
		const TCHAR* const End = Lax.At;
		if (ReadAt(Begin, End, Depth - 1).IsValid())
		{
			return true;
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
		FLaxText Inner{Begin + 1, End - 1};
		Inner.SkipSpace();
		while (Inner.At < Inner.End)
		{
			FField& Field = Fields.AddDefaulted_GetRef();
			Inner.SkipSpace();
			Field.Begin = Inner.At;
			const TCHAR* const NameEnd = Inner.PastString() ? Inner.At : nullptr;
			if (!NameEnd || !Inner.Next(u':'))
			{
				return false;
			}
			Inner.SkipSpace();
			const TCHAR* const ValueBegin = Inner.At;
			if (!Inner.PastValue(u'}'))
			{
				return false;
			}
			Field.End = Inner.At;
			// The name is read as a string (it may be named however deep it stands), the value where it stands.
			const TSharedPtr<const FJsonCompactDocument> Name = ReadAt(Field.Begin, NameEnd, 1);
			Field.bRead = Name.IsValid() && ReadAt(ValueBegin, Field.End, Depth).IsValid();
			if (Name.IsValid())
			{
				Field.Name = Name->StringOf(1);
				++Named.FindOrAdd(Field.Name);
			}
			Inner.SkipSpace();
			if (Inner.At < Inner.End && !Inner.Next(u','))
			{
				return false;
			}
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
	// objects read as a peer's.
	bool ReadPeers(FLaxText& Lax, int32 Depth, TArray<FRewrite>& Rewrites)
	{
		if (!Lax.Next(u'['))
		{
			return false;
		}
		if (Lax.Next(u']'))
		{
			return true;
		}
		do
		{
			if (!(Lax.IsAt(u'{') ? ReadPeer(Lax, Depth + 1, Rewrites) : Lax.PastValue(u']')))
			{
				return false;
			}
		} while (Lax.Next(u','));
		return Lax.Next(u']');
	}
}

namespace VornicRelayPeerList
{
	bool LeaveOutRefusedFields(const FString& Text, FString& OutMended, FString& OutType)
	{
		OutMended.Reset();
		OutType.Reset();
		FLaxText Lax{*Text, *Text + Text.Len()};
		if (!Lax.Next(u'{'))
		{
			return false;
		}
		bool bFrom = false;
		bool bTold = Lax.Next(u'}');
		TArray<FRewrite> Rewrites;
		while (!bTold && !bFrom)
		{
			Lax.SkipSpace();
			const TCHAR* const NameBegin = Lax.At;
			if (!Lax.PastString())
			{
				break;
			}
			const FString Name = Unescaped(NameBegin, Lax.At);
			if (!Lax.Next(u':'))
			{
				break;
			}
			Lax.SkipSpace();
			const TCHAR* const ValueBegin = Lax.At;
			bool bValue = false;
			if (Name.Equals(TEXT("peers"), ESearchCase::IgnoreCase) && Lax.IsAt(u'['))
			{
				bValue = ReadPeers(Lax, 2, Rewrites);
			}
			else if (Name.Equals(TEXT("peer"), ESearchCase::IgnoreCase) && Lax.IsAt(u'{'))
			{
				bValue = ReadPeer(Lax, 2, Rewrites);
			}
			else
			{
				bValue = Lax.PastValue(u'}');
			}
			if (!bValue)
			{
				break;
			}
			bFrom = Name.Equals(TEXT("from"), ESearchCase::IgnoreCase);
			if (Name.Equals(TEXT("t"), ESearchCase::IgnoreCase) && *ValueBegin == u'"')
			{
				OutType = Unescaped(ValueBegin, Lax.At);
			}
			bTold = Lax.Next(u'}');
			if (!bTold && !Lax.Next(u','))
			{
				break;
			}
		}
		Lax.SkipSpace();
		if (bFrom || !(OutType.Equals(TEXT("welcome"), ESearchCase::IgnoreCase) || OutType.Equals(TEXT("join"), ESearchCase::IgnoreCase)))
		{
			OutType.Reset();
			return false;
		}
		// A text that could not be told apart whole stays as it was.
		if (!bTold || Lax.At != Lax.End || Rewrites.IsEmpty())
		{
			return true;
		}
		OutMended.Reserve(Text.Len());
		const TCHAR* Copied = *Text;
		for (const FRewrite& Rewrite : Rewrites)
		{
			OutMended.AppendChars(Copied, int32(Rewrite.Begin - Copied));
			OutMended += Rewrite.Text;
			Copied = Rewrite.End;
		}
		OutMended.AppendChars(Copied, int32(*Text + Text.Len() - Copied));
		return true;
	}

	bool TakeMended(const FString& Label, FString& Text, bool& bOutPeerList)
	{
		FString Type;
		FString Mended;
		bOutPeerList = LeaveOutRefusedFields(Text, Mended, Type);
		if (!bOutPeerList)
		{
			return false;
		}
		int32 From = -1;
		if (!Mended.IsEmpty() && VornicCollab::RelaySenderOf(Mended, From) && From == -1)
		{
			Text = MoveTemp(Mended);
			return true;
		}
		UE_LOG(LogTemp, Warning, TEXT("Relay socket \"%s\": the relay's \"%s\" is refused: it is no JSON object its readers take, even with its peers' refused fields left out"), *Label,
			*Type.Left(16));
		return false;
	}
}
