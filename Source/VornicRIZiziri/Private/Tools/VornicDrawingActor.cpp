/*
 * Lets a user draw and erase strokes in the scene, either on a note or as shared strokes that a
 * drawing manager keeps by GUID. For the local user, Tick traces each pointer and turns its
 * movement into segments while drawing, or removes the stroke it hits while erasing. On a client
 * the shared changes go to the server, which checks ownership itself, and the next stroke is
 * requested ahead of time so that one is ready when drawing starts. Every segment shown is a mesh
 * component on this actor, and paired maps link meshes to their strokes in both directions; both
 * maps of a pair must change together.
 */
#include "Tools/VornicDrawingActor.h"

#include "Characters/VornicController.h"
#include "Characters/VornicJoiningPawn.h"
#include "Characters/VornicPlayerState.h"
#include "Characters/VornicTouchCharacter.h"
#include "Characters/VornicVRCharacter.h"
#include "Components/SceneComponent.h"
#include "Components/StaticMeshComponent.h"
#include "Tools/VornicNote.h"
#include "Engine/StaticMesh.h"
#include "Engine/World.h"
#include "GUI/SceneUI/VornicSceneUIController.h"
#include "GUI/SceneUI/VornicSceneUIRootBase.h"
#include "GUI/VornicHUD.h"
#include "GameFramework/PlayerController.h"
#include "Interaction/VornicInteractionHandler.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Materials/Material.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "System/VornicRIZiziriGlobals.h"
#include "System/VornicViewerGameState.h"
#include "Tools/VornicBeamSegment.h"
#include "Tools/VornicDrawingManager.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

namespace
{
	const TCHAR* const StrokeMaterialPath = TEXT("/Game/VRContent/VirtualReality/Materials/M_ConnectorMaterial.M_ConnectorMaterial");
	const TCHAR* const SegmentMeshPath = TEXT("/Game/VRContent/VirtualReality/Meshes/BeamMesh.BeamMesh");
	const FColor NoteBlue(0, 0, 255, 255);
	// How far along the pointer a stroke starts when the pointer hits nothing.
	constexpr double FreeStartDistance = 150.0;
	// A new hit this far from the last point on any axis is a jump onto something else.
	constexpr double JumpDistance = 100.0;

	// A box test, not a distance: an offset of (90, 90, 90) is within 100 although its length is
	// about 156. The limit itself counts as outside.
	bool WithinOnEveryAxis(const FVector& A, const FVector& B, double Distance)
	{
		return FMath::Abs(A.X - B.X) < Distance && FMath::Abs(A.Y - B.Y) < Distance && FMath::Abs(A.Z - B.Z) < Distance;
	}
}

AVornicDrawingActor::AVornicDrawingActor()
{
	SetRootComponent(CreateDefaultSubobject<USceneComponent>(TEXT("Root")));
	PrimaryActorTick.bCanEverTick = true;
	PrimaryActorTick.TickGroup = TG_PrePhysics;
	bAlwaysRelevant = true;
	DrawingMaterial = LoadObject<UMaterial>(nullptr, StrokeMaterialPath, nullptr, LOAD_NoWarn);
	StaticMesh = LoadObject<UStaticMesh>(nullptr, SegmentMeshPath, nullptr, LOAD_NoWarn);
}

IVornicCharacterInterface* AVornicDrawingActor::GetCharacter() const
{
	return dynamic_cast<IVornicCharacterInterface*>(CharacterActor.Get());
}

void AVornicDrawingActor::SetInteractionOwners(UVornicInteractionHandler* Handler, IVornicCharacterInterface* Character)
{
	InteractionHandler = Handler;
	AActor* Actor = dynamic_cast<AActor*>(Character);
	CharacterActor = Actor;
	// The character's owner must already be set when this runs. If it is not a local player
	// controller, bIsLocal stays false and Tick does no pointer work until the owners are set
	// again.
	const APlayerController* Controller = Actor ? Cast<APlayerController>(Actor->GetOwner()) : nullptr;
	bIsLocal = Controller && Controller->IsLocalController();
}

void AVornicDrawingActor::SetDeleteInteractionID(TSet<int32> IDs)
{
	DeleteInteractionIDs.Append(IDs);
}

void AVornicDrawingActor::SetEnabled(bool bEnable, const TArray<int32>& IDs)
{
	bEnabled = bEnable;
	if (!bEnable && bIsInteracting)
	{
		// Has to come before the Reset, since EndAllEnteraction finds the IDs to end in
		// InteractionData.
		EndAllEnteraction();
	}
	InteractionData.Reset();
	if (bEnable)
	{
		for (int32 ID : IDs)
		{
			FDrawingInteractionData Entry;
			Entry.InteractionID = ID;
			Entry.MoveInfo.MoveDirection = FVector::ZeroVector;
			Entry.MoveInfo.BeamDrawPercent = -1.f;
			InteractionData.Add(ID, Entry);
		}
	}
}

