// The scene-logic section of the written document: variables with their watchers, groups, legacy
// event-response systems (every event and response kind), docking links (each dock once, only docks
// of scene nodes), event diagrams, catalogs, voice commands, notes with their files, drawings and
// grass generators.
#include "../Play/PlayTestWorld.h"

#include "Actions/VornicActionDockComponent.h"
#include "Async/TaskGraphInterfaces.h"
#include "Data/VornicEventDiagram.h"
#include "Dom/JsonObject.h"
#include "Dom/JsonValue.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "Tools/VornicNote.h"
#include "SceneNodes/Components/VornicSoundComponent.h"
#include "Engine/Texture2D.h"
#include "Package/VornicCatalogItem.h"
#include "SceneNodes/VornicGrassGenerator.h"
#include "Tools/VornicDrawingManager.h"
#include "Tools/VornicNewStroke.h"
#include "Tools/VornicWaveManager.h"
#include "Data/VornicPackage.h"
#include "Document.pb.h"
#include "DocumentWriter/VornicProtobufWriter.h"
#include "EventsSystems/EventsVariable.h"
#include "EventsSystems/VornicEventManager.h"
#include "EventsSystems/VornicEventResponseSystem.h"
#include "EventsSystems/VornicEventVoiceCommand.h"
#include "EventsSystems/VornicWatchVariable.h"
#include "EventsSystems/VornicTemplateDublicationContext.h"
#include "EventsSystems/VornicResponseReport.h"
#include "EventsSystems/Dynamic/VornicSceneNodeQuery.h"
#include "Managers/VornicQueryManager.h"
#include "Managers/VornicSnapManager.h"
#include "Managers/VornicDockingManager.h"
#include "Managers/VornicVRPackageManager.h"
#include "Managers/VornicViewerSceneManager.h"
#include "Math/TranslationMatrix.h"
#include "Readers/VornicLoadedSceneLogic.h"
#include "Readers/VornicProtoSimReader.h"
#include "Readers/VornicReaderPackage.h"
#include "Section.pb.h"
#include "System/VornicViewerGameState.h"
#include "VRData.pb.h"
#include "Tests/GameThreadPump.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

using namespace VornicPlayTests;

namespace
{
	namespace fs = std::filesystem;

	// The std::string copies the converted bytes within the same expression. TCHAR_TO_UTF8 yields
	// a pointer into a temporary, so keeping the bare pointer past the statement would leave it
	// dangling.
	std::string Utf8(const FString& Text) { return std::string(TCHAR_TO_UTF8(*Text)); }
	// Expected keys come from the writer's own RemapGuid, so the tests check that a record carries
	// the key of the right object. They do not spell out by hand what a key looks like.
	std::string Key(const FVornicGUID& Guid) { return Utf8(VornicProtobufWriter::RemapGuid(Guid)); }

	// Each test builds a small live world, saves it with the real writer and looks at the result
	// twice: as the parsed protobuf section from Write, and as the reader's records from ReadBack.
	// The two are linked by Path, which Write sets and ReadBack opens, so ReadBack sees the most
	// recently written document.
	class DocumentWriterVRData : public testing::Test
	{
	protected:
		void SetUp() override
		{
			// The ID is static state that outlives a test, and the helpers below stamp it into the
			// keys they generate. It has to be set before the first of those calls.
			UVornicData::MainPackageID = 0;
			World = std::make_unique<FPlayWorld>();
			Root = World->MakeMainDocument();
			// The scene root has to be known to the scene manager before a writer runs, since
			// Write passes it only a path, the world and the game state.
			World->GameState->GetSceneManager()->SetTheScene(Root);
			Events = World->GameState->EventManagerActor;
			SaveDir = FVornicVRPackageManager::GetVRPackagesSaveDir() / FString(TEXT("document-writer-vrdata-test"));
			// The overloads with an error code do not throw, so a folder that does not exist yet
			// is no failure here.
			std::error_code Error;
			// Files left by a run that broke off would satisfy the checks that a resource was
			// copied, so the folder starts empty.
			fs::remove_all(Utf8(SaveDir), Error);
			fs::create_directories(Utf8(SaveDir));
		}

		void TearDown() override
		{
			// The package manager is reached through a global accessor and is not part of World,
			// so a path left in it would still be set when the next test starts.
			FVornicVRPackageManager::Get().MainDocumentPath.Reset();
			std::error_code Error;
			fs::remove_all(Utf8(SaveDir), Error);
		}

		// Creates a variable owned by the event manager and registers it there. Tests that check
		// the value compare with ValueToString of the returned object, not with the text passed
		// in, so the number format is not fixed by them.
		UEventsVariable* Variable(const TCHAR* Name, EVariableType Type, const TCHAR* Value)
		{
			auto* Out = NewObject<UEventsVariable>(Events);
			Out->VariableGUID = FVornicGUID::Generate(UVornicData::MainPackageID);
			Out->Name = Name;
			Out->VariableType = Type;
			Out->ParseFromString(Value);
			Events->AddVariable(Out);
			return Out;
		}

		// Spawns a named node with a key in the main package and no parent. A test that needs the
		// node below the scene root has to attach it afterwards, as the template test does with
		// its lamps.
		AVornicTransformNode* Node(const TCHAR* Name)
		{
			auto* Spawned = World->GetWorld()->SpawnActor<AVornicTransformNode>();
			Spawned->SetNodeName(Name);
			Spawned->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
			Spawned->SetParentNode(nullptr, TEXT("KeepRelative"));
			return Spawned;
		}

		// Saves the world and parses the file from disk, so what the tests see has really been
		// through serialization. The result is a reference into Doc: the next call parses into the
		// same message, and references from earlier calls must not be used after it. The writer is
		// a local and is destroyed on return, which is too early for a test that waits for its
		// recordings.
		const VornicProtoBuf::VRSection& Write(const TCHAR* Name)
		{
			Path = SaveDir / FString(Name);
			const VornicProtobufWriter Writer(Path, World->GetWorld(), World->GameState);
			// An ASSERT macro returns without a value and would not compile in a function with a
			// result, so the failures here are EXPECT ones and the function carries on to a usable
			// return.
			EXPECT_TRUE(Writer.WasWritten());
			std::ifstream In(Utf8(Path), std::ios::binary);
			std::stringstream Bytes;
			Bytes << In.rdbuf();
			EXPECT_TRUE(Doc.ParseFromString(Bytes.str()));
			// The scene-logic section comes last.
			static const VornicProtoBuf::VRSection Empty;
			// Both branches are lvalues of the same const type, so the conditional yields a
			// reference and not a temporary. On a missing section the static Empty is returned,
			// and callers then fail on their size checks instead of indexing into nothing.
			return Doc.sections_size() > 0 && Doc.sections(Doc.sections_size() - 1).has_vrdata()
				? Doc.sections(Doc.sections_size() - 1).vrdata() : Empty;
		}

		// The records the reader makes of the written document, in queue order.
		TArray<FVornicLoadedDataPtr> ReadBack()
		{
			// A new manager for each call means that the queue holds records of this one document
			// and none from an earlier read.
			Manager = MakeShared<FVornicReaderPackageManager>();
			Manager->Package->PackageGUID = FVornicGUID(UVornicData::MainPackageID, FGuid(1, 2, 3, 4));
			FVornicProtoSimReader Reader;
			// The reader gets a plain pointer, so the shared pointer in the fixture has to keep
			// the manager alive for as long as the reader works with it.
			Reader.PackageManager = Manager.Get();
			FReaderInitData Init;
			Init.FilePath = Path;
			// If Init fails, reading is skipped and the Success check below reports it. The
			// function still returns whatever the queue holds.
			if (Reader.Init(Init))
			{
				Reader.ReadAsync();
			}
			EXPECT_TRUE(Reader.Success());
			TArray<FVornicLoadedDataPtr> Records;
			FVornicLoadedDataPtr Record;
			while (Manager->Package->RecordQueue.Dequeue(Record))
			{
				Records.Add(Record);
			}
			return Records;
		}

		std::unique_ptr<FPlayWorld> World;
		// Root and Events are plain pointers to objects that belong to World. Since World is
		// declared first it is destroyed last among these members.
		AVornicDocumentNode* Root = nullptr;
		AVornicEventManager* Events = nullptr;
		FString SaveDir;
		FString Path;
		VornicProtoBuf::Document Doc;
		TSharedPtr<FVornicReaderPackageManager> Manager;
	};
}

