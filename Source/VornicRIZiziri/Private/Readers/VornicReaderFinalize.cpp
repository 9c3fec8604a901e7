// The end of a read: failure through Failed, or the second pass over the built objects, the
// document's settings and Finished with the result record.
#include "Actions/VornicActionComponent.h"
#include "Data/VornicData.h"
#include "Data/VornicPackage.h"
#include "EventsSystems/Dynamic/VornicDynamicConnection.h"
#include "EventsSystems/Dynamic/VornicDynamicNode.h"
#include "EventsSystems/EventsVariable.h"
#include "EventsSystems/VornicEventManager.h"
#include "Managers/VornicFeatureManager.h"
#include "Managers/VornicQueryManager.h"
#include "Materials/VornicMaterial.h"
#include "Readers/VornicLoadedAnimation.h"
#include "Readers/VornicLoadedNodes.h"
#include "Readers/VornicReaderActor.h"
#include "Readers/VornicReaderPackage.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "SceneNodes/Vornic3DSkeletalObjectNode.h"
#include "SceneNodes/VornicAnimationSequence.h"
#include "SceneNodes/VornicDocumentNode.h"
#include "System/VornicViewerGameState.h"

namespace
{
	bool IsLive(const UObject* Object)
	{
		const AActor* Actor = Cast<const AActor>(Object);
		return IsValid(Object) && !(Actor && Actor->IsActorBeingDestroyed());
	}
}

