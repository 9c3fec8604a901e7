#include "Readers/VornicReaderActor.h"

#include "Actions/VornicActionComponent.h"
#include "Actions/VornicActionDockComponent.h"
#include "Data/VornicData.h"
#include "Data/VornicPackage.h"
#include "Data/VornicTransform.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "EventsSystems/Dynamic/VornicDynamicConnection.h"
#include "EventsSystems/Dynamic/VornicDynamicNode.h"
#include "EventsSystems/Dynamic/VornicSceneNodeQuery.h"
#include "EventsSystems/Dynamic/VornicUserQuery.h"
#include "EventsSystems/VornicEventManager.h"
#include "HAL/PlatformMisc.h"
#include "HAL/PlatformTime.h"
#include "Managers/VornicFeatureManager.h"
#include "Managers/VornicQueryManager.h"
#include "Managers/VornicSnapManager.h"
#include "Managers/VornicUserQueryManager.h"
#include "Managers/VornicViewerSceneManager.h"
#include "Materials/VornicMaterial.h"
#include "Misc/App.h"
#include "Misc/LimitSetting.h"
#include "Readers/VornicLoadedContent.h"
#include "Readers/VornicLoadedLights.h"
#include "Readers/VornicLoadedSceneLogic.h"
#include "Readers/VornicLoadedTables.h"
#include "Readers/VornicReadThread.h"
#include "Readers/VornicReaderPackage.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "SceneNodes/Vornic3DSkeletalObjectNode.h"
#include "SceneNodes/VornicAnimationSequence.h"
#include "SceneNodes/VornicDocumentNode.h"
#include "SceneNodes/VornicLight.h"
#include "SceneNodes/VornicNodeEventBatch.h"
#include "Tools/VornicDrawingManager.h"
#include "System/VornicViewerGameState.h"

#include <cmath>

DEFINE_LOG_CATEGORY_STATIC(LogVornicReaderActor, Log, All);

namespace
{
	// The monotonic clock in whole milliseconds: the frame budget's resolution.
	int64 NowMilliseconds()
	{
		return std::llround(FPlatformTime::Seconds() * 1000.0);
	}
}

AVornicReaderActor::AVornicReaderActor()
{
	// Game-thread time a frame spends building records (0: all that are ready), read as the reader is made.
	static const TLimitSetting<double> ReaderFrameBudgetSeconds(TEXT("VornicDocuments"), TEXT("ReaderFrameBudgetSeconds"), 0.2, 0.0, 10.0);
	FrameBudgetSeconds = float(ReaderFrameBudgetSeconds.Get());
	bReplicates = false;
	PrimaryActorTick.bCanEverTick = true;
	PrimaryActorTick.bStartWithTickEnabled = true;
}

bool AVornicReaderActor::IsAnyReaderIn(const UWorld* World)
{
	if (!World)
	{
		return false;
	}
	for (const AVornicReaderActor* Reader : TActorRange<AVornicReaderActor>(const_cast<UWorld*>(World)))
	{
		if (IsValid(Reader) && !Reader->IsActorBeingDestroyed())
		{
			return true;
		}
	}
	return false;
}

FVornicReadOperationPtr AVornicReaderActor::MakeOperation(const FString& FilePath, AVornicDocumentNode* DocumentNode, bool bImport,
	const FVornicReadEventDelegates& Delegates, TSharedPtr<IVornicReader> Reader)
{
	FVornicReadOperationPtr Operation = MakeShared<FVornicReadOperation>();
	Operation->FilePath = FilePath;
	Operation->Delegates = Delegates;
	Operation->bIsImportOperation = bImport;
	Operation->DocumentNode = DocumentNode;
	Operation->Package = IsValid(DocumentNode) ? DocumentNode->GetPackage() : nullptr;
	Operation->Reader = MoveTemp(Reader);
	return Operation;
}

void AVornicReaderActor::QueueOperation(FVornicReadOperationPtr Operation)
{
	const bool bBusy = CurrentOperation.IsValid() || NumQueuedOperations > 0;
	Operations.Enqueue(MoveTemp(Operation));
	++NumQueuedOperations;
	if (!bBusy)
	{
		NextOperation();
	}
}