// Saves one variable of each listed type, one watcher and two groups, then compares them by
// position: Cases, Live, the written records and the loaded variables all share one index.
TEST_F(DocumentWriterVRData, VariablesWatchersAndGroupsReadBackWithTheirTypesAndKeys)
{
	// Variable dereferences Events, so a world without an event manager has to stop the test here.
	ASSERT_NE(Events, nullptr);
	// Live type, the document's type number, and what the reader makes of it again.
	const struct
	{
		const TCHAR* Name;
		EVariableType Type;
		const TCHAR* Value;
		VornicProtoBuf::VREventsVariable::VariableType Written;
	} Cases[] = {
		{TEXT("Speed"), EVariableType::NUMBER, TEXT("2.5"), VornicProtoBuf::VREventsVariable::DOUBLE},
		{TEXT("Label"), EVariableType::STRING, TEXT("Grüße"), VornicProtoBuf::VREventsVariable::STRING},
		{TEXT("Open"), EVariableType::BOOL, TEXT("true"), VornicProtoBuf::VREventsVariable::BOOL},
		{TEXT("Count"), EVariableType::INTEGER, TEXT("7"), VornicProtoBuf::VREventsVariable::INTEGER},
		{TEXT("Clock"), EVariableType::TIME, TEXT("3"), VornicProtoBuf::VREventsVariable::TIME},
	};
	TArray<UEventsVariable*> Live;
	for (const auto& Case : Cases)
	{
		Live.Add(Variable(Case.Name, Case.Type, Case.Value));
	}
	// One watched through a sequence (the only kind of watcher).
	auto* BySequence = NewObject<UVornicWatchVariableSequence>(Events);
	// The watcher refers to the first variable, Speed. That link is checked in the file and again
	// among the loaded records.
	BySequence->VariableGUID = Live[0]->VariableGUID;
	BySequence->SequenceGUID = FVornicGUID::Generate(UVornicData::MainPackageID);
	Events->AddWatchVariable(BySequence);

	auto Template = MakeShared<FEventResponseSystemGroup>();
	Template->Name = TEXT("PerDoor");
	Template->GroupGUID = FVornicGUID::Generate(UVornicData::MainPackageID);
	Template->bIsTemplate = true;
	Template->QueryGUID = FVornicGUID::Generate(UVornicData::MainPackageID);
	auto Ordinary = MakeShared<FEventResponseSystemGroup>();
	Ordinary->Name = TEXT("Lobby");
	Ordinary->GroupGUID = FVornicGUID::Generate(UVornicData::MainPackageID);
	Events->AddGroup(Template);
	// The empty entry goes straight into the map between the two real groups. A writer that
	// stopped at it would lose Lobby, and one that wrote a blank record for it would push Lobby
	// from index 1 to index 2.
	Events->Groups.Add(FVornicGUID::Generate(UVornicData::MainPackageID), nullptr);
	Events->AddGroup(Ordinary);

	const VornicProtoBuf::VRSection& Section = Write(TEXT("logic.vrsim"));
	ASSERT_EQ(Section.eventsvariables_size(), int(std::size(Cases)));
	for (int I = 0; I < int(std::size(Cases)); ++I)
	{
		SCOPED_TRACE(Utf8(Cases[I].Name));
		EXPECT_EQ(Section.eventsvariables(I).uuid(), Key(Live[I]->VariableGUID));
		EXPECT_EQ(Section.eventsvariables(I).name(), Utf8(Cases[I].Name));
		// The expected text is what the live variable prints after parsing, so this checks the
		// value as held by the scene and not the spelling in the table.
		EXPECT_EQ(Section.eventsvariables(I).initialvalue(), Utf8(Live[I]->ValueToString()));
		EXPECT_EQ(Section.eventsvariables(I).type(), Cases[I].Written);
	}
	ASSERT_EQ(Section.watchvariables_size(), 1);
	// The watcher must repeat exactly the key text that the variable record carries, because that
	// text is all that ties the two records together.
	EXPECT_EQ(Section.watchvariables(0).variableuuid(), Section.eventsvariables(0).uuid());
	ASSERT_TRUE(Section.watchvariables(0).has_sequence());
	EXPECT_EQ(Section.watchvariables(0).sequence().sequenceid(), Key(BySequence->SequenceGUID));

	// The null group is skipped; only the template carries its query.
	ASSERT_EQ(Section.eventresponsesystemgroups_size(), 2);
	EXPECT_EQ(Section.eventresponsesystemgroups(0).groupid(), Key(Template->GroupGUID));
	EXPECT_EQ(Section.eventresponsesystemgroups(0).template_().queryguid(), Key(Template->QueryGUID));
	EXPECT_EQ(Section.eventresponsesystemgroups(1).name(), "Lobby");
	EXPECT_FALSE(Section.eventresponsesystemgroups(1).has_template_());

	// Loaded, set in the loop below, points into one of these records. The array therefore needs a
	// name and must live to the end of the test.
	const TArray<FVornicLoadedDataPtr> Records = ReadBack();
	const FVornicLoadedVREventData* Loaded = nullptr;
	int Watches = 0;
	for (const FVornicLoadedDataPtr& Record : Records)
	{
		if (Record->GetType() == EVornicLoadedKind::VREventData)
		{
			Loaded = static_cast<const FVornicLoadedVREventData*>(Record.Get());
		}
		// The cast is valid only for a watcher record, and the short-circuit makes sure that the
		// kind is tested before the cast is used.
		if (Record->GetType() == EVornicLoadedKind::WatchVariable
			&& static_cast<const FVornicWatchVariableLoadedData*>(Record.Get())->VariableGUID.Guid == Live[0]->VariableGUID.Guid)
		{
			++Watches;
		}
	}
	ASSERT_NE(Loaded, nullptr);
	// Counting instead of stopping at the first match also catches a watcher that was written or
	// read twice.
	EXPECT_EQ(Watches, 1);
	ASSERT_EQ(Loaded->Variables.Num(), Live.Num());
	for (int I = 0; I < Live.Num(); ++I)
	{
		EXPECT_EQ(Loaded->Variables[I]->Type, Cases[I].Type);
		EXPECT_EQ(Loaded->Variables[I]->VariableGUID.Guid, Live[I]->VariableGUID.Guid);
		EXPECT_EQ(Loaded->Variables[I]->InitialValue, Live[I]->ValueToString());
	}
	ASSERT_EQ(Loaded->Groups.Num(), 2);
	EXPECT_TRUE(Loaded->Groups[0]->bIsTemplate);
	EXPECT_EQ(Loaded->Groups[0]->QueryGUID.Guid, Template->QueryGUID.Guid);
	EXPECT_FALSE(Loaded->Groups[1]->bIsTemplate);
}

// Fills the docking manager with repeated, foreign and destroyed docks and expects only the three
// links of the Shelf dock, in the order in which they were added.
TEST_F(DocumentWriterVRData, EachDockOfASceneNodeIsWrittenOnceWithEveryTarget)
{
	AVornicTransformNode* Shelf = Node(TEXT("Shelf"));
	auto* Dock = NewObject<UVornicActionDockComponent>(Shelf);
	const FVornicGUID Targets[] = {FVornicGUID::Generate(UVornicData::MainPackageID), FVornicGUID::Generate(UVornicData::MainPackageID),
		FVornicGUID::Generate(UVornicData::MainPackageID)};
	// The x offsets 10, 20 and 30 differ, so a link that ends up with another target's matrix is
	// noticed. The offsets -2 and 3 stay the same for all of them.
	for (int I = 0; I < 3; ++I)
	{
		Dock->DockTargetsByGuid.Add(Targets[I], FTranslationMatrix(FVector(10.0 * (I + 1), -2.0, 3.0)));
	}
	// Not owned by a scene node: ignored with its links.
	AActor* Stray = World->GetWorld()->SpawnActor<AActor>();
	auto* Foreign = NewObject<UVornicActionDockComponent>(Stray);
	Foreign->DockTargetsByGuid.Add(FVornicGUID::Generate(UVornicData::MainPackageID), FMatrix::Identity);
	// Registered once per docked node and again for two grabs.
	UVornicDockingManager* Docking = World->GameState->DockingManagerInstance;
	ASSERT_NE(Docking, nullptr);
	// A dock that has gone since it registered is passed over.
	auto* Gone = NewObject<UVornicActionDockComponent>(Node(TEXT("Gone")));
	// This dock belongs to a scene node and has a target, so the only thing that can keep it out
	// of the file is its destroyed state.
	Gone->DockTargetsByGuid.Add(FVornicGUID::Generate(UVornicData::MainPackageID), FMatrix::Identity);
	// Dock is listed five times with three targets, Foreign and Gone once with one target each.
	// Written without any filtering that would be 5 * 3 + 1 + 1 = 17 links, where 3 are expected.
	Docking->Docks = {Dock, Foreign, Gone, Dock, Dock, Dock, Dock};
	// Marking comes after registration. The pointer in the list stays non-null, so a plain null
	// test would not notice that the dock is gone.
	Gone->MarkAsGarbage();

	const VornicProtoBuf::VRSection& Section = Write(TEXT("docks.vrsim"));
	ASSERT_EQ(Section.dockinginformation_size(), 3);
	for (int I = 0; I < 3; ++I)
	{
		// The link names the node that owns the dock component, not the component itself, which
		// has no key here.
		EXPECT_EQ(Section.dockinginformation(I).dockguid(), Key(Shelf->GetEntityGuid()));
		EXPECT_EQ(Section.dockinginformation(I).targetguid(), Key(Targets[I]));
		// Document convention: transposed with the first axis mirrored.
		EXPECT_DOUBLE_EQ(Section.dockinginformation(I).relativematrix().m03(), -10.0 * (I + 1));
		// An engine matrix keeps its translation in the last row, so transposing moves it to the
		// last column. For I = 1 the offset (20, -2, 3) gives m03 = -20, mirrored, and m13 = -2,
		// unchanged.
		EXPECT_DOUBLE_EQ(Section.dockinginformation(I).relativematrix().m13(), -2.0);
	}

	int Read = 0;
	// The temporary array returned by ReadBack lives until the loop ends, so the Link pointers
	// taken inside are valid.
	for (const FVornicLoadedDataPtr& Record : ReadBack())
	{
		if (Record->GetType() == EVornicLoadedKind::Docking)
		{
			const auto* Link = static_cast<const FVornicLoadedDocking*>(Record.Get());
			// Read indexes Targets, so a fourth link has to end the test before it reads past the
			// array.
			ASSERT_LT(Read, 3);
			EXPECT_EQ(Link->TargetGUID.Guid, Targets[Read].Guid);
			// The comparison is with the unmirrored engine matrix, which means that the reader has
			// to undo both the transposing and the mirroring done by the writer.
			EXPECT_TRUE(Link->RelativeMatrix.Equals(FTranslationMatrix(FVector(10.0 * (Read + 1), -2.0, 3.0)), 1e-9));
			++Read;
		}
	}
	EXPECT_EQ(Read, 3);
}

