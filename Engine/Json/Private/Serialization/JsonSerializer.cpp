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
		// the document's last string or number and last boolean. False (the reader untouched) for a
		// text the pass refuses, or a reader that has read something already.
		static bool ReadWhole(TJsonReader<TCHAR>& Reader, TSharedPtr<FJsonValue>& OutValue, bool bNumbersAsText)
		{
			if (Reader.Position != 0 || Reader.bRootRead || !Reader.ErrorMessage.IsEmpty())
			{
				return false;
			}
			const TCHAR* const Begin = Reader.Text.Len() ? *Reader.Text : nullptr;
			const TCHAR* const End = Begin ? Begin + Reader.Text.Len() : nullptr;
			FJsonDomBuilder Builder(bNumbersAsText);
			TJsonScanner<FJsonDomBuilder> Scanner(Begin, End, Builder);
			if (!Scanner.Scan())
			{
				return false;
			}
			Reader.Position = Reader.Text.Len();
			Reader.bRootRead = true;
			Reader.bFinished = true;
			Reader.bLinesUncounted = true;
			Reader.Identifier.Reset();
			if (const TCHAR* const Last = Scanner.LastTextValue())
			{
				Reader.StringValue = Scanner.LastNumberEnd() ? FString(int32(Scanner.LastNumberEnd() - Last), Last) : TJsonScanner<FJsonDomBuilder>::StringAt(Last, End);
			}
			Reader.NumberValue = Scanner.LastNumberValue();
			Reader.bBoolValue = Scanner.LastBooleanValue();
			OutValue = Builder.TakeRoot();
			return true;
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
	// The one pass first; a text it refuses is read again notation by notation, so that the reader
	// says why.
	bool ReadAny(TJsonReader<TCHAR>& Reader, TSharedPtr<FJsonValue>& OutValue, FJsonSerializer::EFlags Flags)
	{
		OutValue.Reset();
		return UE::Json::Private::FReaderAccess::ReadWhole(Reader, OutValue, EnumHasAnyFlags(Flags, FJsonSerializer::EFlags::StoreNumbersAsStrings))
			|| ReadDocument(Reader, OutValue, Flags);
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