void AVornicDrawingActor::VornicInitialize()
{
	// A user still joining has nothing to draw with or see yet.
	if (Cast<AVornicJoiningPawn>(CharacterActor.Get()))
	{
		return;
	}
	// On a client this subscribes to new strokes before the existing ones are drawn.
	// ShowGlobalDrawings sees bBoundToManager and does not subscribe a second time, which would
	// draw each new stroke twice.
	PreLoadNewStroke();
	ShowGlobalDrawings();
	if (AVornicDrawingManager* Manager = AVornicDrawingManager::Get(this); Manager && !bBoundToRemoval)
	{
		bBoundToRemoval = true;
		Manager->OnStrokeRemoved.AddUObject(this, &AVornicDrawingActor::OnStrokeDeleted);
	}
}

// Drawing and erasing are one flag each for the whole tool, so while drawing, every ID that is not
// an eraser counts as interacting, not just the one that began.
bool AVornicDrawingActor::IsInteractingID(int32 ID) const
{
	const bool bEraser = DeleteInteractionIDs.Contains(ID);
	return (bIsDrawing && !bEraser) || (bIsDeleting && bEraser);
}

void AVornicDrawingActor::BeginInteraction(int32 ID)
{
	// One interaction at a time: a second pointer is ignored until an EndInteraction. The flag is
	// set even if the press then starts nothing, for example over the interface.
	if (bIsInteracting)
	{
		return;
	}
	bIsInteracting = true;
	if (!DeleteInteractionIDs.Contains(ID))
	{
		BeginLeftInteraction(ID);
		return;
	}
	if (bIsDrawing)
	{
		return;
	}
	bIsDeleting = true;
	if (FDrawingInteractionData* Data = InteractionData.Find(ID))
	{
		Data->InteractionType = EDrawingInteractionType::eCut;
	}
}

void AVornicDrawingActor::EndInteraction(int32 ID)
{
	bIsInteracting = false;
	FDrawingInteractionData* Data = InteractionData.Find(ID);
	// An ID can end only its own kind of work. An eraser ID released during drawing returns early
	// and leaves bIsDrawing as it is, and a drawing ID does the same during erasing.
	if (DeleteInteractionIDs.Contains(ID))
	{
		if (bIsDrawing)
		{
			return;
		}
		bIsDeleting = false;
	}
	else
	{
		if (bIsDeleting)
		{
			return;
		}
		bIsDrawing = false;
	}
	if (Data)
	{
		Data->InteractionType = EDrawingInteractionType::eNone;
	}
}

void AVornicDrawingActor::EndAllEnteraction()
{
	TArray<int32> IDs;
	InteractionData.GetKeys(IDs);
	// Ending every known ID stops whichever mode is running, because the IDs of the other kind
	// return early without touching it.
	for (int32 ID : IDs)
	{
		EndInteraction(ID);
	}
}

bool AVornicDrawingActor::IsMouseOverUI() const
{
	// A VR character points with its controllers, so a mouse position says nothing about it.
	if (Cast<AVornicVRCharacter>(CharacterActor.Get()))
	{
		return false;
	}
	const IVornicCharacterInterface* Character = GetCharacter();
	const AVornicController* Controller = Character ? Character->GetSimController() : nullptr;
	FVector2D Mouse;
	// Counts only when a local player has a visible cursor and the touch interface is off; a
	// hidden cursor still has a position that could lie over a widget.
	return Controller && Controller->ShouldShowMouseCursor() && !Controller->GetbTouchInterfaceToggled() && Controller->GetLocalPlayer() &&
		Controller->GetMousePosition(Mouse) && Controller->IsScreenPositionOverUI(Mouse);
}

void AVornicDrawingActor::BeginLeftInteraction(int32 ID)
{
	// A click on the on-screen interface is the interface's.
	if (IsMouseOverUI() || bIsDeleting)
	{
		return;
	}
	// Set before the checks below, so a press on a panel or into nothing still counts as drawing.
	// Tick adds segments only after InteractionType becomes eCreate at the end of this method.
	bIsDrawing = true;
	FDrawingInteractionData* Data = InteractionData.Find(ID);
	const UVornicInteractionHandler* Handler = InteractionHandler.Get();
	// The hit is the one Tick stored last, not a new trace, so an ID without an entry or a
	// blocking hit starts no stroke.
	if (!Data || (Handler && Handler->IsTargetingGUI(ID)) || !Data->CurrentFrameHitResult.IsValidBlockingHit())
	{
		return;
	}
	FVector Start;
	if (AVornicTouchCharacter* Touch = Cast<AVornicTouchCharacter>(CharacterActor.Get()))
	{
		FHitResult Hit;
		// A touch has no pointer resting on the scene beforehand, so the point is traced at the
		// moment of the press.
		Touch->GetHitTargetByChannel(Hit, ECC_WorldStatic, 0);
		Start = Hit.ImpactPoint;
	}
	else if (Data->bHit)
	{
		Start = Data->CurrentFrameHitResult.ImpactPoint;
	}
	else
	{
		Start = Data->CurrentFrameHitResult.TraceStart + Data->MoveInfo.MoveDirection * FreeStartDistance;
	}
	CreateNewStroke(Start);
	// The first segment starts here; HandleCreate joins each new point to LastPoint.
	LastPoint = Start;
	Data->InteractionType = EDrawingInteractionType::eCreate;
}