void AVornicReaderActor::FinalizeRead()
{
	// Held for the whole call: a delegate may end the actor.
	const FVornicReadOperationPtr Operation = CurrentOperation;
	if (!Operation)
	{
		return;
	}
	IVornicReader* Reader = Operation->Reader.Get();
	const bool bStarted = ReaderPackage && ReaderPackageManager;
	if (!Reader || !bStarted || !Reader->Success())
	{
		Operation->ErrorCode = Reader ? Reader->ErrorCode : 0;
		if (bIsImportOperation)
		{
			RemoveFailedImport(Operation->Package, Operation->DocumentNode);
		}
		Operation->Delegates.Failed.ExecuteIfBound(Operation.Get());
		return;
	}

	SendProgress(98, TEXT("FinalizeLoading"), TEXT(""), 0, 0);
	if (!CurrentOperation)
	{
		return;
	}

	UVornicPackage* Package = Operation->Package;
	AVornicDocumentNode* Document = Operation->DocumentNode;
	UVornicData* Data = GameState ? GameState->GetVornicData() : nullptr;
	const bool bDocument = IsValid(Document);
	const bool bMain = bDocument && Document->IsMainDocument();

	if (IsValid(Package))
	{
		const TSharedPtr<FVornicLoadedAnimSeq>& MainAnimation = ReaderPackage->MainAnimation;
		Package->SetMainAnimation(MainAnimation ? Cast<AVornicAnimationSequence>(MainAnimation->Object) : nullptr);
	}

	if (bDocument)
	{
		if (NetMode != NM_Standalone)
		{
			Document->SetViewerVisibility(false, true, true);
		}
		else if (!Document->bIsAvatar && GameState && GameState->GetNavigationMode() != ENavigationMode::eAR)
		{
			Document->SetViewerVisibility(true, true, true);
		}
	}

	if (bMain && Data)
	{
		Data->SetAccuratePhysics(ReaderPackage->bAccuratePhysics);
		Data->SetUseOldStandaloneLighting(ReaderPackage->bUseOldStandaloneLighting);
		Data->SetEnableMultipleLightsOnStandaloneDevices(ReaderPackage->bMultipleLightsOnStandaloneDevices);
	}

	FinalizeLoadedData();

	if (Data)
	{
		Data->SetupViewerStartGUIDs();
	}
	if (NetMode == NM_Client && IsValid(Package))
	{
		Package->LoadNetCopyEntities();
		Package->LoadNetRuntimeEntities();
	}

	// Every open document is traversed, not only the one just read.
	if (Data && GameState && GameState->VornicQueryManagerInstance)
	{
		TArray<UVornicPackage*> Packages;
		Data->ListValidPackages(Packages);
		for (UVornicPackage* Each : Packages)
		{
			AVornicDocumentNode* EachDocument = IsValid(Each) ? Each->GetDocumentNode() : nullptr;
			if (IsValid(EachDocument))
			{
				GameState->VornicQueryManagerInstance->TraverseDocument(EachDocument);
			}
		}
	}

	if (AVornicEventManager* Events = GameState ? GameState->EventManagerActor : nullptr; IsValid(Events))
	{
		Events->SetUpEventResponseSystems();
		Events->SetUpTemplateEventResponseSystems();
		Events->SetUpDynamicSystems();
	}

	const FVornicReaderPackage& Settings = *ReaderPackage;
	FVornicReaderEventData Result;
	Result.FilePath = &Operation->FilePath;
	Result.DocumentNode = Document;
	Result.bNoGroundAttribute = Settings.bNoGroundNode;
	Result.bHasStartingPose = Settings.bHasStartingView;
	Result.bEnableVRFlying = Settings.bEnableVRFlying;
	Result.bDisableVRFlyingCollision = Settings.bDisableVRFlyingCollision;
	Result.NavigationMode = Settings.NavigationMode;
	Result.StartingPosition = Settings.StartingPosition;
	Result.StartingDirection = Settings.StartingDirection;
	Result.PlayerCameraFOV = Settings.PlayerCameraFOV;
	Result.StartCamera360 = Settings.StartCamera360;
	Result.RenderSettings = Settings.RenderInfo ? &Settings.RenderInfo->RenderInfo : nullptr;
	Result.UnitsLabelFlag = Settings.UnitsLabel != 0 ? 1 : 0;
	Result.SceneLightsPowerFactor = Settings.SceneLightsPowerFactor;
	Result.CatalogURLs = Settings.CatalogURLs;

	if (Data)
	{
		for (const TPair<FString, FString>& Locale : Settings.Locales)
		{
			Data->AddSupportedLocale(Locale.Value, Locale.Key);
		}
		if (bIsImportOperation)
		{
			// An import never clears what the main document set.
			Data->SetViewerOnly(Settings.bViewerOnly || Data->GetViewerOnly());
			Data->SetVornicReadOnly(Settings.bReadOnly || Data->GetVornicReadOnly());
		}
		else
		{
			Data->SetViewerOnly(Settings.bViewerOnly);
			Data->SetVornicReadOnly(Settings.bReadOnly);
			Data->SetPublisherID(Settings.PublisherID);
			Data->SetDashboardProject(Settings.DashboardProjectGuid, Settings.DashboardProjectName, Settings.DashboardWriteKey,
				Settings.DashboardUploadKey, Settings.DashboardFolderGuid, Settings.DashboardAttributesKey, Settings.bDashboardCollectNotes);
			Data->SetDashboardNotesVisibility(Settings.DashboardNotesVisibility, Settings.DashboardNotesExcept);
		}
	}

	if (bMain && GameState && GameState->VornicFeatureManagerInstance && Settings.PermissionGUISettings)
	{
		GameState->VornicFeatureManagerInstance->SetPermGUISettings(Settings.PermissionGUISettings->Settings);
	}
	if (GameState)
	{
		GameState->SetHasLearningData(bHasLearningData);
	}
	Operation->Delegates.Finished.ExecuteIfBound(Result);
}

void AVornicReaderActor::RemoveFailedImport(UVornicPackage* Package, AVornicDocumentNode* Document)
{
	int32 NumActors = 0;
	TSet<const UObject*> Removed;
	for (UObject* Object : RefUnrealObj)
	{
		AActor* Actor = Cast<AActor>(Object);
		// A client's replicated actors are the server's to remove.
		if (!IsLive(Actor) || Actor == Document || (NetMode == NM_Client && Actor->GetIsReplicated()))
		{
			continue;
		}
		Removed.Add(Actor);
		Actor->Destroy();
		++NumActors;
	}
	if (IsValid(Package))
	{
		TArray<FVornicGUID> Keys;
		for (const TPair<FVornicGUID, FVornicEntityRef>& Entry : Package->GetEntities())
		{
			if (Removed.Contains(Entry.Value.GetUObject()))
			{
				Keys.Add(Entry.Key);
			}
		}
		for (const TSharedPtr<IVornicObject>& Entity : BasicEntities)
		{
			if (Entity)
			{
				Keys.Add(Entity->GetEntityGuid());
			}
		}
		for (const FVornicGUID& Key : Keys)
		{
			Package->RemoveVornicEntity(Key);
		}
	}
	int32 NumVariables = 0;
	AVornicEventManager* Events = GameState ? GameState->EventManagerActor : nullptr;
	for (const TWeakObjectPtr<UEventsVariable>& Variable : ImportedVariables)
	{
		if (IsValid(Events) && Variable.IsValid())
		{
			Events->RemoveVariable(Variable.Get());
			++NumVariables;
		}
	}
	ImportedVariables.Empty();
	UE_LOG(LogTemp, Warning, TEXT("The import of %s failed: its %d built actors and %d variables were removed"),
		CurrentOperation ? *CurrentOperation->FilePath : TEXT(""), NumActors, NumVariables);
}