void AVornicReaderActor::NextOperation()
{
	FVornicReadOperationPtr Next;
	if (Operations.Dequeue(Next))
	{
		--NumQueuedOperations;
		CurrentOperation = Next;
		StartAsyncRead(CurrentOperation.Get());
		return;
	}
	Destroy(false, true);
}

void AVornicReaderActor::BeginPlay()
{
	Super::BeginPlay();
	ReadThread = MakeShared<FVornicReadThread>();
	ReadThread->StartReadThread();
	// A read started before play began is handed over now (when its reader initialised).
	HandOverCurrentReader();
}

void AVornicReaderActor::StartAsyncRead(FVornicReadOperation* Operation)
{
	UWorld* World = GetWorld();
	GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	bIsImportOperation = Operation->bIsImportOperation;
	bReaderReady = InitReader(Operation);
	if (!bReaderReady)
	{
		// The reader never runs; the next tick finalises the operation as a failure.
		UE_LOG(LogVornicReaderActor, Warning, TEXT("The read of %s could not start"), *Operation->FilePath);
		return;
	}
	NetMode = GetNetMode();
	if (HasActorBegunPlay())
	{
		HandOverCurrentReader();
	}
}

bool AVornicReaderActor::InitReader(FVornicReadOperation* Operation)
{
	ReaderPackage.Reset();
	ReaderPackageManager.Reset();
	if (!Operation || !Operation->Reader)
	{
		return false;
	}
	// A read needs the viewer game state, a live document node and its package.
	AVornicDocumentNode* Node = Operation->DocumentNode;
	if (!GameState || !IsValid(Node) || !IsValid(Operation->Package))
	{
		return false;
	}
	FReaderInitData InitData;
	InitData.FilePath = Operation->FilePath;
	ReaderPackage = MakeShared<FVornicReaderPackage>();
	ReaderPackage->PackageGUID = Node->GetEntityGuid();
	ReaderPackageManager = MakeShared<FVornicReaderPackageManager>(ReaderPackage);
	ReaderPackageManager->bIsImportOperation = Operation->bIsImportOperation;
	ReaderPackageManager->SceneData = GameState->GetVornicData();

	IVornicReader& Reader = *Operation->Reader;
	Reader.PackageManager = ReaderPackageManager.Get();
	Reader.bIsImportOperation = Operation->bIsImportOperation;
	const UVornicViewerSceneManager* SceneManager = GameState->GetSceneManager();
	Reader.SceneType = SceneManager ? int32(SceneManager->GetSceneType()) : 0;
	return Reader.Init(InitData);
}

void AVornicReaderActor::HandOverCurrentReader()
{
	// Only a reader whose Init succeeded is ever run, also when play begins after the read started.
	if (ReadThread && CurrentOperation && CurrentOperation->Reader && bReaderReady)
	{
		ReadThread->HandOver(CurrentOperation->Reader.Get());
	}
}

bool AVornicReaderActor::IsReadBusy() const
{
	return (ReadThread && ReadThread->IsJobRunning()) || (ReaderPackage && !ReaderPackage->RecordQueue.IsEmpty())
		|| MeshUpdatesPending != 0 || SkeletalMeshUpdatesPending != 0;
}

void AVornicReaderActor::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	LastFrameRecords = 0;
	LastFrameDrainMs = 0;
	LastFrameLongestRecordMs = 0;
	if (!CurrentOperation)
	{
		return;
	}
	if (!IsReadBusy())
	{
		FinalizeRead();
		ResetReadActor();
		NextOperation();
		return;
	}

	const int64 StartMs = NowMilliseconds();
	if (FrameBudgetSeconds > 0.0f)
	{
		const int64 BudgetMs = std::llround(double(FrameBudgetSeconds) * 1000.0);
		FVornicLoadedDataPtr Record;
		int64 RecordStartMs = StartMs;
		// The frame's nodes tell their ancestors of their new descendants once, at its end.
		const FVornicNodeEventBatch NodeEvents;
		// A handler may reset the read (its caller ended the actor); the package is then gone.
		while (ReaderPackage && ReaderPackage->RecordQueue.Dequeue(Record))
		{
			FinishLoad(Record.Get());
			if (Record->NeedFinalization())
			{
				PendingFinalization.Enqueue(Record);
			}
			Record.Reset();
			++LastFrameRecords;
			const int64 NowMs = NowMilliseconds();
			LastFrameLongestRecordMs = FMath::Max(LastFrameLongestRecordMs, NowMs - RecordStartMs);
			RecordStartMs = NowMs;
			if (!(BudgetMs > NowMs - StartMs))
			{
				break;
			}
		}
	}
	LastFrameDrainMs = NowMilliseconds() - StartMs;
	ReportMeshProgress();
}

