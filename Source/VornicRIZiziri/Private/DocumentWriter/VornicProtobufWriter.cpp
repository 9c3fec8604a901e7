#include "DocumentWriter/VornicProtobufWriter.h"

#include "Characters/VornicCharacterInterface.h"
#include "Characters/VornicController.h"
#include "Characters/VornicLocalPlayer.h"
#include "GameFramework/Pawn.h"
#include "Components/SceneComponent.h"
#include "Data/VornicData.h"
#include "Document.pb.h"
#include "DocumentWriter/VornicWriterConvert.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "EventsSystems/Dynamic/VornicSceneNodeQuery.h"
#include "Managers/VornicAssemblySystemsManager.h"
#include "Managers/VornicFeatureManager.h"
#include "Managers/VornicQueryManager.h"
#include "Managers/VornicVRPackageManager.h"
#include "Managers/VornicViewerSceneManager.h"
#include "HAL/FileManager.h"
#include "Misc/FileHelper.h"
#include "Misc/Guid.h"
#include "Misc/Paths.h"
#include "Readers/VornicPlacementActor.h"
#include "SceneNodes/VornicTransformNode.h"
#include "Section.pb.h"
#include "Serialization/Archive.h"
#include "System/VornicViewerGameState.h"
#include "Tools/VornicVRAnnotationConnector.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

DEFINE_LOG_CATEGORY_STATIC(LogVornicDocumentWriter, Log, All);

using VornicWriterConvert::ToUtf8;

namespace
{
	namespace fs = std::filesystem;

	// The document format version this writer produces.
	constexpr int32 DocumentVersion = 160005;

}

bool VornicWriterConvert::WriteFileAtomically(const FString& Path, const std::string& Bytes)
{
	// A protobuf document is below 2 GiB; the engine's save writes beside the target and renames.
	return Bytes.size() <= size_t(MAX_int32)
		&& FFileHelper::SaveArrayToFile(TArrayView<const uint8>(reinterpret_cast<const uint8*>(Bytes.data()), int32(Bytes.size())), *Path);
}

namespace
{
	void WriteDocumentSettings(const FVornicPermissionGUISettingData& S, VornicProtoBuf::DocumentSettings& Out)
	{
		Out.set_isvrcatalogdisabled(!S.bVRCatalogEnabled);
		Out.set_isvrmaterialdisabled(!S.bVRMaterialEnabled);
		Out.set_isvrenvironmentdisabled(!S.bVREnvironmentEnabled);
		Out.set_isvrnavigationdisabled(!S.bVRNavigationEnabled);
		Out.set_isvrnotesdisabled(!S.bVRNotesEnabled);
		Out.set_isvrhelpdisabled(!S.bVRHelpEnabled);
		Out.set_isvrmeasurementsdisabled(!S.bVRMeasurementsEnabled);
		Out.set_isvrscenebuildingdisabled(!S.bVRSceneBuildingEnabled);
		Out.set_isvrvisualoptionsdisabled(!S.bVRVisualOptionsEnabled);
		Out.set_isvrcamerasdisabled(!S.bVRCamerasEnabled);
		Out.set_isvrportaldisabled(!S.bVRPortalEnabled);
		Out.set_isvrsavingdisabled(!S.bVRSavingEnabled);
		Out.set_isvrmenudisabled(!S.bVRMenuEnabled);
		Out.set_isvrsearchabledisabled(!S.bVRSearchableEnabled);
		// The gesture and movement permissions too, so that a saved scene reads back the same.
		Out.set_istriggergesturedisabled(!S.bTriggerGestureEnabled);
		Out.set_isteleportgesturedisabled(!S.bTeleportGestureEnabled);
		Out.set_disablevrwalking(!S.bVRWalkingEnabled);
		Out.set_disablevrstrafe(!S.bVRStrafeEnabled);
		Out.set_disablevrturning(!S.bVRTurningEnabled);
		Out.set_vrhandopacity(double(S.VRHandOpacity));
		Out.set_disablevrteleportation(!S.bVRTeleportationEnabled);
	}

