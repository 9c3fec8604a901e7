// The scene-logic section of the written document: variables with their watchers, groups, docking
// links (each dock once, only docks of scene nodes) and event diagrams, read back by the reader.
#include "../Play/PlayTestWorld.h"

#include "Actions/VornicActionDockComponent.h"
#include "Data/VornicEventDiagram.h"
#include "Data/VornicPackage.h"
#include "Document.pb.h"
#include "DocumentWriter/VornicProtobufWriter.h"
#include "EventsSystems/EventsVariable.h"
#include "EventsSystems/VornicEventManager.h"
#include "EventsSystems/VornicWatchVariable.h"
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

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace VornicPlayTests;

namespace
{
	namespace fs = std::filesystem;

	std::string Utf8(const FString& Text) { return std::string(TCHAR_TO_UTF8(*Text)); }
	std::string Key(const FVornicGUID& Guid) { return Utf8(VornicProtobufWriter::RemapGuid(Guid)); }

	class DocumentWriterVRData : public testing::Test
	{
	protected:
		void SetUp() override
		{
			UVornicData::MainPackageID = 0;
			World = std::make_unique<FPlayWorld>();
			Root = World->MakeMainDocument();
			World->GameState->GetSceneManager()->SetTheScene(Root);
			Events = World->GameState->EventManagerActor;
			SaveDir = FVornicVRPackageManager::GetVRPackagesSaveDir() / FString(TEXT("document-writer-vrdata-test"));
			std::error_code Error;
			fs::remove_all(Utf8(SaveDir), Error);
			fs::create_directories(Utf8(SaveDir));
		}

		void TearDown() override
		{
			FVornicVRPackageManager::Get().MainDocumentPath.Reset();
			std::error_code Error;
			fs::remove_all(Utf8(SaveDir), Error);
		}

		UEventsVariable* Variable(const TCHAR* Name, EVariableType Type, const TCHAR* Value)
		{
			auto* Out = NewObject<UEventsVariable>(Events);
			Out->VariableGUID = FVornicGUID::Generate(UVornicData::MainPackageID);
			Out->VariableName = Name;
			Out->Type = Type;
			Out->ParseFromString(Value);
			Events->AddVariable(Out);
			return Out;
		}

		AVornicTransformNode* Node(const TCHAR* Name)
		{
			auto* Spawned = World->GetWorld()->SpawnActor<AVornicTransformNode>();
			Spawned->SetNodeName(Name);
			Spawned->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
			Spawned->SetParentNode(nullptr, TEXT("KeepRelative"));
			return Spawned;
		}

		const VornicProtoBuf::VRSection& Write(const TCHAR* Name)
		{
			Path = SaveDir / FString(Name);
			const VornicProtobufWriter Writer(Path, World->GetWorld(), World->GameState);
			EXPECT_TRUE(Writer.WasWritten());
			std::ifstream In(Utf8(Path), std::ios::binary);
			std::stringstream Bytes;
			Bytes << In.rdbuf();
			EXPECT_TRUE(Doc.ParseFromString(Bytes.str()));
			// The scene-logic section comes last.
			static const VornicProtoBuf::VRSection Empty;
			return Doc.sections_size() > 0 && Doc.sections(Doc.sections_size() - 1).has_vrdata()
				? Doc.sections(Doc.sections_size() - 1).vrdata() : Empty;
		}

