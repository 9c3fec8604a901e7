/*
 * Lets a user lay, move, join and cut rulers, each a connector line between two indicator ends. On
 * the local player's machine every tick traces the pointers, then updates hover, dragging, text
 * and cutting, and keeps the hits for the next frame. A press goes from BeginInteraction to the
 * server call, which grabs an end or spawns a ruler, and comes back through
 * Clients_BeginInteraction with the state the tick acts on. EndInteraction then keeps, joins or
 * discards the ruler. InteractionData holds this state for each pointer id; SetEnabled fills it,
 * so it must run before a press can do anything.
 */
#include "Tools/VornicMeasurementActor.h"

#include "Characters/VornicCharacterInterface.h"
#include "Characters/VornicController.h"
#include "Characters/VornicTouchCharacter.h"
#include "Components/StaticMeshComponent.h"
#include "Engine/StaticMesh.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "GameFramework/PlayerController.h"
#include "Interaction/VornicInteractionHandler.h"
#include "Managers/VornicActionsManager.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Managers/VornicHardwareManager.h"
#include "Materials/Material.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "SceneNodes/VornicTransformNode.h"
#include "UObject/UObjectGlobals.h"
#include "System/VornicViewerGameState.h"
#include "Tools/VornicVRAnnotationConnector.h"
#include "Tools/VornicVRAnnotationIndicator.h"

namespace
{
	const TCHAR* const CircleMeshPath = TEXT("/Game/Props/Circle.Circle");
	const TCHAR* const HelperMaterialPath = TEXT("/Game/Material/HelpersMaterial.HelpersMaterial");
	// The single-precision tolerance of the line intersection.
	constexpr double IntersectTolerance = static_cast<double>(1e-8f);

	// Goes through the weak actor pointer each time, so the result is null once the character is
	// gone; a stored interface pointer could not tell.
	IVornicCharacterInterface* CharacterOf(const TWeakObjectPtr<AActor>& Actor)
	{
		return dynamic_cast<IVornicCharacterInterface*>(Actor.Get());
	}

	// The actor comes back unfinished: the caller sets it up and must call FinishSpawning. An
	// owner from another world is replaced by none.
	template <typename T>
	T* Spawn(UWorld* World, AActor* Owner)
	{
		return World->SpawnActorDeferred<T>(T::StaticClass(), FTransform::Identity, Owner && Owner->GetWorld() == World ? Owner : nullptr);
	}
}

AVornicMeasurementActor::AVornicMeasurementActor()
{
	PrimaryActorTick.bCanEverTick = true;
	PrimaryActorTick.TickGroup = TG_PrePhysics;
	HelperMaterial = LoadObject<UMaterial>(nullptr, HelperMaterialPath, nullptr, LOAD_NoWarn);
	Circle = CreateDefaultSubobject<UStaticMeshComponent>(TEXT("MoveComponent"));
	Circle->SetStaticMesh(LoadObject<UStaticMesh>(nullptr, CircleMeshPath, nullptr, LOAD_NoWarn));
	Circle->SetCollisionEnabled(ECollisionEnabled::NoCollision);
	Circle->SetMobility(EComponentMobility::Movable);
	Circle->SetRelativeTransform(FTransform::Identity);
	Circle->SetMaterial(0, HelperMaterial);
	// Stays hidden until UpdateMove has a hit for a dragged end; EndInteraction hides it again.
	Circle->SetVisibility(false);
	SetRootComponent(Circle);
}

void AVornicMeasurementActor::BeginPlay()
{
	Super::BeginPlay();
	if (HelperMaterial)
	{
		// A material instance of its own, so that the red does not colour other users of the
		// helper material.
		HelperMaterialRed = UMaterialInstanceDynamic::Create(HelperMaterial, this);
		HelperMaterialRed->SetVectorParameterValue(TEXT("Color"), FLinearColor(1.f, 0.f, 0.f, 1.f));
		Circle->SetMaterial(0, HelperMaterialRed);
	}
	const AVornicViewerGameState* State = GetWorld() ? GetWorld()->GetGameState<AVornicViewerGameState>() : nullptr;
	// A flag of 1 starts the tool in non-metric units and switches the lines already in the world
	// too.
	if (State && State->UnitsFlag == 1)
	{
		bUseMetric = false;
		UpdateTextUnits(false);
	}
}

void AVornicMeasurementActor::SetInteractionOwners(UVornicInteractionHandler* Handler, IVornicCharacterInterface* Character)
{
	InteractionHandler = Handler;
	CharacterOwner = Character;
	AActor* Actor = dynamic_cast<AActor*>(Character);
	CharacterActor = Actor;
	const APlayerController* Controller = Actor ? Cast<APlayerController>(Actor->GetOwner()) : nullptr;
	// Worked out only here and not followed later, so the character must already be owned by its
	// controller when this is called. Without it the tick does nothing and answers to a begin are
	// dropped.
	bIsLocal = Controller && Controller->IsLocalController();
}

