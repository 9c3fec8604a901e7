// Catalog placements in a room: the placing machine announces its waiting box, progress, built model
// and end; the other machines show a waiting cube, then download and read the same package and
// register the model under the same room GUID. User copies and deletions: a scene-building copy goes
// to the room as "sbcopy" and every other viewer makes its own copy of the same source under the
// copy's room GUID; a deletion goes as "sbdel". Deleted nodes of the scene document are kept for the
// snapshot's "gone" rows, so a viewer that joins later deletes them too.
#include "Managers/VornicCollabSceneSession.h"
#include "Misc/LimitSetting.h"

#include "Actions/VornicActionGrabComponent.h"
#include "Characters/VornicCharacterInterface.h"
#include "Characters/VornicController.h"
#include "Data/VornicData.h"
#include "Data/VornicTransform.h"
#include "Engine/World.h"
#include "Collab/VornicCollab.h"
#include "Managers/VornicCollabWaitCube.h"
#include "Collab/VornicRelaySpace.h"
#include "Managers/VornicViewerSceneManager.h"
#include "Misc/DateTime.h"
#include "Misc/Paths.h"
#include "Package/VornicCatalogItem.h"
#include "Readers/VornicPlacementActor.h"
#include "Rest/VornicRestAPI.h"
#include "SceneNodes/VornicDocumentNode.h"
#include "System/VornicViewerGameState.h"
#include "Misc/Redaction.h"

namespace
{
	// "w<utc milliseconds in hex>-<0..9999>".
	FString NewWaitId()
	{
		const FDateTime Now = FDateTime::UtcNow();
		// Whole seconds are scaled and the millisecond part is added: 1700000000 s and 250 ms give
		// 1700000000250.
		const uint64 Millis = static_cast<uint64>(Now.ToUnixTimestamp()) * 1000u + static_cast<uint64>(Now.GetMillisecond());
		const uint32 Bits = static_cast<uint32>(FMath::RandRange(0, 0xFFFFFF));
		// The highest draw, 0xFFFFFF, scales to exactly 10000, so Min is needed to keep the tail
		// at four digits.
		const int32 Tail = FMath::Min(9999, static_cast<int32>(static_cast<double>(Bits) / 16777215.0 * 10000.0));
		return FString::Printf(TEXT("w%llx-%d"), static_cast<unsigned long long>(Millis), Tail);
	}
}


// Only remembers the pick. The next NotifyCatalogWait uses the name if the address matches, and
// clears both.
void UVornicCollabSceneSession::NotifyCatalogPicked(const FString& Url, const FString& Name)
{
	PickedCatalogUrl = Url;
	PickedCatalogName = Name;
}

// Get(true) also returns an actor already marked for destruction, so a placement that is ending
// still finds its wait. The result points into LocalWaits and is valid only until that array
// changes.
UVornicCollabSceneSession::FLocalWait* UVornicCollabSceneSession::FindLocalWait(const AVornicPlacementActor* Placement)
{
	return Placement ? LocalWaits.FindByPredicate([Placement](const FLocalWait& Wait) { return Wait.Actor.Get(true) == Placement; }) : nullptr;
}

// Opens the room's record of a placement, at most one for each placement actor. The id made here
// ties together the later progress, model and drop messages, which other machines use to find
// their waiting cube.
void UVornicCollabSceneSession::NotifyCatalogWait(AVornicPlacementActor* Placement)
{
	if (!CanSendNotice() || !IsValid(Placement) || Placement->IsActorBeingDestroyed() || Placement->SourcePath.IsEmpty() || FindLocalWait(Placement))
	{
		return;
	}
	FLocalWait& Wait = LocalWaits.AddDefaulted_GetRef();
	Wait.Actor = Placement;
	Wait.Id = NewWaitId();
	Wait.Url = Placement->SourcePath;
	// The picked name counts only for the address it was picked with; otherwise the file name
	// without folder and extension is shown.
	const bool bPicked = PickedCatalogUrl.Equals(Wait.Url, ESearchCase::IgnoreCase) && !PickedCatalogName.IsEmpty();
	Wait.Name = bPicked ? PickedCatalogName : FPaths::GetBaseFilename(Wait.Url);
	// Cleared even when the address did not match, so that an old pick cannot name a later
	// placement.
	PickedCatalogUrl.Reset();
	PickedCatalogName.Reset();
	const TSharedRef<FJsonObject> Ev = MakeShared<FJsonObject>();
	Ev->SetStringField(TEXT("id"), Wait.Id);
	Ev->SetStringField(TEXT("name"), Wait.Name);
	SendEv(TEXT("sbwait"), Ev);
	// The box goes out with the next tick.
	LastPlaceholdersAt = 0.0;
}