void AVornicReaderActor::ReportMeshProgress()
{
	if (!CurrentOperation || !ReadThread || ReadThread->IsJobRunning() || !ReaderPackage || !ReaderPackage->RecordQueue.IsEmpty()
		|| MeshUpdatesPending == 0 || CurrentOperation->ProgressPercent > 95)
	{
		return;
	}
	int32 Value = 79;
	if (MeshUpdatesRequested > 0)
	{
		Value = 79 + int32(float(MeshUpdatesFinished) / float(MeshUpdatesRequested) * 20.0f);
	}
	if (Value != CurrentOperation->ProgressPercent)
	{
		SendProgress(Value, TEXT(""), TEXT("InitializingScene"), MeshUpdatesFinished, MeshUpdatesRequested);
	}
}

void AVornicReaderActor::SendProgress(int32 Percent, const FString& Step, const FString& Section, int32 Done, int32 Total)
{
	// Held for the call: the delegate may end the read.
	const FVornicReadOperationPtr Operation = CurrentOperation;
	if (!Operation)
	{
		return;
	}
	Operation->ProgressPercent = Percent;
	Operation->ProgressStep = Step;
	Operation->ProgressSection = Section;
	Operation->ProgressDone = Done;
	Operation->ProgressTotal = Total;
	Operation->Delegates.Progress.ExecuteIfBound(Operation.Get());
}

int32 AVornicReaderActor::GetReadPackageID() const
{
	const UVornicPackage* Package = CurrentOperation ? CurrentOperation->Package : nullptr;
	return IsValid(Package) ? Package->GetPackageID() : -1;
}

FVornicGUID AVornicReaderActor::GuidFromReferenceText(const FString& Text) const
{
	if (Text.IsEmpty() || Text.Equals(TEXT("00000000-0000-0000-0000-000000000000"), ESearchCase::IgnoreCase))
	{
		return FVornicGUID();
	}
	if (Text.Equals(TEXT("Player"), ESearchCase::IgnoreCase))
	{
		return FVornicGUID::PlayerGUID;
	}
	return FVornicGUID(GetReadPackageID(), Text);
}