	// The document's output, opened before the scene is walked: a temporary file beside the document,
	// renamed over it once the whole document is in it. A place that cannot take the document is so
	// found before anything is built or written beside it, and a failed write keeps the previous file.
	class FPendingDocument
	{
	public:
		bool Open(const FString& InTarget)
		{
			IFileManager& Files = IFileManager::Get();
			if (Files.DirectoryExists(*InTarget) || (Files.FileExists(*InTarget) && Files.IsReadOnly(*InTarget)))
			{
				return false;
			}
			Target = InTarget;
			Temp = FPaths::CreateTempFilename(*FPaths::GetPath(Target), *(TEXT(".") + FPaths::GetCleanFilename(Target) + TEXT(".")), TEXT(".tmp"));
			File.reset(Files.CreateFileWriter(*Temp, FILEWRITE_NoReplaceExisting | FILEWRITE_Silent));
			if (!File)
			{
				Temp.Reset();
			}
			return File != nullptr;
		}

		bool Commit(const std::string& Bytes)
		{
			if (!File)
			{
				return false;
			}
			File->Serialize(const_cast<char*>(Bytes.data()), int64(Bytes.size()));
			File->Flush();
			const bool bFilled = File->Close();
			File.reset();
			if (!bFilled || !IFileManager::Get().Move(*Target, *Temp, true, false, false, true))
			{
				return false;
			}
			Temp.Reset();
			return true;
		}

		~FPendingDocument()
		{
			File.reset();
			if (!Temp.IsEmpty())
			{
				IFileManager::Get().Delete(*Temp, false, true, true);
			}
		}

	private:
		FString Target;
		FString Temp;
		std::unique_ptr<FArchive> File;
	};

	// The same file, when both exist (a copy onto itself would truncate it).
	bool IsSameFile(const std::string& A, const std::string& B)
	{
		struct stat SA{};
		struct stat SB{};
		return ::stat(A.c_str(), &SA) == 0 && ::stat(B.c_str(), &SB) == 0 && SA.st_dev == SB.st_dev && SA.st_ino == SB.st_ino;
	}
}

FString VornicProtobufWriter::RemapGuid(const FVornicGUID& Guid)
{
	static TMap<FVornicGUID, FString> ReguidMap;
	if (!Guid.IsValid())
	{
		return FString();
	}
	if (const FString* Known = ReguidMap.Find(Guid))
	{
		return *Known;
	}
	const FGuid Printed = Guid.PackageID == UVornicData::MainPackageID ? Guid.Guid : FGuid::NewGuid();
	return ReguidMap.Add(Guid, Printed.ToString(EGuidFormats::DigitsWithHyphens));
}

bool VornicProtobufWriter::IsWritableLocation(const FString& Path)
{
	return FVornicVRPackageManager::IsInsideViewerFolders(Path);
}

VornicProtobufWriter::VornicProtobufWriter(FString Path, UWorld* InWorld, AVornicViewerGameState* InGameState)
	: GameState(InGameState), World(InWorld)
{
	// The trimmed path names the output file as well as the resource folder, so that the document
	// and its files always lie side by side.
	DocumentPath = Path.TrimStart();
	FString Extension;
	FPaths::Split(DocumentPath, DocumentFolder, DocumentBaseName, Extension);
	// Paths reach the writer from scene scripts too (the game state's SaveLevel): documents go into
	// the package and data folders only.
	if (!IsWritableLocation(DocumentPath) || DocumentBaseName.IsEmpty())
	{
		UE_LOG(LogVornicDocumentWriter, Warning, TEXT("A scene document is written only inside the package and data folders"));
		return;
	}
	std::error_code Error;
	if (!fs::is_directory(ToUtf8(DocumentFolder), Error))
	{
		UE_LOG(LogVornicDocumentWriter, Warning, TEXT("The folder of the scene document does not exist: %s"), *DocumentFolder);
		return;
	}
	// A single-level create: the document folder exists; an existing resource folder is fine.
	fs::create_directory(ToUtf8(DocumentFolder / DocumentBaseName), Error);
	FPendingDocument Output;
	if (!Output.Open(DocumentPath))
	{
		UE_LOG(LogVornicDocumentWriter, Warning, TEXT("The scene document cannot be written to %s"), *DocumentPath);
		return;
	}

	SceneData = GameState ? GameState->GetVornicData() : nullptr;
	if (SceneData)
	{
		SceneData->ListValidPackages(ValidPackages);
	}

	VornicProtoBuf::Document Doc;
	ProcessDocument(Doc);
	std::string Bytes;
	if (!Doc.SerializeToString(&Bytes))
	{
		UE_LOG(LogVornicDocumentWriter, Warning, TEXT("The scene document could not be serialized"));
	}
	else
	{
		bWritten = Bytes.size() <= size_t(MAX_int32) && Output.Commit(Bytes);
		if (!bWritten)
		{
			UE_LOG(LogVornicDocumentWriter, Warning, TEXT("The scene document could not be written to %s"), *DocumentPath);
		}
	}
	if (bWritten)
	{
		CopyRenamedFiles();
	}
	for (AVornicTransformNode* Node : PhysicsPausedNodes)
	{
		if (IsValid(Node))
		{
			Node->SetNodeSimulatePhysics(true);
		}
	}
}