// Adds to the eraser ids already set instead of replacing them. An eraser id cuts where the others
// measure.
void AVornicMeasurementActor::SetDeleteInteractionID(TSet<int32> IDs)
{
	DeleteInteractionIDs.Append(IDs);
}

void AVornicMeasurementActor::SetEnabled(bool bEnable, const TArray<int32>& IDs)
{
	bEnabled = bEnable;
	if (bEnable)
	{
		InteractionData.Reset();
		for (int32 ID : IDs)
		{
			FMeasurementInteractionData Entry;
			Entry.InteractionID = ID;
			InteractionData.Add(ID, Entry);
		}
		ShowAllMeasures(true);
		UpdateHighlight();
		return;
	}
	if (bIsInteracting)
	{
		// Must come before InteractionData is emptied, since it ends what is listed there;
		// otherwise a ruler still in hand would be left with its collision off.
		EndAllEnteraction();
	}
	ShowAllMeasures(false);
	InteractionData.Reset();
	UpdateHighlight();
}

// Covers every ruler in the world, not only those laid with this tool. Collision goes with
// visibility, so that hidden rulers do not catch the pointer's trace.
void AVornicMeasurementActor::ShowAllMeasures(bool bShow) const
{
	UWorld* World = GetWorld();
	if (!World)
	{
		return;
	}
	for (TActorIterator<AVornicVRAnnotationIndicator> It(World); It; ++It)
	{
		It->SetActorHiddenInGame(!bShow);
		It->SetActorEnableCollision(bShow);
	}
	for (TActorIterator<AVornicVRAnnotationConnector> It(World); It; ++It)
	{
		It->SetActorHiddenInGame(!bShow);
		It->SetActorEnableCollision(bShow);
	}
}

// The flags belong to the tool and not to one pointer: while one id measures, this is true for
// every id that is not an eraser.
bool AVornicMeasurementActor::IsInteractingID(int32 ID) const
{
	if (!bIsLocal)
	{
		return false;
	}
	const bool bEraser = DeleteInteractionIDs.Contains(ID);
	return (bIsCreating && !bEraser) || (bIsDeleting && bEraser);
}

void AVornicMeasurementActor::UpdateHighlight()
{
	const UWorld* World = GetWorld();
	const AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	if (UVornicActionsManager* Actions = GameState ? GameState->ActionsManagerInstance : nullptr; IsValid(Actions))
	{
		Actions->UnHighlightAllActions();
	}
}

void AVornicMeasurementActor::ToggleUnits()
{
	bUseMetric = !bUseMetric;
	UpdateTextUnits(bUseMetric);
}

void AVornicMeasurementActor::UpdateTextUnits(bool bMetric)
{
	for (AVornicVRAnnotationConnector* Connector : GetConnectors())
	{
		Connector->Server_UpdateTextUnit(bMetric);
	}
}

// Returns a list of its own, so a caller can destroy connectors while walking it, as
// InterpolateFrames does.
TArray<AVornicVRAnnotationConnector*> AVornicMeasurementActor::GetConnectors() const
{
	TArray<AVornicVRAnnotationConnector*> Out;
	if (UWorld* World = GetWorld())
	{
		for (TActorIterator<AVornicVRAnnotationConnector> It(World); It; ++It)
		{
			if (IsValid(*It) && !It->IsActorBeingDestroyed())
			{
				Out.Add(*It);
			}
		}
	}
	return Out;
}

// The check for parts that come from a trace, a call or an earlier frame, which may have ended
// since. Null gives false.
bool AVornicMeasurementActor::IsLiveMeasurePart(const AActor* Actor) const
{
	return IsValid(Actor) && !Actor->IsActorBeingDestroyed() && Actor->GetWorld() == GetWorld() &&
		(Actor->IsA<AVornicVRAnnotationIndicator>() || Actor->IsA<AVornicVRAnnotationConnector>());
}

void AVornicMeasurementActor::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	if (bIsLocal)
	{
		UpdateInteraction(ECC_Visibility);
	}
}