void AVornicReaderActor::FinishLoad(FVornicLoadedData* Record)
{
	if (!Record)
	{
		return;
	}
	switch (Record->GetType())
	{
	case EVornicLoadedKind::Progress:
	{
		const FVornicLoadedProgress& Progress = static_cast<const FVornicLoadedProgress&>(*Record);
		// The reader's own records fill 0 to 77; the detail is the step, the title the section.
		SendProgress(Progress.Percent * 77 / 100, Progress.Detail, Progress.Title, Progress.ItemIndex, Progress.ItemCount);
		break;
	}
	case EVornicLoadedKind::Query:
	{
		TSharedPtr<FVornicSceneNodeQuery> Query = Record->Reference ? Record->Reference->ToSharedPtr<FVornicSceneNodeQuery>() : nullptr;
		if (Query && GameState && GameState->VornicQueryManagerInstance)
		{
			GameState->VornicQueryManagerInstance->AddQuery(Query);
		}
		break;
	}
	case EVornicLoadedKind::UserQuery:
	{
		TSharedPtr<FVornicUserQuery> Query = Record->Reference ? Record->Reference->ToSharedPtr<FVornicUserQuery>() : nullptr;
		if (Query && GameState && GameState->VornicUserQueryManagerInstance)
		{
			GameState->VornicUserQueryManagerInstance->AddQuery(Query);
		}
		break;
	}
	case EVornicLoadedKind::SceneType:
		if (UVornicViewerSceneManager* Manager = GameState ? GameState->GetSceneManager() : nullptr)
		{
			const int32 Type = static_cast<const FVornicLoadedSceneType&>(*Record).SceneType;
			Manager->SetSceneType(Type == 1 ? EVornicSceneType::eScene360 : EVornicSceneType::eScene3D);
		}
		break;
	case EVornicLoadedKind::Actor:
		FinishLoadActor(Record);
		break;
	case EVornicLoadedKind::BasicMaterial:
		FinishLoadBasicMaterial(Record);
		break;
	case EVornicLoadedKind::Texture:
		FinishLoadTexture(Record);
		break;
	case EVornicLoadedKind::Action:
		FinishLoadActions(Record);
		break;
	case EVornicLoadedKind::Light:
	{
		const FVornicLoadedLight& Light = static_cast<const FVornicLoadedLight&>(*Record);
		TSharedPtr<FVornicLight> Shared = Record->Reference ? Record->Reference->ToSharedPtr<FVornicLight>() : nullptr;
		if (Shared)
		{
			Shared->SetLight(Light.BasicLight ? Cast<ULightComponent>(Light.BasicLight->Object) : nullptr);
		}
		break;
	}
	case EVornicLoadedKind::BasicLight:
		FinishLoadBasicLight(Record);
		break;
	case EVornicLoadedKind::RenderInfo:
		FinishLoadRenderInfo(Record);
		break;
	case EVornicLoadedKind::Docking:
	{
		const FVornicLoadedDocking& Docking = static_cast<const FVornicLoadedDocking&>(*Record);
		AActor* DockNode = Docking.DockedData ? Cast<AActor>(Docking.DockedData->Object) : nullptr;
		if (IsValid(DockNode))
		{
			UVornicActionDockComponent* Dock = NewObject<UVornicActionDockComponent>(DockNode);
			Dock->SetIsReplicated(true);
			Dock->DockTargetsByGuid.Add(Docking.TargetGUID, Docking.RelativeMatrix);
			Dock->RegisterComponent();
		}
		break;
	}
	case EVornicLoadedKind::VREventData:
		FinishLoadVREventData(Record);
		break;
	case EVornicLoadedKind::EventResponseSystem:
		FinishLoadEventResponseSystem(Record);
		break;
	case EVornicLoadedKind::Event:
		FinishLoadEvent(Record);
		break;
	case EVornicLoadedKind::Response:
		FinishLoadResponse(Record);
		break;
	case EVornicLoadedKind::DynamicNode:
		FinishLoadDynamicNode(Record);
		break;
	case EVornicLoadedKind::DynamicConnection:
	{
		AVornicEventManager* Events = GameState ? GameState->EventManagerActor : nullptr;
		if (IsValid(Events))
		{
			const FVornicLoadedDynamicConnection& Loaded = static_cast<const FVornicLoadedDynamicConnection&>(*Record);
			UVornicDynamicConnection* Connection = NewObject<UVornicDynamicConnection>(Events);
			Connection->TargetNodeGUID = Loaded.InNodeGuid;
			Connection->TargetInputIndex = Loaded.InPortIndex;
			Connection->SourceNodeGUID = Loaded.OutNodeGuid;
			Connection->SourceOutputIndex = Loaded.OutPortIndex;
			Events->AddDynamicConnection(Connection);
			Record->Object = Connection;
		}
		break;
	}
	case EVornicLoadedKind::Note:
		FinishLoadNote(Record);
		break;
	case EVornicLoadedKind::Grass:
		FinishLoadGrass(Record);
		break;
	case EVornicLoadedKind::EventDiagram:
		FinishLoadEventDiagram(Record);
		break;
	case EVornicLoadedKind::WatchVariable:
		FinishLoadWatchVariable(Record);
		break;
	case EVornicLoadedKind::Drawing:
		if (AVornicDrawingManager* Drawings = GameState ? GameState->GetDrawingManager() : nullptr)
		{
			Drawings->CreateNewStrokeFromPoints(MoveTemp(static_cast<FVornicLoadedDrawing&>(*Record).Points));
		}
		break;
	case EVornicLoadedKind::VoiceCommand:
		FinishLoadVoiceCommand(Record);
		break;
	case EVornicLoadedKind::MorphingTable:
		FinishLoadMorphingTable(Record);
		break;
	case EVornicLoadedKind::SkeletonTable:
		FinishLoadSkeletonTable(Record);
		break;
	case EVornicLoadedKind::WrittenLanguage:
		FinishLoadWrittenLanguage(Record);
		break;
	case EVornicLoadedKind::AIAgent:
		FinishLoadAIAgent(Record);
		break;
	case EVornicLoadedKind::SnapSettings:
		if (UVornicSnapManager* Snap = GameState ? GameState->VornicSnapManagerInstance : nullptr)
		{
			const FVornicLoadedSnapSettings& Settings = static_cast<const FVornicLoadedSnapSettings&>(*Record);
			Snap->SetMaxAngle(Settings.MaxAngle);
			Snap->SetSearchDistance(Settings.SearchDistance);
			Snap->SetObstructionDistance(Settings.ObstructionDistance);
		}
		break;
	default:
		// Plain records, grass parts and unknown kinds build nothing.
		break;
	}
	Register(Record);
}

