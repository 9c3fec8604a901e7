// Whether two document models are the same to the letter: kinds, member names in the same order and
// spelling, strings unit for unit, numbers bit for bit (numbers kept as text by their text). Shared
// by the tests and fuzz targets that hold a fast reader to the streaming one.
#pragma once

#include "Dom/JsonObject.h"
#include "Dom/JsonValue.h"

#include <cstring>
#include <string>

namespace JsonTest
{
	inline std::string Utf8Of(const FString& Text)
	{
		std::string Out;
		UE::Core::Private::ConvertUtf16ToUtf8(*Text, Text.Len(), Out);
		return Out;
	}

	// False with OutWhere (when given) naming the first difference as a path of names and indices.
	inline bool SameModel(const TSharedPtr<FJsonValue>& A, const TSharedPtr<FJsonValue>& B, std::string* OutWhere = nullptr, const std::string& Path = "$")
	{
		const auto Differ = [OutWhere, &Path](const char* What) {
			if (OutWhere)
			{
				*OutWhere = Path + ": " + What;
			}
			return false;
		};
		if (A.IsValid() != B.IsValid())
		{
			return Differ("one side has no value");
		}
		if (!A.IsValid())
		{
			return true;
		}
		if (A->Type != B->Type)
		{
			return Differ("kinds differ");
		}
		switch (A->Type)
		{
		case EJson::String:
		case EJson::Number:
		{
			const bool bTextA = A->Type == EJson::String || dynamic_cast<const FJsonValueNumberString*>(A.Get());
			const bool bTextB = B->Type == EJson::String || dynamic_cast<const FJsonValueNumberString*>(B.Get());
			if (bTextA != bTextB)
			{
				return Differ("a number as text beside a number");
			}
			if (bTextA)
			{
				FString TextA;
				FString TextB;
				A->TryGetString(TextA);
				B->TryGetString(TextB);
				return TextA.Equals(TextB, ESearchCase::CaseSensitive) || Differ("texts differ");
			}
			const double NumberA = A->AsNumber();
			const double NumberB = B->AsNumber();
			return std::memcmp(&NumberA, &NumberB, sizeof(double)) == 0 || Differ("numbers differ");
		}
		case EJson::Boolean:
			return A->AsBool() == B->AsBool() || Differ("booleans differ");
		case EJson::Array:
		{
			const TArray<TSharedPtr<FJsonValue>>& ElementsA = A->AsArray();
			const TArray<TSharedPtr<FJsonValue>>& ElementsB = B->AsArray();
			if (ElementsA.Num() != ElementsB.Num())
			{
				return Differ("arrays of other lengths");
			}
			for (int32 Index = 0; Index < ElementsA.Num(); ++Index)
			{
				if (!SameModel(ElementsA[Index], ElementsB[Index], OutWhere, Path + "[" + std::to_string(Index) + "]"))
				{
					return false;
				}
			}
			return true;
		}
		case EJson::Object:
		{
			const TSharedPtr<FJsonObject>& ObjectA = A->AsObject();
			const TSharedPtr<FJsonObject>& ObjectB = B->AsObject();
			if (ObjectA.IsValid() != ObjectB.IsValid() || (ObjectA.IsValid() && ObjectA->Values.Num() != ObjectB->Values.Num()))
			{
				return Differ("objects of other sizes");
			}
			if (!ObjectA.IsValid())
			{
				return true;
			}
			auto ItB = ObjectB->Values.CreateConstIterator();
			for (const auto& Member : ObjectA->Values)
			{
				const std::string Name = Path + "." + Utf8Of(Member.Key);
				if (!Member.Key.Equals(ItB.Key(), ESearchCase::CaseSensitive))
				{
					return Differ(("names differ: " + Utf8Of(Member.Key) + " and " + Utf8Of(ItB.Key())).c_str());
				}
				if (!SameModel(Member.Value, ItB.Value(), OutWhere, Name))
				{
					return false;
				}
				++ItB;
			}
			return true;
		}
		default:
			return true;
		}
	}
}
