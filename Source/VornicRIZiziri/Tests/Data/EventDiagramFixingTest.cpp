// Writing a diagram back re-keys the entity GUIDs its JSON names: the key-carrying ports of a dynamic
// diagram and the listed model keys of a legacy one; everything else is carried through unchanged.
#include "Data/VornicData.h"
#include "Data/VornicEventDiagram.h"
#include "Data/VornicPackage.h"
#include "Dom/JsonObject.h"
#include "Dom/JsonValue.h"
#include "DocumentWriter/VornicProtobufWriter.h"
#include "EventsSystems/Dynamic/VornicDynamicData.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace
{
	// Gives null for text that is no JSON object, so a test can assert on the pointer before it
	// reads any field.
	TSharedPtr<FJsonObject> Parse(const FString& Text)
	{
		TSharedPtr<FJsonObject> Root;
		return FJsonSerializer::Deserialize(TJsonReaderFactory<TCHAR>::Create(Text), Root) ? Root : nullptr;
	}

	// The ID is what matters here: it decides whether the keys of a diagram keep their GUID or get
	// a new one.
	UVornicPackage* Package(int32 ID)
	{
		UVornicPackage* Made = NewObject<UVornicPackage>();
		Made->InitPackage(ID);
		return Made;
	}

	// Each call builds its own diagram and its own package, so a key that comes out the same in
	// two calls cannot depend on either object being shared.
	FString Fixed(int32 Type, const FString& Json, int32 PackageID)
	{
		FVornicEventDiagram Diagram;
		Diagram.Type = Type;
		Diagram.SetRawJsonContent(Json);
		return Diagram.GetFixedJsonContent(Package(PackageID));
	}

	// The "data" value of one port of the first node.
	TSharedPtr<FJsonValue> PortData(const TSharedPtr<FJsonObject>& Root, const TCHAR* Side, int32 Index)
	{
		const TSharedPtr<FJsonObject> Internal = Root->GetArrayField(TEXT("nodes"))[0]->AsObject()->GetObjectField(TEXT("internal-data"));
		return Internal->GetArrayField(Side)[Index]->AsObject()->TryGetField(TEXT("data"));
	}

	// The marker for a port without an object differs from an empty string, because an empty guid
	// is a result that one of the tests expects.
	FString PortGuid(const TSharedPtr<FJsonObject>& Root, const TCHAR* Side, int32 Index)
	{
		const TSharedPtr<FJsonValue> Data = PortData(Root, Side, Index);
		return Data && Data->Type == EJson::Object ? Data->AsObject()->GetStringField(TEXT("guid")) : TEXT("<no object>");
	}

	// Upper case is the form in which a rewritten key appears. The tests put lower case in, so the
	// letter case shows whether a port was touched even when the GUID stays the same.
	FString Upper(const FString& Text) { return Text.ToUpper(); }
}

TEST(EventDiagramFixing, PortTypesFollowTheWidgetFirstThenTheTypeId)
{
	// The first row has a type id that would give eSceneNode by itself, yet the widget wins. The
	// rows "userquery" and "scenenode" show that letter case does not count, and an unknown or
	// empty id gives eInvalid.
	const struct
	{
		const TCHAR* Widget;
		const TCHAR* Id;
		EDynamicPortDataType Expected;
	} Cases[] = {
		{TEXT("SceneNodeQuery"), TEXT("SceneNode"), EDynamicPortDataType::eSceneNodeQuery},
		{TEXT("userquery"), TEXT("User"), EDynamicPortDataType::eUserQuery},
		{nullptr, TEXT("scenenode"), EDynamicPortDataType::eSceneNode},
		{nullptr, TEXT("User"), EDynamicPortDataType::eUserReference},
		{nullptr, TEXT("Hand"), EDynamicPortDataType::eHand},
		{nullptr, TEXT("Color"), EDynamicPortDataType::eColor},
		{nullptr, TEXT("option<Left|Right>"), EDynamicPortDataType::eStringOption},
		{nullptr, TEXT("Transform"), EDynamicPortDataType::eInvalid},
		{nullptr, TEXT(""), EDynamicPortDataType::eInvalid},
	};
	for (const auto& Case : Cases)
	{
		FJsonObject DataType;
		// A null widget leaves the field out altogether, so these rows cover a missing type_widget
		// and not an empty one.
		if (Case.Widget)
		{
			DataType.SetStringField(TEXT("type_widget"), Case.Widget);
		}
		DataType.SetStringField(TEXT("type_id"), Case.Id);
		EXPECT_EQ(FVornicEventDiagram::PortTypeFromJson2(DataType), Case.Expected) << TCHAR_TO_UTF8(Case.Id);
	}
}