// Accepts two ownership chains: the tool owned directly by the controller, or by an actor, such as
// a pawn, that the controller owns. Returns null for anything else.
const AVornicController* AVornicDrawingActor::GetOwnerController() const
{
	const AVornicController* Controller = Cast<AVornicController>(GetOwner());
	if (!Controller)
	{
		if (const AActor* Owner = GetOwner())
		{
			Controller = Cast<AVornicController>(Owner->GetOwner());
		}
	}
	return Controller;
}

// Takes id and colour from the owner's player state, never from a caller's arguments. Returns null
// when the owner has no controller or state yet, and callers report that as a refusal.
AVornicNewStroke* AVornicDrawingActor::CreateOwnersStroke(AVornicDrawingManager& Manager, const FGuid& Guid)
{
	int32 UserID = 0;
	FColor Colour = NoteBlue;
	const AVornicController* Controller = GetOwnerController();
	if (!Controller || !GetOwnerIdentity(UserID, Colour))
	{
		return nullptr;
	}
	return Manager.CreateHeldStroke(Guid, UserID, Colour, *Controller);
}

bool AVornicDrawingActor::MayChange(const AVornicNewStroke& Stroke) const
{
	// A standalone viewer's calls are its user's own. In a room the engine takes a call of this
	// tool only from its owner's connection, and the stroke must be that player's as the server
	// recorded it: the user id a stroke carries comes from the drawer's login options, which any
	// guest may fill with another user's.
	if (GetWorld()->GetNetMode() == NM_Standalone)
	{
		return true;
	}
	const AVornicController* Caller = GetOwnerController();
	return Caller != nullptr && AVornicDrawingManager::IsDrawnBy(Stroke, *Caller);
}

// Both outputs keep their earlier values when this returns false.
bool AVornicDrawingActor::GetOwnerIdentity(int32& OutUserID, FColor& OutColor) const
{
	const AVornicController* Controller = GetOwnerController();
	const AVornicPlayerState* State = Controller ? Controller->GetPlayerState<AVornicPlayerState>() : nullptr;
	if (!State)
	{
		return false;
	}
	OutUserID = StrokeUserIdOf(*Controller);
	OutColor = State->PlayerColor;
	return true;
}

// Used for the local id as well as for the id the authority gives a stroke, so the comparison in
// DeleteStrokeSegment works. With user id 0 and player id 257, the result is 257.
int32 AVornicDrawingActor::StrokeUserIdOf(const AVornicController& Controller)
{
	// A signed-in user draws under the web service's user id, anyone else under the player id.
	const int32 UserId = Controller.GetUserId();
	return UserId >= 1 ? UserId : Controller.GetPlayerID();
}

void AVornicDrawingActor::CreateNewStroke(const FVector& Start)
{
	// A current note takes the stroke before any network case is looked at, so note strokes never
	// reach the drawing manager or the server from here.
	if (UVornicNote* Note = CurrentNote.Get())
	{
		// The note's own: it goes with its note.
		UStroke* Stroke = NewObject<UStroke>(Note);
		Stroke->Points.Add(Start);
		Note->Strokes.Add(Stroke);
		++Note->StrokeChanges;
		return;
	}
	UWorld* World = GetWorld();
	if (!World)
	{
		return;
	}
	if (World->GetNetMode() == NM_Client)
	{
		// Takes the stroke that was requested earlier and at once asks for the next. If none has
		// arrived, CurrentNewStroke is null and AddSegmentToCurrentStroke drops the segments of
		// this stroke.
		CurrentNewStroke = PreLoadedNewStroke;
		PreLoadedNewStroke = nullptr;
		PreLoadNewStroke();
		return;
	}
	AVornicDrawingManager* Manager = AVornicDrawingManager::Get(this);
	if (!Manager)
	{
		return;
	}
	// A standalone viewer draws as user 0; the host of a room draws on the authority as itself.
	const FGuid Guid = FGuid::NewGuid();
	if (World->GetNetMode() != NM_Standalone)
	{
		FColor Colour;
		GetOwnerIdentity(LocalUserID, Colour);
		CurrentNewStroke = CreateOwnersStroke(*Manager, Guid);
	}
	else
	{
		FColor Colour = NoteBlue;
		if (const UVornicCollabSceneSession* Room = UVornicCollabSceneSession::GetActive(this))
		{
			// In a relay room every stroke of a user has that user's room colour.
			Room->GetInkColor(Colour);
		}
		LocalUserID = 0;
		CurrentNewStroke = Manager->CreateNewStroke(Guid, 0, Colour);
	}
	// On the authority the answer is known at once, so the user is told here; a client hears of it
	// through Server_PreloadNewStroke.
	if (!CurrentNewStroke)
	{
		Client_StrokeRefused(Guid);
	}
}

