// The scene logic fixture: variables (global ones keep the main package), legacy systems with their
// events and responses (dropped when nothing of them is known), old documents' conditions, watched
// variables, notes, grass, voice commands, AI agents and scene node queries cut at the clause depth;
// the VR section's records by version, variable types, template groups, disassembly and docking;
// systems by version and the forms of their responses.
#include "EventsSystems/Dynamic/VornicSceneNodeQuery.h"
#include "ReaderTestKit.h"

#include <gtest/gtest.h>

using namespace ReaderTest;

namespace
{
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

FRead ReadLogic(const FTempDir& Folder, const FReadOptions& Options = FReadOptions())
{
	if (!EncodeFixture("logic.txtpb", Folder.Path / "scene.vrsim"))
	{
		ADD_FAILURE() << "protoc could not encode the fixture";
	}
	return ReadDocument(Folder.File("scene.vrsim"), Options);
}

const FVariant* Param(const FVornicLoadedResponse& Response, const TCHAR* Name)
{
	return Response.Params.Find(Name);
}
} // namespace

TEST(SceneLogicRead, VariablesAndGroups)
{
	FTempDir Folder;
	const FRead Read = ReadLogic(Folder);
	ASSERT_TRUE(Read.Success());
	const TArray<TSharedPtr<FVornicLoadedVREventData>> Data = All<FVornicLoadedVREventData>(Read, EVornicLoadedKind::VREventData);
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
	const TArray<TSharedPtr<FVornicEventResponseSystem>> Systems = All<FVornicEventResponseSystem>(Read, EVornicLoadedKind::EventResponseSystem);
	// The system without a known event and the one without a known response are dropped.
	ASSERT_EQ(Systems.Num(), 1);
	const FVornicEventResponseSystem& System = *Systems[0];
	EXPECT_EQ(System.Name, TEXT("OnScore"));
	EXPECT_TRUE(System.bEnabled);
	EXPECT_EQ(System.GroupGUID, Key("e0000000-0000-0000-0000-000000000001"));
	ASSERT_TRUE(System.Event);
	EXPECT_EQ(System.Event->EventType, 5);
	EXPECT_EQ(System.Event->Params[TEXT("Condition")], TEXT("!Flag && Score != \"3\""));
	ASSERT_EQ(System.Responses.Num(), 3);
	EXPECT_EQ(System.Responses[0]->ResponseType, 2);
	EXPECT_EQ(Param(*System.Responses[0], TEXT("Value"))->GetValue<FString>(), TEXT("true"));
	const FVornicLoadedResponse& Vibrate = *System.Responses[1];
	EXPECT_EQ(Vibrate.ResponseType, 31);
	EXPECT_EQ(Param(Vibrate, TEXT("Strength"))->GetValue<double>(), 0.75);
	// Only "High" and "Medium" exactly: "high" is low.
	EXPECT_EQ(Param(Vibrate, TEXT("Frequency"))->GetValue<double>(), 0.25);
	EXPECT_EQ(System.Responses[2]->ResponseType, 20);
	EXPECT_EQ(Param(*System.Responses[2], TEXT("Duration"))->GetValue<double>(), 2.0);
	// The event and the responses are queued before their system.
	EXPECT_LT(Read.Records.IndexOfByKey(System.Event), Read.Records.IndexOfByKey(Systems[0]));
	EXPECT_LT(Read.Records.IndexOfByKey(System.Responses[2]), Read.Records.IndexOfByKey(Systems[0]));
}

TEST(SceneLogicRead, OldDocumentsRewriteConditionsAndQuoteValues)
{
	FTempDir Folder;
	const FRead Read = ReadText(Folder,
		"Version: 10208 Sections { VRData { eventresponsesystems { name: \"Old\" "
		"eventData { variableChangedEvent { condition: \"!a && (b || c != \\\"x\\\")\" } } "
		"responsesData { changeVariable { variableUUID: \"d0000000-0000-0000-0000-000000000001\" value: \"on\" } } } } }");
	const TArray<TSharedPtr<FVornicEventResponseSystem>> Systems = All<FVornicEventResponseSystem>(Read, EVornicLoadedKind::EventResponseSystem);
	ASSERT_EQ(Systems.Num(), 1);
	EXPECT_EQ(Systems[0]->Event->Params[TEXT("Condition")], TEXT("nota & (b | c != 'x')"));
	EXPECT_EQ(Param(*Systems[0]->Responses[0], TEXT("Value"))->GetValue<FString>(), TEXT("'on'"));
}

