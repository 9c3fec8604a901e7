#include "Serialization/JsonSerializer.h"

#include "Dom/JsonDomBuilder.h"
#include "JsonNumbers.h"
#include "JsonScanner.h"
#include "JsonStreamedDocument.h"

namespace UE::Json::Private
{
	struct FReaderAccess
	{
		// Reads the whole text of a reader that has read nothing yet in one pass, and leaves the
		// reader as reading it notation by notation would have: finished, its last values those of
		// the document's last string or number and last boolean. False for a text the pass refuses
		// (bOutSaidWhy: the reader then says why, as reading it notation by notation would have
		// left it), or for a reader that has read something already (the reader untouched).
		static bool ReadWhole(TJsonReader<TCHAR>& Reader, TSharedPtr<FJsonValue>& OutValue, bool bNumbersAsText, bool& bOutSaidWhy)
		{
			bOutSaidWhy = false;
			if (Reader.Position != 0 || Reader.bRootRead || !Reader.ErrorMessage.IsEmpty())
			{
				return false;
			}
			const TCHAR* const Begin = Reader.Text.Len() ? *Reader.Text : nullptr;
			const TCHAR* const End = Begin ? Begin + Reader.Text.Len() : nullptr;
			FJsonDomBuilder Builder(bNumbersAsText);
			TJsonScanner<FJsonDomBuilder> Scanner(Begin, End, Builder, Reader.MaxDepth);
			if (!Scanner.Scan())
			{
				bOutSaidWhy = SayWhyRefused(Reader, Scanner, Begin, End);
				return false;
			}
			Reader.Position = Reader.Text.Len();
			Reader.bRootRead = true;
			Reader.bFinished = true;
			Reader.bLinesUncounted = true;
			Reader.Identifier.Reset();
			TakeLastValues(Reader, Scanner, End);
			OutValue = Builder.TakeRoot();
			return true;
		}

	private:
		using FScanner = TJsonScanner<FJsonDomBuilder>;

		static void TakeLastValues(TJsonReader<TCHAR>& Reader, const FScanner& Scanner, const TCHAR* End)
		{
			if (const TCHAR* const Last = Scanner.LastTextValue())
			{
				Reader.StringValue = Scanner.LastNumberEnd() ? FString(int32(Scanner.LastNumberEnd() - Last), Last) : FScanner::StringAt(Last, End);
			}
			Reader.NumberValue = Scanner.LastNumberValue();
			Reader.bBoolValue = Scanner.LastBooleanValue();
		}

		// The reader is put where the refused step began, in the state the notations before it
		// leave it in, and reads that step: the refusal is said and placed as reading the whole
		// text notation by notation says it, for the cost of the one step. False (the reader put
		// back at the start) when the step reads after all, which would be a fault of the pass.
		static bool SayWhyRefused(TJsonReader<TCHAR>& Reader, const FScanner& Scanner, const TCHAR* Begin, const TCHAR* End)
		{
			const int32 At = Begin ? int32(Scanner.RefusedStepStart() - Begin) : 0;
			Reader.Position = At;
			Reader.bRootRead = Scanner.RefusedStepAfterRoot();
			Reader.Stack.Reset(Scanner.RefusedStepDepth());
			for (int32 Level = 0; Level < Scanner.RefusedStepDepth(); ++Level)
			{
				Reader.Stack.Add({Scanner.IsObjectLevel(Level), Scanner.LevelHadMember(Level)});
			}
			TakeLastValues(Reader, Scanner, End);
			LineAndCharacterAt(Begin, Begin + At, Reader.LineNumber, Reader.CharacterNumber);
			EJsonNotation Notation;
			while (Reader.ReadNext(Notation))
			{
			}
			if (!Reader.ErrorMessage.IsEmpty())
			{
				return true;
			}
			Reader.Position = 0;
			Reader.bRootRead = false;
			Reader.bFinished = false;
			Reader.Stack.Reset();
			Reader.LineNumber = 1;
			Reader.CharacterNumber = 0;
			Reader.Identifier.Reset();
			Reader.StringValue.Reset();
			Reader.NumberValue = 0.0;
			Reader.bBoolValue = false;
			return false;
		}
	};
}

namespace
{
	// One open container while a document is read.
	struct FOpenContainer
	{
		TSharedPtr<FJsonObject> Object; // set for an object
		TArray<TSharedPtr<FJsonValue>> Array;
		FString Identifier; // the container's own name in its parent object
	};