void AVornicMeasurementActor::UpdateInteraction(ECollisionChannel Channel)
{
	IVornicCharacterInterface* Character = CharacterOf(CharacterActor);
	const UVornicInteractionHandler* Handler = InteractionHandler.Get();
	for (TPair<int32, FMeasurementInteractionData>& Entry : InteractionData)
	{
		// A pointer that is switched off is passed over whole, so its last hit stays as it was.
		if (Handler && !Handler->IsInteractionEnabled(Entry.Key))
		{
			continue;
		}
		FMeasurementInteractionData& Data = Entry.Value;
		// A pointer on a panel measures and cuts nothing.
		if (Handler && Handler->IsTargetingGUI(Entry.Key))
		{
			Data.bHit = false;
			continue;
		}
		Data.bHit = Character && Character->GetHitTargetByChannel(Data.CurrentFrameHitResult, Channel, Entry.Key);
	}
	UpdateHover();
	UpdateMove();
	UpdateTextRotation();
	InterpolateFrames();
	// Copied last, because InterpolateFrames above still needs the previous frame's hit to know
	// where the pointer came from.
	for (TPair<int32, FMeasurementInteractionData>& Entry : InteractionData)
	{
		Entry.Value.LastFrameHitResult = Entry.Value.CurrentFrameHitResult;
		Entry.Value.bHitLastFrame = Entry.Value.bHit;
	}
}

// A part that has already been destroyed reads as null through its weak pointer, so this also
// works right after a cut.
void AVornicMeasurementActor::Restore(FMeasurementInteractionData& Data)
{
	if (AVornicVRAnnotationIndicator* Indicator = Data.HitIndicator.Get())
	{
		Indicator->SetHighlighted(false);
	}
	if (AVornicVRAnnotationConnector* Connector = Data.HitConnector.Get())
	{
		Connector->SetHighlighted(false);
	}
	Data.HitIndicator = nullptr;
	Data.HitConnector = nullptr;
}

void AVornicMeasurementActor::UpdateHover()
{
	for (TPair<int32, FMeasurementInteractionData>& Entry : InteractionData)
	{
		FMeasurementInteractionData& Data = Entry.Value;
		// While a pointer lays or moves a ruler, HitIndicator is the end it holds; hovering must
		// not replace it.
		if (Data.InteractionType != EMeasurementInteractionType::eNone && Data.InteractionType != EMeasurementInteractionType::eCut)
		{
			continue;
		}
		AActor* Hovered = Data.bHit ? Data.CurrentFrameHitResult.GetActor() : nullptr;
		if (AVornicVRAnnotationIndicator* Indicator = Cast<AVornicVRAnnotationIndicator>(Hovered); IsLiveMeasurePart(Indicator))
		{
			if (Data.HitIndicator.Get() != Indicator)
			{
				Restore(Data);
			}
			Data.HitIndicator = Indicator;
			Data.HitConnector = nullptr;
			if (Data.InteractionType == EMeasurementInteractionType::eCut)
			{
				// Walks a copy, because a cut takes the line out of the end's own MyConnectors.
				for (AVornicVRAnnotationConnector* Connector : TArray<AVornicVRAnnotationConnector*>(Indicator->MyConnectors))
				{
					if (IsValid(Connector))
					{
						DestroyConnector(Connector);
					}
				}
			}
			Indicator->SetHighlighted(true);
		}
		else if (AVornicVRAnnotationConnector* Connector = Cast<AVornicVRAnnotationConnector>(Hovered); IsLiveMeasurePart(Connector))
		{
			if (Data.HitConnector.Get() != Connector)
			{
				Restore(Data);
			}
			Data.HitConnector = Connector;
			Data.HitIndicator = nullptr;
			if (Data.InteractionType == EMeasurementInteractionType::eCut)
			{
				DestroyConnector(Connector);
			}
			else
			{
				Connector->SetHighlighted(true);
			}
		}
		else
		{
			Restore(Data);
		}
	}
}

// One press at a time over all ids: further ones are ignored until EndInteraction lowers the flag.
// The flag goes up before the lookup, so a press with an unknown id needs its end as well.
void AVornicMeasurementActor::BeginInteraction(int32 ID)
{
	if (bIsInteracting)
	{
		return;
	}
	bIsInteracting = true;
	FMeasurementInteractionData* Data = InteractionData.Find(ID);
	if (!Data)
	{
		return;
	}
	const FDeviceData Device = CurrentDevice();
	if (Device.DeviceCategory == EDeviceCategory::eTouchScreen)
	{
		// A touch has no hover before it: trace where the finger lands, and an end there is grabbed.
		if (IVornicCharacterInterface* Character = CharacterOf(CharacterActor))
		{
			Data->bHit = Character->GetHitTargetByChannel(Data->CurrentFrameHitResult, ECC_Visibility, 0);
			Data->LastFrameHitResult = Data->CurrentFrameHitResult;
			if (AVornicVRAnnotationIndicator* Touched = Cast<AVornicVRAnnotationIndicator>(Data->CurrentFrameHitResult.GetActor()))
			{
				// With no hit set, BeginLeftInteraction can only grab this end. If the end has no
				// line, it stops there instead of laying a new ruler on top of it.
				Data->bHit = false;
				Data->HitIndicator = Touched;
			}
		}
	}
	// Sent as a copy, since on a host the call runs at once and Clients_BeginInteraction writes to
	// the same map entry.
	const FMeasurementInteractionData Entry = *Data;
	Server_BeginInteraction(Entry, DeleteInteractionIDs.Contains(ID), GetOwner());
	if (Device.AndroidVRType == EAndroidVRDeviceType::eOculusGo)
	{
		Server_BeginInteraction(Entry, false, GetOwner());
	}
}