TEST(EventDiagramFixing, DynamicDiagramsRekeyOnlyKeyCarryingPorts)
{
	const FGuid Door = FGuid::NewGuid();
	const FString Lower = Door.ToString(EGuidFormats::DigitsWithHyphens).ToLower();
	// All four placeholders take the same GUID, so any difference between the ports afterwards
	// comes from their data type alone. The remaining ports hold a number, a null and text that is
	// no GUID.
	const FString Json = FString::Printf(TEXT(R"({"nodes":[{"type":"response","internal-data":{
		"output_ports":[{"data_type":{"type_id":"SceneNode"},"data":{"guid":"%s"}},
			{"data_type":{"type_id":"User"},"data":{"guid":"%s"}},
			{"data_type":{"type_id":"Number"},"data":3}],
		"input_ports":[{"data_type":{"type_id":"SceneNode","type_widget":"SceneNodeQuery"},"data":{"guid":"%s"}},
			{"data_type":{"type_id":"Variable"},"data":{"guid":"%s"}},
			{"data_type":{"type_id":"Sequence"},"data":null},
			{"data_type":{"type_id":"Material"},"data":{"guid":"not a key"}}]}}],
		"connections":[{"from":1,"to":2}],"extra":"kept"})"),
		*Lower, *Lower, *Lower, *Lower);

	// Main package: keys keep their GUID, written in upper case.
	const TSharedPtr<FJsonObject> Main = Parse(Fixed(2, Json, UVornicData::MainPackageID));
	ASSERT_TRUE(Main);
	EXPECT_EQ(PortGuid(Main, TEXT("output_ports"), 0), Upper(Lower));
	EXPECT_EQ(PortGuid(Main, TEXT("output_ports"), 1), Lower) << "a user reference carries no entity key";
	// Data that is no object passes through with its JSON type intact.
	EXPECT_EQ(PortData(Main, TEXT("output_ports"), 2)->AsNumber(), 3.0);
	EXPECT_EQ(PortGuid(Main, TEXT("input_ports"), 0), Lower) << "a query port is no node port";
	EXPECT_EQ(PortGuid(Main, TEXT("input_ports"), 1), Upper(Lower));
	EXPECT_TRUE(PortData(Main, TEXT("input_ports"), 2)->IsNull());
	// The Material port does carry a key, so its text is read as a GUID; the failed read gives an
	// empty string and the original text is not kept.
	EXPECT_EQ(PortGuid(Main, TEXT("input_ports"), 3), TEXT("")) << "text that is no key becomes empty";
	EXPECT_EQ(Main->GetStringField(TEXT("extra")), TEXT("kept"));
	EXPECT_EQ(Main->GetArrayField(TEXT("connections")).Num(), 1);

	// Another package: a fresh key, the same one for every mention in this and a later diagram.
	const int32 Imported = 4711;
	// The same JSON is written twice under one package ID to show that the mapping outlives a
	// single diagram.
	const TSharedPtr<FJsonObject> First = Parse(Fixed(2, Json, Imported));
	const TSharedPtr<FJsonObject> Second = Parse(Fixed(2, Json, Imported));
	ASSERT_TRUE(First && Second);
	const FString Rekeyed = PortGuid(First, TEXT("output_ports"), 0);
	// The expected key is asked for after the diagrams were written, so RemapGuid must answer the
	// same for the same package ID and GUID each time. References from other parts of a document
	// rely on that.
	EXPECT_EQ(Rekeyed, VornicProtobufWriter::RemapGuid(FVornicGUID(Imported, Door)));
	EXPECT_NE(Rekeyed, Upper(Lower));
	// The scene node port and the variable port named the same GUID, so they must still agree
	// after the change.
	EXPECT_EQ(PortGuid(First, TEXT("input_ports"), 1), Rekeyed);
	EXPECT_EQ(PortGuid(Second, TEXT("output_ports"), 0), Rekeyed);
}