	// Reads one whole document into OutValue, without recursion.
	bool ReadDocument(TJsonReader<TCHAR>& Reader, TSharedPtr<FJsonValue>& OutValue, FJsonSerializer::EFlags Flags)
	{
		OutValue.Reset();
		TArray<FOpenContainer> Open;
		TSharedPtr<FJsonValue> Root;
		EJsonNotation Notation;
		while (!Root.IsValid())
		{
			if (!Reader.ReadNext(Notation))
			{
				return false;
			}
			TSharedPtr<FJsonValue> Value;
			FString Identifier = Reader.GetIdentifier();
			switch (Notation)
			{
			case EJsonNotation::ObjectStart:
			case EJsonNotation::ArrayStart:
			{
				FOpenContainer& Container = Open.Emplace_GetRef();
				if (Notation == EJsonNotation::ObjectStart)
				{
					Container.Object = MakeShared<FJsonObject>();
				}
				Container.Identifier = MoveTemp(Identifier);
				continue;
			}
			case EJsonNotation::ObjectEnd:
			case EJsonNotation::ArrayEnd:
			{
				if (Open.Num() == 0)
				{
					return false;
				}
				FOpenContainer Container = MoveTemp(Open.Last());
				Open.Pop();
				if (Container.Object.IsValid())
				{
					Value = MakeShared<FJsonValueObject>(MoveTemp(Container.Object));
				}
				else
				{
					Value = MakeShared<FJsonValueArray>(MoveTemp(Container.Array));
				}
				Identifier = MoveTemp(Container.Identifier);
				break;
			}
			case EJsonNotation::String:
				Value = MakeShared<FJsonValueString>(Reader.GetValueAsString());
				break;
			case EJsonNotation::Number:
				if (EnumHasAnyFlags(Flags, FJsonSerializer::EFlags::StoreNumbersAsStrings))
				{
					Value = MakeShared<FJsonValueNumberString>(Reader.GetValueAsNumberString());
				}
				else
				{
					Value = MakeShared<FJsonValueNumber>(Reader.GetValueAsNumber());
				}
				break;
			case EJsonNotation::Boolean:
				Value = MakeShared<FJsonValueBoolean>(Reader.GetValueAsBoolean());
				break;
			case EJsonNotation::Null:
				Value = MakeShared<FJsonValueNull>();
				break;
			default:
				return false;
			}

			if (Open.Num() == 0)
			{
				Root = Value;
			}
			else if (Open.Last().Object.IsValid())
			{
				// A name given twice keeps the last value.
				Open.Last().Object->SetField(Identifier, Value);
			}
			else
			{
				Open.Last().Array.Add(Value);
			}
		}
		// Nothing but white space may follow the document.
		if (Reader.ReadNext(Notation) || !Reader.IsAtEnd())
		{
			return false;
		}
		OutValue = Root;
		return true;
	}
}

bool UE::Json::Private::ReadDocumentStreamed(TJsonReader<TCHAR>& Reader, TSharedPtr<FJsonValue>& OutValue, FJsonSerializer::EFlags Flags)
{
	return ReadDocument(Reader, OutValue, Flags);
}

namespace
{
	// The one pass first (which says why it refuses a text); notation by notation for a reader that
	// has read something already.
	bool ReadAny(TJsonReader<TCHAR>& Reader, TSharedPtr<FJsonValue>& OutValue, FJsonSerializer::EFlags Flags)
	{
		OutValue.Reset();
		bool bSaidWhy = false;
		if (UE::Json::Private::FReaderAccess::ReadWhole(Reader, OutValue, EnumHasAnyFlags(Flags, FJsonSerializer::EFlags::StoreNumbersAsStrings), bSaidWhy))
		{
			return true;
		}
		return !bSaidWhy && ReadDocument(Reader, OutValue, Flags);
	}
}

bool FJsonSerializer::Deserialize(TJsonReader<TCHAR>& Reader, TSharedPtr<FJsonValue>& OutValue, EFlags Flags)
{
	return ReadAny(Reader, OutValue, Flags);
}

bool FJsonSerializer::Deserialize(TJsonReader<TCHAR>& Reader, TSharedPtr<FJsonObject>& OutObject, EFlags Flags)
{
	OutObject.Reset();
	TSharedPtr<FJsonValue> Value;
	const TSharedPtr<FJsonObject>* Object = nullptr;
	if (!ReadAny(Reader, Value, Flags) || !Value->TryGetObject(Object))
	{
		return false;
	}
	OutObject = *Object;
	return true;
}

bool FJsonSerializer::Deserialize(TJsonReader<TCHAR>& Reader, TArray<TSharedPtr<FJsonValue>>& OutArray, EFlags Flags)
{
	OutArray.Reset();
	TSharedPtr<FJsonValue> Value;
	const TArray<TSharedPtr<FJsonValue>>* Array = nullptr;
	if (!ReadAny(Reader, Value, Flags) || !Value->TryGetArray(Array))
	{
		return false;
	}
	OutArray = *Array;
	return true;
}

bool FJsonSerializer::Deserialize(const TSharedRef<TJsonReader<TCHAR>>& Reader, TSharedPtr<FJsonObject>& OutObject, EFlags Flags)
{
	return Deserialize(*Reader, OutObject, Flags);
}

bool FJsonSerializer::Deserialize(const TSharedRef<TJsonReader<TCHAR>>& Reader, TArray<TSharedPtr<FJsonValue>>& OutArray, EFlags Flags)
{
	return Deserialize(*Reader, OutArray, Flags);
}

bool FJsonSerializer::Deserialize(const TSharedRef<TJsonReader<TCHAR>>& Reader, TSharedPtr<FJsonValue>& OutValue, EFlags Flags)
{
	return Deserialize(*Reader, OutValue, Flags);
}

FString FJsonSerializer::NumberText(const FJsonValue& Value)
{
	FString Text;
	Value.TryGetString(Text);
	if (UE::Json::Private::IsJsonNumber(Text))
	{
		return Text;
	}
	// Text that is not a JSON number is written as the number it reads as (or null).
	double Number = 0.0;
	if (Value.TryGetNumber(Number))
	{
		return UE::Json::Private::FormatNumber(Number);
	}
	return FString(TEXT("null"));
}