// Checks two things about diagrams: how the live kind number maps to the document's enum, and that
// node keys within the JSON of a diagram from another package are rewritten to the same keys the
// rest of the document uses.
TEST_F(DocumentWriterVRData, DiagramsKeepTheirKindAndAnImportedOnesKeysAreRemappedInsideItsJson)
{
	UVornicPackage* Main = World->GameState->GetVornicData()->GetPackage(UVornicData::MainPackageID);
	ASSERT_NE(Main, nullptr);
	const struct
	{
		int32 Kind;
		VornicProtoBuf::VREventDiagram::DiagramType Written;
	} Kinds[] = {{1, VornicProtoBuf::VREventDiagram::Template}, {2, VornicProtoBuf::VREventDiagram::Dynamic},
		{5, VornicProtoBuf::VREventDiagram::Default}, {0, VornicProtoBuf::VREventDiagram::Default}};
	// Kinds 1 and 2 have a counterpart of their own. The other two values tried, 5 and 0, are both
	// written as Default.
	for (const auto& Case : Kinds)
	{
		FVornicEventDiagram Diagram;
		Diagram.Guid = FVornicGUID::Generate(UVornicData::MainPackageID);
		Diagram.Name = FString::Printf(TEXT("Kind%d"), Case.Kind);
		Diagram.Type = Case.Kind;
		Diagram.SetRawJsonContent(TEXT("{\"nodes\":[]}"));
		Main->AddEventDiagram(MoveTemp(Diagram));
	}
	// The ID differs from the main package's 0, so the keys generated with it belong to another
	// package and have to be remapped on writing.
	const int32 ImportedID = 7;
	UVornicPackage* Imported = World->GameState->GetVornicData()->AddPackage(ImportedID);
	ASSERT_NE(Imported, nullptr);
	FVornicEventDiagram Diagram;
	Diagram.Guid = FVornicGUID::Generate(ImportedID);
	const FVornicGUID Door = FVornicGUID::Generate(ImportedID);
	Diagram.Type = 2;
	// The JSON holds the bare GUID in lower case, without any package ID. The writer has to find
	// out from the package that owns the diagram which node is meant.
	const FString DoorText = Door.Guid.ToString(EGuidFormats::DigitsWithHyphens).ToLower();
	Diagram.SetRawJsonContent(FString::Printf(
		TEXT("{\"nodes\":[{\"internal-data\":{\"input_ports\":[{\"data_type\":{\"type_id\":\"SceneNode\"},\"data\":{\"guid\":\"%s\"}}]}}]}"), *DoorText));
	// Passed as an lvalue, unlike the moved diagrams above, because Diagram.Guid is still needed
	// for the comparison below.
	Imported->AddEventDiagram(Diagram);

	const VornicProtoBuf::VRSection& Section = Write(TEXT("diagrams.vrsim"));
	// Four diagrams of the main package and one of the imported package: diagrams of both go into
	// the same list.
	ASSERT_EQ(Section.eventdiagrams_size(), int(std::size(Kinds)) + 1);
	// Comparing parsed objects instead of text leaves the writer free in its spacing. Text that is
	// no valid JSON gives a null pointer, which the callers test before use.
	auto Parsed = [](const std::string& Json) {
		TSharedPtr<FJsonObject> Root;
		FJsonSerializer::Deserialize(TJsonReaderFactory<TCHAR>::Create(FString(UTF8_TO_TCHAR(Json.c_str()))), Root);
		return Root;
	};
	for (int I = 0; I < int(std::size(Kinds)); ++I)
	{
		EXPECT_EQ(Section.eventdiagrams(I).type(), Kinds[I].Written) << Kinds[I].Kind;
		const TSharedPtr<FJsonObject> Root = Parsed(Section.eventdiagrams(I).jsoncontent());
		ASSERT_TRUE(Root);
		// One field at the top level means that the writer has added nothing of its own to the
		// content.
		EXPECT_EQ(Root->Values.Num(), 1);
		EXPECT_EQ(Root->GetArrayField(TEXT("nodes")).Num(), 0);
	}
	// The diagrams of the main package come first, so the imported one is at index 4.
	const VornicProtoBuf::VREventDiagram& Out = Section.eventdiagrams(int(std::size(Kinds)));
	const std::string DoorKey = Key(Door);
	EXPECT_EQ(Out.guid(), Key(Diagram.Guid));
	EXPECT_NE(DoorKey, Utf8(Door.Guid.ToString(EGuidFormats::DigitsWithHyphens)));
	const TSharedPtr<FJsonObject> Root = Parsed(Out.jsoncontent());
	ASSERT_TRUE(Root);
	const TSharedPtr<FJsonObject> Port = Root->GetArrayField(TEXT("nodes"))[0]->AsObject()->GetObjectField(TEXT("internal-data"))->GetArrayField(TEXT("input_ports"))[0]->AsObject();
	EXPECT_EQ(Utf8(Port->GetObjectField(TEXT("data"))->GetStringField(TEXT("guid"))), DoorKey);
}

namespace
{
	// Creates an object inside Outer and lets the optional Fill set its fields. T has to be named
	// by the caller, since a lambda cannot be deduced as a TFunction; with T known, a lambda
	// taking auto& converts to it. Without Fill the object keeps its defaults.
	template <typename T>
	T* Make(UObject* Outer, TFunction<void(T&)> Fill = nullptr)
	{
		T* Made = NewObject<T>(Outer);
		if (Fill)
		{
			Fill(*Made);
		}
		return Made;
	}

	// Finds the event of the first loaded system with that name, so a test must give its systems
	// distinct names. The pointer belongs to the record and is valid while Records lives. Null
	// means either that no such system was read or that it has no event.
	const FVornicLoadedEvent* EventOf(const TArray<FVornicLoadedDataPtr>& Records, const FString& Name)
	{
		for (const FVornicLoadedDataPtr& Record : Records)
		{
			if (Record->GetType() == EVornicLoadedKind::EventResponseSystem)
			{
				const auto* System = static_cast<const FVornicEventResponseSystem*>(Record.Get());
				if (System->Name == Name)
				{
					return System->Event.Get();
				}
			}
		}
		return nullptr;
	}
}