// Asks the server for an empty stroke under a GUID chosen here. OnStrokeCreated recognises the
// stroke by that GUID when it arrives and puts it aside for the next press. Does nothing except on
// a network client.
void AVornicDrawingActor::PreLoadNewStroke()
{
	UWorld* World = GetWorld();
	if (!World || World->GetNetMode() != NM_Client)
	{
		return;
	}
	// Subscribes before sending the request, so that the arrival of the stroke cannot be missed.
	if (AVornicDrawingManager* Manager = AVornicDrawingManager::Get(this); Manager && !bBoundToManager)
	{
		bBoundToManager = true;
		Manager->OnStrokeAdded.AddUObject(this, &AVornicDrawingActor::OnStrokeCreated);
	}
	IVornicCharacterInterface* Character = GetCharacter();
	AVornicController* Controller = Character ? Character->GetSimController() : nullptr;
	if (!Controller)
	{
		Controller = CharacterActor.IsValid() ? Cast<AVornicController>(CharacterActor->GetOwner()) : nullptr;
	}
	const AVornicPlayerState* State = Controller ? Controller->GetPlayerState<AVornicPlayerState>() : nullptr;
	if (!Controller || !State)
	{
		return;
	}
	LocalUserID = StrokeUserIdOf(*Controller);
	LocalColor = State->PlayerColor;
	// Only one request is remembered. A newer GUID replaces the older one, and a stroke arriving
	// under the older GUID is then treated like anyone else's.
	PendingStrokeGuid = FGuid::NewGuid();
	Server_PreloadNewStroke(PendingStrokeGuid.GetValue(), LocalUserID, LocalColor);
}

void AVornicDrawingActor::Server_PreloadNewStroke_Implementation(const FGuid& StrokeGUID, int32 /*UserID*/, FColor /*PlayerColor*/)
{
	AVornicDrawingManager* Manager = AVornicDrawingManager::Get(this);
	// The stroke is the caller's own: its id, colour and allowance come from the owning player, and
	// a key that already names a stroke is not taken over.
	if (!Manager || !StrokeGUID.IsValid() || Manager->GetStrokeByGUID(StrokeGUID))
	{
		return;
	}
	if (!CreateOwnersStroke(*Manager, StrokeGUID))
	{
		Client_StrokeRefused(StrokeGUID);
	}
}

void AVornicDrawingActor::Server_AddSegmentToStroke_Implementation(FGuid StrokeGUID, FVector Start, FVector End)
{
	AVornicDrawingManager* Manager = AVornicDrawingManager::Get(this);
	AVornicNewStroke* Stroke = Manager ? Manager->GetStrokeByGUID(StrokeGUID) : nullptr;
	// The points come from another machine. ContainsNaN also rejects infinite values, which would
	// otherwise end up in a mesh transform.
	if (!Stroke || Start.ContainsNaN() || End.ContainsNaN() || !MayChange(*Stroke))
	{
		return;
	}
	if (!Stroke->AddSegment(Start, End))
	{
		TellRefused(*Stroke);
	}
}

// Sends one notice per stroke. A full stroke refuses every further segment while the pointer
// moves, and without the flag each would bring up another message.
void AVornicDrawingActor::TellRefused(AVornicNewStroke& Stroke)
{
	if (!Stroke.bRefusalTold)
	{
		Stroke.bRefusalTold = true;
		Client_StrokeRefused(Stroke.StrokeGUID);
	}
}

void AVornicDrawingActor::Client_StrokeRefused_Implementation(const FGuid& StrokeGUID)
{
	++RefusedStrokes;
	// The next stroke is asked for again when drawing begins; a refused one is not waited for.
	if (PendingStrokeGuid.IsSet() && PendingStrokeGuid.GetValue() == StrokeGUID)
	{
		// Once cleared, a later stroke with this GUID is no longer kept as the preloaded one.
		PendingStrokeGuid.Reset();
	}
	UE_LOG(LogTemp, Log, TEXT("The room keeps no more of this user's strokes now: a stroke was refused"));
	const APlayerController* Local = GetOwnerController();
	const AVornicHUD* Hud = Local ? Cast<AVornicHUD>(Local->GetHUD()) : nullptr;
	if (UVornicSceneUIRootBase* Root = Hud && Hud->SceneUIController ? Hud->SceneUIController->Root : nullptr)
	{
		Root->ShowToast(VornicNewPortalLoc(TEXT("DrawingStrokeRefused"), TEXT("The room is full: this stroke was not kept")));
	}
}

// Removes the stroke only from the manager. The meshes go in OnStrokeDeleted, which listens to the
// manager's removal event on each machine that has initialised the tool.
void AVornicDrawingActor::Server_DeleteNewStrokeSegment_Implementation(FGuid StrokeGUID)
{
	AVornicDrawingManager* Manager = AVornicDrawingManager::Get(this);
	const AVornicNewStroke* Stroke = Manager ? Manager->GetStrokeByGUID(StrokeGUID) : nullptr;
	// In a room only the user's own strokes can be erased.
	if (!Stroke || !MayChange(*Stroke))
	{
		return;
	}
	Manager->DeleteStroke(StrokeGUID);
}