void UVornicCollabSceneSession::NotifyCatalogProgress(AVornicPlacementActor* Placement, float Fraction)
{
	FLocalWait* Wait = FindLocalWait(Placement);
	if (!Wait || Wait->bSpawned || !bActive || bLeft || !IsSocketOpen() || MyPeerId == -1)
	{
		return;
	}
	const double Safe = FMath::IsFinite(Fraction) ? static_cast<double>(Fraction) : 0.0;
	// Rounds to whole percent and sends only changes: 0.456 becomes 46 and goes out as 0.46, and a
	// following 0.458 sends nothing. Values above 1 stop at 100, and NaN counts as 0.
	const int32 Percent = static_cast<int32>(FMath::Clamp(FMath::FloorToDouble(Safe * 100.0 + 0.5), 0.0, 100.0));
	if (Percent == Wait->LastPercent)
	{
		return;
	}
	Wait->LastPercent = Percent;
	const TSharedRef<FJsonObject> Ev = MakeShared<FJsonObject>();
	Ev->SetStringField(TEXT("id"), Wait->Id);
	Ev->SetNumberField(TEXT("f"), VornicRelaySpace::R4(Percent / 100.0));
	SendEv(TEXT("sbprog"), Ev);
}

// Gives the finished model a new room GUID, registers it, and announces it with its address, so
// that the other machines load the same package. The wait id goes along so that they can replace
// the cube that stands for it.
void UVornicCollabSceneSession::NotifyCatalogSpawned(AVornicPlacementActor* Placement, AVornicTransformNode* Model)
{
	FLocalWait* Wait = FindLocalWait(Placement);
	if (!Wait || !IsValid(Model))
	{
		return;
	}
	// Set before the connection test: the model exists even if it cannot be announced, so progress
	// must stop and NotifyCatalogEnded must not report a dropped wait.
	Wait->bSpawned = true;
	if (!bActive || bLeft || !IsSocketOpen() || MyPeerId == -1)
	{
		return;
	}
	const FString Guid = FGuid::NewGuid().ToString(EGuidFormats::DigitsWithHyphens).ToLower();
	RegisterCatalogModel(Model, Guid);
	MovedNodes.Add(Guid);
	// This entry is what MadeRow later turns into a row for a late joiner.
	FMadeNode& Made = MadeNodes.AddDefaulted_GetRef();
	Made.Guid = Guid;
	Made.bCatalog = true;
	Made.Url = Wait->Url;
	Made.Name = Wait->Name;
	const TSharedRef<FJsonObject> Ev = MakeShared<FJsonObject>();
	Ev->SetStringField(TEXT("url"), Wait->Url);
	Ev->SetStringField(TEXT("guid"), Guid);
	Ev->SetStringField(TEXT("name"), Wait->Name);
	Ev->SetStringField(TEXT("wait"), Wait->Id);
	CaptureXf(Model, *Ev);
	SendEv(TEXT("sbnew"), Ev);
}

// Closes the wait, whatever became of the placement. "sbdrop" goes out only when no model was
// built, because the "sbnew" of a built model already names the wait to remove.
void UVornicCollabSceneSession::NotifyCatalogEnded(AVornicPlacementActor* Placement)
{
	// A placement ending play is already marked for destruction; it is still the wait's actor.
	const int32 Index = LocalWaits.IndexOfByPredicate([Placement](const FLocalWait& Wait) { return Placement && Wait.Actor.Get(true) == Placement; });
	if (Index == INDEX_NONE)
	{
		return;
	}
	// Copied, because the id is still needed after RemoveAt has destroyed the array element.
	const FLocalWait Wait = LocalWaits[Index];
	LocalWaits.RemoveAt(Index);
	if (!Wait.bSpawned && bActive && !bLeft && IsSocketOpen() && MyPeerId != -1)
	{
		const TSharedRef<FJsonObject> Ev = MakeShared<FJsonObject>();
		Ev->SetStringField(TEXT("id"), Wait.Id);
		SendEv(TEXT("sbdrop"), Ev);
	}
}

// Keys are stored in lower case. An entry whose cube has been destroyed counts as not found.
AVornicCollabWaitCube* UVornicCollabSceneSession::FindWaitCube(const FString& Id) const
{
	const TWeakObjectPtr<AVornicCollabWaitCube>* Found = Id.IsEmpty() ? nullptr : RemoteWaits.Find(Id.ToLower());
	AVornicCollabWaitCube* Cube = Found ? Found->Get() : nullptr;
	return IsValid(Cube) && !Cube->IsActorBeingDestroyed() ? Cube : nullptr;
}

void UVornicCollabSceneSession::ApplyWait(const TSharedRef<FJsonObject>& Ev)
{
	const FString Id = VornicCollab::JsonString(Ev, TEXT("id"), FString());
	UWorld* World = GetWorld();
	static const TLimitSetting<int32> MaxCubes(TEXT("/Script/VornicRIZiziri.Collab"), TEXT("MaxWaitCubes"), MaxWaitCubes, 1, 1 << 20);
	// A repeated announcement of a live cube makes no second one, and the limit bounds how many
	// entries the room can create here.
	if (Id.IsEmpty() || !World || FindWaitCube(Id) || !TableCaps.HasRoom(TEXT("waiting cubes"), RemoteWaits.Num(), MaxCubes.Get()))
	{
		return;
	}
	FActorSpawnParameters Params;
	// Every cube starts at the origin, where an overlap with other geometry could otherwise
	// prevent the spawn.
	Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
	AVornicCollabWaitCube* Cube = World->SpawnActor<AVornicCollabWaitCube>(AVornicCollabWaitCube::StaticClass(), FTransform::Identity, Params);
	if (Cube)
	{
		// Hidden until the box's first position arrives.
		Cube->SetActorHiddenInGame(true);
		RemoteWaits.Add(Id.ToLower(), Cube);
	}
}

