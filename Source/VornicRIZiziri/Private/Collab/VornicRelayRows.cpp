#include "Collab/VornicRelayRows.h"

#include "Collab/VornicCollab.h"
#include "Dom/JsonObject.h"
#include "Misc/Parse.h"
#include "Serialization/JsonReader.h"

#include <cmath>

// The fields ---------------------------------------------------------------------------------------

namespace
{
	// Counts the leading usable values among the first Held of Numbers' values (at most four).
	void CountUsable(FVornicXfFields::FNumbers& Numbers, int32 Held)
	{
		Numbers.Usable = 0;
		while (Numbers.Usable < FMath::Min(Held, 4) && std::isfinite(Numbers.V[Numbers.Usable]) && std::fabs(Numbers.V[Numbers.Usable]) <= 1.0e7)
		{
			++Numbers.Usable;
		}
	}

	void ReadNumbers(const FJsonValue* Value, FVornicXfFields::FNumbers& Out)
	{
		const TArray<TSharedPtr<FJsonValue>>* Array = nullptr;
		if (!Value || !Value->TryGetArray(Array) || !Array)
		{
			return;
		}
		Out.Num = Array->Num();
		// The values up to the first that does not read as a number.
		int32 Held = 0;
		while (Held < FMath::Min(Out.Num, 4) && (*Array)[Held].IsValid() && (*Array)[Held]->TryGetNumber(Out.V[Held]))
		{
			++Held;
		}
		CountUsable(Out, Held);
	}

	TSharedPtr<FJsonValue> NumbersValue(const FVornicXfFields::FNumbers& Numbers)
	{
		TArray<TSharedPtr<FJsonValue>> Values;
		Values.Reserve(Numbers.Num);
		for (int32 Index = 0; Index < Numbers.Num; ++Index)
		{
			Values.Add(MakeShared<FJsonValueNumber>(Numbers.V[Index]));
		}
		return MakeShared<FJsonValueArray>(MoveTemp(Values));
	}
}

FVornicXfFields FVornicXfFields::FromValues(const FJsonValue* P, const FJsonValue* R, const FJsonValue* Rq, const FJsonValue* Par, const FJsonValue* S)
{
	FVornicXfFields Out;
	ReadNumbers(P, Out.P);
	ReadNumbers(R, Out.R);
	ReadNumbers(S, Out.S);
	if (Rq)
	{
		Out.bHasRq = true;
		Rq->TryGetNumber(Out.Rq);
	}
	if (Par)
	{
		Out.bHasPar = true;
		Out.bParIsString = Par->Type == EJson::String;
		Par->TryGetString(Out.Par);
	}
	return Out;
}

// A row --------------------------------------------------------------------------------------------

TArray<TSharedPtr<FJsonValue>> FVornicXfRow::CellValues() const
{
	TArray<TSharedPtr<FJsonValue>> Values;
	Values.Reserve(Cells);
	for (int32 Cell = 0; Cell < Cells; ++Cell)
	{
		switch (Cell)
		{
		case 0:
			Values.Add(MakeShared<FJsonValueString>(Id));
			break;
		case 1:
			Values.Add(NumbersValue(Fields.P));
			break;
		case 2:
			Values.Add(NumbersValue(Fields.R));
			break;
		case 3:
			Values.Add(MakeShared<FJsonValueNumber>(Fields.Rq));
			break;
		case 4:
			Values.Add(MakeShared<FJsonValueString>(Fields.Par));
			break;
		default:
			Values.Add(NumbersValue(Fields.S));
			break;
		}
	}
	return Values;
}

TSharedPtr<FJsonValue> FVornicXfRow::ToJson() const
{
	return Generic.IsValid() ? Generic : MakeShared<FJsonValueArray>(CellValues());
}

// The rows as a JSON array --------------------------------------------------------------------------

const TArray<FVornicXfRow>* FVornicXfRowsValue::RowsOf(const FJsonValue& Value)
{
	const FVornicXfRowsValue* Rows = Value.Type == EJson::Array ? dynamic_cast<const FVornicXfRowsValue*>(&Value) : nullptr;
	return Rows && !Rows->bRowsGiven ? &Rows->Rows : nullptr;
}

