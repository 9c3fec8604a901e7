// The scene logic fixture: variables (global ones keep the main package), legacy systems with their
// events and responses (dropped when nothing of them is known), old documents' conditions, watched
// variables, notes, grass, voice commands, AI agents and scene node queries cut at the clause depth;
// the VR section's records by version, variable types, template groups, disassembly and docking;
// systems by version and the forms of their responses; every event and response kind with the exact
// names and value forms of its parameters.
#include "EventsSystems/Dynamic/VornicSceneNodeQuery.h"
#include "ReaderTestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace ReaderTest;

namespace
{
// The static cast trusts the kind tag: T must be the type stored under Kind, since nothing checks
// the match at run time. A kind that was not read gives an empty array, so tests assert Num()
// before they index. Records keep the order in which OfKind returns them.
template <typename T>
TArray<TSharedPtr<T>> All(const FRead& Read, int32 Kind)
{
	TArray<TSharedPtr<T>> Out;
	for (const FVornicLoadedDataPtr& Record : Read.OfKind(Kind))
	{
		Out.Add(StaticCastSharedPtr<T>(Record));
	}
	return Out;
}

// The document's name matters: the expected resource paths, such as "scene/note1.wav", lie in a
// folder named after "scene.vrsim". Each call encodes the fixture into the given folder, so a
// second read with other options takes a folder of its own.
FRead ReadLogic(const FTempDir& Folder, const FReadOptions& Options = FReadOptions())
{
	if (!EncodeFixture("logic.txtpb", Folder.Path / "scene.vrsim"))
	{
		// A fatal ASSERT returns without a value, which does not compile in a function that
		// returns one. The failure is recorded here and the read goes on, so callers that need the
		// document assert Success() or the record counts.
		ADD_FAILURE() << "protoc could not encode the fixture";
	}
	return ReadDocument(Folder.File("scene.vrsim"), Options);
}

TArray<TSharedPtr<FVornicEventResponseSystem>> SystemsOf(const FRead& Read)
{
	return All<FVornicEventResponseSystem>(Read, EVornicLoadedKind::EventResponseSystem);
}

// The systems of a VR section written in protobuf text format, in a document of that version.
TArray<TSharedPtr<FVornicEventResponseSystem>> ReadSystems(const FTempDir& Folder, int32 Version, const std::string& Section)
{
	const FRead Read = ReadText(Folder, "Version: " + std::to_string(Version) + " Sections { VRData { " + Section + " } }");
	// Non-fatal for the same reason as in ReadLogic: the function has to return a value. After a
	// failed read the caller still gets whatever systems were queued, and its own count check
	// stops the test.
	EXPECT_TRUE(Read.Success());
	return SystemsOf(Read);
}

// The one system of such a section (null when there is not exactly one).
TSharedPtr<FVornicEventResponseSystem> ReadOneSystem(const FTempDir& Folder, int32 Version, const std::string& Section)
{
	// The array is only a local, but the returned shared pointer keeps the system alive after the
	// array and the read are gone. Callers assert the pointer before they use it.
	const TArray<TSharedPtr<FVornicEventResponseSystem>> Systems = ReadSystems(Folder, Version, Section);
	EXPECT_EQ(Systems.Num(), 1);
	return Systems.Num() == 1 ? Systems[0] : nullptr;
}

// Returns a pointer into the response's own map, or null when the name is absent, so it is good
// only while the response lives. FString keys compare without regard to case, so this lookup
// cannot tell "NodeID" from "nodeID"; the tables that check capitals go through Pairs instead.
const FVariant* Param(const FVornicLoadedResponse& Response, const TCHAR* Name)
{
	return Response.Params.Find(Name);
}

// A parameter as "Name=value", its name with the capitals it was stored under; a number is written
// after "#", so that a number stored as text shows.
std::string Pair(const FString& Name, const FString& Value)
{
	// TCHAR_TO_UTF8 converts into a temporary buffer that ends with the full expression, so the
	// text is copied into a std::string at once and no pointer to it is kept.
	return std::string(TCHAR_TO_UTF8(*Name)) + "=" + TCHAR_TO_UTF8(*Value);
}

std::string Pair(const FString& Name, const FVariant& Value)
{
	// Only a variant that holds a double is written as a number; %g drops trailing zeros, so 4.0
	// gives "#4", 1.5 gives "#1.5" and 0 gives "#0". A variant of another type, a float or a bool
	// for example, comes out as "=?" and so matches no expected pair. This makes the tables check
	// the stored type as well as the value.
	if (Value.GetType() == EVariantTypes::Double)
	{
		char Number[40];
		std::snprintf(Number, sizeof(Number), "#%g", Value.GetValue<double>());
		return std::string(TCHAR_TO_UTF8(*Name)) + "=" + Number;
	}
	return Value.GetType() == EVariantTypes::String ? Pair(Name, Value.GetValue<FString>()) : std::string(TCHAR_TO_UTF8(*Name)) + "=?";
}

// Serves both parameter maps: events hold plain FString values, responses hold FVariant, and
// overload resolution picks the Pair that fits.
template <typename ValueType>
std::vector<std::string> Pairs(const TMap<FString, ValueType>& Params)
{
	std::vector<std::string> Out;
	for (const TPair<FString, ValueType>& Entry : Params)
	{
		Out.push_back(Pair(Entry.Key, Entry.Value));
	}
	// Sorting makes the comparison independent of the map's order. The order is by byte, capitals
	// before small letters, so an expected list must read {"Type=Up", "nodeID=n"} and not the
	// reverse.
	std::sort(Out.begin(), Out.end());
	return Out;
}

// One row of the event and response tables. Rows are matched to the read records by index, so the
// order of a table is also the order in which its members are written into the document.
struct FKindCase
{
	// The one-of member written in protobuf text format.
	const char* Member;
	// The expected EventType or ResponseType. Rows may share a number where one kind is tested in
	// several forms, as the three videoResponse rows share 13.
	int32 Type;
	// Sorted "Name=value" pairs.
	std::vector<std::string> Params;
};
} // namespace

TEST(SceneLogicRead, VariablesAndGroups)
{
	FTempDir Folder;
	const FRead Read = ReadLogic(Folder);
	ASSERT_TRUE(Read.Success());
	const TArray<TSharedPtr<FVornicLoadedVREventData>> Data = All<FVornicLoadedVREventData>(Read, EVornicLoadedKind::VREventData);
	// Variables and groups are gathered into a single record for the section rather than queued
	// one by one, so exactly one is expected before its arrays are indexed.
	ASSERT_EQ(Data.Num(), 1);
	ASSERT_EQ(Data[0]->Variables.Num(), 3);
	EXPECT_EQ(Data[0]->Variables[0]->Name, TEXT("Score"));
	EXPECT_EQ(Data[0]->Variables[0]->TypeName, TEXT("INTEGER"));
	EXPECT_EQ(Data[0]->Variables[0]->VariableGUID, Key("d0000000-0000-0000-0000-000000000001"));
	EXPECT_EQ(Data[0]->Variables[1]->TypeName, TEXT("STRING"));
	EXPECT_EQ(Data[0]->Variables[2]->TypeName, TEXT("BOOL"));
	ASSERT_EQ(Data[0]->Groups.Num(), 1);
	EXPECT_EQ(Data[0]->Groups[0]->Name, TEXT("Main"));

	// Imported: the plain variable joins the import's package, the global one stays in the main one.
	FTempDir ImportFolder;
	// A second read of the same fixture, this time as an import. A key is made of the GUID text
	// and a package number, so the same stored GUID gives different keys in different packages.
	// The checks below tell the two apart only while 9 differs from TestPackageID.
	FReadOptions Import;
	Import.bImport = true;
	Import.PackageID = 9;
	const FRead Imported = ReadLogic(ImportFolder, Import);
	const TArray<TSharedPtr<FVornicLoadedVREventData>> ImportedData = All<FVornicLoadedVREventData>(Imported, EVornicLoadedKind::VREventData);
	ASSERT_EQ(ImportedData.Num(), 1);
	EXPECT_EQ(ImportedData[0]->Variables[0]->VariableGUID, Key("d0000000-0000-0000-0000-000000000001", 9));
	EXPECT_EQ(ImportedData[0]->Variables[1]->VariableGUID, Key("d0000000-0000-0000-0000-000000000002", TestPackageID));
}

