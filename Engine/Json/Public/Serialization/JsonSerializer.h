// Reads JSON text into the document model and writes the model out through a TJsonWriter.
#pragma once

#include "CoreMinimal.h"
#include "Dom/JsonObject.h"
#include "Dom/JsonValue.h"
#include "JsonGlobals.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonWriter.h"

class JSON_API FJsonSerializer
{
public:
	enum class EFlags : uint8
	{
		None = 0,
		// Numbers are kept as FJsonValueNumberString with the text as read.
		StoreNumbersAsStrings = 1,
	};

	// The top-level value must be of the asked kind; the whole text must be one JSON document.
	// On failure the output is reset and the reader's GetErrorMessage says why.
	static bool Deserialize(const TSharedRef<TJsonReader<TCHAR>>& Reader, TSharedPtr<FJsonObject>& OutObject, EFlags Flags = EFlags::None);
	static bool Deserialize(const TSharedRef<TJsonReader<TCHAR>>& Reader, TArray<TSharedPtr<FJsonValue>>& OutArray, EFlags Flags = EFlags::None);
	static bool Deserialize(const TSharedRef<TJsonReader<TCHAR>>& Reader, TSharedPtr<FJsonValue>& OutValue, EFlags Flags = EFlags::None);
	static bool Deserialize(TJsonReader<TCHAR>& Reader, TSharedPtr<FJsonObject>& OutObject, EFlags Flags = EFlags::None);
	static bool Deserialize(TJsonReader<TCHAR>& Reader, TArray<TSharedPtr<FJsonValue>>& OutArray, EFlags Flags = EFlags::None);
	static bool Deserialize(TJsonReader<TCHAR>& Reader, TSharedPtr<FJsonValue>& OutValue, EFlags Flags = EFlags::None);

	template <class WriterType>
	static bool Serialize(const TSharedRef<FJsonObject>& Object, const TSharedRef<WriterType>& Writer, bool bCloseWriter = true)
	{
		return SerializeObjectRoot(&Object.Get(), *Writer, bCloseWriter);
	}
	template <class WriterType>
	static bool Serialize(const TSharedPtr<FJsonObject>& Object, const TSharedRef<WriterType>& Writer, bool bCloseWriter = true)
	{
		return Object.IsValid() && SerializeObjectRoot(Object.Get(), *Writer, bCloseWriter);
	}
	template <class WriterType>
	static bool Serialize(const TSharedRef<const FJsonObject>& Object, const TSharedRef<WriterType>& Writer, bool bCloseWriter = true)
	{
		return SerializeObjectRoot(&Object.Get(), *Writer, bCloseWriter);
	}
	template <class WriterType>
	static bool Serialize(const TArray<TSharedPtr<FJsonValue>>& Array, const TSharedRef<WriterType>& Writer, bool bCloseWriter = true)
	{
		Writer->WriteArrayStart();
		bool bOk = true;
		for (const TSharedPtr<FJsonValue>& Element : Array)
		{
			bOk = SerializeValue(Element, nullptr, *Writer, 1) && bOk;
		}
		Writer->WriteArrayEnd();
		return Finish(*Writer, bOk, bCloseWriter);
	}
	// Writes one value; Identifier names it when the writer is inside an object.
	template <class WriterType>
	static bool Serialize(const TSharedPtr<FJsonValue>& Value, const FString& Identifier, const TSharedRef<WriterType>& Writer, bool bCloseWriter = true)
	{
		const bool bOk = SerializeValue(Value, Identifier.IsEmpty() ? nullptr : &Identifier, *Writer, 0);
		return Finish(*Writer, bOk, bCloseWriter);
	}

private:
	// The number text to write for a value that keeps its number as text.
	static FString NumberText(const FJsonValue& Value);

	template <class WriterType>
	static bool Finish(WriterType& Writer, bool bOk, bool bCloseWriter)
	{
		return bCloseWriter ? (Writer.Close() && bOk) : bOk;
	}

	template <class WriterType>
	static bool SerializeObjectRoot(const FJsonObject* Object, WriterType& Writer, bool bCloseWriter)
	{
		const bool bOk = SerializeObject(*Object, nullptr, Writer, 0);
		return Finish(Writer, bOk, bCloseWriter);
	}

	template <class WriterType>
	static bool SerializeObject(const FJsonObject& Object, const FString* Identifier, WriterType& Writer, int32 Depth)
	{
		if (Identifier)
		{
			Writer.WriteObjectStart(*Identifier);
		}
		else
		{
			Writer.WriteObjectStart();
		}
		bool bOk = true;
		for (const auto& Pair : Object.Values)
		{
			bOk = SerializeValue(Pair.Value, &Pair.Key, Writer, Depth + 1) && bOk;
		}
		Writer.WriteObjectEnd();
		return bOk;
	}

	template <class WriterType>
	static bool SerializeValue(const TSharedPtr<FJsonValue>& Value, const FString* Identifier, WriterType& Writer, int32 Depth)
	{
		// Deeper than any document the reader accepts, or a cycle: refuse rather than recurse on.
		if (Depth > UE::Json::MaxNestingDepth)
		{
			return false;
		}
		if (!Value.IsValid() || Value->IsNull())
		{
			Identifier ? Writer.WriteNull(*Identifier) : Writer.WriteNull();
			return true;
		}
		switch (Value->Type)
		{
		case EJson::String:
		{
			const FString Text = Value->AsString();
			Identifier ? Writer.WriteValue(*Identifier, Text) : Writer.WriteValue(Text);
			return true;
		}
		case EJson::Number:
			if (dynamic_cast<const FJsonValueNumberString*>(Value.Get()))
			{
				const FString Text = NumberText(*Value);
				Identifier ? Writer.WriteRawJSONValue(*Identifier, Text) : Writer.WriteRawJSONValue(Text);
			}
			else
			{
				const double Number = Value->AsNumber();
				Identifier ? Writer.WriteValue(*Identifier, Number) : Writer.WriteValue(Number);
			}
			return true;
		case EJson::Boolean:
		{
			const bool bValue = Value->AsBool();
			Identifier ? Writer.WriteValue(*Identifier, bValue) : Writer.WriteValue(bValue);
			return true;
		}
		case EJson::Array:
		{
			Identifier ? Writer.WriteArrayStart(*Identifier) : Writer.WriteArrayStart();
			bool bOk = true;
			for (const TSharedPtr<FJsonValue>& Element : Value->AsArray())
			{
				bOk = SerializeValue(Element, nullptr, Writer, Depth + 1) && bOk;
			}
			Writer.WriteArrayEnd();
			return bOk;
		}
		case EJson::Object:
		{
			const TSharedPtr<FJsonObject>& Object = Value->AsObject();
			if (!Object.IsValid())
			{
				Identifier ? Writer.WriteNull(*Identifier) : Writer.WriteNull();
				return true;
			}
			return SerializeObject(*Object, Identifier, Writer, Depth);
		}
		default:
			return false;
		}
	}
};

ENUM_CLASS_FLAGS(FJsonSerializer::EFlags);