void AVornicReaderActor::Register(FVornicLoadedData* Record)
{
	UVornicPackage* Package = CurrentOperation ? CurrentOperation->Package : nullptr;
	if (Record->Object)
	{
		RefUnrealObj.Add(Record->Object);
		if (!Record->GUID.IsValid() || !Record->Entity)
		{
			return;
		}
		// Replication registered a client's replicated entities already.
		if (NetMode == NM_Client && Record->Entity->IsNetEntity())
		{
			return;
		}
		Record->Entity->SetEntityGuid(Record->GUID);
		if (IsValid(Package))
		{
			Package->AddEntity(FVornicEntityRef(Record->Entity));
		}
		return;
	}
	if (Record->GUID.IsValid() && Record->Reference)
	{
		TSharedPtr<IVornicObject> Shared = Record->Reference->ToSharedPtr<IVornicObject>();
		if (!Shared)
		{
			return;
		}
		Shared->SetEntityGuid(Record->GUID);
		if (IsValid(Package))
		{
			Package->AddBasicEntity(Shared);
		}
		BasicEntities.Add(MoveTemp(Shared));
	}
}

AActor* AVornicReaderActor::SpawnOrGetNetActorOfClass(UClass* Class, const FVornicGUID& Guid)
{
	UWorld* World = GetWorld();
	if (!World || !Class)
	{
		return nullptr;
	}
	if (NetMode != NM_Client)
	{
		return World->SpawnActorDeferred<AActor>(Class, FTransform::Identity, nullptr, nullptr,
			ESpawnActorCollisionHandlingMethod::Undefined);
	}
	// Clients build on the actor that replication made under the same key.
	UVornicPackage* Package = CurrentOperation ? CurrentOperation->Package : nullptr;
	FVornicEntityRef* Ref = IsValid(Package) ? Package->GetEntityRef(Guid) : nullptr;
	UObject* Object = Ref ? Ref->GetUObject() : nullptr;
	return Object && Object->IsA(Class) ? static_cast<AActor*>(Object) : nullptr;
}

void AVornicReaderActor::FinishSpawnNetActor(AActor* Actor)
{
	if (NetMode == NM_Client || !IsValid(Actor))
	{
		return;
	}
	// The transform the construction gave the actor stays: the spawn transform was the identity.
	Actor->FinishSpawning(FTransform::Identity, true);
	Actor->SetReplicates(true);

	AVornicTransformNode* Node = Cast<AVornicTransformNode>(Actor);
	if (!IsValid(Node) || !Node->GetBaseComponent() || !Node->GetBaseComponent()->GetAttachParent() || !Node->GetVornicTransform())
	{
		return;
	}
	// Under a mirrored parent the node holds its scene-local pose so that later parent moves refit it.
	const FVector Scale = Node->GetBaseComponent()->GetComponentScale();
	const FVector ParentScale = Node->GetBaseComponent()->GetAttachParent()->GetComponentScale();
	const bool bMirrored = Scale.X < 0.0 || Scale.Y < 0.0 || Scale.Z < 0.0 || ParentScale.X < 0.0 || ParentScale.Y < 0.0 || ParentScale.Z < 0.0;
	if (bMirrored)
	{
		Node->HoldSceneLocal(Node->GetVornicTransform()->ToMatrix());
		Node->SetInitialGlobalTransform_Internal(Node->GetBaseComponent()->GetComponentTransform());
	}
}

// Mesh builds -------------------------------------------------------------------------------------

bool AVornicReaderActor::CanStartQueuedBuilds() const
{
	const UWorld* World = GetWorld();
	return !IsEngineExitRequested() && World && !World->IsTearingDown() && !IsActorBeingDestroyed();
}

