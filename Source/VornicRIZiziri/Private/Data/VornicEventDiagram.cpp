#include "Data/VornicEventDiagram.h"

#include "EventsSystems/Dynamic/VornicDynamicData.h"

#include "Data/VornicPackage.h"
#include "Dom/JsonObject.h"
#include "Dom/JsonValue.h"
#include "DocumentWriter/VornicProtobufWriter.h"
#include "Policies/PrettyJsonPrintPolicy.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "Serialization/JsonWriter.h"

namespace
{
	// The entity-key fields of a legacy diagram node's model, in the order they are fixed.
	const TCHAR* const LegacyKeys[] = {TEXT("uuid"), TEXT("scenenode"), TEXT("nodeA"), TEXT("nodeB"), TEXT("node"), TEXT("sequuid"),
		TEXT("sounduuid"), TEXT("ssuuid"), TEXT("varuuid"), TEXT("start-varuuid"), TEXT("end-varuuid"), TEXT("xvaruuid"), TEXT("yvaruuid"),
		TEXT("zvaruuid")};

	// The written document's text of an entity key read in a package.
	FString Rekey(const FString& Text, int32 PackageID)
	{
		return VornicProtobufWriter::RemapGuid(FVornicGUID(PackageID, Text));
	}

	// A missing or mistyped array counts as empty.
	const TArray<TSharedPtr<FJsonValue>>& ArrayOf(const FJsonObject& Object, const TCHAR* Field)
	{
		static const TArray<TSharedPtr<FJsonValue>> None;
		const TArray<TSharedPtr<FJsonValue>>* Array = nullptr;
		return Object.TryGetArrayField(Field, Array) && Array ? *Array : None;
	}

	TSharedPtr<FJsonObject> Parse(const FString& Text)
	{
		TSharedPtr<FJsonObject> Root;
		return FJsonSerializer::Deserialize(TJsonReaderFactory<TCHAR>::Create(Text), Root) && Root.IsValid() ? Root : nullptr;
	}

	TSharedPtr<FJsonObject> ObjectOf(const TSharedPtr<FJsonValue>& Value)
	{
		const TSharedPtr<FJsonObject>* Object = nullptr;
		return Value.IsValid() && Value->TryGetObject(Object) && Object ? *Object : nullptr;
	}

	bool IsKeyCarrying(EDynamicPortDataType Type)
	{
		switch (Type)
		{
		case EDynamicPortDataType::eSceneNode:
		case EDynamicPortDataType::eSequence:
		case EDynamicPortDataType::eSceneState:
		case EDynamicPortDataType::eVariable:
		case EDynamicPortDataType::eVoiceCommand:
		case EDynamicPortDataType::eMaterial:
			return true;
		default:
			return false;
		}
	}

	FString Pretty(const TSharedPtr<FJsonObject>& Object)
	{
		FString Out;
		const TSharedRef<TJsonWriter<TCHAR, TPrettyJsonPrintPolicy<TCHAR>>> Writer = TJsonWriterFactory<TCHAR, TPrettyJsonPrintPolicy<TCHAR>>::Create(&Out);
		FJsonSerializer::Serialize(Object, Writer);
		return Out;
	}
}

EDynamicPortDataType FVornicEventDiagram::PortTypeFromJson2(const FJsonObject& DataType)
{
	FString Widget;
	FString Id;
	DataType.TryGetStringField(TEXT("type_widget"), Widget);
	DataType.TryGetStringField(TEXT("type_id"), Id);
	if (Widget.Equals(TEXT("SceneNodeQuery"), ESearchCase::IgnoreCase))
	{
		return EDynamicPortDataType::eSceneNodeQuery;
	}
	if (Widget.Equals(TEXT("UserQuery"), ESearchCase::IgnoreCase))
	{
		return EDynamicPortDataType::eUserQuery;
	}
	static const TPair<const TCHAR*, EDynamicPortDataType> ById[] = {
		{TEXT("SceneNode"), EDynamicPortDataType::eSceneNode},
		{TEXT("Boolean"), EDynamicPortDataType::eBoolean},
		{TEXT("Execution"), EDynamicPortDataType::eExecution},
		{TEXT("Number"), EDynamicPortDataType::eNumber},
		{TEXT("Integer"), EDynamicPortDataType::eInteger},
		{TEXT("String"), EDynamicPortDataType::eString},
		{TEXT("Variable"), EDynamicPortDataType::eVariable},
		{TEXT("SceneState"), EDynamicPortDataType::eSceneState},
		{TEXT("Material"), EDynamicPortDataType::eMaterial},
		{TEXT("Color"), EDynamicPortDataType::eColor},
		{TEXT("Sequence"), EDynamicPortDataType::eSequence},
		{TEXT("User"), EDynamicPortDataType::eUserReference},
		{TEXT("MediaAction"), EDynamicPortDataType::eMediaAction},
		{TEXT("VoiceCommand"), EDynamicPortDataType::eVoiceCommand},
		{TEXT("Hand"), EDynamicPortDataType::eHand},
	};
	for (const auto& Entry : ById)
	{
		if (Id.Equals(Entry.Key, ESearchCase::IgnoreCase))
		{
			return Entry.Value;
		}
	}
	return Id.StartsWith(TEXT("Option<"), ESearchCase::IgnoreCase) ? EDynamicPortDataType::eStringOption : EDynamicPortDataType::eInvalid;
}