TEST(SceneLogicRead, SystemsEventsAndResponses)
{
	FTempDir Folder;
	const FRead Read = ReadLogic(Folder);
	const TArray<TSharedPtr<FVornicEventResponseSystem>> Systems = SystemsOf(Read);
	// The system without a known event and the one without a known response are dropped.
	ASSERT_EQ(Systems.Num(), 1);
	// A reference into the array's shared object; Systems has to stay in scope for as long as
	// System is used.
	const FVornicEventResponseSystem& System = *Systems[0];
	EXPECT_EQ(System.Name, TEXT("OnScore"));
	EXPECT_TRUE(System.bEnabled);
	EXPECT_EQ(System.GroupGUID, Key("e0000000-0000-0000-0000-000000000001"));
	ASSERT_TRUE(System.Event);
	EXPECT_EQ(System.Event->EventType, 5);
	// The stored text is !Flag && Score != "3" and comes through unchanged here. Only old
	// documents have their conditions rewritten, as the next test shows.
	EXPECT_EQ(System.Event->Params[TEXT("Condition")], TEXT("!Flag && Score != \"3\""));
	ASSERT_EQ(System.Responses.Num(), 3);
	EXPECT_EQ(System.Responses[0]->ResponseType, 2);
	EXPECT_EQ(Param(*System.Responses[0], TEXT("Value"))->GetValue<FString>(), TEXT("true"));
	const FVornicLoadedResponse& Vibrate = *System.Responses[1];
	EXPECT_EQ(Vibrate.ResponseType, 31);
	// The strength words have a scale of their own: in the table of response kinds "High" gives 1
	// and an empty strength gives 0.5, so 0.75 is the step between them. Frequency runs 1, 0.5 and
	// 0.25 for "High", "Medium" and anything else.
	EXPECT_EQ(Param(Vibrate, TEXT("Strength"))->GetValue<double>(), 0.75);
	// Only "High" and "Medium" exactly: "high" is low.
	EXPECT_EQ(Param(Vibrate, TEXT("Frequency"))->GetValue<double>(), 0.25);
	EXPECT_EQ(System.Responses[2]->ResponseType, 20);
	EXPECT_EQ(Param(*System.Responses[2], TEXT("Duration"))->GetValue<double>(), 2.0);
	// The event and the responses are queued before their system.
	EXPECT_LT(Read.Records.IndexOfByKey(System.Event), Read.Records.IndexOfByKey(Systems[0]));
	// Whoever takes the records in queue order must meet the parts before the whole, since the
	// system refers to its event and responses. The last response is the one compared, as it is
	// the closest to the system.
	EXPECT_LT(Read.Records.IndexOfByKey(System.Responses[2]), Read.Records.IndexOfByKey(Systems[0]));
}

TEST(SceneLogicRead, OldDocumentsRewriteConditionsAndQuoteValues)
{
	FTempDir Folder;
	// The condition is escaped twice: \\\" in the C++ literal is \" in the protobuf text, which
	// parses to a plain double quote. The reader therefore sees c != "x" inside the condition.
	const TSharedPtr<FVornicEventResponseSystem> System = ReadOneSystem(Folder, 10208,
		"eventresponsesystems { name: \"Old\" "
		"eventData { variableChangedEvent { condition: \"!a && (b || c != \\\"x\\\")\" } } "
		"responsesData { changeVariable { variableUUID: \"d0000000-0000-0000-0000-000000000001\" value: \"on\" } } }");
	ASSERT_TRUE(System);
	// For this version && becomes &, || becomes | and double quotes become single ones, while the
	// "!" of "!=" stays, so c != "x" ends as c != 'x'. Parentheses and spaces are kept.
	EXPECT_EQ(System->Event->Params[TEXT("Condition")], TEXT("nota & (b | c != 'x')"));
	// The value of a change-variable response is wrapped in single quotes in such an old document,
	// so on is stored as 'on'. In version 160005 the same field is stored as written; the response
	// table expects "1 + x" unquoted.
	EXPECT_EQ(Param(*System->Responses[0], TEXT("Value"))->GetValue<FString>(), TEXT("'on'"));
}

TEST(SceneLogicRead, WatchesNotesGrassVoiceAndAgents)
{
	FTempDir Folder;
	const FRead Read = ReadLogic(Folder);
	const TArray<TSharedPtr<FVornicWatchVariableLoadedData>> Watches = All<FVornicWatchVariableLoadedData>(Read, EVornicLoadedKind::WatchVariable);
	ASSERT_EQ(Watches.Num(), 1);
	// The sequence's GUID is kept as text in the parameters, not as a key with a package, hence
	// the plain string comparison.
	EXPECT_EQ(Watches[0]->Params[TEXT("SequenceGUID")], TEXT("f0000000-0000-0000-0000-000000000001"));
	// The catalog addresses are collected on the package that was read, not on a record of the
	// queue.
	EXPECT_EQ(Read.Package().CatalogURLs, TArray<FString>({TEXT("https://catalog.example/a")}));

	const TArray<TSharedPtr<FVornicLoadedNote>> Notes = All<FVornicLoadedNote>(Read, EVornicLoadedKind::Note);
	ASSERT_EQ(Notes.Num(), 1);
	EXPECT_EQ(Notes[0]->Text.ToString(), TEXT("Look here"));
	EXPECT_EQ(Notes[0]->Location, FVector(-1, 2, 3));
	// The recording's path is made absolute against the document's resource folder, so the
	// expected path has to be built from this test's own temporary folder.
	EXPECT_EQ(Notes[0]->VoiceRecordings, TArray<FString>({Folder.File("scene/note1.wav")}));

	const TArray<TSharedPtr<FVornicLoadedGrass>> Grass = All<FVornicLoadedGrass>(Read, EVornicLoadedKind::Grass);
	ASSERT_EQ(Grass.Num(), 1);
	EXPECT_EQ(Grass[0]->Name, TEXT("Lawn"));
	ASSERT_EQ(Grass[0]->Presets.Num(), 1);
	EXPECT_EQ(Grass[0]->Presets[0].Name, TEXT("Clover"));
	EXPECT_EQ(Grass[0]->Nodes, TArray<FVornicGUID>({Key("c0000000-0000-0000-0000-000000000001")}));

	const TArray<TSharedPtr<FVornicLoadedVoiceCommand>> Voice = All<FVornicLoadedVoiceCommand>(Read, EVornicLoadedKind::VoiceCommand);
	ASSERT_EQ(Voice.Num(), 1);
	EXPECT_EQ(Voice[0]->CommandName, TEXT("Open"));
	// LocalizedCommands can hold several phrases under one language tag; Find returns one of them,
	// which is enough here, while the next test uses MultiFind to see them all.
	EXPECT_EQ(*Voice[0]->LocalizedCommands.Find(TEXT("en")), TEXT("open"));

	const TArray<TSharedPtr<FVornicLoadedAIAgent>> Agents = All<FVornicLoadedAIAgent>(Read, EVornicLoadedKind::AIAgent);
	ASSERT_EQ(Agents.Num(), 1);
	EXPECT_EQ(Agents[0]->Name, TEXT("Guide"));
	EXPECT_EQ(Agents[0]->ResponseMaxLength, 200);
	EXPECT_EQ(Agents[0]->ConnectionType, TEXT("REST"));
}