TEST(SceneLogicRead, WatchesNotesGrassVoiceAndAgents)
{
	FTempDir Folder;
	const FRead Read = ReadLogic(Folder);
	const TArray<TSharedPtr<FVornicWatchVariableLoadedData>> Watches = All<FVornicWatchVariableLoadedData>(Read, EVornicLoadedKind::WatchVariable);
	ASSERT_EQ(Watches.Num(), 1);
	EXPECT_EQ(Watches[0]->Params[TEXT("SequenceGUID")], TEXT("f0000000-0000-0000-0000-000000000001"));
	EXPECT_EQ(Read.Package().CatalogURLs, TArray<FString>({TEXT("https://catalog.example/a")}));

	const TArray<TSharedPtr<FVornicLoadedNote>> Notes = All<FVornicLoadedNote>(Read, EVornicLoadedKind::Note);
	ASSERT_EQ(Notes.Num(), 1);
	EXPECT_EQ(Notes[0]->Text.ToString(), TEXT("Look here"));
	EXPECT_EQ(Notes[0]->Location, FVector(-1, 2, 3));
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
	EXPECT_EQ(*Voice[0]->LocalizedCommands.Find(TEXT("en")), TEXT("open"));

	const TArray<TSharedPtr<FVornicLoadedAIAgent>> Agents = All<FVornicLoadedAIAgent>(Read, EVornicLoadedKind::AIAgent);
	ASSERT_EQ(Agents.Num(), 1);
	EXPECT_EQ(Agents[0]->Name, TEXT("Guide"));
	EXPECT_EQ(Agents[0]->ResponseMaxLength, 200);
	EXPECT_EQ(Agents[0]->ConnectionType, TEXT("REST"));
}

TEST(SceneLogicRead, QueriesAndTheClauseDepth)
{
	FTempDir Folder;
	const FRead Read = ReadLogic(Folder);
	auto QueryOf = [&](const char* Guid)
	{
		const FVornicLoadedDataPtr Record = Read.Manager->MapEntity(Key(Guid));
		return Record && Record->Reference ? Record->Reference->Get<FVornicSceneNodeQuery>() : nullptr;
	};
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
	while (Clause && Clause->Children.Num() == 1)
	{
		Clause = Clause->Children[0].Get();
		++Levels;
	}
	EXPECT_EQ(Levels, 64);
	ASSERT_TRUE(Clause);
	EXPECT_TRUE(Clause->Children.IsEmpty());
	EXPECT_EQ(Clause->ClauseData.Num(), 0);
}

TEST(SceneLogicRead, VRSectionRecordsByVersion)
{
	// An empty VR section still gives its variables record; snapping settings from 10332 on.
	struct FCase
	{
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
			EXPECT_EQ(Snap[0]->MaxAngle, 0.0);
			EXPECT_EQ(Snap[0]->ObstructionDistance, 0.0);
		}
	}
}