// Puts three systems and two variables into the live scene, of which only one each are the user's
// own. The file must hold just those, or every save and load would add another set of copies.
TEST_F(DocumentWriterVRData, TemplateGroupsAreSavedOnceWithoutTheirRunTimeCopies)
{
	ASSERT_NE(Events, nullptr);
	// A template group over a query that finds two lamps: the manager makes one copy of the
	// template system per lamp.
	for (const TCHAR* Name : {TEXT("Lamp1"), TEXT("Lamp2")})
	{
		// The query is run from Root downwards, and Node leaves its nodes without a parent, so the
		// lamps have to be attached first to be found.
		Node(Name)->SetParentNode(Root, TEXT("KeepRelative"));
	}
	auto Leaf = MakeShared<FSceneNodeQueryClause>();
	Leaf->QueryType = EQueryClauseQueryType::Name;
	Leaf->ClauseData.Add(TEXT("Verb"), FVariant(uint8(QueryVerbType::BeginsWith)));
	Leaf->ClauseData.Add(TEXT("Value"), FVariant(FString(TEXT("Lamp"))));
	auto Query = MakeShared<FVornicSceneNodeQuery>();
	Query->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
	Query->RootClause = Leaf;
	UVornicQueryManager* Queries = World->GameState->VornicQueryManagerInstance;
	ASSERT_NE(Queries, nullptr);
	// The query must be registered and the lamps attached before the traversal, which is what
	// fills the results. The assertion of 2 results is the basis for the 3 systems expected
	// further down.
	Queries->AddQuery(Query);
	Queries->TraverseDocument(Root);
	ASSERT_EQ(Queries->GetQueryResults(Query->GetEntityGuid()).Num(), 2);

	auto Group = MakeShared<FEventResponseSystemGroup>();
	Group->Name = TEXT("PerLamp");
	Group->GroupGUID = FVornicGUID::Generate(UVornicData::MainPackageID);
	Group->bIsTemplate = true;
	Group->QueryGUID = Query->GetEntityGuid();
	Events->AddGroup(Group);
	UEventsVariable* Shared = Variable(TEXT("Brightness"), EVariableType::NUMBER, TEXT("0.5"));
	auto* Template = NewObject<UVornicEventResponseSystem>(Events);
	Template->Name = TEXT("Toggle");
	Template->SystemGuid = FVornicGUID::Generate(UVornicData::MainPackageID);
	Template->GroupGuid = Group->GroupGUID;
	Template->bIsTemplate = true;
	Template->bEnabled = true;
	// The event names the query's key in place of a node's key, which is what makes this system a
	// template over the nodes found.
	Template->SystemEvent = Make<UVornicEventGrabStart>(Template, [&](auto& E) { E.NodeGUID = Query->GetEntityGuid(); });
	// A system without a response is dropped by the reader, and the count of 1 after reading back
	// would then be 0.
	Template->SystemResponses.Add(Make<UVornicResponseDelay>(Template, [](auto& R) { R.Duration = 1.0; }));
	Events->AddSystem(Template);
	// The template has to be added before the set-up calls, as these make the copies. One template
	// and one copy for each of two lamps give the 3 systems asserted next.
	Events->SetUpEventResponseSystems();
	Events->SetUpTemplateEventResponseSystems();
	ASSERT_EQ(Events->EventSystems.Num(), 3);
	// A per-lamp copy of a variable, as the manager makes for the variables a template names.
	FVornicTemplateDublicationContext Context;
	UEventsVariable* Copy = Shared->Clone(Context);
	// The mark is set by hand, since the copy is made here directly. It is what tells this
	// variable apart from the user's own one in the manager's list.
	Copy->bTemplateClone = true;
	Events->AddVariable(Copy);
	ASSERT_EQ(Events->Variables.Num(), 2);

	const VornicProtoBuf::VRSection& Section = Write(TEXT("templates.vrsim"));
	ASSERT_EQ(Section.eventsvariables_size(), 1);
	EXPECT_EQ(Section.eventsvariables(0).uuid(), Key(Shared->VariableGUID));
	ASSERT_EQ(Section.eventresponsesystems_size(), 1);
	EXPECT_EQ(Section.eventresponsesystems(0).systemid(), Key(Template->SystemGuid));
	EXPECT_EQ(Section.eventresponsesystems(0).groupid(), Key(Group->GroupGUID));
	ASSERT_EQ(Section.eventresponsesystemgroups_size(), 1);

	// Read back, the scene holds the template once: the copies are made again on the next run.
	int Systems = 0;
	const TArray<FVornicLoadedDataPtr> Records = ReadBack();
	const FVornicLoadedVREventData* Loaded = nullptr;
	for (const FVornicLoadedDataPtr& Record : Records)
	{
		// The comparison yields a bool, which adds 1 for a system record and 0 for any other.
		Systems += Record->GetType() == EVornicLoadedKind::EventResponseSystem;
		if (Record->GetType() == EVornicLoadedKind::VREventData)
		{
			Loaded = static_cast<const FVornicLoadedVREventData*>(Record.Get());
		}
	}
	EXPECT_EQ(Systems, 1);
	ASSERT_NE(Loaded, nullptr);
	EXPECT_EQ(Loaded->Variables.Num(), 1);
}

// Saves one system for each case of the table and looks each up again by name. This covers the
// whole way of an event: live class, protobuf record, the reader's kind number and its text
// parameters.
TEST_F(DocumentWriterVRData, EveryEventKindReadsBackAsTheSameEventWithItsFields)
{
	// Two different keys are used so that an area and a moving node written in each other's place
	// do not go unnoticed.
	const FVornicGUID A = FVornicGUID::Generate(UVornicData::MainPackageID);
	const FVornicGUID B = FVornicGUID::Generate(UVornicData::MainPackageID);
	// The reader delivers node references as the key text found in the file, so the expected
	// parameters are built from the remapped keys.
	const FString KA = UTF8_TO_TCHAR(Key(A).c_str());
	const FString KB = UTF8_TO_TCHAR(Key(B).c_str());
	// The live event, the reader's kind code and the parameters it reads back.
	struct FCase
	{
		const TCHAR* Name;
		// A factory and not a finished object, because the event is created inside its system, and
		// the systems are only made in the loop below.
		TFunction<UVornicEvent*(UObject*)> Event;
		int32 Kind;
		TMap<FString, FString> Params;
	};
	// The kind numbers run from 0 to 19, with 13 used twice for the two grip states. HandIn and
	// HandOut come from one live class, as do HandsMeet and HandsPart: bIsLeave chooses between 14
	// and 15 and between 16 and 17. For HandOut the mask 0x1FFFFFFFF is cut to 0xFFFFFFFF, which
	// read as signed is -1. Pressed and HandsPart leave a field unset to show its default in the
	// file.
	const FCase Cases[] = {
		{TEXT("Enter"), [&](UObject* O) { return Make<UVornicEventEnter>(O, [&](auto& E) { E.MovingNodeGUID = FVornicGUID::PlayerGUID; E.AreaNodeGUID = A; }); },
			0, {{TEXT("AreaNodeID"), KA}, {TEXT("MovingNodeID"), TEXT("Player")}}},
		{TEXT("Leave"), [&](UObject* O) { return Make<UVornicEventLeave>(O, [&](auto& E) { E.MovingNodeGUID = B; E.AreaNodeGUID = A; }); },
			1, {{TEXT("AreaNodeID"), KA}, {TEXT("MovingNodeID"), KB}}},
		{TEXT("Start"), [&](UObject* O) { return Make<UVornicEventSceneStart>(O); }, 2, {}},
		{TEXT("Applied"), [&](UObject* O) { return Make<UVornicEventSceneStateApplied>(O, [&](auto& E) { E.SceneStateGUID = A; }); },
			3, {{TEXT("SceneStateID"), KA}}},
		{TEXT("Ended"), [&](UObject* O) { return Make<UVornicEventSequenceEnded>(O, [&](auto& E) { E.SequenceGUID = B; }); },
			4, {{TEXT("SequenceID"), KB}}},
		// The condition keeps its text: no name inside it is rewritten.
		{TEXT("Condition"), [&](UObject* O) { return Make<UVornicEventVarConditionChanged>(O, [&](auto& E) { E.Condition = TEXT("Tür == 'offen' and n > 2"); }); },
			5, {{TEXT("Condition"), TEXT("Tür == 'offen' and n > 2")}}},
		{TEXT("GrabStart"), [&](UObject* O) { return Make<UVornicEventGrabStart>(O, [&](auto& E) { E.NodeGUID = A; }); }, 6, {{TEXT("NodeID"), KA}}},
		{TEXT("GrabEnd"), [&](UObject* O) { return Make<UVornicEventGrabEnd>(O, [&](auto& E) { E.NodeGUID = B; }); }, 7, {{TEXT("NodeID"), KB}}},
		{TEXT("Triggered"), [&](UObject* O) { return Make<UVornicEventNodeTriggered>(O, [&](auto& E) { E.NodeGUID = A; }); }, 8, {{TEXT("NodeID"), KA}}},
		{TEXT("Executed"), [&](UObject* O) { return Make<UVornicEventResponseExecuted>(O, [&](auto& E) { E.ResponseGUID = B; }); },
			9, {{TEXT("ResponseGUID"), KB}}},
		{TEXT("Pre"), [&](UObject* O) { return Make<UVornicEventPreQuestion>(O, [&](auto& E) { E.QuizNodeGUID = A; E.QuestionID = TEXT("q1"); }); },
			10, {{TEXT("QuizNodeID"), KA}, {TEXT("questionID"), TEXT("q1")}}},
		{TEXT("Post"), [&](UObject* O) { return Make<UVornicEventPostQuestion>(O, [&](auto& E) { E.QuizNodeGUID = B; E.QuestionID = TEXT("q2"); }); },
			11, {{TEXT("QuizNodeID"), KB}, {TEXT("questionID"), TEXT("q2")}}},
		{TEXT("Submitted"), [&](UObject* O) { return Make<UVornicEventQuizSubmitted>(O, [&](auto& E) { E.QuizNodeGUID = A; }); },
			12, {{TEXT("QuizNodeID"), KA}}},
		{TEXT("Released"), [&](UObject* O) { return Make<UVornicEventGripPressed>(O, [&](auto& E) { E.ControllerHand = TEXT("Left"); E.GripState = EVornicGripState::eReleased; }); },
			13, {{TEXT("HandController"), TEXT("Left")}, {TEXT("GripState"), TEXT("Released")}}},
		{TEXT("Pressed"), [&](UObject* O) { return Make<UVornicEventGripPressed>(O, [&](auto& E) { E.ControllerHand = TEXT("Both"); }); },
			13, {{TEXT("HandController"), TEXT("Both")}, {TEXT("GripState"), TEXT("Pressed")}}},
		{TEXT("HandIn"), [&](UObject* O) { return Make<UVornicEventHandEnteredObject>(O, [&](auto& E) { E.HandMask = 2; E.AreaNodeGUID = A; }); },
			14, {{TEXT("AreaNodeID"), KA}, {TEXT("HandFlag"), TEXT("2")}}},
		// Leave mode chooses the leave record; the mask is the signed text of its low 32 bits.
		{TEXT("HandOut"), [&](UObject* O) { return Make<UVornicEventHandEnteredObject>(O, [&](auto& E) { E.HandMask = 0x1FFFFFFFFull; E.AreaNodeGUID = B; E.bIsLeave = true; }); },
			15, {{TEXT("AreaNodeID"), KB}, {TEXT("HandFlag"), TEXT("-1")}}},
		{TEXT("HandsMeet"), [&](UObject* O) { return Make<UVornicEventHandEnteredHand>(O, [&](auto& E) { E.MovingHandMask = 1; E.AreaHandMask = 4; }); },
			16, {{TEXT("MovingFlag"), TEXT("1")}, {TEXT("AreaFlag"), TEXT("4")}}},
		{TEXT("HandsPart"), [&](UObject* O) { return Make<UVornicEventHandEnteredHand>(O, [&](auto& E) { E.MovingHandMask = 8; E.bIsLeave = true; }); },
			17, {{TEXT("MovingFlag"), TEXT("8")}, {TEXT("AreaFlag"), TEXT("0")}}},
		{TEXT("Voice"), [&](UObject* O) { return Make<UVornicEventVoiceCommand>(O, [&](auto& E) { E.CommandGUID = A; }); }, 18, {{TEXT("CommandID"), KA}}},
		{TEXT("AnyVoice"), [&](UObject* O) { return Make<UVornicEventOnAnyVoice>(O, [&](auto& E) { E.VariableGUID = B; }); }, 19, {{TEXT("VariableID"), KB}}},
	};
	for (const FCase& Case : Cases)
	{
		auto* System = NewObject<UVornicEventResponseSystem>(Events);
		// The name is the only link from a case to its loaded record, since EventOf searches by
		// it.
		System->Name = Case.Name;
		System->SystemGuid = FVornicGUID::Generate(UVornicData::MainPackageID);
		System->GroupGuid = FVornicGUID::Generate(UVornicData::MainPackageID);
		System->bEnabled = true;
		System->SystemEvent = Case.Event(System);
		// The reader keeps only systems with a response.
		System->SystemResponses.Add(Make<UVornicResponseDelay>(System, [](auto& R) { R.Duration = 1.5; }));
		Events->AddSystem(System);
	}
	const VornicProtoBuf::VRSection& Section = Write(TEXT("events.vrsim"));
	ASSERT_EQ(Section.eventresponsesystems_size(), int(std::size(Cases)));
	EXPECT_EQ(Section.eventresponsesystems(0).systemid(), Key(Events->EventSystems[0]->SystemGuid));
	EXPECT_EQ(Section.eventresponsesystems(0).groupid(), Key(Events->EventSystems[0]->GroupGuid));
	// The local user is named by the literal word, not by a key.
	EXPECT_EQ(Section.eventresponsesystems(0).eventdata().enterevent().movingobjectid(), "Player");

	const TArray<FVornicLoadedDataPtr> Records = ReadBack();
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(Case.Name));
		const FVornicLoadedEvent* Event = EventOf(Records, Case.Name);
		ASSERT_NE(Event, nullptr);
		EXPECT_EQ(Event->EventType, Case.Kind);
		// Equal counts together with the lookup of each expected name below show that there is no
		// extra parameter either.
		EXPECT_EQ(Event->Params.Num(), Case.Params.Num());
		for (const TPair<FString, FString>& Param : Case.Params)
		{
			// Find returns null for a missing name, so the pointer is asserted before it is read.
			const FString* Read = Event->Params.Find(Param.Key);
			ASSERT_NE(Read, nullptr) << TCHAR_TO_UTF8(*Param.Key);
			EXPECT_EQ(*Read, Param.Value) << TCHAR_TO_UTF8(*Param.Key);
		}
	}
}