FDeviceData AVornicMeasurementActor::CurrentDevice() const
{
	const IVornicCharacterInterface* Character = CharacterOf(CharacterActor);
	if (const AVornicController* Controller = Character ? Character->GetSimController() : nullptr)
	{
		return Controller->DeviceData;
	}
	return FVornicHardwareManager::Get()->GetDeviceData();
}

void AVornicMeasurementActor::Server_BeginInteraction_Implementation(FMeasurementInteractionData Data, bool bDelete, AActor* /*Actor*/)
{
	// The measure belongs to the tool's own player, whatever the caller names.
	AActor* Owner = GetOwner();
	if (!IsLiveMeasurePart(Data.HitIndicator.Get()))
	{
		Data.HitIndicator = nullptr;
	}
	if (!IsLiveMeasurePart(Data.HitConnector.Get()))
	{
		Data.HitConnector = nullptr;
	}
	if (!bDelete)
	{
		// A second begin for an id whose measure is already being laid or moved changes nothing.
		if (!bIsLocal && ServerActiveIDs.Contains(Data.InteractionID))
		{
			return;
		}
		BeginLeftInteraction(Data, Owner);
		if (!bIsLocal && Data.InteractionType != EMeasurementInteractionType::eNone)
		{
			ServerActiveIDs.Add(Data.InteractionID);
		}
	}
	else if (!bIsLocal)
	{
		Data.InteractionType = EMeasurementInteractionType::eCut;
	}
	else if (!bIsCreating)
	{
		bIsDeleting = true;
		Data.InteractionType = EMeasurementInteractionType::eCut;
	}
	Clients_BeginInteraction(Data, PendingIndicator.Get());
}

void AVornicMeasurementActor::Clients_BeginInteraction_Implementation(FMeasurementInteractionData Data, AVornicVRAnnotationIndicator* Indicator)
{
	if (!bIsLocal)
	{
		return;
	}
	if (Data.InteractionType == EMeasurementInteractionType::eCreate)
	{
		// EndLeftInteraction settles or discards a new ruler through this pointer, so the local
		// machine needs it besides the HitIndicator in Data.
		PendingIndicator = Indicator;
	}
	// The end of an interaction zeroes this point. Without a new start value, an end dragged
	// before its first hit would jump to the world origin.
	LastImpactPoint = Data.LastFrameHitResult.ImpactPoint;
	// Replaces the local entry whole, and with it the interaction type that UpdateHover,
	// UpdateMove and InterpolateFrames go by.
	InteractionData.Add(Data.InteractionID, Data);
}

// Grabs the end under the pointer as eMove, or else lays a new ruler at the hit point as eCreate.
// With neither an end nor a hit, the type stays as it came in.
void AVornicMeasurementActor::BeginLeftInteraction(FMeasurementInteractionData& Data, AActor* Actor)
{
	if (bIsLocal)
	{
		// Measuring and erasing shut each other out on the local machine, so a press during a cut
		// starts nothing.
		if (bIsDeleting)
		{
			return;
		}
		bIsCreating = true;
	}
	if (AVornicVRAnnotationIndicator* Indicator = Data.HitIndicator.Get())
	{
		// In a room an end shared with another user's ruler is not picked up.
		if (const UVornicCollabSceneSession* Room = UVornicCollabSceneSession::GetActive(this); Room && !Room->CanMoveRulerEnd(Indicator))
		{
			Indicator->SetHighlighted(false);
			Data.HitIndicator = nullptr;
			Data.InteractionType = EMeasurementInteractionType::eNone;
			return;
		}
		Data.InteractionType = EMeasurementInteractionType::eMove;
		// The held end stops colliding so that the trace passes through it to the surface behind;
		// otherwise the pointer would keep hitting the end it drags. SettleIndicator turns
		// collision on again.
		Indicator->Server_EnableCollision(false);
		Indicator->SetHighlighted(true);
		if (Indicator->MyConnectors.Num() > 0)
		{
			// The mover's machine may then send the server calls of the line and both its ends.
			if (AVornicVRAnnotationConnector* Connector = Indicator->MyConnectors[0]; IsValid(Connector))
			{
				Connector->SetOwner(Actor);
				for (AVornicVRAnnotationIndicator* End : {Connector->FirstIndicator, Connector->SecondIndicator})
				{
					if (IsValid(End))
					{
						End->SetOwner(Actor);
					}
				}
				Connector->Server_EnableCollision(false);
			}
			return;
		}
	}
	if (!Data.bHit)
	{
		return;
	}
	UWorld* World = GetWorld();
	Data.InteractionType = EMeasurementInteractionType::eCreate;
	AVornicVRAnnotationIndicator* First = Spawn<AVornicVRAnnotationIndicator>(World, Actor);
	AVornicVRAnnotationIndicator* Second = Spawn<AVornicVRAnnotationIndicator>(World, Actor);
	AVornicVRAnnotationConnector* Connector = Spawn<AVornicVRAnnotationConnector>(World, Actor);
	if (!First || !Second || !Connector)
	{
		Data.InteractionType = EMeasurementInteractionType::eNone;
		return;
	}
	// Both ends start at the same point, so a new ruler has length zero and grows as UpdateMove
	// drags Second away from First.
	const FVector Point = Data.CurrentFrameHitResult.ImpactPoint;
	First->FinishSpawning(FTransform::Identity);
	Second->FinishSpawning(FTransform::Identity);
	Connector->FinishSpawning(FTransform::Identity);
	First->Server_Initilize(Point);
	Second->Server_Initilize(Point);
	Connector->Initilize(First, Second, true);
	// The line must be listed exactly once, whether or not Initilize has listed it, because
	// CutConnector goes by the number of entries to decide if an end has other lines.
	First->MyConnectors.AddUnique(Connector);
	Second->MyConnectors.AddUnique(Connector);
	Second->Server_EnableCollision(false);
	Second->SetHighlighted(true);
	Data.HitIndicator = Second;
	PendingIndicator = Second;
	Connector->Server_EnableCollision(false);
}