void AVornicDrawingActor::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	// Copies of the tool that belong to other users do no tracing; their strokes come in through
	// the manager's events.
	if (!bIsLocal)
	{
		return;
	}
	IVornicCharacterInterface* Character = GetCharacter();
	const UVornicInteractionHandler* Handler = InteractionHandler.Get();
	// Three passes: trace every pointer, act on the results, then store them as last frame's.
	// Every pointer therefore has its new hit before any stroke is changed.
	for (TPair<int32, FDrawingInteractionData>& Entry : InteractionData)
	{
		if ((Handler && !Handler->IsInteractionEnabled(Entry.Key)) || !Character)
		{
			continue;
		}
		FDrawingInteractionData& Data = Entry.Value;
		// A pointer on a panel draws and erases nothing.
		if (Handler && Handler->IsTargetingGUI(Entry.Key))
		{
			Data.bHit = false;
			continue;
		}
		// Erasing and drawing trace on separate channels, so the eraser can find stroke meshes
		// while a drawing pointer looks for visible surfaces.
		const ECollisionChannel Channel = DeleteInteractionIDs.Contains(Entry.Key) ? ECC_GameTraceChannel4 : ECC_Visibility;
		Data.bHit = Character->GetHitTargetByChannel(Data.CurrentFrameHitResult, Channel, Entry.Key);
		Character->GetMoveTransformInfo(Data.MoveInfo, Entry.Key);
	}
	for (TPair<int32, FDrawingInteractionData>& Entry : InteractionData)
	{
		if (Handler && !Handler->IsInteractionEnabled(Entry.Key))
		{
			continue;
		}
		FDrawingInteractionData& Data = Entry.Value;
		if (Data.InteractionType == EDrawingInteractionType::eCut)
		{
			UStaticMeshComponent* Hit = Cast<UStaticMeshComponent>(Data.CurrentFrameHitResult.GetComponent());
			// Only a segment mesh of this very actor can be erased; a hit on other geometry is
			// ignored.
			if (Data.bHit && Data.CurrentFrameHitResult.GetActor() == this && Hit)
			{
				DeleteStrokeSegment(Hit);
			}
		}
		else if (Data.InteractionType == EDrawingInteractionType::eCreate)
		{
			HandleCreate(Data);
		}
	}
	for (TPair<int32, FDrawingInteractionData>& Entry : InteractionData)
	{
		Entry.Value.LastFrameHitResult = Entry.Value.CurrentFrameHitResult;
		Entry.Value.bHitLastFrame = Entry.Value.bHit;
	}
}

// Turns the pointer's position into the next point of the stroke and adds a segment from LastPoint
// to it. A hit close to the last point is used directly. A miss, or a jump to something farther
// away, is projected so that the stroke goes on at its current depth.
void AVornicDrawingActor::HandleCreate(FDrawingInteractionData& Data)
{
	const FHitResult& Hit = Data.CurrentFrameHitResult;
	FVector Candidate;
	bool bProject = !Data.bHit;
	if (Data.bHit)
	{
		Candidate = Hit.ImpactPoint;
		if (!WithinOnEveryAxis(Candidate, LastPoint, JumpDistance))
		{
			// A jump: kept only when the new surface is nearer to the eye than the stroke.
			const float ToCandidate = static_cast<float>(FVector::Dist(Hit.TraceStart, Candidate));
			const float ToStroke = static_cast<float>(FVector::Dist(Hit.TraceStart, LastPoint));
			// With the stroke 300 from the eye, a hit at 900 is projected and the line does not
			// leap to the background, while a hit at 100 is kept because it lies in front.
			bProject = !(ToStroke > ToCandidate);
		}
	}
	if (bProject)
	{
		// Onto the plane through the last point that faces the pointer.
		const FVector N = Data.MoveInfo.MoveDirection;
		const FVector Ray = Hit.TraceEnd - Hit.TraceStart;
		// Solves for where the ray meets the plane. With N (1,0,0), LastPoint (200,0,0), the trace
		// start at the origin and Ray (1000,500,0), T is 0.2 and the point (200,100,0). A ray
		// parallel to the plane divides by zero, and the ContainsNaN test below catches the
		// result.
		const double T = (FVector::DotProduct(N, LastPoint) - FVector::DotProduct(N, Hit.TraceStart)) / FVector::DotProduct(N, Ray);
		Candidate = Hit.TraceStart + Ray * T;
	}
	// Too little movement, a degenerate projection or a pointer at the stroke itself adds nothing.
	if (Candidate.ContainsNaN() || WithinOnEveryAxis(Candidate, LastPoint, 1.0) || WithinOnEveryAxis(Hit.TraceStart, LastPoint, 1.0))
	{
		return;
	}
	if (UVornicNote* Note = CurrentNote.Get())
	{
		if (Note->Strokes.Num() > 0 && IsValid(Note->Strokes.Last()))
		{
			UStroke* Stroke = Note->Strokes.Last();
			UStaticMeshComponent* Mesh = CreateNewMeshComponent(LastPoint, Candidate, NoteBlue);
			// StrokeMeshes finds all meshes of a stroke and MeshStrokes the stroke of a mesh that
			// the eraser hit. A mesh missing from either could not be erased properly.
			StrokeMeshes.Add(Stroke, Mesh);
			MeshStrokes.Add(Mesh, Stroke);
			Stroke->Points.Add(Candidate);
			++Note->StrokeChanges;
		}
	}
	else
	{
		AddSegmentToCurrentStroke(LastPoint, Candidate);
	}
	// Moves on even when the segment was refused, so a later segment starts from the pointer's
	// latest point.
	LastPoint = Candidate;
}