void AVornicReaderActor::FinalizeLoadedData()
{
	const FVornicLoadedRenderInfo* RenderRecord = ReaderPackage ? ReaderPackage->RenderInfo.Get() : nullptr;
	FVornicLoadedDataPtr Record;
	while (PendingFinalization.Dequeue(Record))
	{
		UObject* Object = Record->Object;
		switch (Record->GetType())
		{
		case EVornicLoadedKind::Actor:
		{
			if (!IsLive(Object))
			{
				break;
			}
			const int32 ActorType = static_cast<const FVornicLoadedActorData&>(*Record).GetLoadedActorType();
			if (ActorType == EVornicLoadedActorKind::Material)
			{
				if (AVornicMaterial* Material = Cast<AVornicMaterial>(Object))
				{
					Material->FinalizeLoad();
				}
				break;
			}
			if (ActorType == EVornicLoadedActorKind::AnimSeq || ActorType == EVornicLoadedActorKind::SceneState)
			{
				if (AVornicAnimationSequence* Sequence = Cast<AVornicAnimationSequence>(Object); ActorType == EVornicLoadedActorKind::AnimSeq && Sequence)
				{
					Sequence->FinalizeLoad();
				}
				break;
			}
			if (ActorType == EVornicLoadedActorKind::BranchBillboard || ActorType == EVornicLoadedActorKind::Disassembly
				|| ActorType > EVornicLoadedActorKind::AnimSeq)
			{
				break;
			}
			AVornicTransformNode* Node = Cast<AVornicTransformNode>(Object);
			if (!Node)
			{
				break;
			}
			const bool bMeshKind = ActorType == EVornicLoadedActorKind::Object3D || ActorType == EVornicLoadedActorKind::Liquid3D;
			AVornic3DObjectNode* Mesh = Cast<AVornic3DObjectNode>(Node);
			if (bMeshKind && Mesh && !Mesh->IsA<AVornic3DSkeletalObjectNode>() && RenderRecord)
			{
				// The level-of-detail settings the node applies to its mesh levels.
				const FVornicRenderInfo& Info = RenderRecord->RenderInfo;
				Mesh->DefaultLOD1Distance = Info.LOD1Distance;
				Mesh->DefaultLOD2Distance = Info.LOD2Distance;
				Mesh->DefaultHideLODDistance = Info.LOD3Distance;
				Mesh->DefaultLOD1ScreenSize = Info.LOD1ScreenSize;
				Mesh->DefaultLOD2ScreenSize = Info.LOD2ScreenSize;
				Mesh->DefaultHideLODScreenSize = Info.LOD3ScreenSize;
				// A scene whose last level is switched off lets each node's "lodhide" decide hiding.
				Mesh->bLODHideFromAttribute = Info.bLOD3Disabled;
			}
			Node->FinalizeLoad();
			break;
		}
		case EVornicLoadedKind::Action:
			if (Record->GUID.IsValid() && Object)
			{
				if (UVornicActionComponent* Action = Cast<UVornicActionComponent>(Object))
				{
					Action->FinalizeLoad();
				}
			}
			break;
		case EVornicLoadedKind::DynamicNode:
			if (UVornicDynamicNode* Node = Cast<UVornicDynamicNode>(Object); Node && IsLive(Node))
			{
				Node->FinalizeLoad();
			}
			break;
		case EVornicLoadedKind::DynamicConnection:
			if (UVornicDynamicConnection* Connection = Cast<UVornicDynamicConnection>(Object))
			{
				Connection->FinalizeLoad();
			}
			break;
		default:
			break;
		}
	}
}