TEST(SceneLogicRead, VariableTypesTemplateGroupsDisassemblyAndDocking)
{
	FTempDir Folder;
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
	EXPECT_EQ(Data[0]->Variables[0]->Type, EVariableType::NUMBER);
	EXPECT_EQ(Data[0]->Variables[0]->TypeName, TEXT("NUMBER"));
	EXPECT_EQ(Data[0]->Variables[1]->Type, EVariableType::STRING);
	EXPECT_EQ(Data[0]->Variables[1]->TypeName, TEXT("STRING"));
	ASSERT_EQ(Data[0]->Groups.Num(), 1);
	EXPECT_TRUE(Data[0]->Groups[0]->bIsTemplate);
	EXPECT_FALSE(Data[0]->Groups[0]->QueryGUID.IsValid());
	EXPECT_EQ(Data[0]->Groups[0]->GroupGUID, Key("d1000000-0000-0000-0000-000000000001"));

	const TArray<TSharedPtr<FVornicLoadedDisassembly>> Processes = Read.Actors<FVornicLoadedDisassembly>(EVornicLoadedActorKind::Disassembly);
	ASSERT_EQ(Processes.Num(), 1);
	EXPECT_TRUE(Processes[0]->Steps.IsEmpty());

	// The relative matrix: transposed, X mirrored, the fourth column as stored.
	const TArray<TSharedPtr<FVornicLoadedDocking>> Dockings = All<FVornicLoadedDocking>(Read, EVornicLoadedKind::Docking);
	ASSERT_EQ(Dockings.Num(), 1);
	EXPECT_EQ(Dockings[0]->TargetGUID, Key("c0000000-0000-0000-0000-000000000002"));
	FMatrix Expected = FMatrix::Identity;
	Expected.M[3][0] = -1.0;
	Expected.M[3][1] = 2.0;
	Expected.M[3][2] = 3.0;
	Expected.M[0][3] = 5.0;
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
	const std::string System = std::string("eventresponsesystems { name: \"S\" SystemID: \"") + SystemGuid +
		"\" groupID: \"e0000000-0000-0000-0000-000000000009\" enabledState: false "
		"eventData { gripPressed { controllerHand: \"Right\" gripState: \"Pressed\" } } "
		"responsesData { videoResponse { type: NONE } } responsesData { videoResponse { type: TOGGLE } } "
		"responsesData { xApiResponse { eventType: 12 } } responsesData { changeAction { SceneNodeID: \"c0000000-0000-0000-0000-000000000001\" } } "
		"responsesData { playSound { filepath: \"sounds/ding.wav\" } } }";
	struct FCase
	{
		int32 Version;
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
		const TArray<TSharedPtr<FVornicEventResponseSystem>> Systems = All<FVornicEventResponseSystem>(Read, EVornicLoadedKind::EventResponseSystem);
		ASSERT_EQ(Systems.Num(), 1) << Case.Version;
		const FVornicEventResponseSystem& S = *Systems[0];
		EXPECT_TRUE(S.SystemGUID.IsValid()) << Case.Version;
		EXPECT_EQ(S.SystemGUID == Key(SystemGuid), Case.bStoredKeys) << Case.Version;
		EXPECT_EQ(S.GroupGUID == Key("e0000000-0000-0000-0000-000000000009"), Case.bStoredKeys) << Case.Version;
		EXPECT_EQ(S.bEnabled, !Case.bStoredKeys) << Case.Version;
		ASSERT_TRUE(S.Event);
		EXPECT_EQ(S.Event->EventType, 13);
		EXPECT_EQ(S.Event->Params.Num(), Case.bGripParams ? 2 : 0) << Case.Version;
		if (Case.bGripParams)
		{
			EXPECT_EQ(S.Event->Params[TEXT("HandController")], TEXT("Right"));
			EXPECT_EQ(S.Event->Params[TEXT("GripState")], TEXT("Pressed"));
		}
		ASSERT_EQ(S.Responses.Num(), 5) << Case.Version;
		EXPECT_EQ(Param(*S.Responses[0], TEXT("ActionType"))->GetValue<FString>(), TEXT("Toggle"));
		EXPECT_EQ(Param(*S.Responses[1], TEXT("ActionType"))->GetValue<FString>(), TEXT("Toggle"));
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
	fs::create_directories(Folder.Path / "scene");
	ASSERT_TRUE(ReaderTest::Run(ImageMagick() + " -size 2x2 xc:white PNG32:'" + (Folder.Path / "scene/img.png").string() + "'"));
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
	EXPECT_EQ(First.CaptureImage->Mips.Num(), 2);
	// Recordings lie in the resource folder, a leading "/" too; one that leaves it is dropped.
	EXPECT_EQ(First.VoiceRecordings,
		TArray<FString>({Folder.File("scene/rec1.wav"), Folder.File("scene/x.wav"), Folder.File("scene/sub/rec2.wav")}));
	ASSERT_EQ(First.Strokes.Num(), 2);
	EXPECT_EQ(First.Strokes[0], TArray<FVector>({FVector(-1, 2, 3), FVector(-4, 0, 0)}));
	EXPECT_TRUE(First.Strokes[1].IsEmpty());

	const FVornicLoadedNote& Second = *Notes[1];
	EXPECT_NEAR(Second.Rotation.Yaw, 180.0, 1e-9);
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
	std::string Lists;
	for (int32 Round = 0; Round < 2; ++Round)
	{
		for (const std::string& Element : Twice)
		{
			Lists += Element;
		}
	}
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
	auto Label = [](const FVornicLoadedData& Record) -> const char*
	{
		switch (Record.GetType())
		{
		case EVornicLoadedKind::Progress:
			return static_cast<const FVornicLoadedProgress&>(Record).Percent == 97 ? "events step" : nullptr;
		case EVornicLoadedKind::Actor:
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
		if (Kind && Last != Kind)
		{
			Order += (Order.empty() ? "" : " ") + std::string(Kind);
			Last = Kind;
		}
	}
	EXPECT_EQ(Order, "events step disassembly docking variables watch system diagram note drawing grass voice language agent snap");

	const TArray<TSharedPtr<FVornicLoadedDisassembly>> Processes = Read.Actors<FVornicLoadedDisassembly>(EVornicLoadedActorKind::Disassembly);
	ASSERT_EQ(Processes.Num(), 3);
	ASSERT_EQ(Processes[2]->Steps.Num(), 2);
	const FVornicLoadedDisassemblyStep& Step = Processes[2]->Steps[0];
	EXPECT_EQ(Step.StepGUID, Key("a3000000-0000-0000-0000-000000000002"));
	EXPECT_EQ(Step.SceneNodeGUID, Key("c0000000-0000-0000-0000-000000000001"));
	EXPECT_EQ(Step.PreviousStepGUID, Key("a3000000-0000-0000-0000-000000000001"));
	EXPECT_FALSE(Processes[2]->Steps[1].StepGUID.IsValid() || Processes[2]->Steps[1].SceneNodeGUID.IsValid());

	// The docked node read by the earlier section is found; one that no section read is not.
	const TArray<TSharedPtr<FVornicLoadedDocking>> Dockings = All<FVornicLoadedDocking>(Read, EVornicLoadedKind::Docking);
	ASSERT_EQ(Dockings.Num(), 4);
	EXPECT_EQ(Dockings[2]->DockedData, FVornicLoadedDataPtr(Read.Node(TEXT("Arm"))));
	EXPECT_TRUE(Dockings[2]->DockedData);
	EXPECT_EQ(Dockings[2]->TargetGUID, Key("c0000000-0000-0000-0000-000000000009"));
	EXPECT_FALSE(Dockings[3]->DockedData);
	EXPECT_FALSE(Dockings[3]->TargetGUID.IsValid());

	// A watch without its sequence is still queued, with nothing read.
	const TArray<TSharedPtr<FVornicWatchVariableLoadedData>> Watches = All<FVornicWatchVariableLoadedData>(Read, EVornicLoadedKind::WatchVariable);
	ASSERT_EQ(Watches.Num(), 3);
	EXPECT_FALSE(Watches[2]->VariableGUID.IsValid());
	EXPECT_EQ(Watches[2]->WatchKind, 0);
	EXPECT_TRUE(Watches[2]->Params.IsEmpty());

	const TArray<TSharedPtr<FVornicLoadedSnapSettings>> Snap = All<FVornicLoadedSnapSettings>(Read, EVornicLoadedKind::SnapSettings);
	ASSERT_EQ(Snap.Num(), 1);
	EXPECT_EQ(Snap[0]->MaxAngle, 30.0);
	const TArray<TSharedPtr<FVornicLoadedVREventData>> Data = All<FVornicLoadedVREventData>(Read, EVornicLoadedKind::VREventData);
	ASSERT_EQ(Data.Num(), 1);
	ASSERT_EQ(Data[0]->Groups.Num(), 1);
	EXPECT_FALSE(Data[0]->Groups[0]->bIsTemplate || Data[0]->Groups[0]->QueryGUID.IsValid() || Data[0]->Groups[0]->GroupGUID.IsValid());
}

TEST(SceneLogicRead, GlobalVariablesByTheirFirstPart)
{
	const std::pair<const TCHAR*, bool> Cases[] = {{TEXT("global_Lang"), true}, {TEXT("GLOBAL_x"), true}, {TEXT("GlObAl_"), true},
		{TEXT("global_a_b"), true}, {TEXT("global"), false}, {TEXT("_global"), false}, {TEXT("globals_x"), false}, {TEXT("glob_x"), false},
		{TEXT("x_global_y"), false}, {TEXT(""), false}};
	for (const auto& [Name, bGlobal] : Cases)
	{
		EXPECT_EQ(FVornicReaderPackageManager::IsGlobalVar(Name), bGlobal) << TCHAR_TO_UTF8(Name);
	}
}
