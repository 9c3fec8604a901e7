// Builds the document model from a whole document's parts given in order (a TJsonScanner sink; the
// compact document replays its words into it too). The members of every open container wait on
// two shared stacks, so each array and object is made once at its end with exactly the room it
// needs. A name given twice keeps its last value, where the first stood (as SetField does).
#pragma once

#include "CoreMinimal.h"
#include "Dom/JsonObject.h"
#include "Dom/JsonValue.h"

namespace UE::Json::Private
{
	class FJsonDomBuilder
	{
	public:
		// With bInNumbersAsText, numbers are kept as FJsonValueNumberString of the text as read.
		explicit FJsonDomBuilder(bool bInNumbersAsText = false) : bNumbersAsText(bInNumbersAsText) {}

		void BeginObject() { Frames.Add({Values.Num(), Keys.Num()}); }
		void BeginArray() { Frames.Add({Values.Num(), -1}); }

		bool Key(const TCHAR* Chars, int32 Len)
		{
			Keys.Emplace(Len, Chars);
			return true;
		}

		void String(const TCHAR* Chars, int32 Len) { Place(MakeShared<FJsonValueString>(FString(Len, Chars))); }

		void Number(double Value, const TCHAR* Begin, const TCHAR* End)
		{
			if (bNumbersAsText)
			{
				Place(MakeShared<FJsonValueNumberString>(FString(int32(End - Begin), Begin)));
			}
			else
			{
				Place(MakeShared<FJsonValueNumber>(Value));
			}
		}

		void Boolean(bool bValue) { Place(MakeShared<FJsonValueBoolean>(bValue)); }
		void Null() { Place(MakeShared<FJsonValueNull>()); }

		void EndArray()
		{
			const FFrame Frame = Frames.Pop(false);
			const int32 Count = Values.Num() - Frame.ValuesStart;
			TArray<TSharedPtr<FJsonValue>> Elements;
			Elements.Reserve(Count);
			for (int32 Index = Frame.ValuesStart; Index < Values.Num(); ++Index)
			{
				Elements.Add(MoveTemp(Values[Index]));
			}
			Values.SetNum(Frame.ValuesStart, false);
			Place(MakeShared<FJsonValueArray>(MoveTemp(Elements)));
		}

		void EndObject()
		{
			const FFrame Frame = Frames.Pop(false);
			const int32 Count = Values.Num() - Frame.ValuesStart;
			const TSharedRef<FJsonObject> Object = MakeShared<FJsonObject>();
			if (Count > 0)
			{
				Object->Values.Reserve(Count);
			}
			for (int32 Index = 0; Index < Count; ++Index)
			{
				Object->Values.Add(MoveTemp(Keys[Frame.KeysStart + Index]), MoveTemp(Values[Frame.ValuesStart + Index]));
			}
			Keys.SetNum(Frame.KeysStart, false);
			Values.SetNum(Frame.ValuesStart, false);
			Place(MakeShared<FJsonValueObject>(Object));
		}

		// The whole document's value, once its last part was given.
		TSharedPtr<FJsonValue> TakeRoot() { return MoveTemp(Root); }

	private:
		struct FFrame
		{
			int32 ValuesStart;
			int32 KeysStart; // -1 for an array
		};

		void Place(TSharedPtr<FJsonValue>&& Value)
		{
			if (Frames.IsEmpty())
			{
				Root = MoveTemp(Value);
			}
			else
			{
				Values.Add(MoveTemp(Value));
			}
		}

		const bool bNumbersAsText;
		TArray<FFrame> Frames;
		TArray<TSharedPtr<FJsonValue>> Values;
		TArray<FString> Keys;
		TSharedPtr<FJsonValue> Root;
	};
}