// The document stores vibrations as words and not as numbers. The cases sit directly on and just
// below each limit, so a changed comparison or limit shows up.
TEST_F(DocumentWriterVRData, VibrationsAreWrittenAsWordsFromTheirThresholds)
{
	// Per vibration: its hand, strength and frequency, and the three words written for them.
	struct FCase
	{
		uint8 Hand;
		float Strength;
		float Frequency;
		const char* HandWord;
		const char* StrengthWord;
		const char* FrequencyWord;
	};
	// High is reached at 1.0, as 0.9999 is still Medium. Medium starts at 0.75 for the strength
	// but already at 0.5 for the frequency, both limits included: 0.7499 and 0.4999 give Low. Hand
	// 0 is Left and 1 is Right, while 2 and 5 both become Both.
	const FCase Cases[] = {
		{0, 1.0f, 1.0f, "Left", "High", "High"},
		{1, 0.75f, 0.5f, "Right", "Medium", "Medium"},
		{2, 0.7499f, 0.4999f, "Both", "Low", "Low"},
		{5, 0.9999f, 0.9999f, "Both", "Medium", "Medium"},
	};
	auto* System = NewObject<UVornicEventResponseSystem>(Events);
	System->Name = TEXT("Shakes");
	for (const FCase& Case : Cases)
	{
		System->SystemResponses.Add(Make<UVornicResponseVibrateController>(System, [&](auto& X) {
			X.bVibrate = true;
			// The hand is cast from a plain number so that a value such as 5 can be tried as well
			// as the first three.
			X.Hand = EControllerHand(Case.Hand);
			X.Strength = Case.Strength;
			X.Frequency = Case.Frequency;
		}));
		System->SystemResponses.Last()->ResponseGUID = FVornicGUID::Generate(UVornicData::MainPackageID);
	}
	Events->AddSystem(System);

	const VornicProtoBuf::VRSection& Section = Write(TEXT("shakes.vrsim"));
	ASSERT_EQ(Section.eventresponsesystems_size(), 1);
	const VornicProtoBuf::VREventResponseSystem& Written = Section.eventresponsesystems(0);
	// Responses are written in the order of the array, so the index of a case is also the index of
	// its record.
	ASSERT_EQ(Written.responsesdata_size(), int(std::size(Cases)));
	for (int I = 0; I < int(std::size(Cases)); ++I)
	{
		const VornicProtoBuf::VREventResponseVibrateController& Out = Written.responsesdata(I).vibratecontroller();
		EXPECT_EQ(Out.controllerhand(), Cases[I].HandWord) << I;
		EXPECT_EQ(Out.strength(), Cases[I].StrengthWord) << I;
		EXPECT_EQ(Out.frequency(), Cases[I].FrequencyWord) << I;
	}
}