void AVornicMeasurementActor::UpdateMove()
{
	for (TPair<int32, FMeasurementInteractionData>& Entry : InteractionData)
	{
		FMeasurementInteractionData& Data = Entry.Value;
		if (Data.InteractionType != EMeasurementInteractionType::eMove && Data.InteractionType != EMeasurementInteractionType::eCreate)
		{
			continue;
		}
		AVornicVRAnnotationIndicator* Moving = Data.HitIndicator.Get();
		if (!IsLiveMeasurePart(Moving))
		{
			continue;
		}
		if (Data.bHit)
		{
			const FHitResult& Hit = Data.CurrentFrameHitResult;
			LastImpactPoint = Hit.ImpactPoint;
			Moving->Server_UpdateIndicator(Hit.ImpactPoint);
			Circle->SetVisibility(true);
			Circle->SetWorldLocationAndRotation(Hit.ImpactPoint, Hit.ImpactNormal.Rotation());
		}
		else
		{
			// With nothing under the pointer the end waits at the last point that was hit.
			Moving->Server_UpdateIndicator(LastImpactPoint);
		}
		for (AVornicVRAnnotationConnector* Connector : Moving->MyConnectors)
		{
			// Moving is live, so once its other end is valid too, both ends read below exist.
			if (!IsValid(Connector) || !IsValid(Connector->GetOtherEnd(Moving)))
			{
				continue;
			}
			// Written here directly so that the line is measured to the new point at once, even
			// where the server call on the end has yet to take effect.
			Moving->Location = LastImpactPoint;
			Connector->Server_UpdateConnector(Connector->FirstIndicator->Location, Connector->SecondIndicator->Location, bUseMetric);
		}
	}
}

void AVornicMeasurementActor::EndInteraction(int32 ID)
{
	bIsInteracting = false;
	FMeasurementInteractionData* Data = InteractionData.Find(ID);
	if (DeleteInteractionIDs.Contains(ID))
	{
		// An eraser let go while the local user is measuring leaves the measure alone. Otherwise
		// the type returns to eNone, which stops UpdateHover from cutting.
		if (!(bIsLocal && bIsCreating) && Data)
		{
			if (bIsLocal)
			{
				bIsDeleting = false;
			}
			Restore(*Data);
			Data->InteractionType = EMeasurementInteractionType::eNone;
			LastImpactPoint = FVector::ZeroVector;
		}
		else if (bIsLocal && !bIsCreating)
		{
			bIsDeleting = false;
		}
	}
	else if (Data)
	{
		EndLeftInteraction(*Data);
	}
	if (Data && CurrentDevice().AndroidVRType == EAndroidVRDeviceType::eOculusGo)
	{
		EndLeftInteraction(*Data);
	}
	Circle->SetVisibility(false);
}

void AVornicMeasurementActor::EndAllEnteraction()
{
	// The ids are copied first, so that the walk does not depend on the map staying unchanged
	// while interactions end.
	TArray<int32> IDs;
	InteractionData.GetKeys(IDs);
	for (int32 ID : IDs)
	{
		EndInteraction(ID);
	}
}

// Undoes what the grab switched off, for the end and all its lines, so that traces find the ruler
// again and it can be hovered, moved or cut.
void AVornicMeasurementActor::SettleIndicator(AVornicVRAnnotationIndicator* Indicator)
{
	Indicator->Server_EnableCollision(true);
	Indicator->SetHighlighted(false);
	for (AVornicVRAnnotationConnector* Connector : Indicator->MyConnectors)
	{
		if (IsValid(Connector))
		{
			Connector->Server_EnableCollision(true);
		}
	}
}