TEST(SceneLogicRead, GrassWidthsFromDiffuseNamesAgentConnectionsAndRepeatedPhrases)
{
	FTempDir Folder;
	struct FCase
	{
		const char* Diffuse;
		// The table fits a number read between the last "_" and the last ".": "leaf_v1_2048.PNG"
		// gives 2048. Without a "_" it starts at the beginning of the name, so "12.png" gives 12.
		// Text that is not a number gives 0, and so does "a.b_64", whose last "." comes before its
		// last "_".
		int32 Width;
		// True where the name holds "grass" in either case, wherever it stands: "Grass.png" and
		// "Plants/grass_a_512.png" have it, "leaf_v1_2048.PNG" does not.
		bool bColorVariation;
	};
	// Both searches run from the end of the name, folders included.
	const FCase Cases[] = {
		{"Plants/grass_a_512.png", 512, true},
		{"flowers/tulip.png", 0, false},
		{"leaf_v1_2048.PNG", 2048, false},
		{"grass_tex", 0, true},
		{"Grass.png", 0, true},
		{"12.png", 12, false},
		{"a.b_64", 0, false},
	};
	// All textures go into one plant in the order of the table, so that entry N of the preset can
	// be checked against case N.
	std::string Textures;
	for (const FCase& Case : Cases)
	{
		Textures += std::string("textures { DiffuseFile: \"") + Case.Diffuse + "\" } ";
	}
	// One document covers three unrelated lists, since the reader handles each on its own. The two
	// locale tags differ only in case on purpose, to show that their phrases end up under one
	// language.
	const FRead Read = ReadText(Folder,
		"Version: 160005 Sections { VRData { GrassGenerators { name: \"Lawn\" plants { name: \"Mix\" " + Textures + "} } "
		"AIAgents { Name: \"Plain\" ConnectionType: Standard } AIAgents { Name: \"Live\" ConnectionType: Realtime } "
		"VoiceCommands { CommandsLocale { LocaleTag: \"en\" CommandText: \"open\" } CommandsLocale { LocaleTag: \"EN\" CommandText: \"unlock\" } } } }");
	ASSERT_TRUE(Read.Success());
	const TArray<TSharedPtr<FVornicLoadedGrass>> Grass = All<FVornicLoadedGrass>(Read, EVornicLoadedKind::Grass);
	ASSERT_EQ(Grass.Num(), 1);
	ASSERT_EQ(Grass[0]->Presets.Num(), 1);
	const TArray<FVornicLoadedGrassTexture>& Entries = Grass[0]->Presets[0].Textures;
	// A dropped or added texture would shift every later entry against the table, so the counts
	// are asserted before the loop. UE_ARRAY_COUNT is unsigned, and the cast keeps the comparison
	// between like types.
	ASSERT_EQ(Entries.Num(), int32(UE_ARRAY_COUNT(Cases)));
	for (int32 Index = 0; Index < Entries.Num(); ++Index)
	{
		EXPECT_EQ(Entries[Index].ImageWidth, Cases[Index].Width) << Cases[Index].Diffuse;
		EXPECT_EQ(Entries[Index].bColorVariation, Cases[Index].bColorVariation) << Cases[Index].Diffuse;
		// None of the named files exists in the temporary folder, so no image is loaded. The width
		// and the colour variation checked above can therefore only come from the name.
		EXPECT_FALSE(Entries[Index].Diffuse) << "no such file: " << Cases[Index].Diffuse;
	}

	const TArray<TSharedPtr<FVornicLoadedAIAgent>> Agents = All<FVornicLoadedAIAgent>(Read, EVornicLoadedKind::AIAgent);
	ASSERT_EQ(Agents.Num(), 2);
	// The stored connection type Standard is given the name "REST"; Realtime keeps its own name.
	EXPECT_EQ(Agents[0]->ConnectionType, TEXT("REST"));
	EXPECT_EQ(Agents[1]->ConnectionType, TEXT("Realtime"));

	const TArray<TSharedPtr<FVornicLoadedVoiceCommand>> Voice = All<FVornicLoadedVoiceCommand>(Read, EVornicLoadedKind::VoiceCommand);
	ASSERT_EQ(Voice.Num(), 1);
	TArray<FString> Phrases;
	// The last argument asks for the order of insertion, without which the order of the phrases
	// would not be certain. The phrase stored under "EN" is found under "en" as a second value and
	// does not replace "open".
	Voice[0]->LocalizedCommands.MultiFind(TEXT("en"), Phrases, true);
	EXPECT_EQ(Phrases, TArray<FString>({TEXT("open"), TEXT("unlock")}));
}

TEST(SceneLogicRead, QueriesAndTheClauseDepth)
{
	FTempDir Folder;
	const FRead Read = ReadLogic(Folder);
	// Looks a query up by its key and unwraps it from the record's Reference. An unknown key, a
	// record without a reference, or a reference to another type is meant to give null, which the
	// callers assert. The pointer is a plain one and Record is released on return, so it relies on
	// Read staying alive.
	auto QueryOf = [&](const char* Guid)
	{
		const FVornicLoadedDataPtr Record = Read.Manager->MapEntity(Key(Guid));
		return Record && Record->Reference ? Record->Reference->Get<FVornicSceneNodeQuery>() : nullptr;
	};
	// Both stored queries are queued in their stored order, each under its own key.
	const TArray<FVornicLoadedDataPtr> Queries = Read.OfKind(EVornicLoadedKind::Query);
	ASSERT_EQ(Queries.Num(), 2);
	// Comparing the queue's entry with the mapped entity shows that both refer to the same object,
	// so a later lookup by key finds the queued record and not a copy.
	EXPECT_EQ(Queries[0], Read.Manager->MapEntity(Key("a2000000-0000-0000-0000-000000000001")));
	EXPECT_EQ(Queries[1], Read.Manager->MapEntity(Key("a2000000-0000-0000-0000-000000000002")));
	const FVornicSceneNodeQuery* Plain = QueryOf("a2000000-0000-0000-0000-000000000001");
	ASSERT_TRUE(Plain && Plain->RootClause);
	EXPECT_EQ(Plain->RootClause->NodeType, EQueryClauseNodeType::Or);
	ASSERT_EQ(Plain->RootClause->Children.Num(), 1);
	const FSceneNodeQueryClause& Leaf = *Plain->RootClause->Children[0];
	EXPECT_EQ(Leaf.QueryType, 3);
	// A "number" operand keeps the number its text begins with.
	EXPECT_EQ(Leaf.ClauseData[TEXT("Value")].GetValue<float>(), 12.5f);

	// Seventy nested clauses: those below the depth limit come out empty.
	const FVornicSceneNodeQuery* Deep = QueryOf("a2000000-0000-0000-0000-000000000002");
	ASSERT_TRUE(Deep && Deep->RootClause);
	int32 Levels = 0;
	const FSceneNodeQueryClause* Clause = Deep->RootClause.Get();
	// Walks down while each clause has exactly one child. The root counts as step 0, so 64 steps
	// end on the 65th clause counted from the root.
	while (Clause && Clause->Children.Num() == 1)
	{
		Clause = Clause->Children[0].Get();
		++Levels;
	}
	EXPECT_EQ(Levels, 64);
	ASSERT_TRUE(Clause);
	EXPECT_TRUE(Clause->Children.IsEmpty());
	// The clause at the cut is present but carries neither children nor data. Code that walks a
	// query thus meets an empty clause at the limit and not a null pointer.
	EXPECT_EQ(Clause->ClauseData.Num(), 0);
}