// Sends a segment to the authority, then to the relay room, then draws it here. A client draws it
// without waiting for the server, and OnStrokeSegmentAdded skips the current stroke so that the
// returning copy is not drawn again.
void AVornicDrawingActor::AddSegmentToCurrentStroke(const FVector& Start, const FVector& End)
{
	// Covers a client whose preloaded stroke never came and a stroke that was removed while still
	// being drawn.
	if (!IsValid(CurrentNewStroke) || CurrentNewStroke->IsActorBeingDestroyed())
	{
		return;
	}
	// A client's segments go to the server's copy, which carries them to everyone else and back to
	// this machine's copy (adding them here too would give that copy every segment twice).
	if (GetWorld()->GetNetMode() == NM_Client)
	{
		Server_AddSegmentToStroke(CurrentNewStroke->StrokeGUID, Start, End);
	}
	else if (!CurrentNewStroke->AddSegment(Start, End))
	{
		// A segment not kept is neither drawn nor sent; the drawer is told once for the stroke.
		TellRefused(*CurrentNewStroke);
		return;
	}
	if (UVornicCollabSceneSession* Room = UVornicCollabSceneSession::GetActive(this))
	{
		Room->NotifyStrokeSegment(CurrentNewStroke->StrokeGUID, Start, End, CurrentNewStroke->PlayerColor);
	}
	FStrokeSegment Segment;
	Segment.Start = Start;
	Segment.End = End;
	DrawGlobalSegment(CurrentNewStroke->StrokeGUID, Segment, CurrentNewStroke->PlayerColor);
}

// Builds one segment as an unreplicated mesh, because every machine makes its own from the stroke
// data. The caller must enter the result in the maps; otherwise neither the eraser nor the
// clean-up will find it.
UStaticMeshComponent* AVornicDrawingActor::CreateNewMeshComponent(const FVector& Start, const FVector& End, FColor Colour)
{
	UStaticMeshComponent* Mesh = NewObject<UStaticMeshComponent>(this);
	Mesh->SetIsReplicated(false);
	Mesh->SetupAttachment(GetRootComponent());
	Mesh->RegisterComponent();
	Mesh->SetRelativeScale3D(FVector::OneVector);
	Mesh->SetVisibility(true);
	if (StaticMesh)
	{
		Mesh->SetStaticMesh(StaticMesh);
	}
	Mesh->SetMobility(EComponentMobility::Movable);
	Mesh->SetCollisionProfileName(TEXT("Drawing"));
	// Start and End are world positions. Absolute location, rotation and scale keep the segment
	// there even if this actor moves.
	Mesh->SetAbsolute(true, true, true);
	// Comes after SetStaticMesh because Place reads the mesh's bounds to work out the scale.
	VornicBeamSegment::Place(Mesh, Start, End);
	Mesh->SetMaterial(0, GetOrCreateDynamicMaterial(Colour));
	Mesh->SetTranslucentSortPriority(99);
	return Mesh;
}

// One material per colour, shared by all segments of that colour, since a long stroke has a great
// many. Returns null if the base material did not load, and nothing is cached in that case.
UMaterialInstanceDynamic* AVornicDrawingActor::GetOrCreateDynamicMaterial(FColor Colour)
{
	if (UMaterialInstanceDynamic* const* Found = DynamicMaterials.Find(Colour))
	{
		return *Found;
	}
	UMaterialInstanceDynamic* Material = DrawingMaterial ? UMaterialInstanceDynamic::Create(DrawingMaterial, this) : nullptr;
	if (Material)
	{
		FLinearColor Linear = FLinearColor::FromSRGBColor(Colour);
		Linear.A = Colour.A / 255.f;
		Material->SetVectorParameterValue(TEXT("Color"), Linear);
		DynamicMaterials.Add(Colour, Material);
	}
	return Material;
}

// Destroys the component only. Its map entries remain, and callers must remove them.
void AVornicDrawingActor::DropMesh(UStaticMeshComponent* Mesh)
{
	if (IsValid(Mesh))
	{
		Mesh->SetVisibility(false);
		Mesh->UnregisterComponent();
		Mesh->DestroyComponent();
	}
}