FString FVornicEventDiagram::GetFixedJsonContent(const UVornicPackage* Package) const
{
	const int32 PackageID = IsValid(Package) ? Package->GetPackageID() : -1;
	return Type == 2 ? HandleDynamicDiagram(PackageID) : HandleLegacyDiagram(PackageID);
}

FString FVornicEventDiagram::HandleDynamicDiagram(int32 PackageId) const
{
	const TSharedPtr<FJsonObject> Root = Parse(RawJsonContent);
	if (!Root)
	{
		return RawJsonContent;
	}
	for (const TSharedPtr<FJsonValue>& NodeValue : ArrayOf(*Root, TEXT("nodes")))
	{
		const TSharedPtr<FJsonObject> Node = ObjectOf(NodeValue);
		const TSharedPtr<FJsonObject> Internal = Node ? ObjectOf(Node->TryGetField(TEXT("internal-data"))) : nullptr;
		if (!Internal)
		{
			continue;
		}
		for (const TCHAR* Side : {TEXT("output_ports"), TEXT("input_ports")})
		{
			for (const TSharedPtr<FJsonValue>& PortValue : ArrayOf(*Internal, Side))
			{
				// Only ports of the key-carrying types hold an entity GUID in their data.
				const TSharedPtr<FJsonObject> Port = ObjectOf(PortValue);
				const TSharedPtr<FJsonObject> Keyed = Port ? ObjectOf(Port->TryGetField(TEXT("data"))) : nullptr;
				const TSharedPtr<FJsonObject> DataType = Keyed ? ObjectOf(Port->TryGetField(TEXT("data_type"))) : nullptr;
				FString Guid;
				if (DataType && IsKeyCarrying(PortTypeFromJson2(*DataType)) && Keyed->TryGetStringField(TEXT("guid"), Guid))
				{
					Keyed->SetStringField(TEXT("guid"), Rekey(Guid, PackageId));
				}
			}
		}
	}
	return Pretty(Root);
}

FString FVornicEventDiagram::HandleLegacyDiagram(int32 PackageId) const
{
	const TSharedPtr<FJsonObject> Root = Parse(RawJsonContent);
	if (!Root)
	{
		return RawJsonContent;
	}
	for (const TSharedPtr<FJsonValue>& NodeValue : ArrayOf(*Root, TEXT("nodes")))
	{
		const TSharedPtr<FJsonObject> Node = ObjectOf(NodeValue);
		const TSharedPtr<FJsonObject> Model = Node ? ObjectOf(Node->TryGetField(TEXT("model"))) : nullptr;
		if (!Model)
		{
			continue;
		}
		for (const TCHAR* Key : LegacyKeys)
		{
			// The key matches whatever letter case the diagram gave it; the field keeps its spelling.
			for (TPair<FString, TSharedPtr<FJsonValue>>& Field : Model->Values)
			{
				FString Text;
				if (Field.Key.Equals(Key, ESearchCase::IgnoreCase) && Field.Value.IsValid() && !Field.Value->IsNull() && Field.Value->TryGetString(Text))
				{
					Field.Value = MakeShared<FJsonValueString>(Rekey(Text, PackageId));
				}
			}
		}
	}
	return Pretty(Root);
}