TEST(SceneLogicRead, VRSectionRecordsByVersion)
{
	// An empty VR section still gives its variables record; snapping settings from 10332 on.
	struct FCase
	{
		// The two versions stand on either side of the limit, and each is read with and without
		// stored settings. This shows that the version alone decides whether the record is made:
		// 10331 drops a stored distance, 10332 makes a record even with nothing stored.
		int32 Version;
		const char* Section;
		int32 NumSnap;
		double SearchDistance;
	};
	const FCase Cases[] = {
		{10331, "", 0, 0.0},
		{10331, "snappingSocketSettings { searchDistance: 4 }", 0, 0.0},
		{10332, "", 1, 0.0},
		{10332, "snappingSocketSettings { searchDistance: 4 }", 1, 4.0},
	};
	for (const FCase& Case : Cases)
	{
		// A folder for each case, so that no case can read the document written by the one before.
		FTempDir Folder;
		const FRead Read = ReadText(Folder, "Version: " + std::to_string(Case.Version) + " Sections { VRData { " + Case.Section + " } }");
		ASSERT_TRUE(Read.Success());
		const TArray<TSharedPtr<FVornicLoadedVREventData>> Data = All<FVornicLoadedVREventData>(Read, EVornicLoadedKind::VREventData);
		ASSERT_EQ(Data.Num(), 1) << Case.Version << Case.Section;
		EXPECT_TRUE(Data[0]->Variables.IsEmpty() && Data[0]->Groups.IsEmpty());
		const TArray<TSharedPtr<FVornicLoadedSnapSettings>> Snap = All<FVornicLoadedSnapSettings>(Read, EVornicLoadedKind::SnapSettings);
		ASSERT_EQ(Snap.Num(), Case.NumSnap) << Case.Version << Case.Section;
		if (Case.NumSnap == 1)
		{
			EXPECT_EQ(Snap[0]->SearchDistance, Case.SearchDistance);
			// Fields that the document does not set take protobuf's default of 0, and the reader
			// puts no default of its own in their place.
			EXPECT_EQ(Snap[0]->MaxAngle, 0.0);
			EXPECT_EQ(Snap[0]->ObstructionDistance, 0.0);
		}
	}
}

TEST(SceneLogicRead, VariableTypesTemplateGroupsDisassemblyAndDocking)
{
	FTempDir Folder;
	// The cases sit at the edges of what can be stored: a type number without a name, a template
	// and a process with nothing inside, and a matrix whose translation and fourth row are both
	// filled so that a missed transposition shows.
	const FRead Read = ReadText(Folder,
		"Version: 160005 Sections { VRData { "
		"eventsvariables { UUID: \"d0000000-0000-0000-0000-000000000001\" Name: \"Distance\" type: DOUBLE } "
		"eventsvariables { UUID: \"d0000000-0000-0000-0000-000000000002\" Name: \"Odd\" type: 7 } "
		"EventResponseSystemGroups { name: \"Shapes\" groupID: \"d1000000-0000-0000-0000-000000000001\" template { } } "
		"processes { } "
		"dockinginformation { dockguid: \"c0000000-0000-0000-0000-000000000001\" targetguid: \"c0000000-0000-0000-0000-000000000002\" "
		"relativematrix { m00: 1 m11: 1 m22: 1 m33: 1 m03: 1 m13: 2 m23: 3 m30: 5 } } } }");
	ASSERT_TRUE(Read.Success());
	const TArray<TSharedPtr<FVornicLoadedVREventData>> Data = All<FVornicLoadedVREventData>(Read, EVornicLoadedKind::VREventData);
	ASSERT_EQ(Data.Num(), 1);
	ASSERT_EQ(Data[0]->Variables.Num(), 2);
	// DOUBLE has no variable type of its own and becomes NUMBER, in both the enum value and its
	// name.
	EXPECT_EQ(Data[0]->Variables[0]->Type, EVariableType::NUMBER);
	EXPECT_EQ(Data[0]->Variables[0]->TypeName, TEXT("NUMBER"));
	// A type number the reader does not know, here 7, falls back to STRING, and the variable is
	// kept rather than dropped.
	EXPECT_EQ(Data[0]->Variables[1]->Type, EVariableType::STRING);
	EXPECT_EQ(Data[0]->Variables[1]->TypeName, TEXT("STRING"));
	ASSERT_EQ(Data[0]->Groups.Num(), 1);
	// The mere presence of the template message makes the group a template. It is empty here, so
	// the query it could name stays invalid.
	EXPECT_TRUE(Data[0]->Groups[0]->bIsTemplate);
	EXPECT_FALSE(Data[0]->Groups[0]->QueryGUID.IsValid());
	EXPECT_EQ(Data[0]->Groups[0]->GroupGUID, Key("d1000000-0000-0000-0000-000000000001"));

	const TArray<TSharedPtr<FVornicLoadedDisassembly>> Processes = Read.Actors<FVornicLoadedDisassembly>(EVornicLoadedActorKind::Disassembly);
	// A process without steps still gives an actor. Its list of steps is simply empty.
	ASSERT_EQ(Processes.Num(), 1);
	EXPECT_TRUE(Processes[0]->Steps.IsEmpty());

	// The relative matrix: transposed, X mirrored, the fourth column as stored.
	const TArray<TSharedPtr<FVornicLoadedDocking>> Dockings = All<FVornicLoadedDocking>(Read, EVornicLoadedKind::Docking);
	ASSERT_EQ(Dockings.Num(), 1);
	EXPECT_EQ(Dockings[0]->TargetGUID, Key("c0000000-0000-0000-0000-000000000002"));
	// Traced from the document: the stored last column m03, m13, m23 = 1, 2, 3 moves to row 3, and
	// its X changes sign, giving -1, 2, 3. m00 stays 1, as the mirror applies to both its row and
	// its column and the two signs cancel. m30 = 5 lands in M[0][3] and keeps its sign.
	FMatrix Expected = FMatrix::Identity;
	Expected.M[3][0] = -1.0;
	Expected.M[3][1] = 2.0;
	Expected.M[3][2] = 3.0;
	Expected.M[0][3] = 5.0;
	// Compared element by element, so that a failure prints the row and column it happened in.
	for (int32 Row = 0; Row < 4; ++Row)
	{
		for (int32 Column = 0; Column < 4; ++Column)
		{
			EXPECT_EQ(Dockings[0]->RelativeMatrix.M[Row][Column], Expected.M[Row][Column]) << Row << Column;
		}
	}
}

TEST(SceneLogicRead, SystemsByVersionAndResponseForms)
{
	const char* const SystemGuid = "e1000000-0000-0000-0000-000000000009";
	// One system text is read at every version, so differences come from the version alone.
	// enabledState is false on purpose: a system that comes out enabled shows that the stored
	// state was ignored. The responses also cover values without a form of their own, such as NONE
	// and the event type 12.
	const std::string System = std::string("eventresponsesystems { name: \"S\" SystemID: \"") + SystemGuid +
		"\" groupID: \"e0000000-0000-0000-0000-000000000009\" enabledState: false "
		"eventData { gripPressed { controllerHand: \"Right\" gripState: \"Pressed\" } } "
		"responsesData { videoResponse { type: NONE } } responsesData { videoResponse { type: TOGGLE } } "
		"responsesData { xApiResponse { eventType: 12 } } responsesData { changeAction { SceneNodeID: \"c0000000-0000-0000-0000-000000000001\" } } "
		"responsesData { playSound { filepath: \"sounds/ding.wav\" } } }";
	struct FCase
	{
		int32 Version;
		// Stands for the stored enabled state too: where the keys are taken from the document so
		// is the false state, which is why bEnabled is expected to be the opposite of this flag.
		bool bStoredKeys;
		bool bGripParams;
	};
	// Before 10000 every system gets fresh keys and is enabled; the grip event's parameters from 10319.
	const FCase Cases[] = {{9999, false, false}, {10000, true, false}, {10318, true, false}, {10319, true, true}};
	for (const FCase& Case : Cases)
	{
		FTempDir Folder;
		const FRead Read = ReadText(Folder, "Version: " + std::to_string(Case.Version) + " Sections { VRData { " + System + " } }");
		ASSERT_TRUE(Read.Success()) << Case.Version;
		const TArray<TSharedPtr<FVornicEventResponseSystem>> Systems = SystemsOf(Read);
		ASSERT_EQ(Systems.Num(), 1) << Case.Version;
		const FVornicEventResponseSystem& S = *Systems[0];
		EXPECT_TRUE(S.SystemGUID.IsValid()) << Case.Version;
		// Together with the check above this covers both sides: before 10000 the key is valid but
		// not the stored one, so a new key was made; from 10000 on it is exactly the stored one.
		EXPECT_EQ(S.SystemGUID == Key(SystemGuid), Case.bStoredKeys) << Case.Version;
		EXPECT_EQ(S.GroupGUID == Key("e0000000-0000-0000-0000-000000000009"), Case.bStoredKeys) << Case.Version;
		EXPECT_EQ(S.bEnabled, !Case.bStoredKeys) << Case.Version;
		ASSERT_TRUE(S.Event);
		EXPECT_EQ(S.Event->EventType, 13);
		// The event is kept with its type 13 at every version; only its parameters depend on the
		// version. Checking the count shows that they are absent before 10319, not present with
		// empty values.
		EXPECT_EQ(S.Event->Params.Num(), Case.bGripParams ? 2 : 0) << Case.Version;
		if (Case.bGripParams)
		{
			EXPECT_EQ(S.Event->Params[TEXT("HandController")], TEXT("Right"));
			EXPECT_EQ(S.Event->Params[TEXT("GripState")], TEXT("Pressed"));
		}
		ASSERT_EQ(S.Responses.Num(), 5) << Case.Version;
		// NONE and TOGGLE both read as "Toggle", so a video response always has an action to carry
		// out.
		EXPECT_EQ(Param(*S.Responses[0], TEXT("ActionType"))->GetValue<FString>(), TEXT("Toggle"));
		EXPECT_EQ(Param(*S.Responses[1], TEXT("ActionType"))->GetValue<FString>(), TEXT("Toggle"));
		// An xAPI event type outside the known values falls back to "COMPLETED".
		EXPECT_EQ(Param(*S.Responses[2], TEXT("EventType"))->GetValue<FString>(), TEXT("COMPLETED"));
		// A change-action response without an action still belongs to its system.
		EXPECT_EQ(S.Responses[3]->ResponseType, 1);
		EXPECT_FALSE(S.Responses[3]->Action);
		// A relative sound path lies in the document's folder.
		EXPECT_EQ(Param(*S.Responses[4], TEXT("FileName"))->GetValue<FString>(), Folder.File("sounds/ding.wav"));
	}
}