// Goes by where the pointer was released. On another ruler's end the two ends become one, and on
// any other surface the ruler stays there. Over nothing, a new ruler is removed, while a moved end
// stays at its last point.
void AVornicMeasurementActor::EndLeftInteraction(FMeasurementInteractionData& Data)
{
	if (bIsLocal)
	{
		if (bIsDeleting)
		{
			return;
		}
		bIsCreating = false;
	}
	// A lifted finger is where the touch ended.
	if (AVornicTouchCharacter* Touch = Cast<AVornicTouchCharacter>(CharacterActor.Get()))
	{
		Data.bHit = Touch->GetHitTargetByChannel(Data.CurrentFrameHitResult, ECC_WorldStatic, 0);
		Data.LastFrameHitResult = Data.CurrentFrameHitResult;
	}
	ServerActiveIDs.Remove(Data.InteractionID);
	AActor* Released = Data.bHit ? Data.CurrentFrameHitResult.GetActor() : nullptr;
	AVornicVRAnnotationIndicator* Over = Cast<AVornicVRAnnotationIndicator>(Released);
	if (!IsLiveMeasurePart(Over))
	{
		Over = nullptr;
	}
	// The held end may have been destroyed during the drag, for instance by another user's cut, so
	// it is checked again.
	AVornicVRAnnotationIndicator* Moving = IsLiveMeasurePart(Data.HitIndicator.Get()) ? Data.HitIndicator.Get() : nullptr;
	if (Data.InteractionType == EMeasurementInteractionType::eCreate)
	{
		AVornicVRAnnotationIndicator* Pending = PendingIndicator.Get();
		if (!IsLiveMeasurePart(Pending))
		{
			return;
		}
		AVornicVRAnnotationConnector* Line = Pending->MyConnectors.Num() > 0 ? Pending->MyConnectors[0] : nullptr;
		if (Data.bHit)
		{
			SettleIndicator(Pending);
			// The new ruler's own first end is left out: joining to it would give a line that runs
			// from an end to itself.
			if (Over && IsValid(Line) && Over != Line->FirstIndicator && Moving)
			{
				AVornicVRAnnotationIndicator* Other = Line->GetOtherEnd(Moving);
				if (!IsValid(Other))
				{
					return;
				}
				// The end that was already there survives and the loose one goes. The line is tied
				// to Over before Pending is destroyed, so it is not left holding a destroyed end.
				Line->Server_ReplaceIndicator(Over, Line->SecondIndicator);
				Line->Server_UpdateConnector(Moving->Location, Other->Location, bUseMetric);
				Server_DestroyIndicator(Pending);
			}
			if (UVornicCollabSceneSession* Room = UVornicCollabSceneSession::GetActive(this); Room && IsValid(Line))
			{
				// The room hears of a new ruler only once it is kept, not while it is still being
				// dragged.
				Room->NotifyMeasured(Line);
			}
		}
		else if (IsValid(Line))
		{
			// Released over nothing: the new measure disappears.
			Server_DestroyIndicator(Pending);
			if (AVornicVRAnnotationIndicator* Other = Line->GetOtherEnd(Pending); IsValid(Other))
			{
				Server_DestroyIndicator(Other);
			}
			DestroyConnector(Line);
		}
	}
	else if (Data.InteractionType == EMeasurementInteractionType::eMove && Moving)
	{
		if (Over && Over != Moving)
		{
			// Ends already joined by a line are not merged, since that line would then have the
			// same end twice.
			bool bAlreadyJoined = false;
			for (AVornicVRAnnotationConnector* Connector : Over->MyConnectors)
			{
				bAlreadyJoined |= IsValid(Connector) && Connector->GetOtherEnd(Over) == Moving;
			}
			if (!bAlreadyJoined)
			{
				// Here the held end survives: if Over carries lines X and Y, both are tied to
				// Moving, beside the lines it already has, before Over is destroyed. The walk uses
				// a copy because replacing an end can change Over's list.
				for (AVornicVRAnnotationConnector* Connector : TArray<AVornicVRAnnotationConnector*>(Over->MyConnectors))
				{
					AVornicVRAnnotationIndicator* Other = IsValid(Connector) ? Connector->GetOtherEnd(Over) : nullptr;
					if (!IsValid(Other))
					{
						continue;
					}
					Connector->Server_ReplaceIndicator(Moving, Over);
					Connector->Server_UpdateConnector(Moving->Location, Other->Location, bUseMetric);
				}
				Server_DestroyIndicator(Over);
			}
		}
		SettleIndicator(Moving);
		if (UVornicCollabSceneSession* Room = UVornicCollabSceneSession::GetActive(this))
		{
			Room->NotifyRulerEndMoved(Moving);
		}
	}
	// Clearing the type stops UpdateMove and hands the pointer back to UpdateHover.
	Data.HitIndicator = nullptr;
	Data.HitConnector = nullptr;
	Data.InteractionType = EMeasurementInteractionType::eNone;
	LastImpactPoint = FVector::ZeroVector;
}