// Places the cube, and first makes it if the id is unknown, so a machine that missed "sbwait"
// still shows the box. The position is required; without it nothing is changed. Rotation and size
// are optional and keep their last values when absent.
void UVornicCollabSceneSession::ApplyWaitMove(const TSharedRef<FJsonObject>& Ev)
{
	const FString Id = VornicCollab::JsonString(Ev, TEXT("id"), FString());
	const TOptional<TArray<double>> P = VornicRelaySpace::ReadNumbers(*Ev, TEXT("p"), 3);
	if (Id.IsEmpty() || !P)
	{
		return;
	}
	if (!FindWaitCube(Id))
	{
		ApplyWait(Ev);
	}
	AVornicCollabWaitCube* Cube = FindWaitCube(Id);
	if (!Cube)
	{
		return;
	}
	if (const TOptional<TArray<double>> R = VornicRelaySpace::ReadNumbers(*Ev, TEXT("r"), 4))
	{
		const FQuat Q = VornicRelaySpace::ToUE((*R)[0], (*R)[1], (*R)[2], (*R)[3]);
		// A quaternion of almost zero length has no direction to normalise, so the cube keeps its
		// former rotation.
		if (Q.SizeSquared() > 1.0e-8)
		{
			Cube->SetActorRotation(Q.GetNormalized());
		}
	}
	// The second and third values change places: a size of 1, 2, 0.5 becomes (100, 50, 200).
	if (const TOptional<TArray<double>> S = VornicRelaySpace::ReadNumbers(*Ev, TEXT("s"), 3))
	{
		// Width, height, depth in metres to engine X, Y, Z in centimetres.
		Cube->SetSize(FVector((*S)[0] * 100.0, (*S)[2] * 100.0, (*S)[1] * 100.0));
	}
	Cube->SetActorLocation(VornicRelaySpace::ToUE((*P)[0], (*P)[1], (*P)[2]));
	// Shown only after rotation, size and location are set, so the cube is not seen at the origin.
	Cube->SetActorHiddenInGame(false);
}

void UVornicCollabSceneSession::ApplyWaitProgress(const TSharedRef<FJsonObject>& Ev)
{
	if (AVornicCollabWaitCube* Cube = FindWaitCube(VornicCollab::JsonString(Ev, TEXT("id"), FString())))
	{
		Cube->SetProgress(static_cast<float>(VornicCollab::JsonNumber(Ev, TEXT("f"), 0.0)));
	}
}

// An empty or unknown id is no error, so FinishRemoteImport can call this also for queued models
// that never had a cube. The entry is removed even if the cube itself is already gone.
void UVornicCollabSceneSession::DropWait(const FString& Id)
{
	TWeakObjectPtr<AVornicCollabWaitCube> Cube;
	if (Id.IsEmpty() || !RemoteWaits.RemoveAndCopyValue(Id.ToLower(), Cube))
	{
		return;
	}
	if (AVornicCollabWaitCube* Live = Cube.Get(); IsValid(Live) && !Live->IsActorBeingDestroyed())
	{
		Live->Destroy();
	}
}

// When the import starts, the cube stays until FinishRemoteImport removes it. When the import is
// refused no callback will follow, so the cube has to go here.
void UVornicCollabSceneSession::ApplyCatalogSpawn(const TSharedRef<FJsonObject>& Ev)
{
	const FString Wait = VornicCollab::JsonString(Ev, TEXT("wait"), FString());
	if (!StartRemoteImport(VornicCollab::JsonString(Ev, TEXT("url"), FString()), VornicCollab::NormGuid(VornicCollab::JsonString(Ev, TEXT("guid"), FString())),
			Wait, VornicCollab::JsonString(Ev, TEXT("name"), FString()), Ev, false))
	{
		DropWait(Wait);
	}
}

namespace VornicSessionCatalogCpp
{
	// The https origins of the scene's catalog tree (its lists, catalogs and items), walked to a
	// bounded depth and size.
	void AddCatalogOrigins(const UVornicCatalogItem* Item, int32 Depth, TSet<FString>& Origins, int32& Budget)
	{
		// Budget is passed by reference and shared by all branches: starting at 4096, it lets 4096
		// items through in total, at depths 0 to 32. Even a tree that contains itself therefore
		// ends.
		if (!Item || Depth > 32 || --Budget < 0)
		{
			return;
		}
		for (const FString* Location : {&Item->Url, &Item->BaseUrl, &Item->ListUrl})
		{
			if (Location->StartsWith(TEXT("https://"), ESearchCase::IgnoreCase))
			{
				Origins.Add(FVornicRestAPI::OriginOf(*Location));
			}
		}
		for (const UVornicCatalogItem* Child : Item->Children)
		{
			AddCatalogOrigins(Child, Depth + 1, Origins, Budget);
		}
	}
}