TEST(SceneLogicRead, NotesAndDrawingsInTheDocumentsResourceFolder)
{
	FTempDir Folder;
	// The resource folder carries the document's name without its extension, and it must exist
	// before the picture is written into it.
	fs::create_directories(Folder.Path / "scene");
	// PNG32 forces an image with four channels, where ImageMagick might otherwise pick a smaller
	// format for plain white. The quotes keep a temporary path with spaces in one piece for the
	// shell.
	ASSERT_TRUE(ReaderTest::Run(ImageMagick() + " -size 2x2 xc:white PNG32:'" + (Folder.Path / "scene/img.png").string() + "'"));
	// Names the same existing picture as the first note does, so when the second note has no image
	// the form of the path is the cause and not a missing file.
	const std::string Absolute = (Folder.Path / "scene/img.png").string();
	const FRead Read = ReadText(Folder,
		"Version: 160005 Sections { VRData { "
		"Notes { Text: \"Valve\" Location { x: 1 y: 2 z: 3 } Rotation { x: 1 } CaptureImagePath: \"img.png\" "
		"VoiceRecordings: [\"rec1.wav\", \"/x.wav\", \"../out.wav\", \"sub/rec2.wav\"] "
		"Strokes { StrokePoints { x: 1 y: 2 z: 3 } StrokePoints { x: 4 } } Strokes { } } "
		"Notes { Rotation { x: 1 z: 1 } CaptureImagePath: \"" + Absolute + "\" } "
		"Drawings { StrokePoints { x: 1 } StrokePoints { y: 5 z: -2 } } Drawings { } } }");
	ASSERT_TRUE(Read.Success());
	const TArray<TSharedPtr<FVornicLoadedNote>> Notes = All<FVornicLoadedNote>(Read, EVornicLoadedKind::Note);
	ASSERT_EQ(Notes.Num(), 2);
	const FVornicLoadedNote& First = *Notes[0];
	// The note stores no GUID, and none is made up for it: its key stays invalid.
	EXPECT_FALSE(First.GUID.IsValid());
	EXPECT_EQ(First.Text.ToString(), TEXT("Valve"));
	EXPECT_EQ(First.Location, FVector(-1, 2, 3));
	// The stored direction (1, 0, 0) faces the engine's -X.
	EXPECT_NEAR(First.Rotation.Yaw, 180.0, 1e-9);
	EXPECT_EQ(First.Rotation.Pitch, 0.0);
	EXPECT_EQ(First.Rotation.Roll, 0.0);
	ASSERT_TRUE(First.CaptureImage);
	EXPECT_EQ(First.CaptureImage->FilePath, Folder.File("scene/img.png"));
	EXPECT_FALSE(First.CaptureImage->bLinear || First.CaptureImage->bOpacity);
	// A picture of 2x2 pixels gives two levels, 2x2 and 1x1.
	EXPECT_EQ(First.CaptureImage->Mips.Num(), 2);
	// Recordings lie in the resource folder, a leading "/" too; one that leaves it is dropped.
	EXPECT_EQ(First.VoiceRecordings,
		TArray<FString>({Folder.File("scene/rec1.wav"), Folder.File("scene/x.wav"), Folder.File("scene/sub/rec2.wav")}));
	ASSERT_EQ(First.Strokes.Num(), 2);
	// Stroke points are mirrored in X just like the note's location. The second point sets only x,
	// so its other coordinates are 0 and it becomes (-4, 0, 0).
	EXPECT_EQ(First.Strokes[0], TArray<FVector>({FVector(-1, 2, 3), FVector(-4, 0, 0)}));
	// A stroke without points is kept as an empty one, so the remaining strokes keep their
	// positions in the list.
	EXPECT_TRUE(First.Strokes[1].IsEmpty());

	const FVornicLoadedNote& Second = *Notes[1];
	EXPECT_NEAR(Second.Rotation.Yaw, 180.0, 1e-9);
	// The direction (1, 0, 1) is mirrored to (-1, 0, 1): it rises by 1 over a horizontal length of
	// 1, which is a pitch of 45 degrees, while the yaw stays at 180.
	EXPECT_NEAR(Second.Rotation.Pitch, 45.0, 1e-9);
	// A picture named by an absolute path is not read.
	EXPECT_FALSE(Second.CaptureImage);
	EXPECT_TRUE(Second.VoiceRecordings.IsEmpty() && Second.Strokes.IsEmpty());

	const TArray<TSharedPtr<FVornicLoadedDrawing>> Drawings = All<FVornicLoadedDrawing>(Read, EVornicLoadedKind::Drawing);
	ASSERT_EQ(Drawings.Num(), 2);
	EXPECT_EQ(Drawings[0]->Points, TArray<FVector>({FVector(-1, 0, 0), FVector(0, 5, -2)}));
	EXPECT_TRUE(Drawings[1]->Points.IsEmpty());
}

