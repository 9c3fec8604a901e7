#include "Dom/JsonCompactDocument.h"
#include "JsonTestUtil.h"

#include <gtest/gtest.h>

namespace
{
	template <typename ObjectType>
	SIZE_T Block()
	{
		return sizeof(SharedPointerInternals::TIntrusiveReferenceController<ObjectType>);
	}

	// What a made model holds as its own parts say: each value's shared block and what its
	// containers and strings report, without the allocator's rounding (so at most what it holds).
	SIZE_T Reported(const FJsonValue& Value)
	{
		const TArray<TSharedPtr<FJsonValue>>* Array = nullptr;
		const TSharedPtr<FJsonObject>* Object = nullptr;
		FString Text;
		switch (Value.Type)
		{
		case EJson::String:
			Value.TryGetString(Text);
			return Block<FJsonValueString>() + Text.GetAllocatedSize();
		case EJson::Number:
			return Block<FJsonValueNumber>();
		case EJson::Boolean:
			return Block<FJsonValueBoolean>();
		case EJson::Array:
		{
			Value.TryGetArray(Array);
			SIZE_T Bytes = Block<FJsonValueArray>() + Array->GetAllocatedSize();
			for (const TSharedPtr<FJsonValue>& Element : *Array)
			{
				Bytes += Reported(*Element);
			}
			return Bytes;
		}
		case EJson::Object:
		{
			Value.TryGetObject(Object);
			SIZE_T Bytes = Block<FJsonValueObject>() + Block<FJsonObject>() + (*Object)->Values.GetAllocatedSize();
			for (const TPair<FString, TSharedPtr<FJsonValue>>& Member : (*Object)->Values)
			{
				Bytes += Member.Key.GetAllocatedSize() + Reported(*Member.Value);
			}
			return Bytes;
		}
		default:
			return Block<FJsonValueNull>();
		}
	}
}

// What a compact document says the model of a value will hold, before it is made, is never less
// than what the made model's parts report, and not much more (the allocator's headers and steps),
// for the shapes whose models hold the most and for rows of every kind of value.
TEST(JsonModelBytes, TheModelsBytesAreFoundBeforeItIsMadeAndNotTooFewOfThem)
{
	const auto Repeated = [](const FString& Element, int32 Count) {
		TArray<FString> Elements;
		Elements.Init(Element, Count);
		return TEXT("[") + FString::Join(Elements, TEXT(",")) + TEXT("]");
	};
	const FString Row = TEXT(R"({"guid":"6f9619ff-8b86-d011-b42d-00c04fc91234","name":"node \u00e9","p":[1.25,1.5,0.75],"on":true,"n":null,"e":"","o":{}})");
	const FString Members = TEXT("{") + FString::JoinBy(TArray<int32>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}), TEXT(","), [](int32 N) { return FString::Printf(TEXT("\"m%d\":%d"), N, N); }) + TEXT("}");
	const FString Cases[] = {Repeated(TEXT("{}"), 3000), Repeated(TEXT("{\"a\":0}"), 3000), Repeated(FString::ChrN(500, TEXT('[')) + FString::ChrN(500, TEXT(']')), 4),
		Repeated(TEXT("[]"), 3000), Repeated(Row, 500), Repeated(Members, 200), TEXT("\"a lone string\""), TEXT("7")};
	for (const FString& Text : Cases)
	{
		const TSharedPtr<const FJsonCompactDocument> Compact = FJsonCompactDocument::Read(Text);
		ASSERT_TRUE(Compact.IsValid()) << U8(Text.Left(40));
		const SIZE_T Estimate = Compact->ModelBytesOf(Compact->Root());
		const SIZE_T Made = Reported(*Compact->MakeValue(Compact->Root()));
		EXPECT_GE(Estimate, Made) << U8(Text.Left(40));
		EXPECT_LE(double(Estimate), 1.6 * double(Made)) << U8(Text.Left(40));
	}
}