// One system with nearly all response kinds is saved and compared in three ways: the keys in
// order, selected translated fields, and the kind numbers the reader makes. A second, nearly empty
// system shows which parts of a record may be absent.
TEST_F(DocumentWriterVRData, ResponsesKeepTheirOrderKeysAndTranslatedValues)
{
	const FVornicGUID N = FVornicGUID::Generate(UVornicData::MainPackageID);
	const FString Sound = SaveDir / FString(TEXT("chime.wav"));
	// The temporary stream is closed at the end of this statement, so the file is complete on disk
	// before the writer copies it. Four bytes are enough, as only the copying is checked.
	std::ofstream(Utf8(Sound), std::ios::binary) << "RIFF";
	auto* System = NewObject<UVornicEventResponseSystem>(Events);
	System->Name = TEXT("Everything");
	System->SystemGuid = FVornicGUID::Generate(UVornicData::MainPackageID);
	System->SystemEvent = Make<UVornicEventSceneStart>(System);
	// R refers to the system's own array, so what is added to it below is added to the system.
	TArray<UVornicResponse*>& R = System->SystemResponses;
	R.Add(Make<UVornicResponseApplySceneState>(System, [&](auto& X) { X.SceneStateGUID = N; }));
	R.Add(Make<UVornicResponseChangeAction>(System, [&](auto& X) { X.NodeGUID = N; }));
	R.Add(Make<UVornicResponseChangeVariable>(System, [&](auto& X) { X.Value = TEXT("'a'"); }));
	R.Add(Make<UVornicResponsePlaySequence>(System, [&](auto& X) { X.bLoop = true; }));
	R.Add(Make<UVornicResponsePlaySound>(System, [&](auto& X) { X.FileName = Sound; }));
	R.Add(Make<UVornicResponseChangeGrabState>(System));
	// Links to other systems are the target's own key text.
	R.Add(Make<UVornicResponseChangeSystemState>(System, [&](auto& X) { X.SystemGUID = System->SystemGuid; X.bEnable = true; }));
	R.Add(Make<UVornicResponseGlowObject>(System, [&](auto& X) { X.Duration = 2.0; }));
	R.Add(Make<UVornicResponsePointToObject>(System));
	R.Add(Make<UVornicResponseRemPointToObject>(System));
	// An empty slot in the middle of the list: the responses after it must still be written, moved
	// up by one place.
	R.Add(nullptr);
	R.Add(Make<UVornicResponseMessageBox>(System, [&](auto& X) { X.Title = TEXT("Hi"); X.Body = TEXT("Grüße"); }));
	R.Add(Make<UVornicResponseStopSequence>(System));
	R.Add(Make<UVornicResponseUnglowObject>(System));
	// The kind eNone has no entry of its own in the expected document; it is checked below to come
	// out as TOGGLE.
	R.Add(Make<UVornicResponseVideo>(System, [&](auto& X) { X.ActionType = EMediaActionType::eNone; }));
	R.Add(Make<UVornicResponseSound>(System, [&](auto& X) { X.ActionType = EMediaActionType::ePlayDuration; X.Time = 4.0; }));
	R.Add(Make<UVornicResponseTeleportToCamera>(System));
	R.Add(Make<UVornicResponseFallDown>(System));
	R.Add(Make<UVornicResponseSetPosition>(System, [&](auto& X) { X.Direction = 1; }));
	R.Add(Make<UVornicResponseResetOrientation>(System, [&](auto& X) { X.OrientationType = EOrientationType::eUP; }));
	R.Add(Make<UVornicResponseShowHide>(System, [&](auto& X) { X.bShow = true; }));
	R.Add(Make<UVornicResponseRunScript>(System, [&](auto& X) { X.Script = TEXT("print(1)"); }));
	R.Add(Make<UVornicResponseDelay>(System));
	R.Add(Make<UVornicResponseAccessAttributeValue>(System, [&](auto& X) { X.Operation = 1; X.AttributeName = TEXT("Colour"); }));
	R.Add(Make<UVornicResponseCheckExpression>(System, [&](auto& X) { X.Expression = TEXT("x > 1"); }));
	R.Add(Make<UVornicResponseChangeEquipmentStt>(System));
	R.Add(Make<UVornicResponseQuiz>(System));
	R.Add(Make<UVornicResponseReport>(System));
	R.Add(Make<UVornicResponseChangeGrabbableSequence>(System));
	R.Add(Make<UVornicResponseSetParent>(System));
	R.Add(Make<UVornicResponseResetParent>(System));
	R.Add(Make<UVornicResponseEnablePhysics>(System));
	R.Add(Make<UVornicResponseVibrateController>(System, [&](auto& X) { X.bVibrate = true; X.Strength = 0.75f; X.Frequency = 0.5f; X.Duration = 0.25f; }));
	// The same file is used a second time, to check that both records end up with the same path.
	R.Add(Make<UVornicResponsePlaySound>(System, [&](auto& X) { X.FileName = Sound; }));
	for (UVornicResponse* Response : R)
	{
		// Each response gets its own key, including the two that are not written, so the
		// comparison below can tell which response a record belongs to. The empty slot has to be
		// skipped.
		if (Response)
		{
			Response->ResponseGUID = FVornicGUID::Generate(UVornicData::MainPackageID);
		}
	}
	Events->AddSystem(System);
	// No event and disabled: the record still holds the rest.
	auto* Bare = NewObject<UVornicEventResponseSystem>(Events);
	Bare->Name = TEXT("Bare");
	Bare->SystemResponses.Add(Make<UVornicResponseDelay>(Bare));
	Events->AddSystem(Bare);

	const VornicProtoBuf::VRSection& Section = Write(TEXT("responses.vrsim"));
	ASSERT_EQ(Section.eventresponsesystems_size(), 2);
	const VornicProtoBuf::VREventResponseSystem& Written = Section.eventresponsesystems(0);
	// Every entry but the empty one, the script and the report.
	ASSERT_EQ(Written.responsesdata_size(), R.Num() - 3);
	using D = VornicProtoBuf::VREventResponseData;
	// Index advances only for responses that are written, which keeps it in step with the file
	// while the loop runs over the longer live list.
	int Index = 0;
	for (UVornicResponse* Response : R)
	{
		if (Response && !Cast<UVornicResponseRunScript>(Response) && !Cast<UVornicResponseReport>(Response))
		{
			EXPECT_EQ(Written.responsesdata(Index++).guid(), Key(Response->ResponseGUID));
		}
	}
	// Returns the first record of a kind, so it cannot tell two sounds apart; those are taken by
	// position below. For a kind that is absent it reports a failure and returns a static default
	// record, because a local one would be gone once the reference is used.
	const auto Find = [&](D::SubTypeCase Case) -> const D& {
		for (const D& Data : Written.responsesdata())
		{
			if (Data.SubType_case() == Case)
			{
				return Data;
			}
		}
		static const D None;
		ADD_FAILURE() << int(Case);
		return None;
	};
	EXPECT_EQ(Find(D::kChangeSystemState).changesystemstate().systemid(), Written.systemid());
	// No action was set on the live response. The field is then left out of the record, while the
	// node key is still written.
	EXPECT_FALSE(Find(D::kChangeAction).changeaction().has_action());
	EXPECT_EQ(Find(D::kChangeAction).changeaction().scenenodeid(), Key(N));
	EXPECT_EQ(Find(D::kVideoResponse).videoresponse().type(), VornicProtoBuf::TOGGLE);
	EXPECT_EQ(Find(D::kSoundResponse).soundresponse().type(), VornicProtoBuf::PLAY_DURATION);
	EXPECT_EQ(Find(D::kSetPosition).setposition().direction(), VornicProtoBuf::GET);
	EXPECT_EQ(Find(D::kResetOrientation).resetorientation().type(), VornicProtoBuf::UP);
	EXPECT_EQ(Find(D::kAccessAttributeValue).accessattributevalue().operation(), VornicProtoBuf::VREventResponseAccessAttributeValueData::SET);
	EXPECT_TRUE(Find(D::kRemPointToObject).has_rempointtoobject());
	const VornicProtoBuf::VREventResponseVibrateController& Vibrate = Find(D::kVibrateController).vibratecontroller();
	// Strength 0.75 and frequency 0.5 lie exactly on the lower limits of Medium. No hand was set,
	// and the default is written as Both.
	EXPECT_EQ(Vibrate.strength(), "Medium");
	EXPECT_EQ(Vibrate.frequency(), "Medium");
	EXPECT_EQ(Vibrate.controllerhand(), "Both");
	EXPECT_EQ(Vibrate.duration(), 0.25);
	// Both sound responses name the one copied file.
	const std::string SoundPath = Written.responsesdata(4).playsound().filepath();
	// The resource folder is called like the document without its extension: responses.vrsim puts
	// its files into responses/, and the path is stored relative to the document.
	EXPECT_EQ(SoundPath, "responses/chime.wav");
	EXPECT_EQ(Written.responsesdata(Written.responsesdata_size() - 1).playsound().filepath(), SoundPath);
	EXPECT_TRUE(fs::exists(fs::path(Utf8(SaveDir)) / SoundPath));

	const VornicProtoBuf::VREventResponseSystem& Empty = Section.eventresponsesystems(1);
	EXPECT_FALSE(Empty.has_eventdata());
	EXPECT_FALSE(Empty.enabledstate());
	EXPECT_EQ(Empty.name(), "Bare");
	EXPECT_EQ(Empty.responsesdata_size(), 1);

	// The reader makes the same kinds in the same order.
	const TArray<FVornicLoadedDataPtr> Records = ReadBack();
	const FVornicEventResponseSystem* Read = nullptr;
	for (const FVornicLoadedDataPtr& Record : Records)
	{
		// The name is read only after the kind has been tested, since the cast is wrong for any
		// other record.
		if (Record->GetType() == EVornicLoadedKind::EventResponseSystem && static_cast<const FVornicEventResponseSystem*>(Record.Get())->Name == TEXT("Everything"))
		{
			Read = static_cast<const FVornicEventResponseSystem*>(Record.Get());
		}
	}
	ASSERT_NE(Read, nullptr);
	// The reader's numbers do not quite follow the order used above: stopping a sequence is 12 and
	// ends up before unglowing with 11, and the video with 13 is followed by the sound with 15.
	// The closing 4 is the second sound, the same kind as at index 4. The table has 31 entries,
	// which is the 34 of R less the 3 that are not written.
	const int32 Kinds[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 11, 13, 15, 14, 16, 18, 17, 19, 20, 21, 22, 23, 24, 27, 28, 29, 30, 31, 4};
	ASSERT_EQ(Read->Responses.Num(), int32(std::size(Kinds)));
	for (int32 I = 0; I < Read->Responses.Num(); ++I)
	{
		EXPECT_EQ(Read->Responses[I]->ResponseType, Kinds[I]) << I;
	}
	// Index 29 is the vibration. The file holds only the word Medium for its strength, so the
	// reader has to supply a number for it, and that number is 0.75.
	EXPECT_EQ(Read->Responses[29]->Params.FindRef(TEXT("Strength")).GetValue<double>(), 0.75);
}