bool VornicProtobufWriter::ProcessDocument(VornicProtoBuf::Document& Doc)
{
	Doc.set_version(DocumentVersion);
	if (SceneData)
	{
		Doc.set_vieweronly(SceneData->GetViewerOnly());
		Doc.set_readonly(SceneData->GetVornicReadOnly());
	}
	const UVornicFeatureManager* Features = GameState ? GameState->VornicFeatureManagerInstance : nullptr;
	WriteDocumentSettings(Features ? Features->GetPermGUISettings() : FVornicPermissionGUISettingData(), *Doc.mutable_documentsettings());

	ProcessQueriesSection(Doc);
	if (!ProcessSceneGraphSection(Doc))
	{
		return false;
	}
	processRenderingInfoSection(Doc);
	processAnimationSection(Doc);
	processVRDataSection(Doc);
	return ProcessResources();
}

void VornicProtobufWriter::ProcessQueriesSection(VornicProtoBuf::Document& Doc)
{
	VornicProtoBuf::QueriesSection& Section = *Doc.add_sections()->mutable_queries();
	const UVornicQueryManager* Queries = GameState ? GameState->VornicQueryManagerInstance : nullptr;
	if (!Queries)
	{
		return;
	}
	const UVornicAssemblySystemsManager* Assembly = GameState->VornicAssemblySystemsManagerInstance;
	for (const TSharedPtr<FVornicSceneNodeQuery>& Query : Queries->GetAllQueries())
	{
		// The assembly queries are built afresh on every run from the nodes' attributes.
		if (Query && !(IsValid(Assembly) && Assembly->OwnsQuery(Query.Get())))
		{
			ProcessQuery(Query.Get(), &Section);
		}
	}
}

void VornicProtobufWriter::ProcessQuery(const FVornicSceneNodeQuery* Query, VornicProtoBuf::QueriesSection* Section)
{
	VornicProtoBuf::SceneNodeQuery& Out = *Section->add_scenenodequeries();
	Out.set_guid(ToUtf8(RemapGuid(Query->GetEntityGuid())));
	Out.set_allocated_rootclause(ProcessQueryClause(Query->RootClause.Get()));
}

VornicProtoBuf::SceneNodeQueryClause* VornicProtobufWriter::ProcessQueryClause(const FSceneNodeQueryClause* Clause, int32 Depth)
{
	auto* Out = new VornicProtoBuf::SceneNodeQueryClause();
	// Clause trees are walked to a bounded depth.
	if (!Clause || Depth > 64)
	{
		return Out;
	}
	if (Clause->NodeType == EQueryClauseNodeType::Or || Clause->NodeType == EQueryClauseNodeType::And)
	{
		Out->set_nodetype(Clause->NodeType == EQueryClauseNodeType::Or ? VornicProtoBuf::SceneNodeQueryClause::OR : VornicProtoBuf::SceneNodeQueryClause::AND);
		for (const TSharedPtr<FSceneNodeQueryClause>& Child : Clause->Children)
		{
			Out->mutable_children()->AddAllocated(ProcessQueryClause(Child.Get(), Depth + 1));
		}
		return Out;
	}
	if (Clause->NodeType != EQueryClauseNodeType::Leaf)
	{
		return Out;
	}
	const int32 Type = Clause->QueryType;
	Out->set_querytype(Type >= 1 && Type <= 3 ? VornicProtoBuf::SceneNodeQueryClause::ClauseQueryType(Type) : VornicProtoBuf::SceneNodeQueryClause::None);
	for (const TPair<FString, FVariant>& Property : Clause->ClauseData)
	{
		VornicProtoBuf::Triplet& Triplet = *Out->add_data();
		Triplet.set_first(ToUtf8(Property.Key));
		if (Property.Key.Equals(TEXT("Verb"), ESearchCase::CaseSensitive))
		{
			const uint8 Verb = Property.Value.GetType() == EVariantTypes::UInt8 ? Property.Value.GetValue<uint8>() : 0;
			Triplet.set_second(ToUtf8(FSceneNodeQueryClause::EnumToVerb(Verb)));
		}
		else if (Property.Value.GetType() == EVariantTypes::String)
		{
			Triplet.set_second(ToUtf8(Property.Value.GetValue<FString>()));
			Triplet.set_third("string");
		}
		else
		{
			const float Number = Property.Value.GetType() == EVariantTypes::Float ? Property.Value.GetValue<float>()
				: Property.Value.GetType() == EVariantTypes::Double              ? float(Property.Value.GetValue<double>())
				: Property.Value.GetType() == EVariantTypes::Int32               ? float(Property.Value.GetValue<int32>())
																				 : 0.0f;
			Triplet.set_second(ToUtf8(FString::SanitizeFloat(double(Number), 1)));
			Triplet.set_third("number");
		}
	}
	return Out;
}

