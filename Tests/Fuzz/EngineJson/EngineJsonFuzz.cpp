// The engine's JSON reader on one text, taken as a file's bytes are (a byte order mark chooses the
// encoding, else UTF-8): read as an object, as an array and as any value, with numbers as numbers
// and as their text. A read that succeeds is written condensed and pretty, and both texts read
// back to the same condensed text: what the reader accepts, the writer writes so that it reads
// again unchanged. The one-pass readers are held to the streaming reader read notation by
// notation: the serializer's (the same model to the letter, the reader left alike) and the compact
// document's (the same texts read, the same model made).
#include "Dom/JsonCompactDocument.h"
#include "JsonSameModel.h"
#include "JsonStreamedDocument.h"
#include "Misc/FileHelper.h"
#include "Policies/CondensedJsonPrintPolicy.h"
#include "Policies/PrettyJsonPrintPolicy.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "Serialization/JsonWriter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
using FFlags = FJsonSerializer::EFlags;

template <typename PolicyType>
FString Write(const TSharedPtr<FJsonValue>& Value)
{
	FString Text;
	const auto Writer = TJsonWriterFactory<TCHAR, PolicyType>::Create(&Text);
	if (!FJsonSerializer::Serialize(Value, FString(), Writer))
	{
		std::fprintf(stderr, "a value that was read could not be written\n");
		std::abort();
	}
	return Text;
}

TSharedPtr<FJsonValue> ReadValue(const FString& Text, FFlags Flags)
{
	TSharedPtr<FJsonValue> Value;
	FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Text), Value, Flags);
	return Value;
}

[[noreturn]] void Differ(const char* What, const FString& Text, const std::string& Where = std::string())
{
	std::fprintf(stderr, "%s (%s) on: %s\n", What, Where.c_str(), TCHAR_TO_UTF8(*Text.Left(200)));
	std::abort();
}

void CheckOnePass(const FString& Text, FFlags Flags)
{
	const TSharedRef<TJsonReader<TCHAR>> Streamed = TJsonReaderFactory<>::Create(Text);
	const TSharedRef<TJsonReader<TCHAR>> OnePass = TJsonReaderFactory<>::Create(Text);
	TSharedPtr<FJsonValue> StreamedValue;
	TSharedPtr<FJsonValue> OnePassValue;
	const bool bStreamed = UE::Json::Private::ReadDocumentStreamed(*Streamed, StreamedValue, Flags);
	const bool bOnePass = FJsonSerializer::Deserialize(OnePass, OnePassValue, Flags);
	std::string Where;
	if (bStreamed != bOnePass || !JsonTest::SameModel(OnePassValue, StreamedValue, &Where))
	{
		Differ("the serializer's one pass reads otherwise than the streaming reader", Text, Where);
	}
	if (OnePass->GetErrorMessage() != Streamed->GetErrorMessage() || OnePass->GetLineNumber() != Streamed->GetLineNumber()
		|| OnePass->GetCharacterNumber() != Streamed->GetCharacterNumber() || OnePass->IsAtEnd() != Streamed->IsAtEnd()
		|| !OnePass->GetValueAsString().Equals(Streamed->GetValueAsString(), ESearchCase::CaseSensitive))
	{
		Differ("the serializer leaves its reader otherwise than the streaming reader", Text);
	}
	const double OnePassNumber = OnePass->GetValueAsNumber();
	const double StreamedNumber = Streamed->GetValueAsNumber();
	if (std::memcmp(&OnePassNumber, &StreamedNumber, sizeof(double)) != 0 || OnePass->GetValueAsBoolean() != Streamed->GetValueAsBoolean())
	{
		Differ("the serializer leaves its reader's last values otherwise", Text);
	}
	if (Flags != FFlags::None)
	{
		return;
	}
	const TSharedPtr<const FJsonCompactDocument> Compact = FJsonCompactDocument::Read(Text);
	if (Compact.IsValid() != bStreamed || (Compact.IsValid() && !JsonTest::SameModel(Compact->MakeValue(Compact->Root()), StreamedValue, &Where)))
	{
		Differ("the compact document reads otherwise than the streaming reader", Text, Where);
	}
	// Refusing names given twice only ever refuses more.
	const TSharedPtr<const FJsonCompactDocument> Strict = FJsonCompactDocument::Read(Text, FJsonCompactDocument::EReadFlags::RefuseNamesGivenTwice);
	if (Strict.IsValid() && (!bStreamed || !JsonTest::SameModel(Strict->MakeValue(Strict->Root()), StreamedValue, &Where)))
	{
		Differ("the compact document refusing names given twice reads otherwise", Text, Where);
	}
}

void CheckRewrite(const TSharedPtr<FJsonValue>& Value, FFlags Flags)
{
	const FString Condensed = Write<TCondensedJsonPrintPolicy<TCHAR>>(Value);
	for (const FString& Written : {Condensed, Write<TPrettyJsonPrintPolicy<TCHAR>>(Value)})
	{
		const TSharedPtr<FJsonValue> Again = ReadValue(Written, Flags);
		if (!Again.IsValid())
		{
			std::fprintf(stderr, "written text does not read again: %s\n", TCHAR_TO_UTF8(*Written));
			std::abort();
		}
		const FString Rewritten = Write<TCondensedJsonPrintPolicy<TCHAR>>(Again);
		if (Rewritten != Condensed)
		{
			std::fprintf(stderr, "written text reads back changed:\n%s\n%s\n", TCHAR_TO_UTF8(*Condensed), TCHAR_TO_UTF8(*Rewritten));
			std::abort();
		}
	}
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	if (Size > size_t(MAX_int32))
	{
		return 0;
	}
	FString Text;
	FFileHelper::BufferToString(Text, Data, int32(Size));
	for (const FFlags Flags : {FFlags::None, FFlags::StoreNumbersAsStrings})
	{
		CheckOnePass(Text, Flags);
		TSharedPtr<FJsonObject> Object;
		const bool bObject = FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Text), Object, Flags);
		TArray<TSharedPtr<FJsonValue>> Array;
		const bool bArray = FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Text), Array, Flags);
		const TSharedPtr<FJsonValue> Value = ReadValue(Text, Flags);
		// The kind-specific reads agree with the general one.
		if ((bObject && (!Value.IsValid() || Value->Type != EJson::Object)) || (bArray && (!Value.IsValid() || Value->Type != EJson::Array)))
		{
			std::fprintf(stderr, "an object or array read that the general read refuses\n");
			std::abort();
		}
		if (Value.IsValid())
		{
			CheckRewrite(Value, Flags);
		}
	}
	return 0;
}