TEST(SceneLogicRead, VRSectionOrderStepsDockedNodesAndWatchesWithoutSequence)
{
	FTempDir Folder;
	// Every list holds two elements, written interleaved with the others: the reader takes one list
	// whole before the next, in its own order.
	const std::string Twice[] = {"AIAgents { Name: \"A\" } ", "TranslationLanguages { } ", "VoiceCommands { CommandName: \"V\" } ",
		"GrassGenerators { name: \"G\" } ", "Drawings { } ", "Notes { } ", "eventdiagrams { } ",
		"eventresponsesystems { eventData { sceneStart { } } responsesData { Delay { duration: 1 } } } ", "WatchVariables { } ",
		"dockinginformation { } ", "processes { } "};
	// Going through all the lists once per round puts the two elements of a list far apart in the
	// text. A reader that followed the order of the text would produce each label twice in the
	// result.
	std::string Lists;
	for (int32 Round = 0; Round < 2; ++Round)
	{
		for (const std::string& Element : Twice)
		{
			Lists += Element;
		}
	}
	// 10332 is the first version that gives snapping settings, so the last label can appear at
	// all. The section with the scene graph comes first because the docking below must find the
	// node "Arm" already read. The elements after Lists are appended to the same lists, behind the
	// two plain elements of each.
	const FRead Read = ReadText(Folder,
		"Version: 10332 Sections { Scenegraph { scenenodes { GUID: \"c0000000-0000-0000-0000-000000000001\" Name: \"Arm\" } } } "
		"Sections { VRData { snappingSocketSettings { maxAngle: 30 } " + Lists +
			"processes { stepsInThisProcess { guid: \"a3000000-0000-0000-0000-000000000002\" previosstepguid: \"a3000000-0000-0000-0000-000000000001\" "
			"scenenodeguid: \"c0000000-0000-0000-0000-000000000001\" } stepsInThisProcess { } } "
			"dockinginformation { dockguid: \"c0000000-0000-0000-0000-000000000001\" targetguid: \"c0000000-0000-0000-0000-000000000009\" } "
			"dockinginformation { dockguid: \"c0000000-0000-0000-0000-000000000009\" } "
			"WatchVariables { variableUUID: \"d0000000-0000-0000-0000-000000000001\" } "
			"eventsvariables { Name: \"First\" } EventResponseSystemGroups { name: \"Group\" } } }");
	ASSERT_TRUE(Read.Success());
	// Gives each record under test a short name and returns null for the rest, which the loop
	// below skips. The casts are chosen by GetType(), so every case must name the class that
	// belongs to its kind.
	auto Label = [](const FVornicLoadedData& Record) -> const char*
	{
		switch (Record.GetType())
		{
		case EVornicLoadedKind::Progress:
			// Progress records turn up elsewhere in a read as well; only the one at 97 percent
			// marks the start of this part.
			return static_cast<const FVornicLoadedProgress&>(Record).Percent == 97 ? "events step" : nullptr;
		case EVornicLoadedKind::Actor:
			// Scene nodes and other actors share this kind, so the actor's own type decides.
			return static_cast<const FVornicLoadedActorData&>(Record).GetLoadedActorType() == EVornicLoadedActorKind::Disassembly ? "disassembly" : nullptr;
		case EVornicLoadedKind::Docking: return "docking";
		case EVornicLoadedKind::VREventData: return "variables";
		case EVornicLoadedKind::WatchVariable: return "watch";
		case EVornicLoadedKind::EventResponseSystem: return "system";
		case EVornicLoadedKind::EventDiagram: return "diagram";
		case EVornicLoadedKind::Note: return "note";
		case EVornicLoadedKind::Drawing: return "drawing";
		case EVornicLoadedKind::Grass: return "grass";
		case EVornicLoadedKind::VoiceCommand: return "voice";
		case EVornicLoadedKind::WrittenLanguage: return "language";
		case EVornicLoadedKind::AIAgent: return "agent";
		case EVornicLoadedKind::SnapSettings: return "snap";
		default: return nullptr;
		}
	};
	// Each kind once, as runs of equal labels collapse.
	std::string Order;
	std::string Last;
	for (const FVornicLoadedDataPtr& Record : Read.Records)
	{
		const char* Kind = Label(*Record);
		// A null label does not reset Last, so records outside the test do not split a run. A list
		// read in two separate parts would show its label twice and fail the comparison.
		if (Kind && Last != Kind)
		{
			Order += (Order.empty() ? "" : " ") + std::string(Kind);
			Last = Kind;
		}
	}
	// The order is quite different from the one written: AI agents open every round and yet come
	// next to last, and the snapping settings, first in the section, come last.
	EXPECT_EQ(Order, "events step disassembly docking variables watch system diagram note drawing grass voice language agent snap");

	const TArray<TSharedPtr<FVornicLoadedDisassembly>> Processes = Read.Actors<FVornicLoadedDisassembly>(EVornicLoadedActorKind::Disassembly);
	ASSERT_EQ(Processes.Num(), 3);
	// The two empty processes from the rounds hold the places 0 and 1, so the one with steps is at
	// 2. The same counting puts the dockings under test at 2 and 3 and the watch at 2.
	ASSERT_EQ(Processes[2]->Steps.Num(), 2);
	const FVornicLoadedDisassemblyStep& Step = Processes[2]->Steps[0];
	EXPECT_EQ(Step.StepGUID, Key("a3000000-0000-0000-0000-000000000002"));
	EXPECT_EQ(Step.SceneNodeGUID, Key("c0000000-0000-0000-0000-000000000001"));
	// The previous step is kept as a key even though no step of this process has it; the reader
	// does not require the reference to resolve.
	EXPECT_EQ(Step.PreviousStepGUID, Key("a3000000-0000-0000-0000-000000000001"));
	EXPECT_FALSE(Processes[2]->Steps[1].StepGUID.IsValid() || Processes[2]->Steps[1].SceneNodeGUID.IsValid());

	// The docked node read by the earlier section is found; one that no section read is not.
	const TArray<TSharedPtr<FVornicLoadedDocking>> Dockings = All<FVornicLoadedDocking>(Read, EVornicLoadedKind::Docking);
	ASSERT_EQ(Dockings.Num(), 4);
	// Read.Node returns a pointer to a more specific type, hence the conversion before comparing.
	// Two null pointers would be equal too, so the next line makes sure that there is a docked
	// node.
	EXPECT_EQ(Dockings[2]->DockedData, FVornicLoadedDataPtr(Read.Node(TEXT("Arm"))));
	EXPECT_TRUE(Dockings[2]->DockedData);
	// No node with this GUID was read, yet the target's key is kept: only the docked node is
	// looked up while reading.
	EXPECT_EQ(Dockings[2]->TargetGUID, Key("c0000000-0000-0000-0000-000000000009"));
	EXPECT_FALSE(Dockings[3]->DockedData);
	EXPECT_FALSE(Dockings[3]->TargetGUID.IsValid());

	// A watch without its sequence is still queued, with nothing read.
	const TArray<TSharedPtr<FVornicWatchVariableLoadedData>> Watches = All<FVornicWatchVariableLoadedData>(Read, EVornicLoadedKind::WatchVariable);
	ASSERT_EQ(Watches.Num(), 3);
	// This watch does name a variable, which makes the check meaningful: without a sequence even
	// the variable's key is left unread.
	EXPECT_FALSE(Watches[2]->VariableGUID.IsValid());
	EXPECT_EQ(Watches[2]->WatchKind, 0);
	EXPECT_TRUE(Watches[2]->Params.IsEmpty());

	const TArray<TSharedPtr<FVornicLoadedSnapSettings>> Snap = All<FVornicLoadedSnapSettings>(Read, EVornicLoadedKind::SnapSettings);
	ASSERT_EQ(Snap.Num(), 1);
	EXPECT_EQ(Snap[0]->MaxAngle, 30.0);
	const TArray<TSharedPtr<FVornicLoadedVREventData>> Data = All<FVornicLoadedVREventData>(Read, EVornicLoadedKind::VREventData);
	ASSERT_EQ(Data.Num(), 1);
	ASSERT_EQ(Data[0]->Groups.Num(), 1);
	// A group with nothing but a name is no template, and both its keys are invalid.
	EXPECT_FALSE(Data[0]->Groups[0]->bIsTemplate || Data[0]->Groups[0]->QueryGUID.IsValid() || Data[0]->Groups[0]->GroupGUID.IsValid());
}

TEST(SceneLogicRead, GlobalVariablesByTheirFirstPart)
{
	// The text before the first "_" must be "global" in any mix of cases, and the "_" itself is
	// required: "global" alone is not global, while "GlObAl_" is, even with nothing after it. A
	// longer first part such as "globals" does not count, nor does "global" further on in the
	// name.
	const std::pair<const TCHAR*, bool> Cases[] = {{TEXT("global_Lang"), true}, {TEXT("GLOBAL_x"), true}, {TEXT("GlObAl_"), true},
		{TEXT("global_a_b"), true}, {TEXT("global"), false}, {TEXT("_global"), false}, {TEXT("globals_x"), false}, {TEXT("glob_x"), false},
		{TEXT("x_global_y"), false}, {TEXT(""), false}};
	for (const auto& [Name, bGlobal] : Cases)
	{
		EXPECT_EQ(FVornicReaderPackageManager::IsGlobalVar(Name), bGlobal) << TCHAR_TO_UTF8(Name);
	}
}