bool UVornicCollabSceneSession::IsRoomImportAddress(const FString& Url) const
{
	// Another machine names the package every machine downloads: only an https address of the
	// content service or of one of the scene's catalogs is opened, never a file of this machine
	// or an address elsewhere.
	const FString Origin = Url.StartsWith(TEXT("https://"), ESearchCase::IgnoreCase) ? FVornicRestAPI::OriginOf(Url) : FString();
	if (Origin.IsEmpty())
	{
		return false;
	}
	// The service's own origin is compared first, so the catalog tree is walked only for other
	// origins.
	if (Origin.Equals(FVornicRestAPI::OriginOf(FVornicRestAPI::Get().GetHostURL()), ESearchCase::CaseSensitive))
	{
		return true;
	}
	const AVornicViewerGameState* State = FindGameState();
	UVornicData* Data = State ? State->VornicDataInstance : nullptr;
	TSet<FString> Origins;
	int32 Budget = 4096;
	VornicSessionCatalogCpp::AddCatalogOrigins(Data ? Data->GetCatalogsRootNode() : nullptr, 0, Origins, Budget);
	return Origins.Contains(Origin);
}

// Starts loading a package that another machine placed, and returns true only if loading has
// begun. The document's callbacks then lead to FinishRemoteImport. On false nothing is recorded,
// and the caller has to clean up its own wait or go on with its queue.
bool UVornicCollabSceneSession::StartRemoteImport(const FString& Url, const FString& Guid, const FString& Wait, const FString& Name,
	const TSharedPtr<FJsonObject>& Ev, bool bHidden)
{
	const FString Key = VornicCollab::NormGuid(Guid);
	UWorld* World = GetWorld();
	// A GUID that is already in the scene or still loading is refused, so a repeated message does
	// not build the model twice.
	if (Url.IsEmpty() || Key.IsEmpty() || !World || FindNode(Key) || RemoteImports.Contains(Key))
	{
		return false;
	}
	if (!IsRoomImportAddress(Url))
	{
		UE_LOG(LogTemp, Warning, TEXT("A room model outside the content service and the scene's catalogs is not downloaded: %s"),
			*FRedaction::Address(Url));
		return false;
	}
	AVornicDocumentNode* Doc = AVornicDocumentNode::SpawnNewDocumentNode(World, Url, false);
	if (!IsValid(Doc))
	{
		return false;
	}
	// The entry is complete before LoadDocument is called, because the callbacks find the import
	// only through this table.
	FRemoteImport& Import = RemoteImports.Add(Key);
	Import.Wait = Wait;
	Import.Url = Url;
	Import.Name = Name;
	Import.Ev = Ev;
	Import.Doc = Doc;
	Import.bHidden = bHidden;
	// The document may outlive the session, so the callbacks hold it weakly. They carry the key
	// and not a pointer to the entry, since map entries can move when others are added.
	const TWeakObjectPtr<UVornicCollabSceneSession> Weak(this);
	Doc->OnPackageRequestUpdate.BindLambda([Weak, Key](TSharedPtr<FVRPackageCache> Cache, int32 State) {
		if (UVornicCollabSceneSession* Self = Weak.Get())
		{
			Self->HandleRemoteImportRequest(Cache, State, Key);
		}
	});
	Doc->OnDocumentReadFinished.BindLambda([Weak, Key](const FVornicReaderEventData& Data) {
		if (UVornicCollabSceneSession* Self = Weak.Get())
		{
			Self->HandleRemoteImportRead(Data, Key);
		}
	});
	Doc->OnDocumentReadFailed.BindLambda([Weak, Key](const FVornicReadOperation* Operation) {
		if (UVornicCollabSceneSession* Self = Weak.Get())
		{
			Self->HandleRemoteImportFailed(Operation, Key);
		}
	});
	Doc->LoadDocument();
	return true;
}

void UVornicCollabSceneSession::HandleRemoteImportRequest(TSharedPtr<FVRPackageCache> Cache, int32 State, const FString& Key)
{
	(void)State;
	// No package to read: the model cannot come.
	if (!Cache.IsValid())
	{
		FinishRemoteImport(Key, false);
	}
}

void UVornicCollabSceneSession::HandleRemoteImportRead(const FVornicReaderEventData& Data, const FString& Key)
{
	(void)Data;
	FinishRemoteImport(Key, true);
}

void UVornicCollabSceneSession::HandleRemoteImportFailed(const FVornicReadOperation* Operation, const FString& Key)
{
	(void)Operation;
	FinishRemoteImport(Key, false);
}