bool VornicProtobufWriter::ProcessSceneGraphSection(VornicProtoBuf::Document& Doc)
{
	VornicProtoBuf::Section& Section = *Doc.add_sections();
	Section.set_name("SceneGraph");
	VornicProtoBuf::SceneGraph& Graph = *Section.mutable_scenegraph();
	const UVornicViewerSceneManager* SceneManager = GameState ? GameState->GetSceneManager() : nullptr;
	const AVornicTransformNode* Root = SceneManager ? Cast<AVornicTransformNode>(SceneManager->GetTheScene()) : nullptr;
	if (!Root)
	{
		return true;
	}
	ProcessSceneStartData(&Section);
	if (World)
	{
		for (TActorIterator<AVornicVRAnnotationConnector> It(World); It; ++It)
		{
			if (const AVornicTransformNode* Carrier = It->AnnotationNode.Get())
			{
				AnnotationNodes.Add(Carrier);
			}
		}
	}
	for (const TWeakObjectPtr<AVornicTransformNode>& Entry : Root->GetChildren())
	{
		AVornicTransformNode* Child = Entry.Get();
		if (!Child || Child->IsA<AVornicPlacementActor>())
		{
			continue;
		}
		// A refused child (a light without its light) is left out and the write goes on.
		ProcessNode(Child, &Graph);
	}
	if (World)
	{
		for (TActorIterator<AVornicVRAnnotationConnector> It(World); It; ++It)
		{
			VornicProtoBuf::SceneNode Record;
			if (ProcessAnnotation(*It, &Record, &Graph))
			{
				*Graph.add_scenenodes() = std::move(Record);
			}
		}
	}
	return true;
}

void VornicProtobufWriter::ProcessSceneStartData(VornicProtoBuf::Section* Section)
{
	VornicProtoBuf::SceneGraph& Graph = *Section->mutable_scenegraph();
	const UVornicViewerSceneManager* SceneManager = GameState ? GameState->GetSceneManager() : nullptr;
	const AActor* Root = SceneManager ? SceneManager->GetTheScene() : nullptr;
	const USceneComponent* RootComponent = Root ? Root->GetRootComponent() : nullptr;
	const FVector RootScale = RootComponent ? RootComponent->GetComponentScale() : FVector::OneVector;
	const double Scale = FMath::Max3(RootScale.X, RootScale.Y, RootScale.Z);

	FVector Position = FVector::ZeroVector;
	FVector Direction = GameState ? GameState->StartData.StartDirection : FVector::ForwardVector;
	AVornicController* Controller = Cast<AVornicController>(VornicLocalPlayer::GetController(World));
	if (const IVornicCharacterInterface* Character = Controller ? Controller->GetSimCharacter() : nullptr)
	{
		FVector Location;
		FRotator Rotation;
		Character->GetView(Location, Rotation);
		// From eye height down to the point the user stands on.
		Location += FVector::UpVector * (-180.0 * 0.5 * 0.944);
		if (Controller->GetViewerMode() == ENavigationMode::eVR && Controller->GetPawn())
		{
			const USceneComponent* PawnRoot = Controller->GetPawn()->GetRootComponent();
			Location.Z = (PawnRoot ? PawnRoot->GetComponentLocation().Z : 0.0) + 90.0;
		}
		// Document positions are metres in the scene root's unscaled space.
		const double K = double(1.0f / (float(Scale / 100.0) * 100.0f));
		Position = Location * K;
		Rotation.Pitch = 0.0;
		Rotation.Roll = 0.0;
		Direction = Rotation.Vector();
		if (SceneData)
		{
			SceneData->PrepareGadgetsSaving(Controller);
		}
	}
	VornicWriterConvert::WriteMirrored(Position, *Graph.mutable_startingposition());
	VornicWriterConvert::WriteMirrored(Direction, *Graph.mutable_startingdirection());
	Graph.set_worldscalefactor(Scale / 100.0);
	if (GameState)
	{
		Graph.set_uselightmapforoptimization(GameState->bUseLightMapForOptimization);
		Graph.set_navigationmode(GameState->GetNavigationMode() == ENavigationMode::eMechanical ? 1 : 0);
		Graph.set_unitslabel(GameState->UnitsFlag == 1 ? 1 : 0);
		Graph.set_enablevrflying(GameState->StartData.bEnableVRFlying);
		Graph.set_disablevrflyingcollision(GameState->StartData.bDisableVRFlyingCollision);
		Graph.set_playercamerafov(double(GameState->StartData.FieldOfView));
	}
	if (SceneManager)
	{
		Graph.set_scenetype(SceneManager->GetSceneType() == EVornicSceneType::eScene360 ? VornicProtoBuf::Scene360 : VornicProtoBuf::Scene3D);
		Graph.set_scenelightspowerfactor(double(SceneManager->SceneLightsPowerFactor * 0.5f));
	}
}