void AVornicMeasurementActor::DestroyConnector(AVornicVRAnnotationConnector* Connector)
{
	// In a room only the lines this user may cut go, and the room hears of them first.
	if (UVornicCollabSceneSession* Room = UVornicCollabSceneSession::GetActive(this))
	{
		if (!Room->CanCutRuler(Connector))
		{
			return;
		}
		Room->NotifyRulerCut(Connector);
	}
	Server_DestroyConnector(Connector);
}

// Cuts nothing itself but passes the line on; CutConnector then runs wherever that call arrives.
void AVornicMeasurementActor::Server_DestroyConnector_Implementation(AVornicVRAnnotationConnector* Connector)
{
	Clients_DestroyConnector(Connector);
}

void AVornicMeasurementActor::Clients_DestroyConnector_Implementation(AVornicVRAnnotationConnector* Connector)
{
	if (IsLiveMeasurePart(Connector))
	{
		CutConnector(Connector);
	}
}

void AVornicMeasurementActor::CutConnector(AVornicVRAnnotationConnector* Connector)
{
	if (!IsValid(Connector) || Connector->IsActorBeingDestroyed())
	{
		return;
	}
	for (AVornicVRAnnotationIndicator* End : {Connector->FirstIndicator, Connector->SecondIndicator})
	{
		if (!IsValid(End) || End->IsActorBeingDestroyed())
		{
			continue;
		}
		// An end goes only if this was its last line. In a chain A-B-C, cutting A-B destroys A,
		// which has one line, while B has two and only drops this one from its list.
		if (End->MyConnectors.Num() < 2)
		{
			End->Destroy();
		}
		else
		{
			End->MyConnectors.Remove(Connector);
		}
	}
	// Goes last, because the loop above still reads the two ends from it.
	Connector->Destroy();
}

void AVornicMeasurementActor::Server_DestroyIndicator_Implementation(AVornicVRAnnotationIndicator* Indicator)
{
	Clients_DestroyIndicator(Indicator);
}

// Destroys only the end. Lines still tied to it are not touched, so callers tie them to another
// end or remove them themselves.
void AVornicMeasurementActor::Clients_DestroyIndicator_Implementation(AVornicVRAnnotationIndicator* Indicator)
{
	if (IsLiveMeasurePart(Indicator))
	{
		Indicator->Destroy();
	}
}

void AVornicMeasurementActor::UpdateTextRotation()
{
	const IVornicCharacterInterface* Character = CharacterOf(CharacterActor);
	if (!Character)
	{
		return;
	}
	FVector Eye;
	FRotator View;
	Character->GetView(Eye, View);
	for (AVornicVRAnnotationConnector* Connector : GetConnectors())
	{
		Connector->UpdateTextRotation(Eye);
	}
}

// Cuts the lines the eraser swept over between two frames. A quick stroke can jump across a thin
// line without hitting it in either frame, and UpdateHover alone would miss it.
void AVornicMeasurementActor::InterpolateFrames()
{
	const IVornicCharacterInterface* Character = CharacterOf(CharacterActor);
	if (!Character)
	{
		return;
	}
	for (TPair<int32, FMeasurementInteractionData>& Entry : InteractionData)
	{
		const FMeasurementInteractionData& Data = Entry.Value;
		// Needs a hit in both frames, so the sweep is not carried across a frame in which the
		// pointer hit nothing.
		if (!Data.bHit || !Data.bHitLastFrame || Data.InteractionType != EMeasurementInteractionType::eCut)
		{
			continue;
		}
		FVector Eye;
		FRotator View;
		Character->GetView(Eye, View);
		const FVector N = View.Vector();
		// Moves a point along the view direction onto the plane through the eye. With N (1,0,0)
		// and Eye (2,0,0), the point (7,3,1) is 5 ahead and becomes (2,3,1).
		auto Project = [&](const FVector& P) { return P - N * (FVector::DotProduct(N, P) - FVector::DotProduct(N, Eye)); };
		const FVector Last = Project(Data.LastFrameHitResult.ImpactPoint);
		const FVector Current = Project(Data.CurrentFrameHitResult.ImpactPoint);
		for (AVornicVRAnnotationConnector* Connector : GetConnectors())
		{
			if (!IsValid(Connector->FirstIndicator) || !IsValid(Connector->SecondIndicator))
			{
				continue;
			}
			const FVector A = Connector->FirstIndicator->Location;
			const FVector B = Connector->SecondIndicator->Location;
			FVector Pa;
			FVector Pb;
			double MuA = 0.0;
			double MuB = 0.0;
			const FVector Middle = A + (B - A) / 2.0;
			// The projection drops depth, so a ruler behind the viewer could also seem to cross
			// the sweep; the test on its middle point keeps only those in front.
			if (LineLineIntersect(Last, Current, Project(A), Project(B), &Pa, &Pb, &MuA, &MuB) && FVector::DotProduct(Middle - Eye, N) > 0.0)
			{
				DestroyConnector(Connector);
			}
		}
	}
}