TEST(SceneLogicRead, EveryEventKindWithItsParameterNames)
{
	// The rows run from type 0 to 19 in order. The names are checked with their exact capitals,
	// which are not uniform: "questionID" starts with a small letter where "QuizNodeID" does not.
	const FKindCase Cases[] = {
		{"enterEvent { areaObjectID: \"a\" movingObjectID: \"m\" }", 0, {"AreaNodeID=a", "MovingNodeID=m"}},
		{"leaveEvent { areaObjectID: \"a\" movingObjectID: \"m\" }", 1, {"AreaNodeID=a", "MovingNodeID=m"}},
		{"sceneStart { }", 2, {}},
		{"sceneStateAppliedEvent { sceneStateID: \"s\" }", 3, {"SceneStateID=s"}},
		{"sequenceEndedEvent { sequenceID: \"q\" }", 4, {"SequenceID=q"}},
		{"variableChangedEvent { condition: \"!a && b\" }", 5, {"Condition=!a && b"}},
		{"grabStart { objectID: \"n\" }", 6, {"NodeID=n"}},
		{"grabEnd { objectID: \"n\" }", 7, {"NodeID=n"}},
		{"nodeTriggered { objectID: \"n\" }", 8, {"NodeID=n"}},
		{"responseExecuted { ResponseGUID: \"r\" }", 9, {"ResponseGUID=r"}},
		{"preQuestion { QuizNodeID: \"z\" questionID: \"k\" }", 10, {"QuizNodeID=z", "questionID=k"}},
		{"postQuestion { QuizNodeID: \"z\" questionID: \"k\" }", 11, {"QuizNodeID=z", "questionID=k"}},
		{"quizSubmitted { QuizNodeID: \"z\" }", 12, {"QuizNodeID=z"}},
		{"gripPressed { controllerHand: \"Left\" gripState: \"Down\" }", 13, {"GripState=Down", "HandController=Left"}},
		{"handEnterNode { areaObjectID: \"a\" movingHandFlag: \"1\" }", 14, {"AreaNodeID=a", "HandFlag=1"}},
		{"handLeaveNode { areaObjectID: \"a\" movingHandFlag: \"1\" }", 15, {"AreaNodeID=a", "HandFlag=1"}},
		{"handEnterHand { movingHandFlag: \"1\" areaHandFlag: \"2\" }", 16, {"AreaFlag=2", "MovingFlag=1"}},
		{"handLeaveHand { movingHandFlag: \"1\" areaHandFlag: \"2\" }", 17, {"AreaFlag=2", "MovingFlag=1"}},
		{"voiceCommand { CommandID: \"c\" }", 18, {"CommandID=c"}},
		{"onSound { commandvariableuuid: \"v\" }", 19, {"VariableID=v"}},
	};
	std::string Section;
	for (const FKindCase& Case : Cases)
	{
		// A system has a single event, so every row needs a system of its own. The Delay response
		// is there only because a system without a known response is dropped, which would upset
		// the match between systems and rows.
		Section += std::string("eventresponsesystems { eventData { ") + Case.Member + " } responsesData { Delay { duration: 1 } } } ";
	}
	FTempDir Folder;
	const TArray<TSharedPtr<FVornicEventResponseSystem>> Systems = ReadSystems(Folder, 160005, Section);
	ASSERT_EQ(Systems.Num(), int32(std::size(Cases)));
	for (int32 Index = 0; Index < Systems.Num(); ++Index)
	{
		const FKindCase& Case = Cases[Index];
		ASSERT_TRUE(Systems[Index]->Event) << Case.Member;
		EXPECT_EQ(Systems[Index]->Event->EventType, Case.Type) << Case.Member;
		// Compares the whole set, so a parameter too many fails just as a missing or misspelled
		// one does. For sceneStart the set must be empty.
		EXPECT_EQ(Pairs(Systems[Index]->Event->Params), Case.Params) << Case.Member;
	}
}