// Erases the whole stroke that the hit segment belongs to. A note stroke is removed here directly;
// a shared one passes the ownership checks and is then removed through the server call.
void AVornicDrawingActor::DeleteStrokeSegment(UStaticMeshComponent* Component)
{
	if (MeshStrokes.Num() == 0 && MeshGuids.Num() == 0)
	{
		Component->UnregisterComponent();
		return;
	}
	if (UStroke* const* NoteStroke = MeshStrokes.Find(Component))
	{
		if (CurrentNote.IsValid())
		{
			// Copied out of the map, because NoteStroke points into MeshStrokes and the removals
			// below would leave it invalid.
			UStroke* Stroke = *NoteStroke;
			DeleteStroke(Stroke);
			TArray<UStaticMeshComponent*> Meshes;
			// Still finds the meshes after DeleteStroke, which destroys them but leaves both maps
			// as they were. They serve only as keys here.
			StrokeMeshes.MultiFind(Stroke, Meshes);
			for (UStaticMeshComponent* Mesh : Meshes)
			{
				MeshStrokes.Remove(Mesh);
			}
			StrokeMeshes.Remove(Stroke);
		}
		return;
	}
	const FGuid* Guid = MeshGuids.Find(Component);
	if (!Guid || !Guid->IsValid())
	{
		return;
	}
	AVornicDrawingManager* Manager = AVornicDrawingManager::Get(this);
	const AVornicNewStroke* Stroke = Manager ? Manager->GetStrokeByGUID(*Guid) : nullptr;
	if (!Stroke || Stroke->IsActorBeingDestroyed())
	{
		return;
	}
	// Only the user's own strokes can be erased in a room.
	if ((GetWorld()->GetNetMode() != NM_Standalone || UVornicCollabSceneSession::IsRelaySession(this)) && Stroke->UserID != LocalUserID)
	{
		return;
	}
	if (UVornicCollabSceneSession* Room = UVornicCollabSceneSession::GetActive(this))
	{
		if (!Room->CanEraseStroke(*Guid))
		{
			return;
		}
		// The room is told while the stroke still exists, and only after it has agreed to the
		// erasing.
		Room->NotifyStrokeErased(*Guid);
	}
	Server_DeleteNewStrokeSegment(*Guid);
}

// Destroys the stroke's meshes and takes it out of the current note. StrokeMeshes and MeshStrokes
// are left for the caller to clear.
void AVornicDrawingActor::DeleteStroke(UStroke* Stroke)
{
	TArray<UStaticMeshComponent*> Meshes;
	StrokeMeshes.MultiFind(Stroke, Meshes);
	for (UStaticMeshComponent* Mesh : Meshes)
	{
		DropMesh(Mesh);
	}
	if (UVornicNote* Note = CurrentNote.Get())
	{
		Note->Strokes.Remove(Stroke);
		++Note->StrokeChanges;
	}
}

void AVornicDrawingActor::SetCurrentNote(UVornicNote* Note)
{
	// A null note is ignored and the current one stays; Hide is the way to clear it.
	if (!IsValid(Note))
	{
		return;
	}
	if (Note != CurrentNote.Get())
	{
		if (CurrentNote.IsValid())
		{
			Hide();
		}
		ShowNote(Note);
	}
	// Must come last, since ShowNote calls Hide and Hide sets CurrentNote to null.
	CurrentNote = Note;
}

// Replaces the note strokes on display with those of Note. It leaves CurrentNote null, so when it
// is called by itself the strokes can be seen but not erased; SetCurrentNote sets the note
// afterwards.
void AVornicDrawingActor::ShowNote(UVornicNote* Note)
{
	Hide();
	if (!IsValid(Note))
	{
		return;
	}
	for (UStroke* Stroke : Note->Strokes)
	{
		if (!IsValid(Stroke) || Stroke->Points.Num() < 2)
		{
			continue;
		}
		// Each pair of neighbouring points makes one segment: 4 points give 3 meshes, and a single
		// point gives none.
		for (int32 Index = 1; Index < Stroke->Points.Num(); ++Index)
		{
			UStaticMeshComponent* Mesh = CreateNewMeshComponent(Stroke->Points[Index - 1], Stroke->Points[Index], NoteBlue);
			StrokeMeshes.AddUnique(Stroke, Mesh);
			MeshStrokes.Add(Mesh, Stroke);
		}
	}
}

UVornicNote* AVornicDrawingActor::GetCurrentNote() const
{
	return CurrentNote.Get();
}

void AVornicDrawingActor::Hide()
{
	const UWorld* World = GetWorld();
	if (World && Cast<AVornicViewerGameState>(World->GetGameState()))
	{
		// Only note meshes are dropped. Shared strokes sit in GuidMeshes and stay visible.
		for (const TPair<UStroke*, UStaticMeshComponent*>& Entry : StrokeMeshes)
		{
			DropMesh(Entry.Value);
		}
	}
	else
	{
		// Outside the viewer's game state the tool draws nothing at all.
		UnregisterAllComponents();
	}
	StrokeMeshes.Reset();
	MeshStrokes.Reset();
	CurrentNote = nullptr;
}