void FVornicXfRowsValue::MakeElements() const
{
	if (bElementsMade)
	{
		return;
	}
	bElementsMade = true;
	Elements.Reserve(Rows.Num());
	for (const FVornicXfRow& Row : Rows)
	{
		Elements.Add(Row.ToJson());
	}
}

bool FVornicXfRowsValue::TryGetArray(const TArray<TSharedPtr<FJsonValue>>*& OutArray) const
{
	MakeElements();
	OutArray = &Elements;
	return true;
}

bool FVornicXfRowsValue::TryGetArray(TArray<TSharedPtr<FJsonValue>>*& OutArray)
{
	// The elements may change from here on: only they say what the array holds.
	MakeElements();
	bRowsGiven = true;
	Rows.Empty();
	OutArray = &Elements;
	return true;
}

// Reading a relay frame -----------------------------------------------------------------------------

namespace
{
	// One notation as the reader gave it, kept.
	struct FNotation
	{
		EJsonNotation Notation = EJsonNotation::Null;
		FString Identifier;
		FString String;
		double Number = 0.0;
		bool bBool = false;

		const FString& GetIdentifier() const { return Identifier; }
		const FString& GetValueAsString() const { return String; }
		double GetValueAsNumber() const { return Number; }
		bool GetValueAsBoolean() const { return bBool; }
	};

	// Builds the document model from notations given one at a time, as the JSON serializer reads a
	// document, but refuses an object that names a member twice (names compared as the object
	// compares them).
	class FModelBuilder
	{
	public:
		// False for a notation that cannot come here or a name given twice. In is the reader that
		// just gave the notation, or a kept notation.
		template <typename SourceType>
		bool Take(EJsonNotation Notation, const SourceType& In)
		{
			switch (Notation)
			{
			case EJsonNotation::ObjectStart:
			case EJsonNotation::ArrayStart:
			{
				FOpen& Container = Open.Emplace_GetRef();
				if (Notation == EJsonNotation::ObjectStart)
				{
					Container.Object = MakeShared<FJsonObject>();
				}
				Container.Identifier = In.GetIdentifier();
				return true;
			}
			case EJsonNotation::ObjectEnd:
			case EJsonNotation::ArrayEnd:
			{
				if (Open.IsEmpty() || Open.Last().Object.IsValid() != (Notation == EJsonNotation::ObjectEnd))
				{
					return false;
				}
				FOpen Container = MoveTemp(Open.Last());
				Open.Pop();
				const TSharedPtr<FJsonValue> Value = Container.Object.IsValid() ? TSharedPtr<FJsonValue>(MakeShared<FJsonValueObject>(MoveTemp(Container.Object)))
																				: TSharedPtr<FJsonValue>(MakeShared<FJsonValueArray>(MoveTemp(Container.Array)));
				return Place(Container.Identifier, Value);
			}
			case EJsonNotation::String:
				return Place(In.GetIdentifier(), MakeShared<FJsonValueString>(In.GetValueAsString()));
			case EJsonNotation::Number:
				return Place(In.GetIdentifier(), MakeShared<FJsonValueNumber>(In.GetValueAsNumber()));
			case EJsonNotation::Boolean:
				return Place(In.GetIdentifier(), MakeShared<FJsonValueBoolean>(In.GetValueAsBoolean()));
			case EJsonNotation::Null:
				return Place(In.GetIdentifier(), MakeShared<FJsonValueNull>());
			default:
				return false;
			}
		}

		// Puts a whole value where the next one goes.
		bool Place(const FString& Identifier, const TSharedPtr<FJsonValue>& Value)
		{
			if (Open.IsEmpty())
			{
				if (Root.IsValid())
				{
					return false;
				}
				Root = Value;
				return true;
			}
			if (const TSharedPtr<FJsonObject>& Object = Open.Last().Object; Object.IsValid())
			{
				TSharedPtr<FJsonValue>& Slot = Object->Values.FindOrAdd(Identifier);
				if (Slot.IsValid())
				{
					bNamedTwice = true;
					return false;
				}
				Slot = Value;
				return true;
			}
			Open.Last().Array.Add(Value);
			return true;
		}