// Covers the collections that belong to the scene data and not to a node, each with entries that
// have to be merged or left out on writing.
TEST_F(DocumentWriterVRData, CatalogsVoiceCommandsAndGrassAreWrittenAsTheSceneHoldsThem)
{
	UVornicData* Data = World->GameState->GetVornicData();
	// Two catalogs of one list write its location once; a catalog of its own writes its location.
	UVornicCatalogItem* Catalogs = Data->GetCatalogsRootNode();
	for (const TCHAR* Url : {TEXT("https://example.org/a.json"), TEXT("https://example.org/b.json"), TEXT("/data/own.json")})
	{
		auto* Item = NewObject<UVornicCatalogItem>(Catalogs);
		Item->Url = Url;
		// Only the two web addresses get the shared list. The third has an empty ListUrl, so its
		// own location is the one to be written.
		Item->ListUrl = FString(Url).StartsWith(TEXT("https")) ? TEXT("https://example.org/List.json") : TEXT("");
		Catalogs->Children.Add(Item);
	}
	FVornicVoiceCommand Open;
	Open.CommandGUID = FVornicGUID::Generate(UVornicData::MainPackageID);
	Open.CommandName = TEXT("Open");
	Open.LocalizedCommands.Add(TEXT("en-US"), TEXT("open"));
	Open.LocalizedCommands.Add(TEXT("de-DE"), TEXT("öffnen"));
	// The same tag in other letters joins the first one; a comma inside a phrase stays as it is.
	Open.LocalizedCommands.Add(TEXT("EN-us"), TEXT("open, please"));
	Data->AddVoiceCommand(Open);
	// A command without any phrase is still a command: it is written with its name and key and an
	// empty list of locales.
	FVornicVoiceCommand Silent;
	Silent.CommandGUID = FVornicGUID::Generate(UVornicData::MainPackageID);
	Silent.CommandName = TEXT("Silent");
	Data->AddVoiceCommand(Silent);

	// Grass: a loaded texture is named by its file, which is copied into the resource folder.
	const FString Png = SaveDir / FString(TEXT("blade.png"));
	ASSERT_TRUE(UVornicData::SaveTextureToFile(UTexture2D::CreateTransient(4, 4, PF_B8G8R8A8), Png));
	UTexture2D* Blade = Data->LoadTextureFromFile(Png, false, false, false);
	ASSERT_NE(Blade, nullptr);
	AVornicTransformNode* Lawn = Node(TEXT("Lawn"));
	AVornicTransformNode* Gone = Node(TEXT("Gone"));
	auto* Generator = World->GetWorld()->SpawnActor<AVornicGrassGenerator>();
	Generator->SetGeneratorName(TEXT("Meadow"));
	// The same texture in all three slots makes a complete set. The set below differs from it only
	// by the empty second slot.
	FVornicGrassTextureData Complete{Blade, Blade, Blade};
	FVornicGrassTextureData NoNormal{Blade, nullptr, Blade};
	// Zero has a complete texture set but no density, and Bare has no textures, so neither may be
	// written. Half is kept, with one of its two texture sets dropped.
	FVornicGrassPresetData Zero;
	Zero.PresetName = TEXT("Zero");
	Zero.Density = 0.0f;
	Zero.Textures = {Complete};
	FVornicGrassPresetData Half;
	Half.PresetName = TEXT("Half");
	Half.Density = 0.5f;
	Half.Textures = {NoNormal, Complete};
	FVornicGrassPresetData Bare;
	Bare.PresetName = TEXT("Bare");
	Generator->SetData(2.5f, {Zero, Half, Bare}, {Lawn, Gone});
	Data->AddGrassGenerator(Generator);
	// The node is destroyed after the generator has taken it into its list, so the writer meets an
	// entry whose node is gone. Destroying it before SetData would test something else.
	Gone->Destroy();

	const VornicProtoBuf::VRSection& Section = Write(TEXT("collections.vrsim"));
	ASSERT_EQ(Section.catalogs_size(), 2);
	EXPECT_EQ(Section.catalogs(0).url(), "https://example.org/List.json");
	EXPECT_EQ(Section.catalogs(1).url(), "/data/own.json");

	ASSERT_EQ(Section.voicecommands_size(), 2);
	const VornicProtoBuf::VoiceCommand& Command = Section.voicecommands(0);
	EXPECT_EQ(Command.commandid(), Key(Open.CommandGUID));
	EXPECT_EQ(Command.commandname(), "Open");
	ASSERT_EQ(Command.commandslocale_size(), 2);
	EXPECT_EQ(Command.commandslocale(0).localetag(), "en-US");
	// Three phrases give two locales. The spelling met first, en-US, names the merged one, and its
	// phrases are joined by a bare comma: "open" and "open, please" become "open,open, please".
	// The space comes from the phrase itself.
	EXPECT_EQ(Command.commandslocale(0).commandtext(), "open,open, please");
	EXPECT_EQ(Command.commandslocale(1).commandtext(), "öffnen");
	EXPECT_EQ(Section.voicecommands(1).commandslocale_size(), 0);

	ASSERT_EQ(Section.grassgenerators_size(), 1);
	const VornicProtoBuf::GrassGenerator& Grass = Section.grassgenerators(0);
	EXPECT_EQ(Grass.name(), "Meadow");
	EXPECT_EQ(Grass.density(), 2.5);
	ASSERT_EQ(Grass.nodes_guid_size(), 1);
	EXPECT_EQ(Grass.nodes_guid(0), Key(Lawn->GetEntityGuid()));
	// Only the preset with a density and textures; only its complete texture set.
	ASSERT_EQ(Grass.plants_size(), 1);
	EXPECT_EQ(Grass.plants(0).name(), "Half");
	EXPECT_EQ(Grass.plants(0).density(), 0.5);
	ASSERT_EQ(Grass.plants(0).textures_size(), 1);
	// The texture was loaded from blade.png, so that file name is kept within the folder of
	// collections.vrsim. All slots hold the same texture, hence the equal paths.
	const std::string File = Grass.plants(0).textures(0).diffusefile();
	EXPECT_EQ(File, "collections/blade.png");
	EXPECT_EQ(Grass.plants(0).textures(0).normalfile(), File);
	EXPECT_TRUE(fs::exists(fs::path(Utf8(SaveDir)) / File));
}

namespace
{
	// A 16-bit PCM WAV of two channels at Rate with Frames frames of a quiet square wave.
	TArray<uint8> StereoWave(uint32 Rate, uint32 Frames)
	{
		TArray<uint8> Out;
		// Writes the lowest Size bytes of a value with the least significant byte first, as WAV
		// requires on any machine. Put(22050, 4), or 0x5622, gives the bytes 22 56 00 00.
		const auto Put = [&Out](uint32 Value, int32 Size) {
			for (int32 I = 0; I < Size; ++I)
			{
				Out.Add(uint8(Value >> (8 * I)));
			}
		};
		// A frame is two channels of two bytes each. The 2205 frames used below make 8820 bytes of
		// samples.
		const uint32 DataSize = Frames * 4;
		Out.Append(reinterpret_cast<const uint8*>("RIFF"), 4);
		// The RIFF size counts everything after its own field: 36 bytes of the 44-byte header and
		// the samples, so 8856 for 8820 bytes of data.
		Put(36 + DataSize, 4);
		Out.Append(reinterpret_cast<const uint8*>("WAVEfmt "), 8);
		// The format chunk in the order fixed by WAV: its length of 16 bytes, PCM, two channels,
		// the sample rate, bytes per second, bytes per frame and bits per sample. Bytes per second
		// and per frame must agree with the four-byte frames used for DataSize.
		Put(16, 4);
		Put(1, 2);
		Put(2, 2);
		Put(Rate, 4);
		Put(Rate * 4, 4);
		Put(4, 2);
		Put(16, 2);
		Out.Append(reinterpret_cast<const uint8*>("data"), 4);
		Put(DataSize, 4);
		for (uint32 Frame = 0; Frame < Frames; ++Frame)
		{
			// The sign changes every 50 frames, starting at -3000. The cast keeps the two's
			// complement bits, so -3000 is stored as 0xF448 and reads as -3000 again in a signed
			// 16-bit sample.
			const uint16 Sample = uint16((Frame / 50) % 2 ? 3000 : -3000);
			Put(Sample, 2);
			Put(Sample, 2);
		}
		return Out;
	}
}