// A stroke can turn up both in ShowGlobalDrawings and in OnStrokeCreated. Binding it twice would
// draw each of its new segments twice.
void AVornicDrawingActor::BindStroke(AVornicNewStroke* Stroke)
{
	if (!BoundStrokes.Contains(Stroke))
	{
		BoundStrokes.Add(Stroke);
		Stroke->OnSegmentAdded.AddUObject(this, &AVornicDrawingActor::OnStrokeSegmentAdded);
	}
}

void AVornicDrawingActor::DrawGlobalSegment(const FGuid& Guid, const FStrokeSegment& Segment, FColor Colour)
{
	UStaticMeshComponent* Mesh = CreateNewMeshComponent(Segment.Start, Segment.End, Colour);
	GuidMeshes.AddUnique(Guid, Mesh);
	MeshGuids.Add(Mesh, Guid);
}

void AVornicDrawingActor::ShowGlobalDrawings()
{
	AVornicDrawingManager* Manager = AVornicDrawingManager::Get(this);
	if (!Manager)
	{
		return;
	}
	if (!bBoundToManager)
	{
		bBoundToManager = true;
		Manager->OnStrokeAdded.AddUObject(this, &AVornicDrawingActor::OnStrokeCreated);
	}
	for (const TPair<FGuid, AVornicNewStroke*>& Entry : Manager->StrokesByGuid)
	{
		AVornicNewStroke* Stroke = Entry.Value;
		if (!IsValid(Stroke) || Stroke->IsActorBeingDestroyed())
		{
			continue;
		}
		// Bound as well as drawn, so that segments added later to a stroke still in progress
		// appear too.
		BindStroke(Stroke);
		for (const FStrokeSegment& Segment : Stroke->GetSegments())
		{
			DrawGlobalSegment(Entry.Key, Segment, Stroke->PlayerColor);
		}
	}
}

void AVornicDrawingActor::OnStrokeCreated(const FGuid& Guid)
{
	AVornicDrawingManager* Manager = AVornicDrawingManager::Get(this);
	AVornicNewStroke* Stroke = Manager ? Manager->GetStrokeByGUID(Guid) : nullptr;
	if (!Stroke)
	{
		return;
	}
	BindStroke(Stroke);
	// The user's own requested stroke is kept for the next press. Nothing is drawn for it here, as
	// AddSegmentToCurrentStroke draws its segments when they are made.
	if (PendingStrokeGuid.IsSet() && PendingStrokeGuid.GetValue() == Stroke->StrokeGUID)
	{
		PreLoadedNewStroke = Stroke;
		return;
	}
	// A stroke from someone else may already have segments when it arrives, and no event will
	// follow for those.
	for (const FStrokeSegment& Segment : Stroke->GetSegments())
	{
		DrawGlobalSegment(Guid, Segment, Stroke->PlayerColor);
	}
}

void AVornicDrawingActor::OnStrokeSegmentAdded(const FGuid& Guid, const FStrokeSegment& Segment)
{
	AVornicDrawingManager* Manager = AVornicDrawingManager::Get(this);
	AVornicNewStroke* Stroke = Manager ? Manager->GetStrokeByGUID(Guid) : nullptr;
	// The user's own strokes are left out because their segments were already drawn when the
	// pointer moved.
	if (!Stroke || Stroke->IsActorBeingDestroyed() || Stroke == CurrentNewStroke || Stroke == PreLoadedNewStroke)
	{
		return;
	}
	DrawGlobalSegment(Guid, Segment, Stroke->PlayerColor);
}

void AVornicDrawingActor::OnStrokeDeleted(const FGuid& Guid)
{
	TArray<UStaticMeshComponent*> Meshes;
	// Works on a copy of the list, so the map entries can be removed afterwards. For a GUID with
	// no meshes the list is empty and nothing happens.
	GuidMeshes.MultiFind(Guid, Meshes);
	for (UStaticMeshComponent* Mesh : Meshes)
	{
		DropMesh(Mesh);
		MeshGuids.Remove(Mesh);
	}
	GuidMeshes.Remove(Guid);
}

TArray<UStaticMeshComponent*> AVornicDrawingActor::GetStrokeMeshes(const FGuid& Guid) const
{
	TArray<UStaticMeshComponent*> Meshes;
	GuidMeshes.MultiFind(Guid, Meshes);
	return Meshes;
}

TArray<UStaticMeshComponent*> AVornicDrawingActor::GetNoteStrokeMeshes(const UStroke* Stroke) const
{
	TArray<UStaticMeshComponent*> Meshes;
	// The map's keys are non-const pointers, so the cast is needed for the lookup; the stroke
	// itself is not changed.
	StrokeMeshes.MultiFind(const_cast<UStroke*>(Stroke), Meshes);
	return Meshes;
}