TEST(EventDiagramFixing, LegacyDiagramsRekeyTheListedModelKeysInAnyLetterCase)
{
	const FGuid Node = FGuid::NewGuid();
	const FGuid Variable = FGuid::NewGuid();
	const FString NodeText = Node.ToString(EGuidFormats::DigitsWithHyphens).ToLower();
	const FString VariableText = Variable.ToString(EGuidFormats::DigitsWithHyphens);
	// The placeholders are, in order, node, variable, node, variable. "name" holds the same GUID
	// text as "UUID", so only the name of the field can decide which of the two is rewritten.
	const FString Json = FString::Printf(TEXT(R"({"nodes":[{"model":{"UUID":"%s","varuuid":"%s","name":"%s","sounduuid":null}},
		{"model":{"Start-VarUUID":"%s"}},{"no-model":true}]})"),
		*NodeText, *VariableText, *NodeText, *VariableText);
	const int32 Imported = 4712;
	// Types 0 and 1 both take the legacy path through "model"; the dynamic tests use type 2.
	for (const int32 Type : {0, 1})
	{
		const TSharedPtr<FJsonObject> Root = Parse(Fixed(Type, Json, Imported));
		ASSERT_TRUE(Root);
		const TArray<TSharedPtr<FJsonValue>>& Nodes = Root->GetArrayField(TEXT("nodes"));
		// The node without a model has to survive as well, so the count stays at three.
		ASSERT_EQ(Nodes.Num(), 3);
		const TSharedPtr<FJsonObject> Model = Nodes[0]->AsObject()->GetObjectField(TEXT("model"));
		const FString NodeKey = VornicProtobufWriter::RemapGuid(FVornicGUID(Imported, Node));
		const FString VariableKey = VornicProtobufWriter::RemapGuid(FVornicGUID(Imported, Variable));
		EXPECT_EQ(Model->GetStringField(TEXT("UUID")), NodeKey);
		EXPECT_EQ(Model->GetStringField(TEXT("varuuid")), VariableKey);
		EXPECT_EQ(Model->GetStringField(TEXT("name")), NodeText) << "only the listed keys carry entity keys";
		// A listed key whose value is null stays null and gets no new GUID.
		EXPECT_TRUE(Model->TryGetField(TEXT("sounduuid"))->IsNull());
		EXPECT_EQ(Nodes[1]->AsObject()->GetObjectField(TEXT("model"))->GetStringField(TEXT("Start-VarUUID")), VariableKey);
	}
}

TEST(EventDiagramFixing, TextThatDoesNotParseIsWrittenBackUnchanged)
{
	// One legacy and one dynamic type, since each walks the nodes in its own way.
	for (const int32 Type : {0, 2})
	{
		// The samples are empty text, a cut-off object, valid JSON whose root is an array, and
		// plain text. None of them yields a root object.
		for (const TCHAR* Json : {TEXT(""), TEXT("{\"nodes\":["), TEXT("[1,2]"), TEXT("not json")})
		{
			// The comparison is on the exact string, so the text must come back as it was and not
			// as a newly written document.
			EXPECT_EQ(Fixed(Type, Json, UVornicData::MainPackageID), FString(Json)) << Type;
		}
		// Missing parts count as empty: the rest is kept.
		const TSharedPtr<FJsonObject> Root = Parse(Fixed(Type, TEXT("{\"name\":\"d\",\"nodes\":[1,{\"internal-data\":5}]}"), 9));
		ASSERT_TRUE(Root);
		EXPECT_EQ(Root->GetStringField(TEXT("name")), TEXT("d"));
		// Neither the bare number nor the node whose internal-data is a number may be dropped or
		// stop the writing.
		EXPECT_EQ(Root->GetArrayField(TEXT("nodes")).Num(), 2);
	}
}