// The document is written at once, but recordings are converted afterwards, so the test has two
// halves: first the records, including the names of files that may not exist yet, then the files
// and the completion call after some frames have been run.
TEST_F(DocumentWriterVRData, NotesWriteTheirFilesAndTheWriteCompletesAfterTheLastRecording)
{
	UVornicData* Data = World->GameState->GetVornicData();
	auto* Note = NewObject<UVornicNote>(Data);
	Note->Text = FText::FromString(TEXT("Check the valve"));
	Note->ViewLocation = FVector(100, 20, 5);
	Note->CaptureTexture = UTexture2D::CreateTransient(4, 4, PF_B8G8R8A8);
	auto* Stroke = NewObject<UStroke>(Note);
	Stroke->Points = {FVector(1, 2, 3), FVector(4, 5, 6)};
	// The empty stroke is to be skipped, so the note is expected to have one stroke and not two.
	Note->Strokes = {Stroke, nullptr};
	// A stereo 22.05 kHz recording, stored in the system's one format, and bytes that are no audio
	// or none at all, which leave no file but still count towards the completion; an empty slot
	// writes nothing.
	const auto Recording = [Note](const TArray<uint8>& Bytes) {
		auto* Made = NewObject<UVoiceRecordings>(Note);
		Made->SoundBytes.Append(Bytes.GetData(), Bytes.Num());
		return Made;
	};
	// Four slots of which one is empty: three names are expected in the record, though only the
	// first recording can be turned into a file.
	Note->VoiceRecordings = {Recording(StereoWave(22050, 2205)), nullptr, Recording(TArray<uint8>{'W', 'A', 'V', 'E'}), Recording(TArray<uint8>{})};
	Data->Notes.Add(Note);
	auto* Plain = NewObject<UVornicNote>(Data);
	Plain->ViewRotation = FRotator(0, 90, 0);
	Data->Notes.Add(Plain);
	AVornicDrawingManager* Drawings = World->GameState->GetDrawingManager();
	ASSERT_NE(Drawings, nullptr);
	// Three joined segments share their end points, which makes four points in the file. The
	// second drawing has no segments at all and is still written, with an empty list.
	auto* Line = World->GetWorld()->SpawnActor<AVornicNewStroke>();
	Line->AddSegment(FVector(0, 0, 0), FVector(10, 0, 0));
	Line->AddSegment(FVector(10, 0, 0), FVector(10, 10, 0));
	Line->AddSegment(FVector(10, 10, 0), FVector(0, 10, 5));
	Drawings->StrokesByGuid.Add(FGuid::NewGuid(), Line);
	Drawings->StrokesByGuid.Add(FGuid::NewGuid(), World->GetWorld()->SpawnActor<AVornicNewStroke>());

	Path = SaveDir / FString(TEXT("notes.vrsim"));
	// Created by hand and not through Write, whose writer is gone on return. This one has to stay
	// alive until its recordings are finished and the delegate has been called.
	auto Writer = std::make_unique<VornicProtobufWriter>(Path, World->GetWorld(), World->GameState);
	ASSERT_TRUE(Writer->WasWritten());
	int Completed = 0;
	// Binding after construction is early enough, because the completion is reported only while
	// frames run: the counter is still 0 after the second document has been written.
	Writer->OnWriteCompleted.BindLambda([&Completed] { ++Completed; });
	EXPECT_TRUE(Writer->bWaitingForRecordings);
	EXPECT_FALSE(Writer->bRecordingsFinished);

	// Reads a whole file. A file that cannot be opened gives an empty string, so callers have to
	// check the parse result or the size.
	const auto Bytes = [](const fs::path& File) {
		std::ifstream In(File, std::ios::binary);
		std::stringstream Text;
		Text << In.rdbuf();
		return Text.str();
	};
	// Parsed into a message of its own. The call of Write below parses into the fixture's Doc,
	// which would replace the records that Section refers to.
	VornicProtoBuf::Document First;
	ASSERT_TRUE(First.ParseFromString(Bytes(Utf8(Path))));
	ASSERT_TRUE(First.sections(First.sections_size() - 1).has_vrdata());
	const VornicProtoBuf::VRSection& Section = First.sections(First.sections_size() - 1).vrdata();
	// A second writer counts its own recordings; its writer is gone before they are reported.
	EXPECT_EQ(Write(TEXT("notes-again.vrsim")).notes(0).voicerecordings_size(), 3);
	ASSERT_EQ(Section.notes_size(), 2);
	const VornicProtoBuf::Note& Written = Section.notes(0);
	EXPECT_EQ(Written.text(), "Check the valve");
	EXPECT_EQ(Written.location().x(), -100.0);
	EXPECT_EQ(Written.location().y(), 20.0);
	EXPECT_EQ(Written.location().z(), 5.0);
	// The rotation is stored as the viewing direction with x mirrored. An unrotated view looks
	// along (1, 0, 0) and becomes x = -1.
	EXPECT_EQ(Written.rotation().x(), -1.0);
	ASSERT_EQ(Written.strokes_size(), 1);
	ASSERT_EQ(Written.strokes(0).strokepoints_size(), 2);
	EXPECT_EQ(Written.strokes(0).strokepoints(1).x(), -4.0);
	// Three files named by fresh 32-digit keys, the record holding the bare names.
	const std::string Picture = Written.captureimagepath();
	ASSERT_EQ(Written.voicerecordings_size(), 3);
	// The names are checked for all recordings, also for the two whose bytes are no audio: the
	// record gets its names before it is known whether a file will follow.
	const std::regex Name("[0-9A-F]{32}\\.(png|wav)");
	for (const std::string& File : {Picture, Written.voicerecordings(0), Written.voicerecordings(1), Written.voicerecordings(2)})
	{
		EXPECT_TRUE(std::regex_match(File, Name)) << File;
	}
	EXPECT_NE(Written.voicerecordings(0), Written.voicerecordings(1));
	// The pattern above allows both endings for every name, so the picture's ending is checked
	// separately.
	EXPECT_TRUE(Picture.size() > 4 && Picture.substr(Picture.size() - 4) == ".png");
	const VornicProtoBuf::Note& Second = Section.notes(1);
	// A yaw of 90 degrees looks along (0, 1, 0). The tolerance is there for the rounding of the
	// sine and cosine.
	EXPECT_NEAR(Second.rotation().y(), 1.0, 1e-9);
	EXPECT_TRUE(Second.captureimagepath().empty());
	EXPECT_EQ(Second.voicerecordings_size(), 0);
	ASSERT_EQ(Section.drawings_size(), 2);
	ASSERT_EQ(Section.drawings(0).strokepoints_size(), 4);
	EXPECT_EQ(Section.drawings(0).strokepoints(3).z(), 5.0);
	EXPECT_EQ(Section.drawings(1).strokepoints_size(), 0);

	// The first writer completes once, after both of its recordings are on disk.
	EXPECT_EQ(Completed, 0);
	// The waiting lets background work finish, and the tick gives the game thread the chance to
	// take up the results. Without running frames the flag would not be seen to change.
	EXPECT_TRUE(VornicTests::RunFramesUntil([&] { return Writer->bRecordingsFinished; }, [&] {
		FGameThreadQueue::WaitForWork(0.002);
		World->Tick();
	}));
	EXPECT_EQ(Completed, 1);
	// Notes hold bare file names, unlike the sound and grass records, which include the folder.
	// The folder has to be put in front here, again named after the document.
	const fs::path Resources = fs::path(Utf8(SaveDir)) / "notes";
	EXPECT_TRUE(fs::exists(Resources / Picture));
	const std::string Stored = Bytes(Resources / Written.voicerecordings(0));
	// The fields below are read at fixed offsets in a 44-byte header, so a missing or short file
	// has to stop the test first.
	ASSERT_GE(Stored.size(), 44u);
	// The counterpart of Put: joins bytes with the lowest one first. The inner cast to uint8
	// matters, since a plain char above 127 may be negative and would fill the upper bits with
	// ones.
	const auto Field = [&Stored](size_t At, size_t Size) {
		uint32 Value = 0;
		for (size_t I = 0; I < Size; ++I)
		{
			Value |= uint32(uint8(Stored[At + I])) << (8 * I);
		}
		return Value;
	};
	EXPECT_EQ(Stored.substr(0, 4), "RIFF");
	// The recording went in with two channels and has to come out with one.
	EXPECT_EQ(Field(22, 2), 1u);
	EXPECT_EQ(Field(24, 4), uint32(FVornicWaveManager::SampleRate));
	// The data size checked next follows from the format: 2205 frames at 22050 Hz last 0.1 s, and
	// 3200 bytes of 16-bit mono are 1600 samples, or 16000 in a second. The tolerance of 4 bytes
	// allows for two samples more or less after the rate conversion.
	EXPECT_EQ(Field(34, 2), 16u);
	// A tenth of a second.
	EXPECT_NEAR(double(Field(40, 4)), 3200.0, 4.0);
	EXPECT_FALSE(fs::exists(Resources / Written.voicerecordings(1)));
	EXPECT_FALSE(fs::exists(Resources / Written.voicerecordings(2)));
	// Reports for the second writer, which is gone, change nothing here.
	for (int Frame = 0; Frame < 20; ++Frame)
	{
		FGameThreadQueue::WaitForWork(0.002);
		World->Tick();
	}
	EXPECT_EQ(Completed, 1);
}

// The snapping settings go out in metres, so that the saved scene snaps as this one does; without
// an obstruction check the distance written is 0.
TEST_F(DocumentWriterVRData, SnapSettingsAreWrittenInMetresAndReadBackAsTheSceneSnaps)
{
	// The three settings get different values, so one written into the field of another is
	// noticed.
	UVornicSnapManager* Snap = World->GameState->VornicSnapManagerInstance;
	ASSERT_NE(Snap, nullptr);
	Snap->SetSearchDistance(1.5);
	Snap->SetMaxAngle(30.0);
	Snap->SetObstructionDistance(0.25);
	// Refers into Doc and holds until the next Write at the end of the test. ReadBack in between
	// uses only the file and leaves Doc alone.
	const VornicProtoBuf::SnappingSocketSettings& Written = Write(TEXT("snap.vrsim")).snappingsocketsettings();
	EXPECT_DOUBLE_EQ(Written.searchdistance(), 1.5);
	EXPECT_DOUBLE_EQ(Written.maxangle(), 30.0);
	EXPECT_DOUBLE_EQ(Written.obstructiondistance(), 0.25);
	int32 Found = 0;
	// This has to come before the second Write, which changes Path to the other document.
	for (const FVornicLoadedDataPtr& Record : ReadBack())
	{
		if (Record->GetType() == EVornicLoadedKind::SnapSettings)
		{
			const FVornicLoadedSnapSettings& Read = static_cast<const FVornicLoadedSnapSettings&>(*Record);
			EXPECT_DOUBLE_EQ(Read.SearchDistance, 1.5);
			EXPECT_DOUBLE_EQ(Read.ObstructionDistance, 0.25);
			++Found;
		}
	}
	// The checks in the loop run only if a settings record turns up, so the count makes sure that
	// there was one, and just one.
	EXPECT_EQ(Found, 1);

	// A distance of 0 must reach the file as 0 and must not be left at the 0.25 of the first
	// write.
	Snap->SetObstructionDistance(0.0);
	EXPECT_DOUBLE_EQ(Write(TEXT("open.vrsim")).snappingsocketsettings().obstructiondistance(), 0.0);
}