AVornicDocumentNode* UVornicCollabSceneSession::GetImportDocument(const FString& Guid) const
{
	const FRemoteImport* Import = RemoteImports.Find(VornicCollab::NormGuid(Guid));
	return Import ? Import->Doc.Get() : nullptr;
}

// The one place where an import ends, whether it was read, failed or was deleted meanwhile. Taking
// the entry out first makes a second callback for the same key return at once. A successful model
// is attached, made grabbable, registered, placed and, if asked for, hidden, in that order.
void UVornicCollabSceneSession::FinishRemoteImport(const FString& Guid, bool bSucceeded)
{
	const FString Key = VornicCollab::NormGuid(Guid);
	FRemoteImport Import;
	if (!RemoteImports.RemoveAndCopyValue(Key, Import))
	{
		return;
	}
	// The late joiner's next queued model follows this one, however it ended.
	struct FResumeQueue
	{
		UVornicCollabSceneSession& Session;
		const FString& Key;
		// Runs on every return below, so a failed or deleted model does not stop the queue. It is
		// declared before the depth guard and therefore runs after the guard has restored the
		// depth.
		~FResumeQueue()
		{
			if (Session.PendingMadeGuid.Equals(Key, ESearchCase::IgnoreCase))
			{
				// Cleared before the call, because ProcessMadeQueue returns at once while a GUID
				// is pending.
				Session.PendingMadeGuid.Reset();
				Session.ProcessMadeQueue();
			}
		}
	} Resume{*this, Key};
	DropWait(Import.Wait);
	// Marks what follows as room input. Without it, a deletion reported through NotifyDeleted
	// would be sent back to the room.
	TGuardValue<int32> Depth(RemoteApplyDepth, RemoteApplyDepth + 1);
	AVornicDocumentNode* Model = Import.Doc.Get();
	if (!IsValid(Model) || Model->IsActorBeingDestroyed())
	{
		return;
	}
	const AVornicViewerGameState* GameState = FindGameState();
	UVornicViewerSceneManager* Scene = GameState ? GameState->GetSceneManager() : nullptr;
	if (!bSucceeded || !bActive || !Scene)
	{
		// A model that could not be read stays out of sight; nobody is told.
		Model->SetViewerVisibility(false, true, false);
		return;
	}
	// NoteRemoved set this flag when the deletion arrived during loading, at a time when there was
	// no registered node to delete.
	if (Import.bRemoved)
	{
		Scene->DeleteNodeSubTree(Model);
		return;
	}
	if (USceneComponent* Root = Model->GetRootComponent())
	{
		// A component that is not movable would not follow the transforms that the room sends at
		// run time.
		Root->SetMobility(EComponentMobility::Movable);
	}
	if (AVornicTransformNode* Document = Cast<AVornicTransformNode>(Scene->GetTheScene()); IsValid(Document) && Document != Model)
	{
		Model->SetParent_Internal(Document, FAttachmentTransformRules::KeepWorldTransform);
	}
	// Grabbable here as on the machine that placed it: grab traces hit it and its attribute says so.
	Model->SetCollisionResponse(ECC_GameTraceChannel6, ECR_Block);
	Model->SetNodeAttributeInCategory(TEXT(""), TEXT("Grabable"), TEXT("true"));
	// Owned by the model, so that it goes with it (an object of the transient package lives for ever).
	UVornicActionGrabComponent* Grab = NewObject<UVornicActionGrabComponent>(Model, FName(TEXT("GrabComponent")));
	Grab->SetChannel(TriggerChannel::Channel0);
	Model->SetInteractionComponent(Grab, TriggerChannel::Channel0);
	// Registered before ApplyXf, which is given only a GUID and not the model itself.
	RegisterCatalogModel(Model, Key);
	FMadeNode& Made = MadeNodes.AddDefaulted_GetRef();
	Made.Guid = Key;
	Made.bCatalog = true;
	Made.Url = Import.Url;
	Made.Name = Import.Name;
	MovedNodes.Add(Key);
	if (Import.Ev.IsValid())
	{
		// Works on a copy, because the event object is shared and would otherwise change for its
		// other holders.
		const TSharedRef<FJsonObject> Placed = MakeShared<FJsonObject>(*Import.Ev);
		Placed->SetStringField(TEXT("guid"), Key);
		ApplyXf(Placed, true);
	}
	// The model's document record takes where it now stands (a later save or reset starts there).
	if (const TSharedPtr<FVornicTransform> Record = Model->GetVornicTransform(); Record && Model->GetRootComponent())
	{
		Record->SetTransformWithoutUpdate(Model->GetRootComponent()->GetRelativeTransform());
	}
	if (Import.bHidden)
	{
		Model->SetViewerVisibility(false, true, true);
	}
}