		// The records the reader makes of the written document, in queue order.
		TArray<FVornicLoadedDataPtr> ReadBack()
		{
			Manager = MakeShared<FVornicReaderPackageManager>();
			Manager->Package->PackageGUID = FVornicGUID(UVornicData::MainPackageID, FGuid(1, 2, 3, 4));
			FVornicProtoSimReader Reader;
			Reader.PackageManager = Manager.Get();
			FReaderInitData Init;
			Init.FilePath = Path;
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
		AVornicTransformNode* Root = nullptr;
		AVornicEventManager* Events = nullptr;
		FString SaveDir;
		FString Path;
		VornicProtoBuf::Document Doc;
		TSharedPtr<FVornicReaderPackageManager> Manager;
	};
}

TEST_F(DocumentWriterVRData, VariablesWatchersAndGroupsReadBackWithTheirTypesAndKeys)
{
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
	// One watched through a sequence, one watched without sequence data.
	auto* BySequence = NewObject<UVornicWatchVariableSequence>(Events);
	BySequence->VariableGUID = Live[0]->VariableGUID;
	BySequence->SequenceGUID = FVornicGUID::Generate(UVornicData::MainPackageID);
	Events->AddWatchVariable(BySequence);
	auto* Plain = NewObject<UVornicWatchVariable>(Events);
	Plain->VariableGUID = Live[3]->VariableGUID;
	Events->AddWatchVariable(Plain);

	auto Template = MakeShared<FEventResponseSystemGroup>();
	Template->Name = TEXT("PerDoor");
	Template->GroupGUID = FVornicGUID::Generate(UVornicData::MainPackageID);
	Template->bIsTemplate = true;
	Template->QueryGUID = FVornicGUID::Generate(UVornicData::MainPackageID);
	auto Ordinary = MakeShared<FEventResponseSystemGroup>();
	Ordinary->Name = TEXT("Lobby");
	Ordinary->GroupGUID = FVornicGUID::Generate(UVornicData::MainPackageID);
	Events->AddGroup(Template);
	Events->Groups.Add(FVornicGUID::Generate(UVornicData::MainPackageID), nullptr);
	Events->AddGroup(Ordinary);

	const VornicProtoBuf::VRSection& Section = Write(TEXT("logic.vrsim"));
	ASSERT_EQ(Section.eventsvariables_size(), int(std::size(Cases)));
	for (int I = 0; I < int(std::size(Cases)); ++I)
	{
		SCOPED_TRACE(Utf8(Cases[I].Name));
		EXPECT_EQ(Section.eventsvariables(I).uuid(), Key(Live[I]->VariableGUID));
		EXPECT_EQ(Section.eventsvariables(I).name(), Utf8(Cases[I].Name));
		EXPECT_EQ(Section.eventsvariables(I).initialvalue(), Utf8(Live[I]->ValueToString()));
		EXPECT_EQ(Section.eventsvariables(I).type(), Cases[I].Written);
	}
	ASSERT_EQ(Section.watchvariables_size(), 2);
	EXPECT_EQ(Section.watchvariables(0).variableuuid(), Section.eventsvariables(0).uuid());
	ASSERT_TRUE(Section.watchvariables(0).has_sequence());
	EXPECT_EQ(Section.watchvariables(0).sequence().sequenceid(), Key(BySequence->SequenceGUID));
	EXPECT_EQ(Section.watchvariables(1).variableuuid(), Section.eventsvariables(3).uuid());
	EXPECT_FALSE(Section.watchvariables(1).has_sequence());

	// The null group is skipped; only the template carries its query.
	ASSERT_EQ(Section.eventresponsesystemgroups_size(), 2);
	EXPECT_EQ(Section.eventresponsesystemgroups(0).groupid(), Key(Template->GroupGUID));
	EXPECT_EQ(Section.eventresponsesystemgroups(0).template_().queryguid(), Key(Template->QueryGUID));
	EXPECT_EQ(Section.eventresponsesystemgroups(1).name(), "Lobby");
	EXPECT_FALSE(Section.eventresponsesystemgroups(1).has_template_());

	const TArray<FVornicLoadedDataPtr> Records = ReadBack();
	const FVornicLoadedVREventData* Loaded = nullptr;
	int Watches = 0;
	for (const FVornicLoadedDataPtr& Record : Records)
	{
		if (Record->GetType() == EVornicLoadedKind::VREventData)
		{
			Loaded = static_cast<const FVornicLoadedVREventData*>(Record.Get());
		}
		if (Record->GetType() == EVornicLoadedKind::WatchVariable
			&& static_cast<const FVornicWatchVariableLoadedData*>(Record.Get())->VariableGUID.Guid == Live[0]->VariableGUID.Guid)
		{
			++Watches;
		}
	}
	ASSERT_NE(Loaded, nullptr);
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

TEST_F(DocumentWriterVRData, EachDockOfASceneNodeIsWrittenOnceWithEveryTarget)
{
	AVornicTransformNode* Shelf = Node(TEXT("Shelf"));
	auto* Dock = NewObject<UVornicActionDockComponent>(Shelf);
	const FVornicGUID Targets[] = {FVornicGUID::Generate(UVornicData::MainPackageID), FVornicGUID::Generate(UVornicData::MainPackageID),
		FVornicGUID::Generate(UVornicData::MainPackageID)};
	for (int I = 0; I < 3; ++I)
	{
		Dock->DockingMap.Add(Targets[I], FTranslationMatrix(FVector(10.0 * (I + 1), -2.0, 3.0)));
	}
	// Not owned by a scene node: ignored with its links.
	AActor* Stray = World->GetWorld()->SpawnActor<AActor>();
	auto* Foreign = NewObject<UVornicActionDockComponent>(Stray);
	Foreign->DockingMap.Add(FVornicGUID::Generate(UVornicData::MainPackageID), FMatrix::Identity);
	// Registered once per docked node and again for two grabs.
	UVornicDockingManager* Docking = World->GameState->DockingManagerInstance;
	ASSERT_NE(Docking, nullptr);
	Docking->Docks = {Dock, Foreign, Dock, Dock, Dock, Dock};

	const VornicProtoBuf::VRSection& Section = Write(TEXT("docks.vrsim"));
	ASSERT_EQ(Section.dockinginformation_size(), 3);
	for (int I = 0; I < 3; ++I)
	{
		EXPECT_EQ(Section.dockinginformation(I).dockguid(), Key(Shelf->GetEntityGuid()));
		EXPECT_EQ(Section.dockinginformation(I).targetguid(), Key(Targets[I]));
		// Document convention: transposed with the first axis mirrored.
		EXPECT_DOUBLE_EQ(Section.dockinginformation(I).relativematrix().m03(), -10.0 * (I + 1));
		EXPECT_DOUBLE_EQ(Section.dockinginformation(I).relativematrix().m13(), -2.0);
	}

	int Read = 0;
	for (const FVornicLoadedDataPtr& Record : ReadBack())
	{
		if (Record->GetType() == EVornicLoadedKind::Docking)
		{
			const auto* Link = static_cast<const FVornicLoadedDocking*>(Record.Get());
			ASSERT_LT(Read, 3);
			EXPECT_EQ(Link->TargetGUID.Guid, Targets[Read].Guid);
			EXPECT_TRUE(Link->RelativeMatrix.Equals(FTranslationMatrix(FVector(10.0 * (Read + 1), -2.0, 3.0)), 1e-9));
			++Read;
		}
	}
	EXPECT_EQ(Read, 3);
}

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
	for (const auto& Case : Kinds)
	{
		FVornicEventDiagram Diagram;
		Diagram.DiagramGUID = FVornicGUID::Generate(UVornicData::MainPackageID);
		Diagram.Name = FString::Printf(TEXT("Kind%d"), Case.Kind);
		Diagram.DiagramType = Case.Kind;
		Diagram.SetRawJsonContent(TEXT("{\"nodes\":[]}"));
		Main->AddEventDiagram(MoveTemp(Diagram));
	}
	const int32 ImportedID = 7;
	UVornicPackage* Imported = World->GameState->GetVornicData()->AddPackage(ImportedID);
	ASSERT_NE(Imported, nullptr);
	FVornicEventDiagram Diagram;
	Diagram.DiagramGUID = FVornicGUID::Generate(ImportedID);
	const FVornicGUID Door = FVornicGUID::Generate(ImportedID);
	Diagram.NodeGuids.Add(Door);
	Diagram.DiagramType = 2;
	const FString DoorText = Door.Guid.ToString(EGuidFormats::DigitsWithHyphens).ToLower();
	Diagram.SetRawJsonContent(FString::Printf(TEXT("{\"id\":\"%s\",\"nodes\":[{\"id\":\"%s\"}]}"),
		*Diagram.DiagramGUID.Guid.ToString(EGuidFormats::DigitsWithHyphens), *DoorText));
	Imported->AddEventDiagram(Diagram);

	const VornicProtoBuf::VRSection& Section = Write(TEXT("diagrams.vrsim"));
	ASSERT_EQ(Section.eventdiagrams_size(), int(std::size(Kinds)) + 1);
	for (int I = 0; I < int(std::size(Kinds)); ++I)
	{
		EXPECT_EQ(Section.eventdiagrams(I).type(), Kinds[I].Written) << Kinds[I].Kind;
		EXPECT_EQ(Section.eventdiagrams(I).jsoncontent(), "{\"nodes\":[]}");
	}
	const VornicProtoBuf::VREventDiagram& Out = Section.eventdiagrams(int(std::size(Kinds)));
	const std::string DiagramKey = Key(Diagram.DiagramGUID);
	const std::string DoorKey = Key(Door);
	EXPECT_EQ(Out.guid(), DiagramKey);
	EXPECT_NE(DoorKey, Utf8(Door.Guid.ToString(EGuidFormats::DigitsWithHyphens)));
	EXPECT_EQ(Out.jsoncontent(), "{\"id\":\"" + DiagramKey + "\",\"nodes\":[{\"id\":\"" + DoorKey + "\"}]}");
}