FString VornicProtobufWriter::GetRenamedFile(const FString& SourcePath)
{
	if (SourcePath.IsEmpty())
	{
		return FString();
	}
	const FString Source = SourcePath.Replace(TEXT("\\"), TEXT("/"));
	if (const FString* Known = RenamedFiles.Find(Source))
	{
		return *Known;
	}
	FString Folder;
	FString Name;
	FString Ext;
	FPaths::Split(Source, Folder, Name, Ext);
	FString Candidate = Name + TEXT(".") + Ext;
	for (int32 Counter = 0; UsedFileNames.Contains(Candidate); ++Counter)
	{
		Candidate = FString::Printf(TEXT("%s_%d.%s"), *Name, Counter, *Ext);
	}
	const FString Relative = DocumentBaseName + TEXT("/") + Candidate;
	RenamedFiles.Add(Source, Relative);
	UsedFileNames.Add(Candidate);
	return Relative;
}

bool VornicProtobufWriter::ProcessResources()
{
	const FString& Opened = FVornicVRPackageManager::Get().MainDocumentPath;
	if (Opened.IsEmpty())
	{
		return false;
	}
	const FString Folder = FPaths::GetPath(Opened) / FPaths::GetBaseFilename(Opened);
	std::error_code Error;
	fs::directory_iterator It(ToUtf8(Folder), Error);
	if (Error)
	{
		return false;
	}
	// Listing order is the file system's; sort so that repeated writes name files alike.
	TArray<FString> Files;
	for (const fs::directory_entry& Entry : It)
	{
		if (Entry.is_regular_file(Error))
		{
			Files.Add(FString(UTF8_TO_TCHAR(Entry.path().filename().string().c_str())));
		}
	}
	Files.Sort();
	for (const FString& File : Files)
	{
		GetRenamedFile(Folder / File);
	}
	return Files.Num() > 0;
}

void VornicProtobufWriter::CopyRenamedFiles() const
{
	for (const TPair<FString, FString>& Entry : RenamedFiles)
	{
		const std::string Source = ToUtf8(Entry.Key);
		const std::string Target = ToUtf8(DocumentFolder / Entry.Value);
		std::error_code Error;
		if (!fs::is_regular_file(Source, Error) || IsSameFile(Source, Target))
		{
			continue;
		}
		// Copied whole or not at all: a failed copy leaves the earlier file.
		if (IFileManager::Get().Copy(UTF8_TO_TCHAR(Target.c_str()), *Entry.Key) != COPY_OK)
		{
			UE_LOG(LogVornicDocumentWriter, Warning, TEXT("A resource file could not be copied: %s"), *Entry.Value);
		}
	}
}

void VornicProtobufWriter::OnRecordingWritten()
{
	++RecordingsWritten;
	if (!bRecordingsFinished && RecordingsWritten >= RecordingsStarted)
	{
		bRecordingsFinished = true;
		OnWriteCompleted.ExecuteIfBound();
	}
}