// Drops all catalog work in progress: cubes, imports, local waits, the late joiner's queue and the
// parked rows. Models that are already built stay, as MadeNodes is not touched.
void UVornicCollabSceneSession::ForgetCatalog()
{
	for (const TPair<FString, TWeakObjectPtr<AVornicCollabWaitCube>>& Entry : RemoteWaits)
	{
		if (AVornicCollabWaitCube* Cube = Entry.Value.Get(); IsValid(Cube) && !Cube->IsActorBeingDestroyed())
		{
			Cube->Destroy();
		}
	}
	RemoteWaits.Reset();
	for (TPair<FString, FRemoteImport>& Entry : RemoteImports)
	{
		if (AVornicDocumentNode* Doc = Entry.Value.Doc.Get())
		{
			// Unbound before the entries go, since a download that ends late could otherwise
			// finish a newer import with the same GUID.
			Doc->OnPackageRequestUpdate.Unbind();
			Doc->OnDocumentReadFinished.Unbind();
			Doc->OnDocumentReadFailed.Unbind();
		}
	}
	RemoteImports.Reset();
	LocalWaits.Reset();
	MadeQueue.Reset();
	PendingMadeGuid.Reset();
	ParkedXf.Reset();
	ParkedWriterRows.Reset();
	ParkedAttrRows.Reset();
}

// Late joiners -----------------------------------------------------------------------------------------

TSharedPtr<FJsonObject> UVornicCollabSceneSession::MadeRow(const FMadeNode& Made) const
{
	const AVornicTransformNode* Node = FindNode(Made.Guid);
	// A made node that no longer exists gives no row, so callers have to expect null.
	if (!IsValid(Node) || Node->IsActorBeingDestroyed())
	{
		return nullptr;
	}
	const TSharedRef<FJsonObject> Row = MakeShared<FJsonObject>();
	// The catalog flag is tested first. ProcessMadeQueue builds only "cat" and "copy" rows and
	// passes over "logic".
	Row->SetStringField(TEXT("k"), Made.bCatalog ? TEXT("cat") : Made.bLogic ? TEXT("logic") : TEXT("copy"));
	Row->SetStringField(TEXT("guid"), Made.Guid);
	if (Made.bCatalog)
	{
		Row->SetStringField(TEXT("url"), Made.Url);
		Row->SetStringField(TEXT("name"), Made.Name);
	}
	else
	{
		Row->SetStringField(TEXT("src"), Made.Src);
	}
	if (!Made.bCatalog && Made.bLogic)
	{
		AddLogicCopyFields(Made, Node, *Row);
	}
	const TSharedRef<FJsonObject> Xf = MakeShared<FJsonObject>();
	CaptureXf(Node, *Xf);
	Row->SetObjectField(TEXT("xf"), Xf);
	// Visibility travels with the row, so that a node hidden during the session is hidden for a
	// late joiner too.
	Row->SetNumberField(TEXT("on"), Node->IsVisible(true) ? 1 : 0);
	return Row;
}

// Builds the rows in their order: copies at once, catalog models one after another. A started
// import leaves the loop, and FinishRemoteImport calls this again when it ends. A copy can
// therefore have as its source a model from an earlier row.
void UVornicCollabSceneSession::ProcessMadeQueue()
{
	if (!PendingMadeGuid.IsEmpty() || !bActive)
	{
		return;
	}
	TGuardValue<int32> Depth(RemoteApplyDepth, RemoteApplyDepth + 1);
	while (!MadeQueue.IsEmpty())
	{
		const TSharedPtr<FJsonObject> Row = MadeQueue[0];
		// Taken off before it is handled, so that a row that cannot be built is not tried again.
		MadeQueue.RemoveAt(0);
		const FString Guid = Row.IsValid() ? VornicCollab::NormGuid(VornicCollab::JsonString(Row, TEXT("guid"), FString())) : FString();
		const FString Kind = Row.IsValid() ? VornicCollab::JsonString(Row, TEXT("k"), FString()) : FString();
		const bool bCopy = Kind.Equals(TEXT("copy"), ESearchCase::IgnoreCase);
		if (Guid.IsEmpty() || FindNode(Guid) || IsImporting(Guid) || (!bCopy && !Kind.Equals(TEXT("cat"), ESearchCase::IgnoreCase)))
		{
			continue;
		}
		const TSharedRef<FJsonObject> Ev = MakeShared<FJsonObject>();
		const TSharedPtr<FJsonObject>* Xf = nullptr;
		if (Row->TryGetObjectField(TEXT("xf"), Xf) && Xf && Xf->IsValid())
		{
			// Lifts the nested transform fields to the top level, where a live "sbcopy" or "sbnew"
			// event carries them, so that both take the same path from here.
			for (const TPair<FString, TSharedPtr<FJsonValue>>& Field : (*Xf)->Values)
			{
				Ev->SetField(Field.Key, Field.Value);
			}
		}
		// Set after the transform fields, so that a "guid" among them cannot replace the row's
		// own.
		Ev->SetStringField(TEXT("guid"), Guid);
		// A row without "on" counts as visible; only an explicit zero hides the node.
		const bool bHidden = Row->HasField(TEXT("on")) && VornicCollab::JsonNumber(Row, TEXT("on"), 1.0) == 0.0;
		if (bCopy)
		{
			Ev->SetStringField(TEXT("src"), VornicCollab::JsonString(Row, TEXT("src"), FString()));
			AVornicTransformNode* Copy = ApplyCopy(Ev);
			if (bHidden && IsValid(Copy) && !Copy->IsActorBeingDestroyed())
			{
				Copy->SetViewerVisibility(false, true, true);
			}
			continue;
		}
		if (StartRemoteImport(VornicCollab::JsonString(Row, TEXT("url"), FString()), Guid, FString(), VornicCollab::JsonString(Row, TEXT("name"), FString()), Ev, bHidden))
		{
			// One model at a time: the queue goes on when this one is built or failed.
			PendingMadeGuid = Guid;
			FlushParked();
			return;
		}
	}
	FlushParked();
}