TEST(SceneLogicRead, EveryResponseKindWithItsParameterNamesAndValueForms)
{
	FTempDir Folder;
	// The document writes "sounds/./a.wav", while the expected path has no "./" left, so the row
	// for playSound also shows that the path is simplified and made absolute.
	const std::string Sound = "FileName=" + std::string(TCHAR_TO_UTF8(*Folder.File("sounds/a.wav")));
	// Booleans are stored as the texts TRUE and FALSE and times as doubles. Rows that leave fields
	// out show the defaults: empty text, #0, FALSE, and for the vibration a strength of #0.5. The
	// same idea may be named "NodeID" for one kind and "nodeID" for another, and each row fixes
	// the form its kind uses.
	const FKindCase Cases[] = {
		{"applySceneState { scenestateID: \"s\" }", 0, {"SceneStateID=s"}},
		{"changeAction { SceneNodeID: \"n\" action { basicaction { scenestate { name: \"Open\" } } } }", 1, {"nodeID=n"}},
		{"changeVariable { variableUUID: \"v\" value: \"1 + x\" }", 2, {"Value=1 + x", "VariableUUID=v"}},
		{"playSequence { sequenceID: \"q\" loop: true }", 3, {"Loop=TRUE", "SequenceID=q"}},
		{"playSound { filepath: \"sounds/./a.wav\" }", 4, {Sound, "Loop=FALSE"}},
		{"changeGrabableState { SceneNodeID: \"n\" StateToApply: true }", 5, {"nodeID=n", "stateToApply=TRUE"}},
		{"changeSystemState { SystemID: \"y\" newState: false }", 6, {"stateToApply=FALSE", "systemID=y"}},
		{"glowObject { nodeID: \"n\" duration: 1.5 }", 7, {"NodeID=n", "duration=#1.5"}},
		{"pointToObject { nodeID: \"n\" duration: 2.5 }", 8, {"NodeID=n", "duration=#2.5"}},
		{"remPointToObject { }", 9, {}},
		{"msgBox { nodeID: \"n\" title: \"T\" body: \"B\" }", 10, {"Body=B", "Title=T", "nodeID=n"}},
		{"unglowObject { nodeID: \"n\" }", 11, {"NodeID=n"}},
		{"stopSequence { sequenceID: \"q\" }", 12, {"sequenceID=q"}},
		{"videoResponse { materialGUID: \"m\" time: 4 type: PLAY }", 13, {"ActionType=Play", "Time=#4", "VideoMaterialGUID=m"}},
		{"videoResponse { type: PAUSE }", 13, {"ActionType=Pause", "Time=#0", "VideoMaterialGUID="}},
		{"videoResponse { type: SEEK }", 13, {"ActionType=Seek", "Time=#0", "VideoMaterialGUID="}},
		{"teleport { nodeID: \"n\" }", 14, {"NodeID=n"}},
		{"soundResponse { SoundNodeID: \"o\" time: 3 type: PLAY_DURATION }", 15, {"ActionType=Play Duration", "SoundNodeID=o", "Time=#3"}},
		{"fallDown { nodeID: \"n\" }", 16, {"nodeID=n"}},
		{"ResetOrientation { nodeID: \"n\" type: UP }", 17, {"Type=Up", "nodeID=n"}},
		{"ResetOrientation { nodeID: \"n\" type: ALL }", 17, {"Type=All", "nodeID=n"}},
		{"SetPosition { nodeID: \"n\" Direction: GET xvariableuuid: \"x\" yvariableuuid: \"y\" zvariableuuid: \"z\" }", 18,
			{"Type=Get", "nodeID=n", "xVar=x", "yVar=y", "zVar=z"}},
		{"SetPosition { Direction: SET }", 18, {"Type=Set", "nodeID=", "xVar=", "yVar=", "zVar="}},
		{"ShowHide { nodeID: \"n\" isShow: true }", 19, {"isShow=TRUE", "nodeID=n"}},
		{"Delay { duration: 0.25 }", 20, {"Duration=#0.25"}},
		{"AccessAttributeValue { Operation: GET nodeID: \"n\" AttributeName: \"A\" variableUUID: \"v\" }", 21,
			{"AttributeName=A", "NodeID=n", "Operation=GET", "VariableUUID=v"}},
		{"AccessAttributeValue { Operation: SET }", 21, {"AttributeName=", "NodeID=", "Operation=SET", "VariableUUID="}},
		{"CheckExpression { Expression: \"a > 1\" }", 22, {"Expression=a > 1"}},
		{"changeEquipmentState { SceneNodeID: \"n\" EquipToApply: true }", 23, {"EquipToApply=TRUE", "nodeID=n"}},
		{"quizResponse { QuizNodeID: \"z\" }", 24, {"QuizNodeID=z"}},
		{"xApiResponse { objectName: \"o\" durationUUID: \"d\" scoreUUID: \"s\" eventType: PASSED }", 25,
			{"DurationUUID=d", "EventType=PASSED", "ObjectName=o", "ScoreUUID=s"}},
		{"luaScript { script: \"print(1)\" }", 26, {"Script=print(1)"}},
		{"changeGrabbableSequence { nodeID: \"n\" sequenceID: \"q\" }", 27, {"NodeID=n", "SequenceID=q"}},
		{"setParent { nodeID: \"n\" parentID: \"p\" }", 28, {"NodeID=n", "ParentNodeID=p"}},
		{"resetParent { nodeID: \"n\" }", 29, {"NodeID=n"}},
		{"EnableDisablePhysics { nodeID: \"n\" isEnable: true }", 30, {"isEnable=TRUE", "nodeID=n"}},
		{"VibrateController { isVibrate: true controllerHand: \"Right\" strength: \"High\" frequency: \"High\" duration: 0.5 }", 31,
			{"ControllerHand=Right", "Duration=#0.5", "Frequency=#1", "Strength=#1", "isVibrate=TRUE"}},
		{"VibrateController { frequency: \"Medium\" }", 31,
			{"ControllerHand=", "Duration=#0", "Frequency=#0.5", "Strength=#0.5", "isVibrate=FALSE"}},
	};
	// One system holds every response, with one whose one-of is empty in the middle.
	std::string Responses;
	for (int32 Index = 0; Index < int32(std::size(Cases)); ++Index)
	{
		// 10 + Index always has two digits for this table, which together with the ten zeros fills
		// the twelve digits of the last GUID group. The GUID then tells which row a response came
		// from, and 99 stays free for the empty one.
		Responses += "responsesData { guid: \"e2000000-0000-0000-0000-0000000000" + std::to_string(10 + Index) + "\" " + Cases[Index].Member + " } ";
		if (Index == 2)
		{
			// Placed between known responses and not at the end, so that a gap left by it, or a
			// reader that stopped at it, would shift or cut the responses after it.
			Responses += "responsesData { guid: \"e2000000-0000-0000-0000-000000000099\" } ";
		}
	}
	const FRead Read = ReadText(Folder, "Version: 160005 Sections { VRData { eventresponsesystems { name: \"All\" "
										"eventData { sceneStart { } } " + Responses + "} } }");
	ASSERT_TRUE(Read.Success());
	const TArray<TSharedPtr<FVornicEventResponseSystem>> Systems = SystemsOf(Read);
	ASSERT_EQ(Systems.Num(), 1);
	const FVornicEventResponseSystem& System = *Systems[0];
	ASSERT_EQ(System.Responses.Num(), int32(std::size(Cases)));
	for (int32 Index = 0; Index < System.Responses.Num(); ++Index)
	{
		const FKindCase& Case = Cases[Index];
		const FVornicLoadedResponse& Response = *System.Responses[Index];
		EXPECT_EQ(Response.ResponseType, Case.Type) << Case.Member;
		// The key ties the response to its row apart from its type, which matters where
		// neighbouring rows share a type.
		EXPECT_EQ(Response.ResponseGUID, Key(("e2000000-0000-0000-0000-0000000000" + std::to_string(10 + Index)).c_str())) << Case.Member;
		EXPECT_EQ(Pairs(Response.Params), Case.Params) << Case.Member;
		// Only the change-action kind carries an action object; every other kind must leave the
		// pointer empty.
		EXPECT_EQ(Response.Action.IsValid(), Case.Type == 1) << Case.Member;
	}

	// The change-action response's action: a response action on channel 1, queued before the event,
	// which comes before the responses and their system; the empty response is never queued.
	const TSharedPtr<FVornicLoadedAction> Action = System.Responses[1]->Action;
	// Row 1 of the table is the change-action response, the only row that stores an action.
	ASSERT_TRUE(Action);
	EXPECT_TRUE(Action->bResponseAction);
	EXPECT_EQ(Action->Channel, TriggerChannel::Channel1);
	// The queue holds pointers to the base type, so the action is cast to it before the search.
	// The search compares pointers and so finds this very object, not an equal one.
	const int32 ActionAt = Read.Records.IndexOfByKey(StaticCastSharedPtr<FVornicLoadedData>(Action));
	const int32 EventAt = Read.Records.IndexOfByKey(StaticCastSharedPtr<FVornicLoadedData>(System.Event));
	const int32 FirstResponseAt = Read.Records.IndexOfByKey(StaticCastSharedPtr<FVornicLoadedData>(System.Responses[0]));
	const int32 SystemAt = Read.Records.IndexOfByKey(StaticCastSharedPtr<FVornicLoadedData>(Systems[0]));
	// INDEX_NONE is -1 and would be smaller than any position, so without this check the
	// comparison below would also hold for an action that was never queued.
	ASSERT_NE(ActionAt, INDEX_NONE);
	EXPECT_LT(ActionAt, EventAt);
	EXPECT_LT(EventAt, FirstResponseAt);
	EXPECT_LT(Read.Records.IndexOfByKey(StaticCastSharedPtr<FVornicLoadedData>(System.Responses.Last())), SystemAt);
	// Counting over the whole queue catches both a response queued twice and the empty one being
	// queued outside its system.
	EXPECT_EQ(Read.OfKind(EVornicLoadedKind::Response).Num(), int32(std::size(Cases)));
}

TEST(SceneLogicRead, SoundPathsAndKeysThatCannotBeRead)
{
	// A sound path leaving the document's folder plays nothing; an empty or unparsable key is invalid.
	FTempDir Folder;
	// The two paths fail in different ways: one begins with "/", the other climbs out with "..".
	// Unlike a note's recordings, where a leading "/" is accepted, a sound path that begins with
	// one is refused.
	const TSharedPtr<FVornicEventResponseSystem> System = ReadOneSystem(Folder, 160005,
		"eventresponsesystems { name: \"S\" SystemID: \"not a guid\" "
		"eventData { sceneStart { } } responsesData { playSound { filepath: \"/sounds/a.wav\" } } "
		"responsesData { guid: \"zz\" playSound { filepath: \"../a.wav\" } } }");
	ASSERT_TRUE(System);
	// From version 10000 on the stored key is used as it is, so text that cannot be parsed gives
	// an invalid key and no fresh one takes its place. The system is still kept, along with its
	// responses.
	EXPECT_FALSE(System->SystemGUID.IsValid());
	EXPECT_FALSE(System->GroupGUID.IsValid());
	ASSERT_EQ(System->Responses.Num(), 2);
	for (const TSharedPtr<FVornicLoadedResponse>& Response : System->Responses)
	{
		// The first response has no GUID at all and the second has the unparsable "zz"; both end
		// up with an invalid key.
		EXPECT_FALSE(Response->ResponseGUID.IsValid());
		// The parameter is present with an empty text rather than missing, so code that looks up
		// "FileName" still finds an entry.
		EXPECT_EQ(Param(*Response, TEXT("FileName"))->GetValue<FString>(), TEXT(""));
	}
}