		bool IsDone() const { return Root.IsValid(); }

		// The next value goes into the object "state" of the top-level object.
		bool InTopLevelState() const
		{
			return Open.Num() == 2 && Open[0].Object.IsValid() && Open[1].Object.IsValid() && Open[1].Identifier.Equals(TEXT("state"), ESearchCase::IgnoreCase);
		}

		TSharedPtr<FJsonValue> Root;
		// The last refusal was for a name given twice.
		bool bNamedTwice = false;

	private:
		struct FOpen
		{
			TSharedPtr<FJsonObject> Object; // set for an object
			TArray<TSharedPtr<FJsonValue>> Array;
			FString Identifier; // the container's own name in its parent object
		};
		TArray<FOpen> Open;
	};

	void Note(const TJsonReader<TCHAR>& Reader, EJsonNotation Notation, FNotation& Out)
	{
		Out.Notation = Notation;
		Out.Identifier = Reader.GetIdentifier();
		switch (Notation)
		{
		case EJsonNotation::String:
			Out.String = Reader.GetValueAsString();
			break;
		case EJsonNotation::Number:
			Out.Number = Reader.GetValueAsNumber();
			break;
		case EJsonNotation::Boolean:
			Out.bBool = Reader.GetValueAsBoolean();
			break;
		default:
			break;
		}
	}

	// Reads Count notations of one row (from its start to its end) into Row when they have the shape
	// the snapshot writes: two to six cells, the id a string, "p", "r" and "s" arrays of up to four
	// numbers, "rq" a number and "par" a string.
	bool ReadShapedRow(const TArray<FNotation>& Notes, int32 Count, FVornicXfRow& Row)
	{
		if (Count < 2 || Notes[0].Notation != EJsonNotation::ArrayStart || Notes[Count - 1].Notation != EJsonNotation::ArrayEnd)
		{
			return false;
		}
		int32 Cell = 0;
		int32 At = 1;
		while (At < Count - 1)
		{
			const FNotation& Note = Notes[At];
			if (Cell == 0 || Cell == 4)
			{
				if (Note.Notation != EJsonNotation::String)
				{
					return false;
				}
				if (Cell == 0)
				{
					Row.Id = Note.String;
				}
				else
				{
					Row.Fields.bHasPar = true;
					Row.Fields.bParIsString = true;
					Row.Fields.Par = Note.String;
				}
				++At;
			}
			else if (Cell == 3)
			{
				if (Note.Notation != EJsonNotation::Number)
				{
					return false;
				}
				Row.Fields.bHasRq = true;
				Row.Fields.Rq = Note.Number;
				++At;
			}
			else if (Cell <= 5)
			{
				if (Note.Notation != EJsonNotation::ArrayStart)
				{
					return false;
				}
				FVornicXfFields::FNumbers& Numbers = Cell == 1 ? Row.Fields.P : (Cell == 2 ? Row.Fields.R : Row.Fields.S);
				++At;
				while (At < Count - 1 && Notes[At].Notation == EJsonNotation::Number)
				{
					if (Numbers.Num == 4)
					{
						return false;
					}
					Numbers.V[Numbers.Num++] = Notes[At++].Number;
				}
				if (At >= Count - 1 || Notes[At].Notation != EJsonNotation::ArrayEnd)
				{
					return false;
				}
				CountUsable(Numbers, Numbers.Num);
				++At;
			}
			else
			{
				return false;
			}
			++Cell;
		}
		Row.Cells = Cell;
		return Cell >= 2;
	}