// User copies and deletions ------------------------------------------------------------------------

namespace VornicSessionCopiesCpp
{
	bool CopiesNodeLives(const AVornicTransformNode* Node) { return IsValid(Node) && !Node->IsActorBeingDestroyed(); }

	// Turns the scene data's random identities on for one copy and restores the previous mode.
	struct FCopiesRandomGuids
	{
		// Null data is accepted, and the guard then does nothing.
		explicit FCopiesRandomGuids(UVornicData* InData) : Data(InData)
		{
			if (Data)
			{
				bSaved = Data->bUseRandomGuids;
				Data->bUseRandomGuids = true;
			}
		}
		~FCopiesRandomGuids()
		{
			if (Data)
			{
				// Restores the saved mode and does not simply switch it off, so that a use inside
				// another keeps the outer mode.
				Data->bUseRandomGuids = bSaved;
			}
		}
		// Not copyable, because the destructor of a copy would restore the mode too early.
		FCopiesRandomGuids(const FCopiesRandomGuids&) = delete;
		FCopiesRandomGuids& operator=(const FCopiesRandomGuids&) = delete;
		UVornicData* Data = nullptr;
		bool bSaved = false;
	};
}

// Announces a copy made on this machine. Its own entity GUID becomes its room GUID, and it is
// registered and recorded under that name before the message is sent. The local report is made
// even when nothing can be sent.
void UVornicCollabSceneSession::NotifyCopied(AVornicTransformNode* Source, AVornicTransformNode* Copy)
{
	Report(TEXT("copy"), Copy, true);
	const FString SrcId = NodeGuid(Source);
	if (!CanSendNotice() || SrcId.IsEmpty() || !VornicSessionCopiesCpp::CopiesNodeLives(Copy))
	{
		return;
	}
	const FString Guid = Copy->GetEntityGuid().Guid.ToString(EGuidFormats::DigitsWithHyphensLower);
	RegisterRuntimeNode(Copy, Guid);
	MovedNodes.Add(Guid);
	FMadeNode& Made = MadeNodes.AddDefaulted_GetRef();
	Made.Guid = Guid;
	Made.Src = SrcId;
	const TSharedRef<FJsonObject> Ev = MakeShared<FJsonObject>();
	Ev->SetStringField(TEXT("src"), SrcId);
	Ev->SetStringField(TEXT("guid"), Guid);
	CaptureXf(Copy, *Ev);
	SendEv(TEXT("sbcopy"), Ev);
}

// Repeats a peer's copy from this machine's own source node. Returns null when the source is not
// here, the GUID is already in use, there is no scene manager, or the copying fails; nothing is
// registered then.
AVornicTransformNode* UVornicCollabSceneSession::ApplyCopy(const TSharedRef<FJsonObject>& Ev)
{
	const FString Guid = VornicCollab::NormGuid(VornicCollab::JsonString(Ev, TEXT("guid"), FString()));
	const FString SrcId = VornicCollab::NormGuid(VornicCollab::JsonString(Ev, TEXT("src"), FString()));
	AVornicTransformNode* Source = SrcId.IsEmpty() ? nullptr : FindNode(SrcId);
	AVornicViewerGameState* GameState = FindGameState();
	UVornicViewerSceneManager* Scene = GameState ? GameState->GetSceneManager() : nullptr;
	if (Guid.IsEmpty() || !VornicSessionCopiesCpp::CopiesNodeLives(Source) || FindNode(Guid) || !Scene)
	{
		return nullptr;
	}
	AVornicTransformNode* Copy = nullptr;
	{
		// GameState cannot be null here, because Scene was reached through it. The inner block
		// ends the random identities straight after the copying, so registering and placing run in
		// the former mode.
		VornicSessionCopiesCpp::FCopiesRandomGuids Random(GameState->GetVornicData());
		Copy = Scene->InstanceNodeSubTree(Source, true, true);
	}
	if (!VornicSessionCopiesCpp::CopiesNodeLives(Copy))
	{
		return nullptr;
	}
	// The copy's entity GUID is random here and differs from the sender's; this ties the copy to
	// the room GUID that all machines share.
	RegisterRuntimeNode(Copy, Guid);
	FMadeNode& Made = MadeNodes.AddDefaulted_GetRef();
	Made.Guid = Guid;
	Made.Src = SrcId;
	ApplyXf(Ev, true);
	return Copy;
}