bool AVornicReaderActor::StartMeshBuild(const TWeakObjectPtr<AVornic3DObjectNode>& Node)
{
	AVornic3DObjectNode* Live = Node.Get();
	if (!IsValid(Live) || Live->IsActorBeingDestroyed())
	{
		return false;
	}
	Live->UpdateVornicMeshAsync(FSimpleDelegate::CreateWeakLambda(this, [this] { OnVornicMeshUpdateFinished(); }));
	return true;
}

void AVornicReaderActor::RequestMeshUpdate(AVornic3DObjectNode* Node)
{
	const int32 Before = MeshUpdatesPending;
	++MeshUpdatesRequested;
	++MeshUpdatesPending;
	if (Before < MaxMeshUpdatesInFlight)
	{
		if (!StartMeshBuild(Node))
		{
			OnVornicMeshUpdateFinished();
		}
		return;
	}
	MeshUpdateQueue.Enqueue(Node);
}

void AVornicReaderActor::OnVornicMeshUpdateFinished()
{
	--MeshUpdatesPending;
	++MeshUpdatesFinished;
	if (!CanStartQueuedBuilds())
	{
		return;
	}
	// A node destroyed while it waited is not built; its count is settled here so the read can end.
	TWeakObjectPtr<AVornic3DObjectNode> Next;
	while (MeshUpdateQueue.Dequeue(Next))
	{
		if (StartMeshBuild(Next))
		{
			return;
		}
		--MeshUpdatesPending;
		++MeshUpdatesFinished;
	}
}

bool AVornicReaderActor::StartSkeletalMeshBuild(const TWeakObjectPtr<AVornic3DSkeletalObjectNode>& Node)
{
	AVornic3DSkeletalObjectNode* Live = Node.Get();
	if (!IsValid(Live) || Live->IsActorBeingDestroyed())
	{
		return false;
	}
	Live->UpdateVornicMeshAsync(FSimpleDelegate::CreateWeakLambda(this, [this] { OnVornicSkeletalMeshUpdateFinished(); }));
	return true;
}

void AVornicReaderActor::RequestSkeletalMeshUpdate(AVornic3DSkeletalObjectNode* Node)
{
	const int32 Before = SkeletalMeshUpdatesPending;
	++SkeletalMeshUpdatesPending;
	if (Before < MaxMeshUpdatesInFlight)
	{
		if (!StartSkeletalMeshBuild(Node))
		{
			OnVornicSkeletalMeshUpdateFinished();
		}
		return;
	}
	SkeletalMeshUpdateQueue.Enqueue(Node);
}

void AVornicReaderActor::OnVornicSkeletalMeshUpdateFinished()
{
	--SkeletalMeshUpdatesPending;
	if (!CanStartQueuedBuilds())
	{
		return;
	}
	TWeakObjectPtr<AVornic3DSkeletalObjectNode> Next;
	while (SkeletalMeshUpdateQueue.Dequeue(Next))
	{
		if (StartSkeletalMeshBuild(Next))
		{
			return;
		}
		--SkeletalMeshUpdatesPending;
	}
}

// Reset and end of play ---------------------------------------------------------------------------

void AVornicReaderActor::ResetReadActor()
{
	CurrentOperation.Reset();
	bReaderReady = false;
	ReaderPackage.Reset();
	ReaderPackageManager.Reset();
	RefUnrealObj.Empty();
	BasicEntities.Empty();
	bIsImportOperation = false;
	RiggedNodes.Empty();
	ImportedVariables.Empty();
	MeshUpdatesPending = 0;
	SkeletalMeshUpdatesPending = 0;
	MeshUpdatesRequested = 0;
	MeshUpdatesFinished = 0;
	MeshUpdateQueue.Empty();
	SkeletalMeshUpdateQueue.Empty();
	PendingFinalization.Empty();
}

void AVornicReaderActor::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	Super::EndPlay(EndPlayReason);
	AliveFlag->store(false);
	if (ReadThread && ReadThread->RunCounter.load() == 1)
	{
		// A reader that is running finishes its read first.
		ReadThread->StopAndWait();
	}
	ReadThread.Reset();
	ResetReadActor();
	// Queued operations go with the actor, without any delegate.
	Operations.Empty();
	NumQueuedOperations = 0;
}