// Finds the closest points of the two endless lines and tells whether both lie within their
// segments. The gap between them is not tested, so true means a real crossing only for points in
// one plane, which InterpolateFrames provides.
bool AVornicMeasurementActor::LineLineIntersect(const FVector& P1, const FVector& P2, const FVector& P3, const FVector& P4, FVector* Pa,
	FVector* Pb, double* MuA, double* MuB)
{
	const FVector P13 = P1 - P3;
	const FVector P43 = P4 - P3;
	const FVector P21 = P2 - P1;
	auto Tiny = [](const FVector& V)
	{ return FMath::Abs(V.X) < IntersectTolerance && FMath::Abs(V.Y) < IntersectTolerance && FMath::Abs(V.Z) < IntersectTolerance; };
	// A segment without length has no direction. A pointer that stands still gives such a P21, and
	// so cuts nothing here.
	if (Tiny(P43) || Tiny(P21))
	{
		return false;
	}
	const double D1343 = FVector::DotProduct(P13, P43);
	const double D4321 = FVector::DotProduct(P43, P21);
	const double D1321 = FVector::DotProduct(P13, P21);
	const double D4343 = FVector::DotProduct(P43, P43);
	const double D2121 = FVector::DotProduct(P21, P21);
	const double Denominator = D2121 * D4343 - D4321 * D4321;
	// Near zero for parallel lines, which have no single closest pair and would lead to a division
	// by zero below.
	if (FMath::Abs(Denominator) < IntersectTolerance)
	{
		return false;
	}
	// For (0,0,0)-(4,0,0) against (1,-1,0)-(1,1,0) the denominator is 64, A is 16/64 = 0.25 and B
	// is 2/4 = 0.5, so both closest points are (1,0,0).
	const double A = (D1343 * D4321 - D1321 * D4343) / Denominator;
	const double B = (D1343 + D4321 * A) / D4343;
	if (MuA)
	{
		*MuA = A;
	}
	if (MuB)
	{
		*MuB = B;
	}
	if (Pa)
	{
		*Pa = P1 + P21 * A;
	}
	if (Pb)
	{
		*Pb = P3 + P43 * B;
	}
	// The bounds are strict, so segments that only touch at an end do not count. The outputs above
	// are filled in even when this is false.
	return A > 0.0 && A < 1.0 && B > 0.0 && B < 1.0;
}

// Location is in the node's space when the node has a root component, and in world space
// otherwise. Character only supplies the owner and may be null.
AVornicVRAnnotationIndicator* AVornicMeasurementActor::CreateNewIndicator(UWorld* World, AVornicTransformNode* Node, const FVector& Location,
	IVornicCharacterInterface* Character)
{
	if (!World)
	{
		return nullptr;
	}
	AVornicVRAnnotationIndicator* Indicator = Spawn<AVornicVRAnnotationIndicator>(World, dynamic_cast<AActor*>(Character));
	if (!Indicator)
	{
		return nullptr;
	}
	FVector Position = Location;
	if (IsValid(Node) && Node->GetRootComponent())
	{
		// For a node moved by (100,0,0), without rotation or scale, the location (5,0,0) becomes
		// (105,0,0) in the world.
		Position = Node->GetRootComponent()->GetComponentTransform().TransformPosition(Location);
	}
	Indicator->Server_Initilize(Position);
	Indicator->FinishSpawning(FTransform::Identity);
	return Indicator;
}

AVornicVRAnnotationConnector* AVornicMeasurementActor::CreateNewConnector(UWorld* World, AVornicTransformNode* /*Node*/,
	AVornicVRAnnotationIndicator* First, AVornicVRAnnotationIndicator* Second, IVornicCharacterInterface* Character)
{
	if (!World || !IsValid(First) || !IsValid(Second))
	{
		return nullptr;
	}
	AVornicVRAnnotationConnector* Connector = Spawn<AVornicVRAnnotationConnector>(World, dynamic_cast<AActor*>(Character));
	if (!Connector)
	{
		return nullptr;
	}
	// The ends are set before the spawn is finished, so they are in place by the time the
	// connector begins play.
	Connector->Initilize(First, Second, true);
	Connector->FinishSpawning(FTransform::Identity);
	return Connector;
}