	// Reads the elements of a transform rows array whose start was just read, to its end.
	TSharedPtr<FVornicXfRowsValue> ReadXfRows(TJsonReader<TCHAR>& Reader)
	{
		TArray<FVornicXfRow> Rows;
		TArray<FNotation> Notes;
		EJsonNotation Notation;
		while (true)
		{
			if (!Reader.ReadNext(Notation))
			{
				return nullptr;
			}
			if (Notation == EJsonNotation::ArrayEnd)
			{
				return MakeShared<FVornicXfRowsValue>(MoveTemp(Rows));
			}
			// One element's notations, kept in Notes (reused from row to row).
			int32 Count = 0;
			int32 Depth = 0;
			do
			{
				if (Count > 0 && !Reader.ReadNext(Notation))
				{
					return nullptr;
				}
				if (Count == Notes.Num())
				{
					Notes.AddDefaulted();
				}
				Note(Reader, Notation, Notes[Count++]);
				Depth += Notation == EJsonNotation::ObjectStart || Notation == EJsonNotation::ArrayStart ? 1 : 0;
				Depth -= Notation == EJsonNotation::ObjectEnd || Notation == EJsonNotation::ArrayEnd ? 1 : 0;
			} while (Depth > 0);
			FVornicXfRow& Row = Rows.Emplace_GetRef();
			if (!ReadShapedRow(Notes, Count, Row))
			{
				// Any other element is kept as the JSON value it is.
				Row = FVornicXfRow();
				FModelBuilder Element;
				for (int32 Index = 0; Index < Count; ++Index)
				{
					if (!Element.Take(Notes[Index].Notation, Notes[Index]))
					{
						return nullptr;
					}
				}
				Row.Generic = Element.Root;
			}
		}
	}
}

namespace VornicCollab
{
	TSharedPtr<FJsonObject> FromRelayText(const FString& Text, bool* bOutNamedTwice)
	{
		TJsonReader<TCHAR> Reader(Text);
		FModelBuilder Builder;
		EJsonNotation Notation;
		const auto Refused = [&Builder, bOutNamedTwice]() {
			if (bOutNamedTwice)
			{
				*bOutNamedTwice = Builder.bNamedTwice;
			}
			return TSharedPtr<FJsonObject>();
		};
		while (!Builder.IsDone())
		{
			if (!Reader.ReadNext(Notation))
			{
				return Refused();
			}
			if (Notation == EJsonNotation::ArrayStart && Builder.InTopLevelState() && Reader.GetIdentifier().Equals(TEXT("xf"), ESearchCase::IgnoreCase))
			{
				const FString Identifier = Reader.GetIdentifier();
				const TSharedPtr<FVornicXfRowsValue> Rows = ReadXfRows(Reader);
				if (!Rows.IsValid() || !Builder.Place(Identifier, Rows))
				{
					return Refused();
				}
				continue;
			}
			if (!Builder.Take(Notation, Reader))
			{
				return Refused();
			}
		}
		// Nothing but white space may follow the document.
		const TSharedPtr<FJsonObject>* Object = nullptr;
		if (Reader.ReadNext(Notation) || !Reader.IsAtEnd() || !Builder.Root->TryGetObject(Object) || !Object)
		{
			return Refused();
		}
		return *Object;
	}

	namespace
	{
		// Walks a frame's top level by the JSON grammar: names are read (unescaped), values only
		// stepped over, strings by their quotes and escapes, objects and arrays by their brackets.
		struct FTopLevelScan
		{
			const TCHAR* P;
			int32 N;
			int32 I = 0;