// Tells the room about a deletion made on this machine. A depth above zero means that the deletion
// came from the room, and sending it again would echo it.
void UVornicCollabSceneSession::NotifyDeleted(AVornicTransformNode* Node)
{
	Report(TEXT("del"), Node, true);
	const FString Id = NodeGuid(Node);
	if (!bActive || RemoteApplyDepth > 0 || Id.IsEmpty())
	{
		return;
	}
	NoteRemoved(Id);
	const TSharedRef<FJsonObject> Ev = MakeShared<FJsonObject>();
	Ev->SetStringField(TEXT("guid"), Id);
	SendEv(TEXT("sbdel"), Ev);
}

// Removes what the session remembers about a node, then decides whether late joiners must be told.
// Nodes made during the session need no mention once their MadeNodes entry is gone, since a joiner
// will not build them. A node of the scene document would be loaded by the joiner, so only such a
// node goes into RemovedNodes.
void UVornicCollabSceneSession::NoteRemoved(const FString& Id)
{
	const FString N = VornicCollab::NormGuid(Id);
	if (N.IsEmpty())
	{
		return;
	}
	MovedNodes.Remove(N);
	Glides.Remove(N);
	RemoteHolds.Remove(N);
	LocalHolds.Remove(N);
	RemoteSuspended.Remove(N);
	SceneBuildMoving.Remove(N);
	// A row still waiting in the queue would otherwise build the deleted node later.
	MadeQueue.RemoveAll([&N](const TSharedPtr<FJsonObject>& Row) {
		return Row.IsValid() && VornicCollab::JsonString(Row, TEXT("guid"), FString()).Equals(N, ESearchCase::IgnoreCase);
	});
	bool bMade = MadeNodes.RemoveAll([&N](const FMadeNode& Made) { return Made.Guid.Equals(N, ESearchCase::IgnoreCase); }) > 0;
	if (FRemoteImport* Import = RemoteImports.Find(N))
	{
		// The model goes as soon as it has loaded.
		Import->bRemoved = true;
		bMade = true;
	}
	if (RuntimeNodes.Remove(N) > 0)
	{
		// This table holds the GUID as its value, so it has to be walked; removing through the
		// iterator keeps the walk valid.
		for (auto It = RuntimeNodeGuids.CreateIterator(); It; ++It)
		{
			if (It.Value().Equals(N, ESearchCase::IgnoreCase))
			{
				It.RemoveCurrent();
			}
		}
	}
	else if (!bMade)
	{
		RemovedNodes.Add(N);
	}
}

void UVornicCollabSceneSession::ApplyDelete(const TSharedRef<FJsonObject>& Ev)
{
	const FString N = VornicCollab::NormGuid(VornicCollab::JsonString(Ev, TEXT("guid"), FString()));
	// Looked up before NoteRemoved, which drops the registration of run-time nodes, after which
	// the GUID may lead to nothing. A model still loading gives null here and is only marked for
	// deletion.
	AVornicTransformNode* Node = N.IsEmpty() ? nullptr : FindNode(N);
	NoteRemoved(N);
	DeleteNodeHere(Node);
}

// Accepts null and nodes that are already being destroyed, so callers can pass on the result of
// FindNode unchecked.
void UVornicCollabSceneSession::DeleteNodeHere(AVornicTransformNode* Node)
{
	AVornicViewerGameState* GameState = FindGameState();
	UVornicViewerSceneManager* Scene = GameState ? GameState->GetSceneManager() : nullptr;
	if (!VornicSessionCopiesCpp::CopiesNodeLives(Node) || !Scene)
	{
		return;
	}
	// Keeps NotifyDeleted from announcing this deletion as a local one.
	TGuardValue<int32> Depth(RemoteApplyDepth, RemoteApplyDepth + 1);
	// Done while the node still exists, since deleting it would leave a local scene-building hold
	// on a dead node.
	ReleaseLocalSceneBuild(Node);
	Scene->DeleteNodeSubTree(Node);
}

// Applies the snapshot rows that GoneRows wrote on the sending machine. Rows that are no text are
// skipped. Each id also enters this machine's own tables, so it can pass the deletions on in its
// turn.
void UVornicCollabSceneSession::ApplyGoneRows(const TArray<TSharedPtr<FJsonValue>>& Rows)
{
	for (const TSharedPtr<FJsonValue>& Row : Rows)
	{
		FString Id;
		if (!Row.IsValid() || !Row->TryGetString(Id))
		{
			continue;
		}
		// The same order as in ApplyDelete: find the node, forget it, then delete it.
		AVornicTransformNode* Node = FindNode(Id);
		NoteRemoved(Id);
		DeleteNodeHere(Node);
	}
}

TArray<TSharedPtr<FJsonValue>> UVornicCollabSceneSession::GoneRows() const
{
	TArray<TSharedPtr<FJsonValue>> Rows;
	for (const FString& Id : RemovedNodes)
	{
		Rows.Add(MakeShared<FJsonValueString>(Id));
	}
	return Rows;
}