			static bool IsSpace(TCHAR C) { return C == TEXT(' ') || C == TEXT('\t') || C == TEXT('\n') || C == TEXT('\r'); }
			void Space()
			{
				while (I < N && IsSpace(P[I]))
				{
					++I;
				}
			}
			// Past the string that starts at I; Out (when given) gets its text.
			bool String(FString* Out)
			{
				++I;
				while (I < N)
				{
					const TCHAR C = P[I++];
					if (C == TEXT('"'))
					{
						return true;
					}
					if (C != TEXT('\\'))
					{
						if (Out)
						{
							Out->AppendChar(C);
						}
						continue;
					}
					if (I >= N)
					{
						return false;
					}
					const TCHAR E = P[I++];
					if (E == TEXT('u'))
					{
						uint32 Code = 0;
						for (int32 Digit = 0; Digit < 4; ++Digit, ++I)
						{
							if (I >= N || !FChar::IsHexDigit(P[I]))
							{
								return false;
							}
							Code = Code * 16 + uint32(FParse::HexDigit(P[I]));
						}
						if (Out)
						{
							Out->AppendChar(TCHAR(Code));
						}
						continue;
					}
					const TCHAR* const Escapes = TEXT("\"\\/bfnrt");
					const TCHAR* const Meant = TEXT("\"\\/\b\f\n\r\t");
					const TCHAR* Found = FCString::Strchr(Escapes, E);
					if (!Found || E == 0)
					{
						return false;
					}
					if (Out)
					{
						Out->AppendChar(Meant[Found - Escapes]);
					}
				}
				return false;
			}
			// Past the value that starts at I.
			bool Value()
			{
				if (I >= N)
				{
					return false;
				}
				if (P[I] == TEXT('"'))
				{
					return String(nullptr);
				}
				if (P[I] == TEXT('{') || P[I] == TEXT('['))
				{
					int32 Depth = 0;
					while (I < N)
					{
						const TCHAR C = P[I];
						if (C == TEXT('"'))
						{
							if (!String(nullptr))
							{
								return false;
							}
							continue;
						}
						++I;
						if (C == TEXT('{') || C == TEXT('['))
						{
							++Depth;
						}
						else if ((C == TEXT('}') || C == TEXT(']')) && --Depth == 0)
						{
							return true;
						}
					}
					return false;
				}
				const int32 Start = I;
				while (I < N && P[I] != TEXT(',') && P[I] != TEXT('}') && P[I] != TEXT(']') && !IsSpace(P[I]))
				{
					++I;
				}
				return I > Start;
			}
		};
	}

	bool RelaySenderOf(const FString& Text, int32& OutFrom, bool* bOutNamedTwice)
	{
		OutFrom = -1;
		FTopLevelScan Scan{*Text, Text.Len()};
		bool bFrom = false;
		Scan.Space();
		if (Scan.I >= Scan.N || Scan.P[Scan.I] != TEXT('{'))
		{
			return false;
		}
		++Scan.I;
		Scan.Space();
		bool bEnd = Scan.I < Scan.N && Scan.P[Scan.I] == TEXT('}');
		while (!bEnd)
		{
			FString Name;
			if (Scan.I >= Scan.N || Scan.P[Scan.I] != TEXT('"') || !Scan.String(&Name))
			{
				return false;
			}
			Scan.Space();
			if (Scan.I >= Scan.N || Scan.P[Scan.I] != TEXT(':'))
			{
				return false;
			}
			++Scan.I;
			Scan.Space();
			const int32 ValueAt = Scan.I;
			if (!Scan.Value())
			{
				return false;
			}
			if (Name.Equals(TEXT("from"), ESearchCase::IgnoreCase))
			{
				if (bFrom)
				{
					if (bOutNamedTwice)
					{
						*bOutNamedTwice = true;
					}
					return false;
				}
				bFrom = true;
				// A whole number, as the readers of the sender take it.
				const FString Token(Scan.I - ValueAt, Scan.P + ValueAt);
				const double Number = Token.IsEmpty() || !(FChar::IsDigit(Token[0]) || Token[0] == TEXT('-')) ? -1.0 : FCString::Atod(*Token);
				OutFrom = FMath::IsFinite(Number) && Number >= 0.0 && Number <= double(MAX_int32) && Number == FMath::FloorToDouble(Number)
					? static_cast<int32>(Number)
					: -1;
			}
			Scan.Space();
			if (Scan.I < Scan.N && Scan.P[Scan.I] == TEXT(','))
			{
				++Scan.I;
				Scan.Space();
				continue;
			}
			if (Scan.I >= Scan.N || Scan.P[Scan.I] != TEXT('}'))
			{
				return false;
			}
			bEnd = true;
		}
		++Scan.I;
		Scan.Space();
		return Scan.I == Scan.N;
	}
}
